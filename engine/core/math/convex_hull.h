#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "core/math/vec3.h"
#include "core/memory_tracker.h"

namespace zv::math {

// Triangles as three indices into the input points, wound so that
// (pb - pa) × (pc - pa) points out of the hull.
using HullTriangles = TrackedVector<std::array<int32_t, 3>>;

// Reusable working lists of convexHull; a caller that builds many hulls keeps
// their capacity from call to call. One scratch serves one call at a time.
struct HullScratch {
    struct Face {
        int32_t a, b, c;
        int32_t alive;
    };
    TrackedVector<Face> faces;  // appended and marked dead, never removed
    TrackedVector<std::pair<int32_t, int32_t>> horizon;
    TrackedVector<int32_t> visible;  // indices into faces
};

// Incremental 3D convex hull of points[0..n) in array order. The list is
// emptied first and stays empty for fewer than 4 points and for coincident,
// collinear or coplanar input. Allocation failure propagates as std::bad_alloc.
void convexHull(const Vec3<double>* points, int32_t n, HullTriangles& triangles, HullScratch& scratch);
void convexHull(const Vec3<double>* points, int32_t n, HullTriangles& triangles);

}  // namespace zv::math
