#pragma once

// The output of a dissolve: unchanged primitives as they were, every changed
// face set rebuilt from its loops (bridged, disjoint or deleted; removed or
// turned into open curves when an edge of it stayed), changed open polygons
// cut at their dissolved segments, unused points optionally dropped and the
// dissolved edges taken out of the output's edge groups.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "geo/cleanup/dissolve_scratch.h"

namespace zv::geo::cleanup {

// Values of the "bridge" menu.
enum class HoleMode : int32_t { Bridge = 0, Disjoint = 1, Delete = 2 };

struct DissolveOutputFlags {
    HoleMode holes = HoleMode::Bridge;
    bool boundaryCurves = false;
    bool removeUnusedPoints = true;
};

// Builds out from in and the loops that dissolveEdges left in s. Throws
// CookError kCookInterrupted once a stop is requested, before out changes.
void buildDissolveOutput(Detail& out, const Detail& in, DissolveScratch& s, const DissolveOutputFlags& flags,
                         const CookStop& stop = {});

}  // namespace zv::geo::cleanup
