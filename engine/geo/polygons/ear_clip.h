#pragma once

// Ear clipping of one ring in the plane, with the rescue passes for rings
// that no plain ear cut finishes: dropping repeated and collinear corners,
// cutting local self-crossings, and splitting along a valid diagonal.

#include "core/memory_tracker.h"

namespace zv::geo::polygons {

// Ring corners as (x, y) pairs running counter-clockwise (x right, y up).
// Appends corner index triples to triangles, each turning counter-clockwise
// (a triangle of zero area keeps its order), and returns how many it cut:
// fewer than n - 2 when the ring cannot be cut completely. A large ring's
// ear tests look up its reflex corners in a grid; with indexed false they
// scan the ring instead, with the same result. The current stop of the
// thread (CookStop::current()) is looked at every so many steps of the ear
// tests and of the walks along the ring.
int earClip(const TrackedVector<double>& ring, TrackedVector<int>& triangles, bool indexed = true);

}  // namespace zv::geo::polygons
