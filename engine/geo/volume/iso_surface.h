#pragma once

// Marching tetrahedra over the voxel cells of a field: a soup of closed
// triangles with points of their own, "P" only.

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/volume/field.h"

namespace zv::geo::volume {

// Fills detail (fresh, "P" only) with the level set where the field equals
// iso; buffer collects the corners and is released on return. Leaves detail
// untouched for an empty grid; throws CookError "Too many points." for 2^31
// points or more, before detail changes, and kCookInterrupted when the stop
// is requested.
void isoSurface(const Field& field, float iso, Detail& detail, TrackedVector<float>& buffer,
                const CookStop& stop = {});

}  // namespace zv::geo::volume
