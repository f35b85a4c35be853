/*
 * Decides which side of the plane is filled and whether cut points are doubled, then gathers
 * in-plane segments, builds fill polygons from them and gives a side to cut records still without
 * one. The results stay in ClipScratch for the output and group passes. The distances must be
 * stored there beforehand.
 */
#include "geo/clip/clip_fill.h"

#include <cstddef>

#include "core/cook_stop_work.h"
#include "geo/clip/clip_cap.h"

namespace zv::geo::clip {

ClipSides clipSides(int32_t keep, bool fill, bool splitAsked) {
    ClipSides sides;
    sides.fill = fill;
    sides.split = keep == kKeepBoth && (fill || splitAsked);
    sides.fillSide = keep == kKeepBelow ? -1 : 1;
    return sides;
}

void buildFillAndSides(const Detail& in, const double normal[3], int32_t keep, const ClipSides& sides,
                       ClipScratch& s, const CookStop& stop) {
    collectCapSegments(s, sides.fillSide, s.capSegments, stop);
    // joinPieces appends whatever is here, so older fill pieces must go even without a fill.
    s.capPieces.clear();
    if (sides.fill) {
        buildCapPolygons(in, normal, s.capSegments, sides.fillSide, s, stop);
        if (keep == kKeepBoth) {
            collectCapSegments(s, -1, s.capSegmentsBelow, stop);
            buildCapPolygons(in, normal, s.capSegmentsBelow, -1, s, stop);
        }
    }
    if (!sides.split) {
        return;
    }
    StopCounter steps(stop, kStopStretch);
    for (ClipPiece& piece : s.cutPieces) {
        steps.add(1);
        // outputPoint picks a cut point's copy by side, so whole primitives with inserted cut
        // points need one too. Those lying entirely on the plane stay at 0 and share the upper
        // copy.
        if (piece.cut == 0 && piece.side == 0) {
            steps.add(piece.vertexCount);
            const double d = firstOffPlaneDistance(in, s, piece.sourcePrim);
            piece.side = static_cast<int8_t>(d > 0 ? 1 : (d < 0 ? -1 : 0));
        }
    }
}

double firstOffPlaneDistance(const Detail& in, const ClipScratch& s, int64_t p) {
    const PrimitiveInfo info = in.primitiveInfo(p);
    for (int32_t k = 0; k < info.vertexCount; ++k) {
        const double d = s.distances[static_cast<std::size_t>(in.vertexPoint.get(info.start + k, 0))];
        if (d != 0) {
            return d;
        }
    }
    return 0;
}

}  // namespace zv::geo::clip
