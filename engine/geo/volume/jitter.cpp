/*
 * Moves a position by a repeatable hash of key, axis and seed, so equal inputs give the same point
 * on any thread.
 */
#include "geo/volume/jitter.h"

#include <bit>
#include <cstdint>

#include "core/math/mix64.h"

namespace zv::geo::volume {

namespace {

constexpr uint64_t kGamma = 0x9e3779b97f4a7c15ull;
constexpr float kUnit = 5.9604645e-08f;  // 2^-24

}  // namespace

math::Vec3f jitterPosition(const float* positions, long long i, long long key, float amplitude, double seed) {
    const float* q = positions + 3 * i;
    math::Vec3f p{q[0], q[1], q[2]};
    if (amplitude == 0.0f) {
        return p;
    }
    const uint64_t seedBits = std::bit_cast<uint64_t>(seed);
    for (int c = 0; c < 3; ++c) {
        const uint64_t h1 = math::mix64(3 * static_cast<uint64_t>(key) + static_cast<uint64_t>(c) + kGamma);
        const uint64_t h2 = math::mix64((h1 ^ seedBits) + kGamma);
        const uint64_t h3 = math::mix64(h2 + kGamma);
        // The top 24 bits fit a float exactly, so u stays below 1; u = 0.75 with amplitude 0.2
        // moves p by 0.05.
        const float u = static_cast<float>(h3 >> 40) * kUnit;
        p[c] += (u - 0.5f) * amplitude;
    }
    return p;
}

}  // namespace zv::geo::volume
