/*
 * Hashes an element's components into one 64-bit key, and a seed with a key into a colour, by
 * integer mixing without shared state, so equal inputs give equal results on any thread.
 */
#include "geo/attributes/color_keys.h"

#include <bit>
#include <variant>

#include "core/math/mix64.h"
#include "core/page_attribute.h"

namespace zv::geo::attributes {

namespace {

using math::mix64;

constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ull;

// Keeps the top 53 bits, as many as a double holds exactly, so the result is at least 0 and below
// 1.
double channel(uint64_t q) {
    return static_cast<double>(q >> 11) * 0x1p-53;
}

}  // namespace

std::array<double, 3> randomColor(uint64_t seedBits, uint64_t key) {
    const uint64_t h1 = mix64(seedBits + kGolden);
    const uint64_t h2 = mix64((key ^ h1) + kGolden);
    const uint64_t q0 = mix64(h2 + kGolden);
    const uint64_t q1 = mix64(q0 + kGolden + 1);
    const uint64_t q2 = mix64(q1 + kGolden + 2);
    return {channel(q0), channel(q1), channel(q2)};
}

void gatherKeys(const Attribute& a, int64_t n, uint64_t* out) {
    const bool strings = a.storage == Storage::String;
    const int64_t t = a.tupleSize;
    std::visit(
        [&](const auto& store) {
            parallelForPages(n, [&](int64_t begin, int64_t end) {
                for (int64_t e = begin; e < end; ++e) {
                    uint64_t h = 0;
                    for (int64_t j = 0; j < t; ++j) {
                        const auto value = store.get(e, j);
                        // Numbers go through double, so an integer 1 and a float 1.0 hash alike,
                        // while 0.0 and -0.0 have different bits.
                        const uint64_t v = strings ? static_cast<uint64_t>(static_cast<int64_t>(value))
                                                   : std::bit_cast<uint64_t>(static_cast<double>(value));
                        // Feeding h back in makes the order of the components matter.
                        h = mix64((v ^ h) + kGolden);
                    }
                    out[e] = h;
                }
            });
        },
        a.values);
}

}  // namespace zv::geo::attributes
