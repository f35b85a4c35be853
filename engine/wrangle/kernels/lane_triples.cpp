// Float triples of attribute pages into three lane registers and back, per
// target: whole vectors through the interleaved loads and stores, the rest
// one triple at a time.
#include <cstdint>
#include <cstring>

#include "wrangle/kernels/kernels.h"

#undef HWY_TARGET_INCLUDE
// Values move as 32-bit words between packed triples and three separate arrays, so bit patterns,
// NaN payloads included, stay unchanged. The two loops are compiled once per target, and the
// section under HWY_ONCE, compiled a single time, exports them and forwards the public calls to
// the best target at run time.
#define HWY_TARGET_INCLUDE "wrangle/kernels/lane_triples.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace zv::wrangle::HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

void splitTriplesImpl(const float* HWY_RESTRICT values, uint32_t* HWY_RESTRICT x, uint32_t* HWY_RESTRICT y,
                      uint32_t* HWY_RESTRICT z, size_t n) {
    const hn::ScalableTag<uint32_t> d;
    const size_t w = hn::Lanes(d);
    const auto* words = reinterpret_cast<const uint32_t*>(values);
    size_t i = 0;
    // Stops before a partial vector, so nothing beyond 3n floats or n words per array is touched.
    // With n = 5 and four lanes, this loop takes triples 0 to 3 and the next one takes triple 4
    // from words 12 to 14.
    for (; i + w <= n; i += w) {
        hn::Vec<decltype(d)> a, b, c;
        hn::LoadInterleaved3(d, words + 3 * i, a, b, c);
        hn::StoreU(a, d, x + i);
        hn::StoreU(b, d, y + i);
        hn::StoreU(c, d, z + i);
    }
    for (; i < n; ++i) {
        std::memcpy(x + i, words + 3 * i, 4);
        std::memcpy(y + i, words + 3 * i + 1, 4);
        std::memcpy(z + i, words + 3 * i + 2, 4);
    }
}

void joinTriplesImpl(const uint32_t* HWY_RESTRICT x, const uint32_t* HWY_RESTRICT y,
                     const uint32_t* HWY_RESTRICT z, float* HWY_RESTRICT values, size_t n) {
    const hn::ScalableTag<uint32_t> d;
    const size_t w = hn::Lanes(d);
    auto* words = reinterpret_cast<uint32_t*>(values);
    size_t i = 0;
    // Mirrors the split with the same bounds: only complete vectors are interleaved, as a whole
    // store at the end would write past the last triple.
    for (; i + w <= n; i += w) {
        hn::StoreInterleaved3(hn::LoadU(d, x + i), hn::LoadU(d, y + i), hn::LoadU(d, z + i), d,
                              words + 3 * i);
    }
    for (; i < n; ++i) {
        std::memcpy(words + 3 * i, x + i, 4);
        std::memcpy(words + 3 * i + 1, y + i, 4);
        std::memcpy(words + 3 * i + 2, z + i, 4);
    }
}

}  // namespace zv::wrangle::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace zv::wrangle {

// Builds the table of per-target pointers that the dispatch below indexes; it must appear once,
// outside the per-target namespaces.
HWY_EXPORT(splitTriplesImpl);
HWY_EXPORT(joinTriplesImpl);

void splitTriples(const float* values, uint32_t* x, uint32_t* y, uint32_t* z, size_t n) {
    HWY_DYNAMIC_DISPATCH(splitTriplesImpl)(values, x, y, z, n);
}

void joinTriples(const uint32_t* x, const uint32_t* y, const uint32_t* z, float* values, size_t n) {
    HWY_DYNAMIC_DISPATCH(joinTriplesImpl)(x, y, z, values, n);
}

}  // namespace zv::wrangle
#endif
