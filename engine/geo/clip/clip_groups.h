#pragma once

// The groups a clip names on its output: the cut pieces, the pieces of each
// half, the fill polygons, and the in-plane edges of the filled side.

#include <cstdint>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/clip/clip_fill.h"
#include "geo/clip/clip_scratch.h"

namespace zv::geo::clip {

// A group the clip makes when on and its name is a valid group name.
struct ClipGroupRequest {
    bool on = false;
    TrackedString name;
};

struct ClipGroupRequests {
    // An existing group of the name is emptied first.
    bool replace = true;
    ClipGroupRequest clippedEdges;
    ClipGroupRequest clippedPrimitives;
    // Only when both sides are kept.
    ClipGroupRequest abovePrimitives;
    ClipGroupRequest belowPrimitives;
    // Only with a fill.
    ClipGroupRequest fillPolygons;
};

// Adds the requested groups to out, built by buildClipOutput from in and s.
// Throws CookError kCookInterrupted once stop is requested.
void addClipGroups(Detail& out, const Detail& in, int32_t keep, const ClipSides& sides,
                   const ClipGroupRequests& requests, const ClipScratch& s, const CookStop& stop = {});

}  // namespace zv::geo::clip
