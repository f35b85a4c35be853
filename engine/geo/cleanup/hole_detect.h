#pragma once

// Which selected polygons are holes of which outline: a polygon inside an
// odd number of larger, nearly coplanar selected polygons close to its
// plane is a hole of the smallest of them, when that one lies inside an
// even number of polygons.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "geo/cleanup/hole_scratch.h"

namespace zv::geo::cleanup {

// Polygons of 32 vertices or more use a slab index in the point test.
inline constexpr int32_t kSlabVertices = 32;

// Fills the records, the record of every primitive and the hole links.
// selection null: every primitive. dist >= 0; cosAngle is the least
// |cosine| between the planes. Throws kCookInterrupted when the stop is
// requested.
void detectHoles(const Detail& in, const ElementGroup* selection, double dist, double cosAngle,
                 HoleScratch& s, const CookStop& stop = {});

// Whether point (3 doubles) lies inside record r's polygon, projected along
// its dominant axis; within eps of its boundary the answer is onBoundary.
// useSlabs false forces the direct test.
bool pointInPolygon(const Detail& in, HoleScratch& s, int32_t r, const double* point, double eps,
                    bool onBoundary, bool useSlabs = true);

}  // namespace zv::geo::cleanup
