/*
 * Flattens point positions and primitive outlines into plain arrays in two parallel passes. The
 * positions come first because the primitive pass reads its corners from them. Each array gets its
 * full size before its pass starts, and each index writes only its own slots, so the ranges share
 * no output.
 */
#include "geo/fracture/cut_inputs.h"

#include <algorithm>
#include <cmath>

namespace zv::geo::fracture {

void prepareCutInputs(const Detail& part, CutInputArrays& arrays) {
    const int64_t points = part.pointCount();
    const int64_t primitives = part.primitiveCount();
    arrays.positions.resize(static_cast<size_t>(3 * points));
    const Attribute* P = part.P();
    parallelForPages(points, [&](int64_t first, int64_t last) {
        for (int64_t i = first; i < last; ++i) {
            for (int k = 0; k < 3; ++k) {
                arrays.positions[static_cast<size_t>(3 * i + k)] = P->getAsDouble(i, k);
            }
        }
    });
    arrays.primitiveBoxes.assign(static_cast<size_t>(6 * primitives), 0.0);
    arrays.openFlags.assign(static_cast<size_t>(primitives), 0);
    const bool curves = part.hasCurveData();
    parallelForPages(primitives, [&](int64_t first, int64_t last) {
        for (int64_t k = first; k < last; ++k) {
            const PrimitiveInfo info = part.primitiveInfo(k);
            double* box = arrays.primitiveBoxes.data() + 6 * k;
            // The box starts inside out, so the first corner sets both ends. A primitive without
            // vertices keeps minima of +infinity and maxima of -infinity.
            std::fill(box, box + 3, INFINITY);
            std::fill(box + 3, box + 6, -INFINITY);
            for (int32_t i = 0; i < info.vertexCount; ++i) {
                const double* p = arrays.positions.data() + 3 * part.vertexPoint.get(info.start + i, 0);
                for (int a = 0; a < 3; ++a) {
                    box[a] = std::min(box[a], p[a]);
                    box[a + 3] = std::max(box[a + 3], p[a]);
                }
            }
            // The kind is looked up only when the part has curve data, and a nonzero kind counts
            // as open even if the primitive is closed. A closed polygon of two vertices is open as
            // well.
            const bool open = !info.closed || (curves && part.primitiveKind(k) != 0) || info.vertexCount < 3;
            arrays.openFlags[static_cast<size_t>(k)] = open ? 1 : 0;
        }
    });
}

}  // namespace zv::geo::fracture
