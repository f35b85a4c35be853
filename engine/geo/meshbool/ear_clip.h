#pragma once

// Ear clipping of one simple ring in the plane.

#include "core/memory_tracker.h"

namespace zv::geo::meshbool {

// Ring corners as (x, y) pairs running counter-clockwise. Appends corner
// index triples to triangles and returns how many it cut: fewer than n - 2
// when the ring has no ear left to cut.
int earClip(const TrackedVector<double>& ring, TrackedVector<int>& triangles);

}  // namespace zv::geo::meshbool
