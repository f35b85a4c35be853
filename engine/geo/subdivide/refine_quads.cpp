/*
 * Splits every face of a level into one quad per corner, for faces of any corner count. Child
 * indices are pure arithmetic on parent indices, so faces and edges can be processed in parallel
 * without shared counters. The face pass writes the quads, the edges inside each face and the face
 * points, while the edge pass writes the two halves of each parent edge and the edge points. Both
 * rely on the same numbering and on arrays sized beforehand.
 */
#include "geo/subdivide/refine.h"

#include "geo/subdivide/child_level.h"
#include "geo/subdivide/parallel_range.h"

namespace zv::geo::subdivide {

namespace {

constexpr int kQuadGrain = 512;

// Child points are numbered parent points first, then one per face, then one per edge. Child edges
// come in two layouts. The plain one puts the interior edges first, one per parent corner,
// followed by the halves in pairs. The legacy one puts all second halves first, then all first
// halves, then the interior edges.
struct QuadNumbering {
    int points = 0;
    int faces = 0;
    int edges = 0;
    int corners = 0;
    bool legacy = false;

    int interiorEdge(int start, int j, int n) const {
        if (!legacy) {
            return start + j;
        }
        // Within a face the legacy order is first corner, last corner, then the rest: for n = 4, j
        // = 0, 1, 2, 3 map to 0, 2, 3, 1.
        const int d = j == 0 ? 0 : (j == n - 1 ? 1 : j + 1);
        return 2 * edges + start + d;
    }
    int firstHalf(int e) const { return legacy ? edges + e : corners + 2 * e; }
    int secondHalf(int e) const { return legacy ? e : corners + 2 * e + 1; }
    // The first half is the one that touches the edge's first stored point. The point must be an
    // end of e, since anything else falls through to the second half.
    int halfAt(const Level& parent, int e, int point) const {
        return parent.edgeVerts[2 * static_cast<size_t>(e)] == point ? firstHalf(e) : secondHalf(e);
    }
    int edgePoint(int e) const { return points + faces + e; }
};

void splitFaces(const Level& parent, const QuadNumbering& q, Level& child) {
    const bool holes = !parent.faceHole.empty();
    parallelRange(
        q.faces,
        [&](int begin, int end) {
            for (int i = begin; i < end; ++i) {
                const int b = parent.faceStart[i];
                const int n = parent.faceStart[i + 1] - b;
                const int facePoint = q.points + i;
                for (int j = 0; j < n; ++j) {
                    const int prev = j == 0 ? n - 1 : j - 1;
                    const int h = parent.faceVerts[b + j];
                    const int ej = parent.faceEdges[b + j];
                    const int ep = parent.faceEdges[b + prev];
                    const int f = quadChildFace(i, b, j, n, q.faces, q.legacy);
                    // d is the slot of the child quad that holds the parent corner. The other
                    // three follow in winding order and wrap with & 3, so d = 3 gives slots 3, 0,
                    // 1, 2.
                    const int d = quadRotation(j, n, q.legacy);
                    const size_t base = 4 * static_cast<size_t>(f);
                    const size_t s0 = base + d;
                    const size_t s1 = base + ((d + 1) & 3);
                    const size_t s2 = base + ((d + 2) & 3);
                    const size_t s3 = base + ((d + 3) & 3);
                    const int inner = q.interiorEdge(b, j, n);
                    child.faceVerts[s0] = h;
                    child.faceVerts[s1] = q.edgePoint(ej);
                    child.faceVerts[s2] = facePoint;
                    child.faceVerts[s3] = q.edgePoint(ep);
                    // A new point takes its origin from a corner of this same face: an edge point
                    // from the corner where the edge starts, the face point from the first corner.
                    child.cornerOrigin[s0] = parent.cornerOrigin[b + j];
                    child.cornerOrigin[s1] = parent.cornerOrigin[b + j];
                    child.cornerOrigin[s2] = parent.cornerOrigin[b];
                    child.cornerOrigin[s3] = parent.cornerOrigin[b + prev];
                    // Slot s holds the edge from corner s to the next corner, so the quad runs
                    // along half of ej, in to the face point, out to the middle of ep, and back
                    // along half of ep.
                    child.faceEdges[s0] = q.halfAt(parent, ej, h);
                    child.faceEdges[s1] = inner;
                    child.faceEdges[s2] = q.interiorEdge(b, prev, n);
                    child.faceEdges[s3] = q.halfAt(parent, ep, h);
                    // Each corner writes only the interior edge towards its own outgoing edge. The
                    // one towards ep is written by the previous corner, so no edge is written
                    // twice.
                    child.edgeVerts[2 * static_cast<size_t>(inner)] = facePoint;
                    child.edgeVerts[2 * static_cast<size_t>(inner) + 1] = q.edgePoint(ej);
                    child.edgeSharpness[inner] = 0.0f;
                    child.faceOrigin[f] = parent.faceOrigin[i];
                    if (holes) {
                        child.faceHole[f] = parent.faceHole[i];
                    }
                }
                child.pointOrigin[facePoint] = parent.pointOrigin[parent.faceVerts[b]];
                child.pointSharpness[facePoint] = 0.0f;
            }
        },
        kQuadGrain);
}

void splitEdges(const Level& parent, const Rules& rules, const QuadNumbering& q, Level& child) {
    parallelRange(
        q.edges,
        [&](int begin, int end) {
            for (int e = begin; e < end; ++e) {
                const int a = parent.edgeVerts[2 * static_cast<size_t>(e)];
                const int b = parent.edgeVerts[2 * static_cast<size_t>(e) + 1];
                const int m = q.edgePoint(e);
                // An edge of one point fills its second half like its first.
                const int halves[2] = {q.firstHalf(e), q.secondHalf(e)};
                const int ends[2] = {a, b};
                for (int k = 0; k < 2; ++k) {
                    // Both halves store the edge point first and the parent end second. Sharpness
                    // slot k belongs to end k, which is why halves and ends are listed in the same
                    // order.
                    child.edgeVerts[2 * static_cast<size_t>(halves[k])] = m;
                    child.edgeVerts[2 * static_cast<size_t>(halves[k]) + 1] = ends[k];
                    child.edgeSharpness[halves[k]] = rules.childEdgeSharpness[2 * static_cast<size_t>(e) + k];
                }
                child.pointOrigin[m] = parent.pointOrigin[a];
                child.pointSharpness[m] = 0.0f;
            }
        },
        kQuadGrain);
}

}  // namespace

void refineQuads(const Level& parent, const Rules& rules, bool legacyEdgeOrder, Level& child) {
    QuadNumbering q;
    q.points = parent.numPoints;
    q.faces = parent.faceCount();
    q.edges = parent.edgeCount();
    q.corners = parent.cornerCount();
    q.legacy = legacyEdgeOrder;
    // Must run before the splits, which write by index and never grow an array.
    sizeChild(parent, childShape(shapeOf(parent), false), child);
    parallelRange(
        q.corners + 1,
        [&](int begin, int end) {
            for (int k = begin; k < end; ++k) {
                // There is one child face per parent corner, plus the closing entry, hence corners
                // + 1 offsets in steps of 4.
                child.faceStart[k] = 4 * k;
            }
        },
        kQuadGrain);
    splitFaces(parent, q, child);
    splitEdges(parent, rules, q, child);
    // The two splits write point origin and sharpness for face and edge points only, so the
    // entries of the parent points remain for this step.
    refineVertexPoints(parent, rules, child);
}

}  // namespace zv::geo::subdivide
