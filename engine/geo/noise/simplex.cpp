/*
 * Evaluates four-dimensional simplex noise and a numerical gradient of it. The point is skewed to
 * find its cell, its offsets are ranked to pick the five corners of the enclosing simplex, and
 * each corner within reach adds a weighted gradient product. The gradient function calls simplex
 * twice per axis.
 */
#include <cstdint>

#include "geo/noise/lattice_hash.h"
#include "geo/noise/noise.h"

namespace zv::noise {

using namespace detail;

float simplex(const math::Vec4f& point) {
    constexpr float kSkew = 0.309017f;
    constexpr float kUnskew = 0.1381966f;
    float p[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = point[i] * 0.7f;
    }
    const float skew = (p[0] + p[1] + p[2] + p[3]) * kSkew;
    int32_t cell[4];
    // Four saturated cells can exceed the 32-bit range, so their sum is kept in 64 bits.
    int64_t cellSum = 0;
    for (int i = 0; i < 4; ++i) {
        cell[i] = floorCell(p[i] + skew);
        cellSum += cell[i];
    }
    const float unskew = static_cast<float>(cellSum) * kUnskew;
    float d0[4];
    for (int i = 0; i < 4; ++i) {
        d0[i] = p[i] - (static_cast<float>(cell[i]) - unskew);
    }
    // Each pair gives one point to its larger offset, with ties going to the later axis, so the
    // ranks are always 0 to 3 without repeats. Offsets (0.5, 0.1, 0.3, 0.2) rank as (3, 0, 2, 1).
    int rank[4] = {0, 0, 0, 0};
    for (int a = 0; a < 4; ++a) {
        for (int b = a + 1; b < 4; ++b) {
            ++rank[d0[a] > d0[b] ? a : b];
        }
    }
    float sum = 0.0f;
    for (int j = 0; j < 5; ++j) {
        int offset[4];
        float d[4];
        for (int i = 0; i < 4; ++i) {
            // Corner j has stepped along the j axes of highest rank. With ranks (3, 0, 2, 1),
            // corner 1 steps along x and corner 2 along x and z.
            offset[i] = j == 0 ? 0 : (j == 4 ? 1 : (rank[i] >= 4 - j ? 1 : 0));
            d[i] = d0[i] - static_cast<float>(offset[i]) + static_cast<float>(j) * kUnskew;
        }
        const float weight = 0.6f - (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + d[3] * d[3]);
        // A corner stops contributing at squared distance 0.6; the fourth power below brings it
        // smoothly to 0 there.
        if (weight <= 0.0f) {
            continue;
        }
        const Gradient g =
            gradientOf(latticeHash(static_cast<uint32_t>(cell[0]) + static_cast<uint32_t>(offset[0]),
                                   static_cast<uint32_t>(cell[1]) + static_cast<uint32_t>(offset[1]),
                                   static_cast<uint32_t>(cell[2]) + static_cast<uint32_t>(offset[2]),
                                   static_cast<uint32_t>(cell[3]) + static_cast<uint32_t>(offset[3])));
        const float w2 = weight * weight;
        sum += (w2 * w2) * (g.x * d[0] + g.y * d[1] + g.z * d[2] + g.w * d[3]);
    }
    return sum * 27.0f * 0.343f + 0.5f;
}

math::Vec4f simplexGradient(const math::Vec4f& p) {
    constexpr float kStep = 0.001f;
    math::Vec4f result;
    for (int i = 0; i < 4; ++i) {
        math::Vec4f ahead = p;
        math::Vec4f behind = p;
        ahead[i] += kStep;
        behind[i] -= kStep;
        const float forward = simplex(ahead);
        // The factor is about 1 / (2 * kStep), turning the difference across both steps into a
        // slope.
        result[i] = (forward - simplex(behind)) * 499.99997f;
    }
    return result;
}

}  // namespace zv::noise
