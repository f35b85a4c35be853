#pragma once

// Closing the cut and separating the halves: the in-plane edges of the side
// that is filled, its fill polygons (and the below side's too when both
// sides are kept), and the side of every kept primitive that received cut
// points when the halves are separated.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "geo/clip/clip_scratch.h"

namespace zv::geo::clip {

struct ClipSides {
    bool fill = false;
    // Cut points are output twice, once for each side.
    bool split = false;
    // The side whose cut is filled and whose in-plane edges are the clipped
    // edges: -1 when keeping below, else 1.
    int32_t fillSide = 1;
};

// Both sides kept: split with a fill or when asked; otherwise never.
ClipSides clipSides(int32_t keep, bool fill, bool splitAsked);

// s.capSegments for sides.fillSide (also without a fill), s.capPieces, and
// with a split the sides of the kept primitives in s.cutPieces. normal is
// the plane's unit normal. Throws CookError kCookInterrupted once stop is
// requested.
void buildFillAndSides(const Detail& in, const double normal[3], int32_t keep, const ClipSides& sides,
                       ClipScratch& s, const CookStop& stop = {});

// The distance of the first vertex of input primitive p whose distance is
// not 0, or 0 when there is none.
double firstOffPlaneDistance(const Detail& in, const ClipScratch& s, int64_t p);

}  // namespace zv::geo::clip
