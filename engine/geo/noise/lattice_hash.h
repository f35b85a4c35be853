#pragma once

// Integer hashing of lattice points shared by the noise bases. Lattice
// coordinates are saturated to int (NaN gives 0) and hashed as unsigned
// 32-bit values, so every input is defined.

#include <cmath>
#include <cstdint>
#include <limits>

namespace zv::noise::detail {

constexpr uint32_t kGolden = 0x9E3779B9u;

inline uint32_t hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// W enters first: H(X ^ H(Y ^ H(Z ^ H(W + G)))).
inline uint32_t latticeHash(uint32_t x, uint32_t y, uint32_t z, uint32_t w) {
    uint32_t h = w + kGolden;
    h = hash32(h) ^ z;
    h = hash32(h) ^ y;
    h = hash32(h) ^ x;
    return hash32(h);
}

inline uint32_t cellHash(uint32_t x, uint32_t y, uint32_t z) {
    return hash32(x ^ hash32(y ^ hash32(z + 0x632BE5ABu)));
}

// Uniform draws in [0, 1) from a cell hash.
struct Stream {
    uint32_t state;

    float next() {
        state = hash32(state + kGolden);
        return static_cast<float>(state >> 8) * 0x1p-24f;
    }
};

// The 32 directions with one zero and three unit components.
struct Gradient {
    float x, y, z, w;
};

inline Gradient gradientOf(uint32_t h) {
    const float s0 = (h & 1u) ? -1.0f : 1.0f;
    const float s1 = (h & 2u) ? -1.0f : 1.0f;
    const float s2 = (h & 4u) ? -1.0f : 1.0f;
    switch ((h >> 3) & 3u) {
        case 0:
            return {0.0f, s0, s1, s2};
        case 1:
            return {s0, 0.0f, s1, s2};
        case 2:
            return {s0, s1, 0.0f, s2};
        default:
            return {s0, s1, s2, 0.0f};
    }
}

// floor(v) saturated to int; NaN gives 0.
inline int32_t floorCell(float v) {
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= 2147483648.0f) {
        return std::numeric_limits<int32_t>::max();
    }
    if (v < -2147483648.0f) {
        return std::numeric_limits<int32_t>::min();
    }
    const auto i = static_cast<int32_t>(v);
    return v < static_cast<float>(i) ? i - 1 : i;
}

// 6t^5 - 15t^4 + 10t^3 in a fixed grouping.
inline float fade(float f) {
    const float t2 = (f * 6.0f - 15.0f) * f + 10.0f;
    const float cube = (f * f) * f;
    return cube * t2;
}

}  // namespace zv::noise::detail
