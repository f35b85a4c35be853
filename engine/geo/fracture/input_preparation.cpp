/*
 * Copies the topology and positions of the geometry into flat arrays, then derives boxes and open
 * flags per primitive and a tree over the boxes. The passes run one after another, each parallel
 * inside, because the boxes read the finished positions and the tree reads the finished boxes.
 */
#include "geo/fracture/input_preparation.h"

#include <algorithm>
#include <limits>

#include "core/cook_stop.h"
#include "core/page_attribute.h"

namespace zv::geo::fracture {

void prepareInput(const Detail& part, PreparedInput& prepared, const CookStop& stop) {
    // The page loops look at the stop as the current one.
    const CookStopScope current(stop);
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const int64_t points = part.pointCount();
    const int64_t primitives = part.primitiveCount();
    // All arrays get their final size before the parallel loops, so each page writes its own
    // elements and no storage moves.
    prepared.positions.resize(static_cast<size_t>(3 * points));
    prepared.boxes.assign(static_cast<size_t>(6 * primitives), 0.0);
    prepared.openFlags.assign(static_cast<size_t>(primitives), 0);
    prepared.vertexPoints.resize(static_cast<size_t>(part.vertexCount()));
    prepared.firstVertices.resize(static_cast<size_t>(primitives));
    prepared.vertexCounts.resize(static_cast<size_t>(primitives));
    parallelForPages(part.vertexCount(), [&](int64_t first, int64_t last) {
        for (int64_t v = first; v < last; ++v) {
            prepared.vertexPoints[static_cast<size_t>(v)] = static_cast<int32_t>(part.vertexPoint.get(v, 0));
        }
    });
    double* positions = prepared.positions.data();
    const Attribute* p = part.P();
    parallelForPages(points, [&](int64_t first, int64_t last) {
        for (int64_t j = first; j < last; ++j) {
            for (int k = 0; k < 3; ++k) {
                positions[3 * j + k] = p->getAsDouble(j, k);
            }
        }
    });
    // Asked once for the whole geometry; primitiveKind is consulted only when there is curve data.
    const bool curves = part.hasCurveData();
    parallelForPages(primitives, [&](int64_t first, int64_t last) {
        for (int64_t q = first; q < last; ++q) {
            const PrimitiveInfo info = part.primitiveInfo(q);
            prepared.firstVertices[static_cast<size_t>(q)] = info.start;
            prepared.vertexCounts[static_cast<size_t>(q)] = info.vertexCount;
            double* box = prepared.boxes.data() + 6 * q;
            // Starts inverted, so the first vertex sets both bounds and a primitive without
            // vertices keeps an empty box.
            std::fill(box, box + 3, kInf);
            std::fill(box + 3, box + 6, -kInf);
            for (int32_t v = 0; v < info.vertexCount; ++v) {
                const double* x = positions + 3 * part.vertexPoint.get(info.start + v, 0);
                for (int k = 0; k < 3; ++k) {
                    // With the held bound as first argument, std::min and std::max return it when
                    // x is not-a-number, so such coordinates are skipped.
                    box[k] = std::min(box[k], x[k]);
                    box[k + 3] = std::max(box[k + 3], x[k]);
                }
            }
            // A primitive flagged closed still counts as open with only 2 vertices, since it
            // encloses no area.
            const bool open = !info.closed || (curves && part.primitiveKind(q) != 0) || info.vertexCount < 3;
            prepared.openFlags[static_cast<size_t>(q)] = open ? 1 : 0;
        }
    });
    buildPrimitiveTree(prepared.boxes.data(), primitives, prepared.tree, stop);
}

}  // namespace zv::geo::fracture
