#pragma once

// The output geometry of a clip from its records: primitives in the order
// kept, cut, fill; the used input points in input order followed by the cut
// points; the input's attributes, groups and edge groups carried over; kept
// points on the plane snapped onto it.

#include "core/cook_stop.h"
#include "core/detail.h"
#include "geo/clip/clip_plane.h"
#include "geo/clip/clip_scratch.h"

namespace zv::geo::clip {

struct ClipOutputOptions {
    // Every cut point is output twice: for the pieces above (and undecided
    // ones) and for those below.
    bool split = false;
    // Kept points whose distance was snapped to 0 are moved onto the plane
    // (the distances come from "P").
    bool snap = false;
    // Looked at by the passes that are not page loops.
    CookStop stop;
};

// Rebuilds out (not in) from s.keptPieces, s.cutPieces and s.capPieces;
// fills s.pieces, s.pointMap, s.keptPoints and s.vertexRecordOf.
void buildClipOutput(Detail& out, const Detail& in, const ClipPlane& plane, const ClipOutputOptions& options,
                     ClipScratch& s);

// The output point of a point reference of a piece on side.
inline int64_t outputPoint(const ClipScratch& s, int64_t reference, bool split, int32_t side) {
    if (reference >= 0) {
        return s.pointMap[static_cast<std::size_t>(reference)];
    }
    const auto kept = static_cast<int64_t>(s.keptPoints.size());
    const int64_t cut = ~reference;
    return split ? kept + 2 * cut + (side < 0 ? 1 : 0) : kept + cut;
}

}  // namespace zv::geo::clip
