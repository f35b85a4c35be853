/*
 * Evaluates four-dimensional gradient noise, plain, tiling or rotated. The four public functions
 * differ in the period and angle they pass to gradientNoise4. That function hashes the 16 corners
 * of the cell, takes the dot product of each corner's gradient with the offset from that corner,
 * and blends the products down to one value.
 */
#include <cmath>
#include <cstdint>

#include "geo/noise/lattice_hash.h"
#include "geo/noise/noise.h"

namespace zv::noise {

namespace {

using namespace detail;

constexpr float kTurn = 6.2831855f;

// Without a period the coordinate is taken modulo 2^32. With one, the remainder is made
// non-negative, since % keeps the sign: -1 with period 4 gives -1, then 3, the same corner as
// coordinate 3.
uint32_t wrap(int64_t coordinate, const int* period, int axis) {
    if (!period) {
        return static_cast<uint32_t>(coordinate);
    }
    const int64_t p = period[axis] < 2 ? 1 : period[axis];
    int64_t r = coordinate % p;
    if (r < 0) {
        r += p;
    }
    return static_cast<uint32_t>(r);
}

// Gradient noise over the 16 corners of the lattice cell, blended with the
// fade of each fraction; corner values and blends in a fixed order.
float gradientNoise4(const math::Vec4f& p, const int* period, float angle) {
    int32_t cell[4];
    float f[4];
    float u[4];
    for (int i = 0; i < 4; ++i) {
        cell[i] = floorCell(p[i]);
        f[i] = p[i] - static_cast<float>(cell[i]);
        u[i] = fade(f[i]);
    }
    const float c = std::cos(angle);
    const float s = angle == 0.0f ? 0.0f : std::sin(angle);
    float values[16];
    for (int k = 0; k < 16; ++k) {
        const int dx = k & 1, dy = (k >> 1) & 1, dz = (k >> 2) & 1, dw = (k >> 3) & 1;
        // The sum is made in 64 bits because cell + 1 would overflow an int at the saturated
        // maximum.
        const uint32_t h =
            latticeHash(wrap(int64_t{cell[0]} + dx, period, 0), wrap(int64_t{cell[1]} + dy, period, 1),
                        wrap(int64_t{cell[2]} + dz, period, 2), wrap(int64_t{cell[3]} + dw, period, 3));
        Gradient g = gradientOf(h);
        if (s != 0.0f) {
            // Bit 5 picks the direction of rotation; gradientOf reads bits 0 to 4, so the choice
            // does not depend on the gradient. The xy and zw pairs turn by the same angle.
            const float sr = (h & 32u) ? -s : s;
            g = Gradient{c * g.x - sr * g.y, c * g.y + sr * g.x, c * g.z - sr * g.w, c * g.w + sr * g.z};
        }
        const float px = f[0] - static_cast<float>(dx);
        const float py = f[1] - static_cast<float>(dy);
        const float pz = f[2] - static_cast<float>(dz);
        const float pw = f[3] - static_cast<float>(dw);
        values[k] = ((py * g.y + px * g.x) + pz * g.z) + pw * g.w;
    }
    // Bit 0 of k is the x offset, so the first level blends pairs along x, the next along y, then
    // z and w: 16, 8, 4, 2, 1 values. Writing in place works because slot k is never above the
    // pair 2k, 2k + 1 being read.
    int count = 16;
    for (int level = 0; level < 4; ++level) {
        count /= 2;
        for (int k = 0; k < count; ++k) {
            const float a = values[2 * k];
            const float b = values[2 * k + 1];
            values[k] = (b - a) * u[level] + a;
        }
    }
    return values[0] * 0.341f + 0.5f;
}

}  // namespace

float perlin(const math::Vec4f& p) {
    return gradientNoise4(p, nullptr, 0.0f);
}

float periodicPerlin(const math::Vec4f& p, const int* period) {
    return gradientNoise4(p, period, 0.0f);
}

float flow(const math::Vec4f& p, float turns) {
    return gradientNoise4(p, nullptr, turns * kTurn);
}

float periodicFlow(const math::Vec4f& p, const int* period, float turns) {
    return gradientNoise4(p, period, turns * kTurn);
}

}  // namespace zv::noise
