#pragma once

// Clipping geometry by a plane: the primitives above it, below it or on both
// sides are kept, those crossing it cut along it; the cut can be closed with
// fill polygons and the halves separated, and output groups name what was
// made.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "geo/clip/clip_groups.h"
#include "geo/clip/clip_plane.h"
#include "geo/clip/clip_scratch.h"

namespace zv::geo::clip {

struct ClipSettings {
    ClipPlane plane;
    // A KeepSide.
    int32_t keep = kKeepAbove;
    bool fill = false;
    // Read only when both sides are kept.
    bool split = false;
    // The distances were measured on "P" with a tolerance above 0: kept
    // points within it are moved onto the plane.
    bool snap = false;
    ClipGroupRequests groups;
    // Looked at every so many primitives, vertices and steps of the fill.
    CookStop stop;
};

// Rebuilds out from in, whose point distances s.distances holds
// (computeClipDistances); only the primitives of selection are clipped
// (null: all of them). Throws CookError kCookInterrupted once the settings'
// stop is requested.
void clipGeometry(Detail& out, const Detail& in, const ElementGroup* selection, const ClipSettings& settings,
                  ClipScratch& s);

}  // namespace zv::geo::clip
