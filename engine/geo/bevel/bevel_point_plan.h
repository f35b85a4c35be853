#pragma once

// The first output points of a bevel and their order: the input points that
// stay, the input points kept as the middle points of corners, and the
// offset points numbered loop by loop along the bevelled edges.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "geo/bevel/bevel_scratch.h"

namespace zv::geo::bevel {

struct PointPlanParms {
    bool pointBevel = false;
    int32_t divisions = 1;      // effective divisions
    bool middleSample = false;  // the fillets have a middle sample: a shape and even divisions
    bool profile = false;       // the fillets follow a profile: loopEdgeOf is filled
    CookStop stop;              // looked at between the planning's passes
};

// Fills the output point lists, the loops and each corner's merged point,
// reserving room for the fillet samples and patch points that follow.
void planOutputPoints(const Detail& in, const PointPlanParms& parms, BevelScratch& s);

// Upper bounds of the output that a bevel with these corners makes, in
// saturating arithmetic.
struct OutputBounds {
    int64_t points = 0;
    int64_t vertices = 0;
    int64_t polygons = 0;
    int64_t samples = 0;
};

OutputBounds outputBounds(const Detail& in, int32_t divisions, const BevelScratch& s);

// The patch points a corner of that many offset points can add at most,
// saturating at the int64 maximum; none below three offset points.
int64_t cornerPatchPointRoom(int32_t offsetPoints, int32_t divisions);

}  // namespace zv::geo::bevel
