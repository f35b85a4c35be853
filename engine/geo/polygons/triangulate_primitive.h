#pragma once

// Splits one polygon primitive into triangles of local corner numbers.

#include <cstdint>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"

namespace zv::geo {

// Replaces triangles with three local corner numbers (0 for the primitive's
// first vertex) per triangle: n - 2 triangles for n >= 3 corners, none below.
// Convex polygons and quads are cut directly, others by ear clipping in their
// plane, with the fan from corner 0 where the clipping does not give n - 2
// triangles. positions is scratch, reused between calls.
void triangulatePrimitive(const Detail& detail, const PrimitiveInfo& primitive,
                          TrackedVector<math::Vec3d>& positions, TrackedVector<int32_t>& triangles);

}  // namespace zv::geo
