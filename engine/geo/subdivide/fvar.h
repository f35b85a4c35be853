#pragma once

// Face-varying channels: the floating-point vertex attributes of the control
// mesh, each corner pointing at one of the distinct value tuples of its
// point.

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/unfilled_vector.h"
#include "geo/subdivide/level.h"

namespace zv::geo::subdivide {

struct FVar {
    TrackedString name;
    int tupleSize = 0;
    // Per corner, the index of its tuple in values.
    UnfilledVector<int> cornerValue;
    // tupleSize doubles per value; a point's values are contiguous, points in
    // increasing order.
    UnfilledVector<double> values;
};

// One channel per float or double vertex attribute, in list order. Corners
// of a point share a value when every component compares equal (NaN never
// does).
void buildFVars(const Detail& in, const Level& level, const Incidence& incidence, TrackedVector<FVar>& fvars);

}  // namespace zv::geo::subdivide
