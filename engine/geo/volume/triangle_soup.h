#pragma once

// The closed polygons of a geometry as triangles in voxel units, the input
// of the distance field.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/volume/sdf.h"

namespace zv::geo::volume {

// Corner index triples of one polygon, appended to triangles: a triangle
// whole, a convex polygon fanned from corner 0, a concave quad split at its
// reflex corner, otherwise the ear clipper on the projected ring (the fan
// when it cannot cut exactly n - 2 triangles). ring is scratch.
void triangulateCorners(const TrackedVector<math::Vec3d>& corners, TrackedVector<int32_t>& triangles,
                        TrackedVector<double>& ring);

// Empties sdf.staging and fills it with the triangles of every closed
// polygon of at least three vertices, corners divided by sep and rounded to
// float; a triangle with a NaN corner is left out. Uses sdf.corners and
// sdf.localTris. Throws CookError kCookInterrupted when the stop is
// requested.
void buildTriangleSoup(const Detail& d, double sep, Sdf& sdf, const CookStop& stop = {});

}  // namespace zv::geo::volume
