/*
 * Reads a sparse brick grid of signed distances as if it were dense and blends it in world space.
 * sample finds the eight voxels around a point and asks value for each; value looks the voxel up
 * in the bricks and then applies the mode. sdf must be set before any call, while bounds is read
 * only in mode 1.
 */
#include "geo/volume/field.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zv::geo::volume {

namespace {

float gridValue(const Sdf& s, int64_t i, int64_t j, int64_t k) {
    if (s.empty) {
        return s.bandOutWorld;
    }
    // Shift and mask round down for negative indices too: voxel (9, 2, -3) lies in brick (1, 0,
    // -1) at local (1, 2, 5), which is value 1 * 64 + 2 * 8 + 5 = 85.
    const int64_t b[3] = {(i >> 3) - s.brickOrigin[0], (j >> 3) - s.brickOrigin[1],
                          (k >> 3) - s.brickOrigin[2]};
    for (int a = 0; a < 3; ++a) {
        if (b[a] < 0 || b[a] >= s.brickCount[a]) {
            return s.bandOutWorld;
        }
    }
    const int32_t e =
        s.brickSlots[static_cast<size_t>((b[0] * s.brickCount[1] + b[1]) * s.brickCount[2] + b[2])];
    if (e >= 0) {
        return s
            .values[static_cast<size_t>(e) * 512 + static_cast<size_t>((i & 7) * 64 + (j & 7) * 8 + (k & 7))];
    }
    // A brick without values is constant: -2 reads as inside, other negative slots as outside.
    return e == -2 ? -s.bandInWorld : s.bandOutWorld;
}

// Outside the box the distance is Euclidean, inside it is that to the nearest face. For a box from
// 0 to 10 on each axis, voxel (13, 14, 5) is 5 away and (2, 5, 5) is 2 deep.
float boxValue(const FieldBounds& box, int64_t i, int64_t j, int64_t k) {
    const double p[3] = {static_cast<double>(i), static_cast<double>(j), static_cast<double>(k)};
    bool outside = false;
    double outsideSum = 0;
    double insideDistance = std::numeric_limits<double>::infinity();
    for (int a = 0; a < 3; ++a) {
        const double below = box.min[a] - p[a];
        const double above = p[a] - box.max[a];
        const double m = std::max(above, below);
        if (below > 0 || above > 0) {
            outside = true;
            outsideSum += m * m;
        } else {
            insideDistance = std::min(insideDistance, -m);
        }
    }
    const double d = outside ? std::sqrt(outsideSum) : insideDistance;
    return bandValue(d, !outside, box.voxelSize, box.bandIn, box.bandOut, box.bandInWorld, box.bandOutWorld);
}

float lerp(float p, float q, double t) {
    return p + static_cast<float>(static_cast<double>(q - p) * t);
}

}  // namespace

float Field::value(int64_t i, int64_t j, int64_t k) const {
    const float g = gridValue(*sdf, i, j, k);
    switch (mode) {
        case 1:
            return std::max(-g, boxValue(*bounds, i, j, k));
        case 2:
            // Negative only where g lies between -offset and 0: with offset 0.2, g = -0.1 gives
            // -0.1 and g = -0.5 gives 0.3.
            return std::max(g, -g - offset);
        case 3:
            return std::max(-g, g - offset);
        default:
            return g;
    }
}

float Field::sample(double x, double y, double z) const {
    const double u[3] = {x / sdf->voxelSize, y / sdf->voxelSize, z / sdf->voxelSize};
    int64_t base[3];
    double f[3];
    for (int a = 0; a < 3; ++a) {
        const double fl = std::floor(u[a]);
        base[a] = static_cast<int64_t>(fl);
        f[a] = u[a] - fl;
    }
    float v[2][2];
    for (int a = 0; a < 2; ++a) {
        for (int b = 0; b < 2; ++b) {
            v[a][b] = lerp(value(base[0] + a, base[1] + b, base[2]),
                           value(base[0] + a, base[1] + b, base[2] + 1), f[2]);
        }
    }
    return lerp(lerp(v[0][0], v[0][1], f[1]), lerp(v[1][0], v[1][1], f[1]), f[0]);
}

}  // namespace zv::geo::volume
