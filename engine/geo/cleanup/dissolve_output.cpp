/*
 * Plans the output of a dissolve as a list of primitives with their source vertices and points,
 * then has buildSubset write the geometry from that plan. Unchanged primitives are planned first
 * and rebuilt ones follow in ascending order of their root. beginRecord opens a primitive and
 * emitVertex adds to the one opened last, so a record has to be finished before the next begins.
 * The loop lists in the scratch hold one face set at a time and are overwritten by the next. The
 * plan carries input point numbers until unused points are dropped, and the edge groups are
 * adjusted last, through the final point map.
 */
#include "geo/cleanup/dissolve_output.h"

#include <cmath>

#include "core/build_subset.h"
#include "core/index_at.h"
#include "geo/cleanup/dissolve_edges.h"

namespace zv::geo::cleanup {

namespace {

// The current length of vertexSources becomes the first vertex, so the vertices of a record lie
// side by side in the plan.
void beginRecord(SubsetPlan& plan, int32_t source, bool closed) {
    SubsetPrimitive prim;
    prim.source = source;
    prim.firstVertex = static_cast<int32_t>(plan.vertexSources.size());
    prim.closed = closed;
    plan.primitives.push_back(prim);
}

void emitVertex(DissolveScratch& s, int32_t v) {
    s.plan.vertexSources.push_back(v);
    s.plan.vertexPoints.push_back(s.point[at(v)]);
    ++s.plan.primitives.back().vertexCount;
}

int32_t loopBegin(const DissolveScratch& s, int32_t loop) {
    return s.faceLoopOffsets[at(loop)];
}

int32_t loopLength(const DissolveScratch& s, int32_t loop) {
    return s.faceLoopOffsets[at(loop) + 1] - s.faceLoopOffsets[at(loop)];
}

// The offsets start with a 0 that belongs to no loop: offsets 0, 4, 7 describe two loops, of 4 and
// 3 vertices.
int32_t faceLoopCount(const DissolveScratch& s) {
    return static_cast<int32_t>(s.faceLoopOffsets.size()) - 1;
}

// Loops left with fewer than 3 vertices give no primitive; the check comes before beginRecord so
// that no empty record is opened.
void emitLoop(DissolveScratch& s, int32_t loop, int32_t source) {
    const int32_t n = loopLength(s, loop);
    if (n < 3) {
        return;
    }
    beginRecord(s.plan, source, true);
    for (int32_t i = 0; i < n; ++i) {
        emitVertex(s, s.faceLoopVertices[at(loopBegin(s, loop) + i)]);
    }
}

void planUnchanged(const Detail& in, DissolveScratch& s) {
    for (int64_t b = 0; b < in.primitiveCount(); ++b) {
        const auto prim = static_cast<int32_t>(b);
        const int32_t r = s.face[at(b)] ? findFaceSet(s, prim) : prim;
        // A face that was joined into another set is covered by its root, so it is skipped even
        // when the set is not marked changed. Non-faces stand for themselves.
        if (s.changed[at(r)] || r != prim) {
            continue;
        }
        const PrimitiveInfo info = in.primitiveInfo(b);
        beginRecord(s.plan, prim, info.closed);
        for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
            emitVertex(s, static_cast<int32_t>(v));
        }
    }
}

// Groups the alive vertices by face set root with a counting sort. With 3 primitives, 3 vertices
// under root 0 and 4 under root 2, the counts 0, 3, 0, 4 sum up to the offsets 0, 3, 3, 7, and
// primitive 1 gets an empty range.
void buildFaceIndex(DissolveScratch& s, int64_t primitives) {
    s.faceOffsets.assign(at(primitives) + 1, 0);
    for (size_t v = 0; v < s.alive.size(); ++v) {
        if (s.alive[v]) {
            ++s.faceOffsets[at(findFaceSet(s, s.primitive[v])) + 1];
        }
    }
    for (size_t b = 0; b < at(primitives); ++b) {
        s.faceOffsets[b + 1] += s.faceOffsets[b];
    }
    s.faceVertices.resize(at(s.faceOffsets.back()));
    // firstSide is borrowed as the write position of each root, which leaves faceOffsets intact.
    // Filling in ascending vertex order keeps each range ascending.
    s.firstSide.assign(s.faceOffsets.begin(), s.faceOffsets.end() - 1);
    for (size_t v = 0; v < s.alive.size(); ++v) {
        if (s.alive[v]) {
            const int32_t r = findFaceSet(s, s.primitive[v]);
            s.faceVertices[at(s.firstSide[at(r)]++)] = static_cast<int32_t>(v);
        }
    }
    s.firstSide.clear();
    // Cleared once for the whole output; gatherLoops relies on the marks to walk a loop a single
    // time.
    s.visited.assign(s.alive.size(), 0);
}

// Walks the loop from start along next; true when a walked vertex is blocked.
bool walkLoop(DissolveScratch& s, int32_t start) {
    // The links must lead back to start, or the walk would not end. It goes on after a blocked
    // vertex because planOpenLoops needs the complete loop.
    bool blocked = false;
    int32_t v = start;
    do {
        s.visited[at(v)] = 1;
        s.faceLoopVertices.push_back(v);
        blocked = blocked || s.blocked[at(v)];
        v = s.next[at(v)];
    } while (v != start);
    s.faceLoopOffsets.push_back(static_cast<int32_t>(s.faceLoopVertices.size()));
    return blocked;
}

// The loops of face set b; true when one of them is blocked.
bool gatherLoops(const Detail& in, DissolveScratch& s, int32_t b) {
    s.faceLoopVertices.clear();
    s.faceLoopOffsets.assign(1, 0);
    bool blocked = false;
    const int64_t limit = in.vertexCount();
    // The first loop starts at the primitive's own first vertex, or at the vertex that took its
    // place if that one was removed, which keeps the start of the face where it was.
    auto v = static_cast<int32_t>(in.primitiveInfo(b).start);
    // The step limit ends the search with -1 if the successors form a ring of removed vertices.
    for (int64_t steps = 0; v >= 0 && !s.alive[at(v)]; ++steps) {
        v = steps < limit ? s.successor[at(v)] : -1;
    }
    if (v >= 0 && findFaceSet(s, s.primitive[at(v)]) == b) {
        blocked = walkLoop(s, v);
    }
    for (int32_t i = s.faceOffsets[at(b)]; i < s.faceOffsets[at(b) + 1]; ++i) {
        const int32_t w = s.faceVertices[at(i)];
        if (s.visited[at(w)]) {
            continue;
        }
        const int32_t id = s.loopId[at(w)];
        const int32_t start = s.loopStart[at(id)];
        // The recorded start of a loop id counts only while it is alive and still carries that id;
        // otherwise the loop starts at its lowest unvisited vertex.
        const bool usable = start >= 0 && s.alive[at(start)] && s.loopId[at(start)] == id;
        // walkLoop stands on the left of the or, so the loop is gathered even when an earlier one
        // was blocked.
        blocked = walkLoop(s, usable ? start : w) || blocked;
    }
    return blocked;
}

// Picks the loop with the longest Newell normal, whose length is twice the area of a flat loop: a
// unit square gives 2. Equal lengths keep the earlier loop, and the start value of -1 lets loop 0
// win when all lengths are zero.
int32_t outerLoop(const Detail& in, const DissolveScratch& s) {
    const Attribute* P = in.P();
    int32_t best = 0;
    double bestLength = -1.0;
    for (int32_t loop = 0; loop < faceLoopCount(s); ++loop) {
        double n[3] = {0, 0, 0};
        const int32_t count = loopLength(s, loop);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t v = s.faceLoopVertices[at(loopBegin(s, loop) + i)];
            const int32_t point = s.point[at(v)];
            const int32_t nextPoint = s.point[at(s.next[at(v)])];
            double a[3];
            double c[3];
            for (int64_t k = 0; k < 3; ++k) {
                a[k] = P ? P->getAsDouble(point, k) : 0.0;
                c[k] = P ? P->getAsDouble(nextPoint, k) : 0.0;
            }
            n[0] += (a[1] - c[1]) * (a[2] + c[2]);
            n[1] += (a[2] - c[2]) * (a[0] + c[0]);
            n[2] += (a[0] - c[0]) * (a[1] + c[1]);
        }
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length > bestLength) {
            best = loop;
            bestLength = length;
        }
    }
    return best;
}

void planBridged(const Detail& in, DissolveScratch& s, int32_t b, int32_t outer, const CookStop& stop) {
    BridgeScratch& bridge = s.bridge;
    bridge.beginLoops();
    // The extra pass at -1 puts the outer loop first, and its own turn is skipped later: with
    // three loops and outer 1 the order is 1, 0, 2. Holes of fewer than 3 vertices are left out.
    for (int32_t loop = -1; loop < faceLoopCount(s); ++loop) {
        const int32_t l = loop < 0 ? outer : loop;
        if (loop == outer || (loop >= 0 && loopLength(s, l) < 3)) {
            continue;
        }
        for (int32_t i = 0; i < loopLength(s, l); ++i) {
            bridge.loopVertices.push_back(s.faceLoopVertices[at(loopBegin(s, l) + i)]);
        }
        bridge.endLoop(false);
    }
    bridgeLoops(bridge, in, false, stop);
    if (bridge.polygon.size() < 3) {
        return;
    }
    beginRecord(s.plan, b, true);
    for (const int32_t v : bridge.polygon) {
        emitVertex(s, v);
    }
}

// Writes the runs between blocked edges as open curves. A blocked vertex ends a run, since its
// leaving edge is left out. In a loop of 5 with 1 and 3 blocked, the curves are 2, 3 and 4, 0, 1.
// With a single blocked vertex the whole loop becomes one curve that starts just after it.
void planOpenLoops(DissolveScratch& s, int32_t b) {
    for (int32_t loop = 0; loop < faceLoopCount(s); ++loop) {
        const int32_t n = loopLength(s, loop);
        const int32_t* v = &s.faceLoopVertices[at(loopBegin(s, loop))];
        int32_t c = 0;
        while (c < n && !s.blocked[at(v[c])]) {
            ++c;
        }
        if (c == n) {
            emitLoop(s, loop, b);
            continue;
        }
        for (int32_t o = 0; o < n;) {
            const int32_t q = (c + o) % n;
            int32_t m = 1;
            while (m < n && !s.blocked[at(v[(q + m) % n])]) {
                ++m;
            }
            // Two blocked vertices in a row leave a run of one vertex, which makes no curve.
            if (m >= 2) {
                beginRecord(s.plan, b, false);
                for (int32_t i = 1; i <= m; ++i) {
                    emitVertex(s, v[(q + i) % n]);
                }
            }
            o += m;
        }
    }
}

void planFaceSet(const Detail& in, DissolveScratch& s, int32_t b, const DissolveOutputFlags& flags,
                 const CookStop& stop) {
    // Joined primitives leave the work to their root, and a set without alive vertices has nothing
    // to rebuild.
    if (findFaceSet(s, b) != b || s.faceOffsets[at(b)] == s.faceOffsets[at(b) + 1]) {
        return;
    }
    if (gatherLoops(in, s, b)) {
        if (flags.boundaryCurves) {
            planOpenLoops(s, b);
        }
        return;
    }
    if (faceLoopCount(s) == 1) {
        emitLoop(s, 0, b);
        return;
    }
    // From here the set has several loops. With HoleMode::Delete neither branch applies and the
    // whole set is dropped.
    const int32_t outer = outerLoop(in, s);
    if (flags.holes == HoleMode::Bridge) {
        planBridged(in, s, b, outer, stop);
    } else if (flags.holes == HoleMode::Disjoint) {
        emitLoop(s, outer, b);
        for (int32_t loop = 0; loop < faceLoopCount(s); ++loop) {
            if (loop != outer) {
                // A further loop takes the primitive of its first vertex as source, not the root.
                emitLoop(s, loop, s.primitive[at(s.faceLoopVertices[at(loopBegin(s, loop))])]);
            }
        }
    }
}

// Cuts an open polygon after every blocked vertex.
void planCutCurve(const Detail& in, DissolveScratch& s, int32_t b) {
    const PrimitiveInfo info = in.primitiveInfo(b);
    const auto f = static_cast<int32_t>(info.start);
    const int32_t n = info.vertexCount;
    int32_t start = 0;
    for (int32_t i = 0; i < n; ++i) {
        // The last vertex closes a piece even if it is not blocked. Five vertices with 1 blocked
        // give the pieces 0 to 1 and 2 to 4; a piece of one vertex is dropped.
        if (i != n - 1 && !s.blocked[at(f + i)]) {
            continue;
        }
        if (i > start) {
            beginRecord(s.plan, b, false);
            for (int32_t v = f + start; v <= f + i; ++v) {
                emitVertex(s, v);
            }
        }
        start = i + 1;
    }
}

void removeUnusedPoints(DissolveScratch& s, int64_t points) {
    SubsetPlan& plan = s.plan;
    s.referenced.assign(at(points), 0);
    s.used.assign(at(points), 0);
    for (const int32_t p : s.point) {
        s.referenced[at(p)] = 1;
    }
    for (const int32_t p : plan.vertexPoints) {
        s.used[at(p)] = 1;
    }
    plan.pointSources.clear();
    for (int64_t p = 0; p < points; ++p) {
        // Points that no input vertex referenced are kept, so loose points survive. If 0 and 2 are
        // used, 1 lost its last use and 3 is loose, the sources are 0, 2, 3 and the map is 0, -1,
        // 1, 2.
        if (s.used[at(p)] || !s.referenced[at(p)]) {
            plan.pointMap[at(p)] = static_cast<int32_t>(plan.pointSources.size());
            plan.pointSources.push_back(static_cast<int32_t>(p));
        } else {
            plan.pointMap[at(p)] = -1;
        }
    }
    // Switches the plan to output point numbers, so no vertex may be emitted after this. Every
    // point listed here was marked used, hence none maps to -1.
    for (int32_t& p : plan.vertexPoints) {
        p = plan.pointMap[at(p)];
    }
}

void removeDissolvedEdges(Detail& out, const DissolveScratch& s) {
    const UnfilledVector<int32_t>& remap = s.plan.pointMap;
    for (const TrackedPtr<EdgeGroup>& group : out.edgeGroups.live) {
        for (const uint64_t key : s.edgeKeys) {
            // The keys hold input point numbers, the lower one in the high half, while the groups
            // of out use output numbers. An edge with a dropped end is skipped.
            const int32_t a = remap[at(static_cast<int64_t>(key >> 32))];
            const int32_t b = remap[at(static_cast<int64_t>(key & 0xffffffffu))];
            if (a >= 0 && b >= 0) {
                group->remove(a, b);
            }
        }
    }
}

}  // namespace

void buildDissolveOutput(Detail& out, const Detail& in, DissolveScratch& s, const DissolveOutputFlags& flags,
                         const CookStop& stop) {
    SubsetPlan& plan = s.plan;
    plan.clear();
    const int64_t points = in.pointCount();
    plan.pointSources.resize(at(points));
    plan.pointMap.resize(at(points));
    // The identity map stays in force when unused points are kept, and removeDissolvedEdges reads
    // it in either case.
    for (int64_t p = 0; p < points; ++p) {
        plan.pointSources[at(p)] = static_cast<int32_t>(p);
        plan.pointMap[at(p)] = static_cast<int32_t>(p);
    }
    plan.primitives.reserve(at(in.primitiveCount()));
    plan.vertexSources.reserve(at(in.vertexCount()));
    plan.vertexPoints.reserve(at(in.vertexCount()));

    planUnchanged(in, s);
    buildFaceIndex(s, in.primitiveCount());
    for (int64_t b = 0; b < in.primitiveCount(); ++b) {
        if (!s.changed[at(b)]) {
            continue;
        }
        if (s.face[at(b)]) {
            planFaceSet(in, s, static_cast<int32_t>(b), flags, stop);
        } else {
            planCutCurve(in, s, static_cast<int32_t>(b));
        }
    }
    if (flags.removeUnusedPoints) {
        removeUnusedPoints(s, points);
    }
    buildSubset(out, in, plan);
    removeDissolvedEdges(out, s);
}

}  // namespace zv::geo::cleanup
