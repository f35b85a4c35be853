#pragma once

// Fusing: every vertex moves to its point's fuse destination, repeated
// vertices, degenerate primitives and unneeded points go, and the output is
// rebuilt from a subset plan when anything changed.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "geo/cleanup/fuse_scratch.h"

namespace zv::geo::cleanup {

struct ConsolidateFlags {
    bool keepFused = false;
    bool keepDegenerate = false;
    bool dropDegeneratePoints = true;
    bool keepUnused = true;
};

// True when the output was rebuilt; s.plan.pointMap then maps old points to
// new ones (-1 dropped). Throws CookError kCookInterrupted, leaving out as
// it was, once the stop is requested.
bool consolidatePoints(Detail& out, FuseScratch& s, const ConsolidateFlags& flags, const CookStop& stop = {});

}  // namespace zv::geo::cleanup
