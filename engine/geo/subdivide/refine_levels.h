#pragma once

// The refinement loop: depth passes, each building the adjacency and rules
// of the current level, splitting it, evaluating the point rows and refining
// every face-varying channel, then making the child the current level.

#include <cstdint>

#include "geo/subdivide/fvar.h"
#include "geo/subdivide/level.h"
#include "geo/subdivide/point_data.h"
#include "geo/subdivide/scheme.h"

namespace zv::geo::subdivide {

struct RefineSettings {
    Scheme scheme = Scheme::CatmullClark;
    int64_t depth = 0;
    int boundaryMode = 2;
    bool chaikin = false;
    int fvarMode = 2;
    // Used on the first pass only.
    bool smoothTriangleWeights = false;
    bool linearVertexAttribs = false;
    bool legacyEdgeOrder = false;
    // Looked at between the steps of every pass.
    CookStop stop;
};

// False when some level up to depth would have more than 268,435,455 faces
// or 134,217,728 corners or more; a level without faces ends the check.
bool levelsFit(const Level& level, Scheme scheme, int64_t depth);

// Refines level, data and fvars in place; stops early at a level without
// faces. Throws CookError kCookInterrupted once the settings' stop is
// requested.
void refineLevels(const RefineSettings& settings, Level& level, PointData& data, TrackedVector<FVar>& fvars);

}  // namespace zv::geo::subdivide
