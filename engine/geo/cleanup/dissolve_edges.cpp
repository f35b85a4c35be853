/*
 * Dissolves edges between polygon faces on linked loops of vertices, where a vertex stands for the
 * half-edge from its point to that of its next. setupLoops must run first: it makes each face a
 * loop and a face set of its own. dissolveEdges then joins, trims or splits loops and merges face
 * sets, and marks the points it touched, which removeInlinePoints reads. removeDegenerateBridges
 * cuts out places where a loop runs to a point and straight back. Removed vertices stay in the
 * arrays, no longer alive, with a successor to stand in for them.
 */
#include "geo/cleanup/dissolve_edges.h"

#include <algorithm>
#include <cmath>

#include "core/cook_stop_work.h"
#include "core/index_at.h"
#include "core/page_attribute.h"

namespace zv::geo::cleanup {

namespace {

// Loop ids start out equal to primitive numbers, so loopSize and loopStart begin with one entry
// per primitive and grow only when a loop splits. parent and point are merely sized here;
// setupLoops fills them.
void resetArrays(DissolveScratch& s, int64_t vertices, int64_t primitives, int64_t points) {
    const size_t v = at(vertices);
    s.next.assign(v, -1);
    s.prev.assign(v, -1);
    s.loopId.assign(v, -1);
    s.alive.assign(v, 0);
    s.successor.assign(v, -1);
    s.blocked.assign(v, 0);
    s.primitive.assign(v, -1);
    s.point.resize(v);
    s.face.assign(at(primitives), 0);
    s.parent.resize(at(primitives));
    s.changed.assign(at(primitives), 0);
    s.loopSize.assign(at(primitives), 0);
    s.loopStart.assign(at(primitives), -1);
    s.touched.assign(at(points), 0);
    s.edgeKeys.clear();
}

// A counting sort of the vertices by point, with firstSide borrowed as the write positions.
// Vertices on points 2, 0, 2 give offsets 0, 1, 1, 3 and the list 1, 0, 2. The index stays valid
// throughout, as vertices die but never change their point.
void buildPointIndex(DissolveScratch& s, int64_t points) {
    s.pointOffsets.assign(at(points) + 1, 0);
    for (const int32_t p : s.point) {
        ++s.pointOffsets[at(p) + 1];
    }
    for (size_t p = 0; p < at(points); ++p) {
        s.pointOffsets[p + 1] += s.pointOffsets[p];
    }
    s.pointVertices.resize(s.point.size());
    s.firstSide.assign(s.pointOffsets.begin(), s.pointOffsets.end() - 1);
    for (size_t v = 0; v < s.point.size(); ++v) {
        s.pointVertices[at(s.firstSide[at(s.point[v])]++)] = static_cast<int32_t>(v);
    }
    s.firstSide.clear();
}

// The alive vertices at a whose half-edge runs to b.
void halfEdges(const DissolveScratch& s, int32_t a, int32_t b, TrackedVector<int32_t>& out) {
    out.clear();
    for (int32_t i = s.pointOffsets[at(a)]; i < s.pointOffsets[at(a) + 1]; ++i) {
        const int32_t v = s.pointVertices[at(i)];
        // alive has to be tested first: vertices outside faces have next -1.
        if (s.alive[at(v)] && s.point[at(s.next[at(v)])] == b) {
            out.push_back(v);
        }
    }
}

// Blocks the segments of open (non-face) polygons that run from a to b.
void markSegments(const Detail& in, DissolveScratch& s, int32_t a, int32_t b) {
    for (int32_t i = s.pointOffsets[at(a)]; i < s.pointOffsets[at(a) + 1]; ++i) {
        const int32_t v = s.pointVertices[at(i)];
        const int32_t prim = s.primitive[at(v)];
        if (s.face[at(prim)] || in.primitiveKind(prim) != 0) {
            continue;
        }
        const PrimitiveInfo info = in.primitiveInfo(prim);
        // The last vertex of a primitive starts no segment, and its v + 1 would belong to another
        // primitive.
        if (v + 1 < info.start + info.vertexCount && s.point[at(v) + 1] == b) {
            s.blocked[at(v)] = 1;
            s.changed[at(prim)] = 1;
        }
    }
}

// Stops only on returning to from, so the links must already form a closed ring.
void relabel(DissolveScratch& s, int32_t from, int32_t id) {
    int32_t v = from;
    do {
        s.loopId[at(v)] = id;
        v = s.next[at(v)];
    } while (v != from);
}

// Takes v out of its loop's bookkeeping: successor takes its place, and
// start becomes the loop's start when v was.
void retire(DissolveScratch& s, int32_t v, int32_t successor, int32_t loop, int32_t start) {
    // Only the bookkeeping changes here; the caller relinks next and prev around v.
    s.alive[at(v)] = 0;
    s.successor[at(v)] = successor;
    if (s.loopStart[at(loop)] == v) {
        s.loopStart[at(loop)] = start;
    }
}

// Returns the steps of its walk: the joined loop's size.
int64_t join(DissolveScratch& s, int32_t h1, int32_t h2) {
    // h1 runs from a to b and h2 back, in different loops. Each takes over the onward half-edge of
    // the other loop's vertex at its own point, so f1 and f2 drop out. With triangles 0 1 2 and 3
    // 4 5, h1 = 0 and h2 = 3, vertices 1 and 4 retire and the loop is 0 5 3 2, of size 3 + 3 - 2 =
    // 4.
    const int32_t l1 = s.loopId[at(h1)];
    const int32_t l2 = s.loopId[at(h2)];
    const int32_t f1 = s.next[at(h1)];
    const int32_t f2 = s.next[at(h2)];
    const uint8_t blocked1 = s.blocked[at(f2)];
    // A blocked flag belongs to the outgoing half-edge, so it moves along with the half-edge that
    // is taken over.
    s.blocked[at(h2)] = s.blocked[at(f1)];
    s.blocked[at(h1)] = blocked1;
    retire(s, f1, h2, l1, h2);
    retire(s, f2, h1, l2, h1);
    s.next[at(h1)] = s.next[at(f2)];
    s.prev[at(s.next[at(h1)])] = h1;
    s.next[at(h2)] = s.next[at(f1)];
    s.prev[at(s.next[at(h2)])] = h2;
    const int32_t s1 = s.loopSize[at(l1)];
    const int32_t s2 = s.loopSize[at(l2)];
    // The larger loop keeps its id, the first on a tie, and the other id is left with size 0. The
    // kept start is valid because retire has already moved it off f1 and f2.
    if (s1 < s2) {
        relabel(s, h1, l2);
        s.loopSize[at(l2)] = s1 + s2 - 2;
        s.loopSize[at(l1)] = 0;
    } else {
        relabel(s, h2, l1);
        s.loopSize[at(l1)] = s1 + s2 - 2;
        s.loopSize[at(l2)] = 0;
    }
    return s1 + s2 - 2;
}

// next(x) = y: the loop runs out along the edge and straight back.
void spike(DissolveScratch& s, int32_t x, int32_t y) {
    // x takes over from z, the vertex at its own point after the way back. In a loop 10 11 12 13
    // with x = 10 and y = 11, vertex 10 then leads to 13 and the size falls to 2. A loop of only x
    // and y ends with size 0 and no alive vertex.
    const int32_t l = s.loopId[at(x)];
    const int32_t z = s.next[at(y)];
    const int32_t after = s.next[at(z)];
    s.blocked[at(x)] = s.blocked[at(z)];
    retire(s, y, after, l, z);
    retire(s, z, x, l, after);
    s.next[at(x)] = after;
    s.prev[at(after)] = x;
    s.loopSize[at(l)] -= 2;
    if (!s.alive[at(s.loopStart[at(l)])]) {
        s.loopStart[at(l)] = x;
    }
}

// Returns the steps of its walks: around the smaller loop twice.
int64_t split(DissolveScratch& s, int32_t h1, int32_t h2) {
    // Dropping both half-edges of one loop leaves two rings, such as an outline and a hole. f2
    // stands in for h1 and f1 for h2, each at the same point. The two must not be adjacent, or f1
    // or f2 would itself be a removed vertex.
    const int32_t l = s.loopId[at(h1)];
    const int32_t p1 = s.prev[at(h1)];
    const int32_t p2 = s.prev[at(h2)];
    const int32_t f1 = s.next[at(h1)];
    const int32_t f2 = s.next[at(h2)];
    s.alive[at(h1)] = 0;
    s.alive[at(h2)] = 0;
    s.successor[at(h1)] = f2;
    s.successor[at(h2)] = f1;
    s.next[at(p1)] = f2;
    s.prev[at(f2)] = p1;
    s.next[at(p2)] = f1;
    s.prev[at(f1)] = p2;
    // k counts the two removed vertices plus the steps around the ring of f1. Both rings are
    // walked in step, so the search ends with the smaller. A loop of 10 that falls into 3 and 5
    // gives k = 5, a new loop of 3 and 10 - 5 = 5 left.
    int32_t k = 2;
    int32_t a = f1;
    int32_t b = f2;
    bool firstSmaller = false;
    for (;;) {
        a = s.next[at(a)];
        ++k;
        if (a == f1) {
            firstSmaller = true;
            break;
        }
        b = s.next[at(b)];
        if (b == f2) {
            break;
        }
    }
    const int32_t smaller = firstSmaller ? f1 : f2;
    const int32_t other = firstSmaller ? f2 : f1;
    const auto id = static_cast<int32_t>(s.loopSize.size());
    s.loopSize.push_back(k - 2);
    s.loopStart.push_back(smaller);
    relabel(s, smaller, id);
    s.loopSize[at(l)] -= k;
    s.loopStart[at(l)] = other;
    return 2 * int64_t{k};
}

// Returns the steps it took: the vertices at both points, read twice, and
// the walks of a join or a split.
int64_t dissolveEdge(const Detail& in, DissolveScratch& s, int32_t a, int32_t b) {
    const uint64_t lo = static_cast<uint64_t>(std::min(a, b));
    const uint64_t hi = static_cast<uint64_t>(std::max(a, b));
    // The key is kept even if the edge turns out not to be dissolvable. Points 7 and 3 give 3 in
    // the upper half and 7 in the lower.
    s.edgeKeys.push_back(lo << 32 | hi);
    s.touched[at(a)] = 1;
    s.touched[at(b)] = 1;
    halfEdges(s, a, b, s.firstSide);
    markSegments(in, s, a, b);
    halfEdges(s, b, a, s.secondSide);
    markSegments(in, s, b, a);
    const int64_t steps = 2 * int64_t{s.pointOffsets[at(a) + 1] - s.pointOffsets[at(a)] +
                                      s.pointOffsets[at(b) + 1] - s.pointOffsets[at(b)]};
    // Only an edge with exactly one half-edge each way can be dissolved. Borders, edges of three
    // or more faces and neighbours of the same winding stay and are blocked instead.
    if (s.firstSide.size() != 1 || s.secondSide.size() != 1) {
        for (const TrackedVector<int32_t>* side : {&s.firstSide, &s.secondSide}) {
            for (const int32_t v : *side) {
                s.blocked[at(v)] = 1;
                s.changed[at(findFaceSet(s, s.primitive[at(v)]))] = 1;
            }
        }
        return steps;
    }
    const int32_t h1 = s.firstSide[0];
    const int32_t h2 = s.secondSide[0];
    const int32_t r1 = findFaceSet(s, s.primitive[at(h1)]);
    const int32_t r2 = findFaceSet(s, s.primitive[at(h2)]);
    if (r1 != r2) {
        // Linking to the lower root makes the lowest primitive number the root of its set.
        // Different sets never share a loop, so a join always fits here.
        s.parent[at(std::max(r1, r2))] = std::min(r1, r2);
        s.changed[at(std::min(r1, r2))] = 1;
        return steps + join(s, h1, h2);
    }
    s.changed[at(r1)] = 1;
    if (s.loopId[at(h1)] != s.loopId[at(h2)]) {
        return steps + join(s, h1, h2);
    }
    if (s.next[at(h1)] == h2) {
        spike(s, h1, h2);
    } else if (s.next[at(h2)] == h1) {
        spike(s, h2, h1);
    } else {
        return steps + split(s, h1, h2);
    }
    return steps;
}

// The half-edge of p now covers both old ones, so it is blocked if either was. The loop must keep
// at least one other vertex.
void removeVertex(DissolveScratch& s, int32_t v) {
    const int32_t p = s.prev[at(v)];
    const int32_t n = s.next[at(v)];
    const int32_t l = s.loopId[at(v)];
    s.blocked[at(p)] = s.blocked[at(p)] | s.blocked[at(v)];
    retire(s, v, n, l, n);
    s.next[at(p)] = n;
    s.prev[at(n)] = p;
    --s.loopSize[at(l)];
    s.changed[at(findFaceSet(s, s.primitive[at(v)]))] = 1;
}

// Collects up to two distinct points. count is exact up to 2; beyond that it only tells that there
// were more, as a repeated third point counts again.
struct Neighbours {
    int32_t first = -1;
    int32_t second = -1;
    int32_t count = 0;

    void add(int32_t q) {
        if (q == first || q == second) {
            return;
        }
        if (count == 0) {
            first = q;
        } else if (count == 1) {
            second = q;
        }
        ++count;
    }
};

void unitDifference(const double* from, const double* to, double* out) {
    double length = 0.0;
    for (int k = 0; k < 3; ++k) {
        out[k] = to[k] - from[k];
        length += out[k] * out[k];
    }
    length = std::sqrt(length);
    // A difference of length 0 stays zero, so its dot product is 0.
    for (int k = 0; length > 0.0 && k < 3; ++k) {
        out[k] /= length;
    }
}

void readPosition(const Attribute* P, int32_t point, double* out) {
    for (int64_t k = 0; k < 3; ++k) {
        out[k] = P ? static_cast<double>(static_cast<float>(P->getAsDouble(point, k))) : 0.0;
    }
}

}  // namespace

int32_t findFaceSet(DissolveScratch& s, int32_t b) {
    int32_t x = b;
    while (s.parent[at(x)] != x) {
        // Halves the path while climbing. Since this writes to parent, threads must not call it at
        // once on the same scratch.
        s.parent[at(x)] = s.parent[at(s.parent[at(x)])];
        x = s.parent[at(x)];
    }
    return x;
}

void setupLoops(const Detail& in, DissolveScratch& s) {
    const int64_t vertices = in.vertexCount();
    const int64_t primitives = in.primitiveCount();
    resetArrays(s, vertices, primitives, in.pointCount());
    for (int64_t b = 0; b < primitives; ++b) {
        s.parent[at(b)] = static_cast<int32_t>(b);
        const PrimitiveInfo info = in.primitiveInfo(b);
        const int32_t n = info.vertexCount;
        const auto f = static_cast<int32_t>(info.start);
        // Open polygons, other kinds of primitive and polygons under three vertices get no loop;
        // their vertices stay not alive.
        const bool face = in.primitiveKind(b) == 0 && info.closed && n >= 3;
        s.face[at(b)] = face ? 1 : 0;
        for (int32_t i = 0; i < n; ++i) {
            const size_t v = at(f + i);
            s.primitive[v] = static_cast<int32_t>(b);
            if (face) {
                s.alive[v] = 1;
                s.loopId[v] = static_cast<int32_t>(b);
                // A triangle starting at vertex 6 gets next 7, 8, 6 and prev 8, 6, 7.
                s.next[v] = f + (i + 1) % n;
                s.prev[v] = f + (i + n - 1) % n;
            }
        }
        if (face) {
            s.loopSize[at(b)] = n;
            s.loopStart[at(b)] = f;
        }
    }
    parallelForPages(vertices, [&](int64_t first, int64_t last) {
        for (int64_t v = first; v < last; ++v) {
            s.point[at(v)] = static_cast<int32_t>(in.vertexPoint.get(v, 0));
        }
    });
    buildPointIndex(s, in.pointCount());
}

void dissolveEdges(const Detail& in, DissolveScratch& s, const CookStop& stop) {
    StopCounter steps(stop, kStepsPerLook);
    for (const EdgeGroup::Edge& e : s.dissolveSet.edges()) {
        // Skipped edges still count a step, so a long run of them keeps looking at stop.
        if (e.a < 0 || e.a == e.b) {
            steps.add(1);
            continue;
        }
        steps.add(1 + dissolveEdge(in, s, static_cast<int32_t>(e.a), static_cast<int32_t>(e.b)));
    }
    std::sort(s.edgeKeys.begin(), s.edgeKeys.end());
}

void removeInlinePoints(const Detail& in, DissolveScratch& s, double coltol) {
    constexpr double kDegree = 0.017453292519943295;
    // coltol is the largest turn in degrees: 10 gives a cosine of about 0.985, 180 accepts any
    // turn. The small slack lets a straight point pass at 0 despite rounding.
    const double threshold =
        coltol < 0 ? 0.999999999999 : std::cos(std::min(180.0, coltol) * kDegree) - 1e-12;
    const Attribute* P = in.P();
    for (size_t p = 0; p < s.touched.size(); ++p) {
        if (!s.touched[p]) {
            continue;
        }
        const int32_t first = s.pointOffsets[p];
        const int32_t last = s.pointOffsets[p + 1];
        bool onNonFace = false;
        Neighbours around;
        for (int32_t i = first; i < last; ++i) {
            const int32_t v = s.pointVertices[at(i)];
            onNonFace = onNonFace || !s.face[at(s.primitive[at(v)])];
            if (!s.alive[at(v)]) {
                continue;
            }
            const int32_t n = s.point[at(s.next[at(v)])];
            const int32_t q = s.point[at(s.prev[at(v)])];
            if (!s.blocked[at(v)] && n != static_cast<int32_t>(p)) {
                around.add(n);
            }
            if (!s.blocked[at(s.prev[at(v)])] && q != static_cast<int32_t>(p)) {
                around.add(q);
            }
        }
        // Just two neighbours over unblocked edges mean the point lies inside a single chain.
        // Points also used outside faces are kept.
        if (onNonFace || around.count != 2) {
            continue;
        }
        double l[3];
        double a[3];
        double b[3];
        readPosition(P, static_cast<int32_t>(p), l);
        readPosition(P, around.first, a);
        readPosition(P, around.second, b);
        double u[3];
        double w[3];
        unitDifference(a, l, u);
        unitDifference(l, b, w);
        // The dot product is the cosine of the turn from a through the point to b, 1 when straight
        // on.
        if (u[0] * w[0] + u[1] * w[1] + u[2] * w[2] < threshold) {
            continue;
        }
        for (int32_t i = first; i < last; ++i) {
            const int32_t v = s.pointVertices[at(i)];
            // The size is read anew for each vertex, so a loop that passes the point more than
            // once still keeps three vertices.
            if (s.alive[at(v)] && s.loopSize[at(s.loopId[at(v)])] >= 4) {
                removeVertex(s, v);
            }
        }
    }
}

// Taking out the tip and the vertex after it leaves p at the shared point, and stepping back to p
// unwinds nested bridges. Points A B C D C B shrink at D to A B C B, then at C to A B, where the
// size stops the walk.
void removeDegenerateBridges(DissolveScratch& s) {
    for (size_t v = 0; v < s.alive.size(); ++v) {
        auto cur = static_cast<int32_t>(v);
        while (s.alive[at(cur)] && s.loopSize[at(s.loopId[at(cur)])] >= 3 &&
               s.point[at(s.prev[at(cur)])] == s.point[at(s.next[at(cur)])]) {
            const int32_t p = s.prev[at(cur)];
            removeVertex(s, s.next[at(cur)]);
            removeVertex(s, cur);
            cur = p;
        }
    }
}

}  // namespace zv::geo::cleanup
