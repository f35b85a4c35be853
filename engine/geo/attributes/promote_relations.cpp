/*
 * Finds which source elements feed each target element when attribute values move between points,
 * vertices and primitives. The point and vertex tables are built once into the scratch and then
 * only read by the gathering step, so buildRelations has to run first with the same pair of
 * owners. Grouping by piece stands apart from them and rests on a sorted list of pairs.
 */
#include "geo/attributes/promote_relations.h"

#include <algorithm>
#include <variant>

#include <tbb/parallel_sort.h>

namespace zv::geo::attributes {

void buildRelations(const Detail& d, AttributeOwner from, AttributeOwner to, PromoteScratch& s) {
    const int64_t points = d.pointCount();
    const int64_t vertices = d.vertexCount();
    if (to == AttributeOwner::Point && from != AttributeOwner::Point) {
        s.pointVertexStart.assign(static_cast<size_t>(points + 1), 0);
        // A counting sort by point. Counts go one slot to the right, so the running sum turns them
        // into start offsets in place. For 3 points and vertices on points 2, 0, 2 the counts 0,
        // 1, 0, 2 become starts 0, 1, 1, 3, and pointVertices ends as 1, 0, 2.
        for (int64_t v = 0; v < vertices; ++v) {
            const int64_t p = d.vertexPoint.get(v, 0);
            if (p >= 0 && p < points) {
                ++s.pointVertexStart[static_cast<size_t>(p + 1)];
            }
        }
        for (int64_t p = 0; p < points; ++p) {
            s.pointVertexStart[p + 1] += s.pointVertexStart[p];
        }
        s.pointVertices.resize(static_cast<size_t>(s.pointVertexStart[points]));
        // The write cursors are a copy because the starts must survive for gatherSources.
        TrackedVector<int32_t> next(s.pointVertexStart.begin(), s.pointVertexStart.end() - 1);
        for (int64_t v = 0; v < vertices; ++v) {
            const int64_t p = d.vertexPoint.get(v, 0);
            // Must accept exactly the vertices the counting loop accepted, or the groups would
            // overrun their slots.
            if (p >= 0 && p < points) {
                s.pointVertices[static_cast<size_t>(next[p]++)] = static_cast<int32_t>(v);
            }
        }
    }
    if (from == AttributeOwner::Primitive && to != AttributeOwner::Primitive) {
        s.vertexPrimitive.assign(static_cast<size_t>(vertices), -1);
        for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
            const PrimitiveInfo info = d.primitiveInfo(prim);
            for (int32_t i = 0; i < info.vertexCount; ++i) {
                const int64_t v = info.start + i;
                if (v >= 0 && v < vertices) {
                    // When primitives share a vertex, the one with the highest index wins.
                    s.vertexPrimitive[static_cast<size_t>(v)] = static_cast<int32_t>(prim);
                }
            }
        }
    }
}

// Appends without clearing out, so the caller decides when a list begins. A primitive is listed
// once for each of its vertices on the target point, and so counts that often in a reduction.
void gatherSources(const Detail& d, const PromoteScratch& r, AttributeOwner from, AttributeOwner to,
                   int64_t e, TrackedVector<int32_t>& out) {
    if (from == to) {
        out.push_back(static_cast<int32_t>(e));
        return;
    }
    switch (to) {
        case AttributeOwner::Point:
            for (int32_t k = r.pointVertexStart[e]; k < r.pointVertexStart[e + 1]; ++k) {
                const int32_t v = r.pointVertices[k];
                if (from == AttributeOwner::Vertex) {
                    out.push_back(v);
                } else if (r.vertexPrimitive[v] >= 0) {
                    out.push_back(r.vertexPrimitive[v]);
                }
            }
            return;
        case AttributeOwner::Primitive: {
            const int64_t start = d.primStart.get(e, 0);
            const int64_t count = d.primVertexCount.get(e, 0);
            for (int64_t i = 0; i < count; ++i) {
                const int64_t v = start + i;
                out.push_back(
                    static_cast<int32_t>(from == AttributeOwner::Vertex ? v : d.vertexPoint.get(v, 0)));
            }
            return;
        }
        case AttributeOwner::Vertex:
            if (from == AttributeOwner::Primitive) {
                if (r.vertexPrimitive[e] >= 0) {
                    out.push_back(r.vertexPrimitive[e]);
                }
            } else {
                out.push_back(static_cast<int32_t>(d.vertexPoint.get(e, 0)));
            }
            return;
        default:
            return;
    }
}

void buildPieceEntries(const Attribute& piece, int64_t count, PromoteScratch& s) {
    s.pieceEntries.resize(static_cast<size_t>(count));
    std::visit(
        [&](const auto& store) {
            for (int64_t e = 0; e < count; ++e) {
                s.pieceEntries[e] = {static_cast<int64_t>(store.get(e, 0)), static_cast<int32_t>(e)};
            }
        },
        piece.values);
    // No two pairs are equal, since each holds its own element index, so the unstable parallel
    // sort still gives one fixed order.
    tbb::parallel_sort(s.pieceEntries.begin(), s.pieceEntries.end());
}

}  // namespace zv::geo::attributes
