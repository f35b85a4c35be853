#pragma once

// Fill polygons along the plane: the in-plane edges of the kept cut
// polygons, chained into closed loops, with every hole loop bridged into the
// smallest outer loop that contains it.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/clip/clip_scratch.h"

namespace zv::geo::clip {

// out becomes the edges between consecutive records (the last to the first
// included) of every closed cut piece of s.cutPieces on side whose two point
// references lie on the plane, in piece order. This and buildCapPolygons
// look at the stop every so many steps, and throw CookError
// kCookInterrupted once it is requested.
void collectCapSegments(const ClipScratch& s, int32_t side, TrackedVector<CapSegment>& out,
                        const CookStop& stop = {});

// Chains segments into loops running against them, takes the loops wound
// like the largest one as outer loops and the others as holes, bridges each
// hole into its smallest containing outer loop at their closest pair of
// points and appends one fill polygon per outer loop (records to
// s.vertices, pieces of that side to s.capPieces). segments may be one of
// s's lists. normal is the plane's unit normal.
void buildCapPolygons(const Detail& in, const double normal[3], const TrackedVector<CapSegment>& segments,
                      int32_t side, ClipScratch& s, const CookStop& stop = {});

// The position of a point reference from "P": an input point's, or for a cut
// point the blend of its two points rounded to single precision.
math::Vec3<double> capPointPosition(const Detail& in, const TrackedVector<CutPoint>& cutPoints,
                                    int64_t reference);

}  // namespace zv::geo::clip
