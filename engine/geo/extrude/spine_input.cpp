/*
 * Reads the first primitive of a spine into the scratch lists that the fitting step uses.
 * readSpine follows the primitive's vertices to their points, gathers positions and optional
 * values in parallel lists, records corner positions, and reverses the lists on request. Too short
 * a spine leaves the lists empty.
 */
#include "geo/extrude/spine_input.h"

#include <algorithm>

#include "geo/extrude/positions.h"

namespace zv::geo::extrude {

const Attribute* findSpineAttrib(const Detail& spine, std::string_view name) {
    const Attribute* a = spine.findAttribute(AttributeOwner::Point, name);
    // String attributes count as missing, since readSpine takes the values as doubles.
    return a && a->storage != Storage::String ? a : nullptr;
}

void firstPrimitiveOf(const Detail& spine, Detail& out) {
    out = spine;
    const PrimitiveInfo info = out.primitiveInfo(0);
    out.setVertexAndPrimitiveCounts(info.start + info.vertexCount, 1);
}

void clearSpine(CookScratch& s) {
    s.spinePoints.clear();
    s.spineThickness.clear();
    s.spineTwist.clear();
    s.spineCornerPositions.clear();
}

void readSpine(const Detail& spine, bool wasCurve, const Attribute* thickness, const Attribute* twist,
               bool reverse, CookScratch& s) {
    // Cleared before the length test, so a short spine cannot leave the previous one's points
    // behind.
    clearSpine(s);
    const PrimitiveInfo info = spine.primitiveInfo(0);
    const int32_t n = info.vertexCount;
    if (n < 2) {
        return;
    }
    const Positions P(spine);
    for (int32_t k = 0; k < n; ++k) {
        const int64_t point = spine.vertexPoint.get(info.start + k, 0);
        s.spinePoints.push_back(P[point]);
        if (thickness) {
            s.spineThickness.push_back(thickness->getAsDouble(point, 0));
        }
        if (twist) {
            s.spineTwist.push_back(twist->getAsDouble(point, 0));
        }
    }
    double total = 0.0;
    for (int32_t k = 1; k < n; ++k) {
        total +=
            math::length(s.spinePoints[static_cast<size_t>(k)] - s.spinePoints[static_cast<size_t>(k) - 1]);
    }
    if (n > 2 && !wasCurve) {
        double run = 0.0;
        // Only inner points are corners. Segments of length 1 and 3 put the single corner at 0.25.
        for (int32_t k = 1; k + 1 < n; ++k) {
            run += math::length(s.spinePoints[static_cast<size_t>(k)] -
                                s.spinePoints[static_cast<size_t>(k) - 1]);
            // Coincident points give a total of zero, so the position falls back to 0.
            s.spineCornerPositions.push_back(total > 0 ? run / total : 0.0);
        }
    }
    if (reverse) {
        std::reverse(s.spinePoints.begin(), s.spinePoints.end());
        std::reverse(s.spineThickness.begin(), s.spineThickness.end());
        std::reverse(s.spineTwist.begin(), s.spineTwist.end());
    }
}

}  // namespace zv::geo::extrude
