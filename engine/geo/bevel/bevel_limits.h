#pragma once

// Stops the offset where offset points would overtake each other along a
// polygon edge, per group of points joined by bevelled edges or for the
// whole bevel, and turns the offset vectors into positions.

#include "core/detail.h"
#include "geo/bevel/bevel_scratch.h"

namespace zv::geo::bevel {

// Values of the "limit" menu.
enum class LoopLimit : int32_t { Never = 0, Individually = 1, Simultaneously = 2 };

struct LimitParms {
    LoopLimit limit = LoopLimit::Never;
    bool pinchStop = false;     // bevelled edges whose two offset fronts meet
    bool slideEndStop = false;  // other edges whose offset points meet
};

// Each offset point becomes its corner's point plus its offset vector times
// the stop fraction of the corner's group: 0.999 of the smallest fraction
// at which two offset points of one edge meet, when that is below 1.
void applyOffsetLimits(const Detail& in, const LimitParms& parms, BevelScratch& s);

}  // namespace zv::geo::bevel
