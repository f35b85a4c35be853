#include "geo/clip/clip_fill.h"

#include <cstddef>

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
                       ClipScratch& s) {
    collectCapSegments(s, sides.fillSide, s.capSegments);
    s.capPieces.clear();
    if (sides.fill) {
        buildCapPolygons(in, normal, s.capSegments, sides.fillSide, s);
        if (keep == kKeepBoth) {
            collectCapSegments(s, -1, s.capSegmentsBelow);
            buildCapPolygons(in, normal, s.capSegmentsBelow, -1, s);
        }
    }
    if (!sides.split) {
        return;
    }
    for (ClipPiece& piece : s.cutPieces) {
        if (piece.cut == 0 && piece.side == 0) {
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
