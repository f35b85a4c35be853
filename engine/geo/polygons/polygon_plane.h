#pragma once

// Small pieces shared by the polygon triangulators: the fan of a convex
// polygon and the plane a polygon is projected into.

#include <cmath>
#include <cstdint>

#include "core/math/vec3.h"
#include "core/memory_tracker.h"

namespace zv::geo::polygons {

// Appends the fan (0, j - 1, j) for j = 2 .. n - 1.
inline void appendFan(int32_t n, TrackedVector<int32_t>& triangles) {
    for (int32_t j = 2; j < n; ++j) {
        triangles.insert(triangles.end(), {0, j - 1, j});
    }
}

// The coordinate plane facing the normal's largest component: a point's
// projection is (side < 0 ? -p[u] : p[u], p[v]), counter-clockwise about the
// normal.
struct DominantPlane {
    int u = 1;
    int v = 2;
    double side = 0;
};

inline DominantPlane dominantPlane(const math::Vec3d& normal) {
    const double ax = std::abs(normal.x);
    const double ay = std::abs(normal.y);
    const double az = std::abs(normal.z);
    if (az > ax && az > ay) {
        return {0, 1, normal.z};
    }
    if (ay > ax) {
        return {2, 0, normal.y};
    }
    return {1, 2, normal.x};
}

}  // namespace zv::geo::polygons
