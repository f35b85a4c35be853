#pragma once

// Refines one face-varying channel into the child level: face values are
// corner means, edge values smooth where the values are continuous and
// midpoints along seams (one per face of a seam edge), and every distinct
// value at a point (a sibling) is refined with the point rules on its own
// side of the seams or kept, as the mode asks.

#include "geo/subdivide/fvar.h"
#include "geo/subdivide/level.h"
#include "geo/subdivide/rules.h"
#include "geo/subdivide/scheme.h"

namespace zv::geo::subdivide {

struct FVarOptions {
    Scheme scheme = Scheme::CatmullClark;
    bool triangleWeights = false;
    // 0 smooth everywhere, 1 sharp corners, 2 sharp edges and corners, 3 as 2
    // propagating corners, 4 sharp boundaries.
    int mode = 2;
    // Vertex values kept, edge values midpoints, face values means.
    bool linear = false;
    bool legacyEdgeOrder = false;
};

// child takes parent's name and tuple size.
void refineFVar(const Level& level, const Incidence& incidence, const Rules& rules,
                const FVarOptions& options, const FVar& parent, FVar& child);

}  // namespace zv::geo::subdivide
