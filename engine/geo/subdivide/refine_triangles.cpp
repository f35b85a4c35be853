/*
 * Splits every triangle of a level into four by joining the midpoints of its edges. Child points
 * are the parent points followed by one per edge, and child edges are three per face followed by
 * two halves per parent edge. Since each index follows from the parent index, the face pass and
 * the edge pass write separate ranges and can each run in parallel. Every parent face must have
 * exactly three corners, as the index arithmetic assumes it.
 */
#include "geo/subdivide/child_level.h"
#include "geo/subdivide/parallel_range.h"
#include "geo/subdivide/refine.h"

namespace zv::geo::subdivide {

namespace {

constexpr int kTriangleGrain = 512;

// The four children of each triangle: corners at the parent corners a0..a2
// and the edge points m0..m2, the middle triangle last.
void splitTriangles(const Level& parent, Level& child) {
    const int points = parent.numPoints;
    const int faces = parent.faceCount();
    const bool holes = !parent.faceHole.empty();
    parallelRange(
        faces,
        [&](int begin, int end) {
            for (int k = begin; k < end; ++k) {
                const int s = parent.faceStart[k];
                int a[3];
                int e[3];
                int o[3];
                int m[3];
                for (int c = 0; c < 3; ++c) {
                    a[c] = parent.faceVerts[s + c];
                    e[c] = parent.faceEdges[s + c];
                    o[c] = parent.cornerOrigin[s + c];
                    m[c] = points + e[c];
                }
                // Finds the child edge between an end of a parent edge and its midpoint. With 4
                // faces, edge 2 has halves 16 and 17, and 16 is the one at its first stored point.
                // splitEdges fills these entries with the same formula, so the two must change
                // together.
                const auto half = [&](int edge, int point) {
                    const int first = parent.edgeVerts[2 * static_cast<size_t>(edge)] == point ? 0 : 1;
                    return 3 * faces + 2 * edge + first;
                };
                // These are the edges cut inside the face: i0 cuts off corner a[0], i1 corner a[1]
                // and i2 corner a[2].
                const int i0 = 3 * k;
                const int i1 = 3 * k + 1;
                const int i2 = 3 * k + 2;
                // Each group of three is one child, wound like the parent. A parent corner keeps
                // its slot in its child: a[0] is in slot 0, a[1] in slot 1 and a[2] in slot 2.
                const int verts[12] = {a[0], m[0], m[2], m[0], a[1], m[1],
                                       m[2], m[1], a[2], m[1], m[2], m[0]};
                // An edge point takes the origin of the corner where its edge starts in this face,
                // so m[0] goes with o[0], m[1] with o[1] and m[2] with o[2].
                const int origins[12] = {o[0], o[0], o[2], o[0], o[1], o[1],
                                         o[2], o[1], o[2], o[1], o[2], o[0]};
                // Entry c is the edge from vertex c of the child to its next vertex, so this table
                // must follow the order of verts. Each inner edge appears twice, once in a corner
                // child and once in the middle one, where it runs the other way.
                const int edges[12] = {half(e[0], a[0]),
                                       i0,
                                       half(e[2], a[0]),
                                       half(e[0], a[1]),
                                       half(e[1], a[1]),
                                       i1,
                                       i2,
                                       half(e[1], a[2]),
                                       half(e[2], a[2]),
                                       i2,
                                       i0,
                                       i1};
                const size_t base = 12 * static_cast<size_t>(k);
                for (size_t c = 0; c < 12; ++c) {
                    child.faceVerts[base + c] = verts[c];
                    child.cornerOrigin[base + c] = origins[c];
                    child.faceEdges[base + c] = edges[c];
                }
                // End points of i0, i1 and i2 in pairs, in the direction in which the corner child
                // runs along them.
                const int inner[6] = {m[0], m[2], m[1], m[0], m[2], m[1]};
                for (size_t c = 0; c < 6; ++c) {
                    child.edgeVerts[6 * static_cast<size_t>(k) + c] = inner[c];
                }
                // Edges inside a face start out smooth; only halves of parent edges inherit
                // sharpness.
                for (int c = 0; c < 3; ++c) {
                    child.edgeSharpness[3 * k + c] = 0.0f;
                }
                for (int c = 0; c < 4; ++c) {
                    child.faceOrigin[4 * k + c] = parent.faceOrigin[k];
                    if (holes) {
                        child.faceHole[4 * k + c] = parent.faceHole[k];
                    }
                }
            }
        },
        kTriangleGrain);
}

void splitEdges(const Level& parent, const Rules& rules, Level& child) {
    const int points = parent.numPoints;
    const int faces = parent.faceCount();
    parallelRange(
        parent.edgeCount(),
        [&](int begin, int end) {
            for (int e = begin; e < end; ++e) {
                for (int k = 0; k < 2; ++k) {
                    // Slot k is the half at the edge's stored end k, which is also how
                    // childEdgeSharpness is laid out.
                    const size_t half = 3 * static_cast<size_t>(faces) + 2 * static_cast<size_t>(e) + k;
                    child.edgeVerts[2 * half] = points + e;
                    child.edgeVerts[2 * half + 1] = parent.edgeVerts[2 * static_cast<size_t>(e) + k];
                    child.edgeSharpness[half] = rules.childEdgeSharpness[2 * static_cast<size_t>(e) + k];
                }
                // The edge point has no single parent point, so it takes the origin of the edge's
                // first end.
                child.pointOrigin[points + e] =
                    parent.pointOrigin[parent.edgeVerts[2 * static_cast<size_t>(e)]];
                child.pointSharpness[points + e] = 0.0f;
            }
        },
        kTriangleGrain);
}

}  // namespace

void refineTriangles(const Level& parent, const Rules& rules, Level& child) {
    // Sizes the arrays first, because everything below writes by index.
    sizeChild(parent, childShape(shapeOf(parent), true), child);
    // Four children per face and one closing entry, with offsets in steps of 3.
    parallelRange(
        4 * parent.faceCount() + 1,
        [&](int begin, int end) {
            for (int k = begin; k < end; ++k) {
                child.faceStart[k] = 3 * k;
            }
        },
        kTriangleGrain);
    splitTriangles(parent, child);
    splitEdges(parent, rules, child);
    refineVertexPoints(parent, rules, child);
}

}  // namespace zv::geo::subdivide
