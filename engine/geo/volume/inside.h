#pragma once

#include "core/cook_stop_work.h"
#include "core/math/vec3.h"
#include "geo/volume/sdf.h"

namespace zv::geo::volume {

// Whether a world position lies inside the grid's triangles by the oriented
// crossings of its voxel column; a point within 1e-6 of a triangle paired
// with its brick counts as outside. Counts a step per column entry read and
// per paired triangle tested.
bool insideTriangles(const Sdf& sdf, const math::Vec3f& p, StopCounter& steps);

}  // namespace zv::geo::volume
