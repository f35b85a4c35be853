/*
 * Both builders describe the output in the scratch's SubsetPlan (source primitives, vertex sources
 * and point numbers) and hand it to buildSubset once it is complete. The bridging path walks the
 * primitives in order and uses the record and hole links in the scratch to copy, bridge or leave
 * out each one. The un-bridging path looks for edges a polygon walks once in each direction and
 * cuts it into loops there. Both paths overwrite the same scratch, so one scratch serves one call
 * at a time.
 */
#include "geo/cleanup/hole_output.h"

#include <algorithm>
#include <numeric>

#include "core/build_subset.h"
#include "core/cook_stop_work.h"
#include "core/index_at.h"

namespace zv::geo::cleanup {

namespace {

// Starts with every point kept under its own number, so vertexPoints holds input point numbers
// until removeUnused renumbers them.
void resetPlan(SubsetPlan& plan, const Detail& in, int64_t vertexRoom) {
    plan.clear();
    const int64_t n = in.pointCount();
    plan.pointSources.resize(at(n));
    std::iota(plan.pointSources.begin(), plan.pointSources.end(), 0);
    plan.pointMap.assign(plan.pointSources.begin(), plan.pointSources.end());
    plan.primitives.reserve(at(in.primitiveCount()));
    plan.vertexSources.reserve(at(vertexRoom));
    plan.vertexPoints.reserve(at(vertexRoom));
}

// firstVertex is the current end of the vertex lists, so the caller must append exactly count
// vertices before it begins another record.
void beginRecord(SubsetPlan& plan, int32_t source, int32_t count, bool closed) {
    SubsetPrimitive prim;
    prim.source = source;
    prim.firstVertex = static_cast<int32_t>(plan.vertexSources.size());
    prim.vertexCount = count;
    prim.closed = closed;
    plan.primitives.push_back(prim);
}

void addVertex(SubsetPlan& plan, const Detail& in, int64_t v) {
    plan.vertexSources.push_back(static_cast<int32_t>(v));
    plan.vertexPoints.push_back(static_cast<int32_t>(in.vertexPoint.get(v, 0)));
}

void copyPrimitive(SubsetPlan& plan, const Detail& in, int64_t p) {
    const PrimitiveInfo info = in.primitiveInfo(p);
    beginRecord(plan, static_cast<int32_t>(p), info.vertexCount, info.closed);
    for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
        addVertex(plan, in, v);
    }
}

void addPolygonLoop(BridgeScratch& b, const Detail& in, int64_t prim, bool reverse) {
    const PrimitiveInfo info = in.primitiveInfo(prim);
    for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
        b.loopVertices.push_back(static_cast<int32_t>(v));
    }
    b.endLoop(reverse);
}

double dot(const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void snapHole(const Detail& in, HoleScratch& s, const PolygonRecord& outline, int64_t prim) {
    // Sized on the first snapped hole only; buildBridgedOutput takes an empty array to mean that
    // nothing was snapped.
    if (s.snapped.empty()) {
        s.snapped.assign(at(in.pointCount()), 0);
        s.snappedPositions.resize(3 * at(in.pointCount()));
    }
    const Attribute* P = in.P();
    const PrimitiveInfo info = in.primitiveInfo(prim);
    for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
        const int64_t point = in.vertexPoint.get(v, 0);
        double p[3];
        double rel[3];
        for (int64_t k = 0; k < 3; ++k) {
            p[k] = P ? P->getAsDouble(point, k) : 0.0;
            rel[k] = p[k] - outline.centroid[k];
        }
        // Signed distance to the plane through the outline's centroid; subtracting it along the
        // unit normal projects the point. With centroid (0,0,0) and normal (0,0,1), point
        // (1,2,0.25) has d = 0.25 and lands on (1,2,0). A zero normal gives d = 0 and leaves the
        // point in place. A point shared by several holes keeps the last projection, computed from
        // its input position each time.
        const double d = dot(rel, outline.normal);
        for (int64_t k = 0; k < 3; ++k) {
            s.snappedPositions[3 * at(point) + at(k)] = static_cast<float>(p[k] - d * outline.normal[k]);
        }
        s.snapped[at(point)] = 1;
    }
}

// Plans the bridged polygon of an outline; returns the holes that no finite
// distance reached, which it leaves out.
int64_t planBridged(const Detail& in, HoleScratch& s, int32_t record, bool snap, const CookStop& stop) {
    BridgeScratch& b = s.bridge;
    const PolygonRecord& outline = s.records[at(record)];
    b.beginLoops();
    addPolygonLoop(b, in, outline.primitive, false);
    for (int32_t h = s.firstHole[at(record)]; h >= 0; h = s.nextHole[at(h)]) {
        const PolygonRecord& hole = s.records[at(h)];
        // Normals on the same side mean that both loops wind the same way, so the hole is reversed
        // to run against its outline.
        addPolygonLoop(b, in, hole.primitive, dot(outline.normal, hole.normal) > 0);
        if (snap) {
            snapHole(in, s, outline, hole.primitive);
        }
    }
    bridgeLoops(b, in, true, stop);
    beginRecord(s.plan, outline.primitive, static_cast<int32_t>(b.polygon.size()), true);
    for (const int32_t v : b.polygon) {
        addVertex(s.plan, in, v);
    }
    return b.loopCount() - static_cast<int64_t>(b.attachOrder.size());
}

void removeUnused(HoleScratch& s, int64_t points) {
    SubsetPlan& plan = s.plan;
    // Marks the referenced points first, then numbers them in ascending order, so the kept points
    // stay in their input order. With 4 points of which 0, 2 and 3 are used, pointMap becomes 0,
    // -1, 1, 2 and pointSources 0, 2, 3.
    s.used.assign(at(points), 0);
    for (const int32_t p : plan.vertexPoints) {
        s.used[at(p)] = 1;
    }
    plan.pointSources.clear();
    for (int64_t p = 0; p < points; ++p) {
        plan.pointMap[at(p)] = s.used[at(p)] ? static_cast<int32_t>(plan.pointSources.size()) : -1;
        if (s.used[at(p)]) {
            plan.pointSources.push_back(static_cast<int32_t>(p));
        }
    }
    // Every number here was marked above, so none of them maps to -1.
    for (int32_t& p : plan.vertexPoints) {
        p = plan.pointMap[at(p)];
    }
}

// Writes the snapped positions of the kept points, leaving equal components
// (and so their pages) untouched.
void writeSnapped(Detail& out, const HoleScratch& s) {
    Attribute* P = out.P();
    if (!P) {
        return;
    }
    for (size_t i = 0; i < s.plan.pointSources.size(); ++i) {
        // snapHole stored its results by input point, so the output point is translated back; this
        // holds whether or not unused points were removed.
        const auto source = at(s.plan.pointSources[i]);
        if (!s.snapped[source]) {
            continue;
        }
        const auto point = static_cast<int64_t>(i);
        for (int64_t k = 0; k < 3; ++k) {
            const double value = s.snappedPositions[3 * source + at(k)];
            if (P->getAsDouble(point, k) != value) {
                P->setFromDouble(point, k, value);
            }
        }
    }
}

bool isHoleCandidate(const Detail& in, const ElementGroup* selection, int64_t p) {
    const PrimitiveInfo info = in.primitiveInfo(p);
    return (!selection || selection->contains(p)) && in.primitiveKind(p) == 0 && info.closed &&
           info.vertexCount >= 3;
}

// Flags the bridge pairs of polygon p's edges; false when there is none.
bool findBridges(const Detail& in, HoleScratch& s, const PrimitiveInfo& info) {
    const int32_t n = info.vertexCount;
    const auto pointAt = [&](int32_t k) {
        return in.vertexPoint.get(info.start + k % n, 0);
    };
    s.edgeKeys.resize(at(n));
    for (int32_t k = 0; k < n; ++k) {
        const auto a = static_cast<uint64_t>(pointAt(k));
        const auto b = static_cast<uint64_t>(pointAt(k + 1));
        // The smaller point number goes into the high 32 bits, so an edge has one key in both
        // directions: 7 to 3 and 3 to 7 both give 3 << 32 | 7.
        s.edgeKeys[at(k)] = std::min(a, b) << 32 | std::max(a, b);
    }
    s.sortedPositions.resize(at(n));
    std::iota(s.sortedPositions.begin(), s.sortedPositions.end(), 0);
    // Stability keeps equal edges in polygon order, so in each pair below a is walked before b:
    // flag 1 marks the way into a loop and flag 2 the way back.
    std::stable_sort(s.sortedPositions.begin(), s.sortedPositions.end(),
                     [&](int32_t a, int32_t b) { return s.edgeKeys[at(a)] < s.edgeKeys[at(b)]; });
    s.edgeFlags.assign(at(n), 0);
    bool any = false;
    for (int32_t i = 0; i < n;) {
        int32_t end = i + 1;
        while (end < n &&
               s.edgeKeys[at(s.sortedPositions[at(end)])] == s.edgeKeys[at(s.sortedPositions[at(i)])]) {
            ++end;
        }
        // Equal edges are taken two at a time; in a run of three the last one stays unflagged.
        for (int32_t j = i; j + 1 < end; j += 2) {
            const int32_t a = s.sortedPositions[at(j)];
            const int32_t b = s.sortedPositions[at(j) + 1];
            // Only edges walked in opposite directions form a bridge; the same direction twice
            // does not count.
            if (pointAt(a) == pointAt(b + 1) && pointAt(a + 1) == pointAt(b)) {
                s.edgeFlags[at(a)] = 1;
                s.edgeFlags[at(b)] = 2;
                any = true;
            }
        }
        i = end;
    }
    return any;
}

// Splits polygon p at its flagged bridges: the outline into the plan, the
// other loops of 3 or more positions into the deferred records.
void splitPolygon(const Detail& in, HoleScratch& s, int32_t p, const PrimitiveInfo& info) {
    const int32_t n = info.vertexCount;
    // Edge k leads from position k to k + 1. The stack holds the loops being walked: a flag 1 edge
    // opens a loop, a flag 2 edge returns to the one before. Both ends of the return edge repeat
    // bridge points and keep -1. For points 0 4 5 6 4 0 1 2 3, edges 0 and 4 are flagged 1 and 2;
    // positions 1 to 3 form loop 1 (points 4 5 6), positions 4 and 5 are skipped, and the outline
    // gets 0 1 2 3.
    s.loopOf.assign(at(n), -1);
    s.loopOf[0] = 0;
    int32_t loops = 1;
    s.loopStack.assign(1, 0);
    for (int32_t k = 1; k < n; ++k) {
        const uint8_t f = s.edgeFlags[at(k) - 1];
        if (f == 2) {
            // The outline stays at the bottom of the stack, so back() below is valid.
            if (s.loopStack.size() > 1) {
                s.loopStack.pop_back();
            }
            continue;
        }
        if (f == 1) {
            s.loopStack.push_back(loops++);
        }
        if (s.edgeFlags[at(k)] != 2) {
            s.loopOf[at(k)] = s.loopStack.back();
        }
    }
    // Counts go one slot up and are then summed, so loop l owns positions [loopOffsets[l],
    // loopOffsets[l + 1]). Loops of 4 and 3 positions give 0, 4, 7.
    s.loopOffsets.assign(at(loops) + 1, 0);
    for (const int32_t l : s.loopOf) {
        if (l >= 0) {
            ++s.loopOffsets[at(l) + 1];
        }
    }
    for (int32_t l = 0; l < loops; ++l) {
        s.loopOffsets[at(l) + 1] += s.loopOffsets[at(l)];
    }
    s.loopPositions.resize(at(s.loopOffsets.back()));
    // The stack is finished with and now serves as the write cursor of each loop; ascending k
    // keeps the polygon's order within a loop.
    s.loopStack.assign(s.loopOffsets.begin(), s.loopOffsets.end() - 1);
    for (int32_t k = 0; k < n; ++k) {
        if (s.loopOf[at(k)] >= 0) {
            s.loopPositions[at(s.loopStack[at(s.loopOf[at(k)])]++)] = k;
        }
    }
    beginRecord(s.plan, p, s.loopOffsets[1], true);
    for (int32_t i = 0; i < s.loopOffsets[1]; ++i) {
        addVertex(s.plan, in, info.start + s.loopPositions[at(i)]);
    }
    for (int32_t l = 1; l < loops; ++l) {
        const int32_t count = s.loopOffsets[at(l) + 1] - s.loopOffsets[at(l)];
        if (count < 3) {
            continue;
        }
        s.deferredRecords.push_back(p);
        // The start must be read before this loop's points are pushed.
        s.deferredRecords.push_back(static_cast<int32_t>(s.deferredPoints.size()));
        s.deferredRecords.push_back(count);
        for (int32_t i = s.loopOffsets[at(l)]; i < s.loopOffsets[at(l) + 1]; ++i) {
            s.deferredPoints.push_back(
                static_cast<int32_t>(in.vertexPoint.get(info.start + s.loopPositions[at(i)], 0)));
        }
    }
}

}  // namespace

int64_t buildBridgedOutput(Detail& out, const Detail& in, HoleScratch& s, const HoleOutputFlags& flags,
                           const CookStop& stop) {
    resetPlan(s.plan, in, 2 * in.vertexCount());
    int64_t dropped = 0;
    // Snapped data of an earlier cook would otherwise be taken for this one's.
    s.snapped.clear();
    s.snappedPositions.clear();
    for (int64_t p = 0; p < in.primitiveCount(); ++p) {
        checkStretch(stop, p);
        const int32_t r = s.recordOf[at(p)];
        // A primitive without a record, or with neither an outline nor holes, is copied. A record
        // that has an outline is itself a hole and matches neither branch: its vertices come in
        // through the outline's polygon.
        if (r < 0 || (s.outline[at(r)] < 0 && s.firstHole[at(r)] < 0)) {
            copyPrimitive(s.plan, in, p);
        } else if (s.outline[at(r)] < 0) {
            dropped += planBridged(in, s, r, flags.snap, stop);
        }
    }
    if (flags.removeUnusedPoints) {
        removeUnused(s, in.pointCount());
    }
    // The stop is polled only before this call, and out is first written here, so an interrupted
    // cook leaves out unchanged. The plan must be final by now, while writeSnapped needs the
    // points that this creates.
    buildSubset(out, in, s.plan);
    if (!s.snapped.empty()) {
        writeSnapped(out, s);
    }
    return dropped;
}

void buildUnbridgedOutput(Detail& out, const Detail& in, const ElementGroup* selection, HoleScratch& s) {
    resetPlan(s.plan, in, in.vertexCount());
    s.deferredRecords.clear();
    s.deferredPoints.clear();
    for (int64_t p = 0; p < in.primitiveCount(); ++p) {
        if (!isHoleCandidate(in, selection, p)) {
            copyPrimitive(s.plan, in, p);
            continue;
        }
        const PrimitiveInfo info = in.primitiveInfo(p);
        if (!findBridges(in, s, info)) {
            copyPrimitive(s.plan, in, p);
            continue;
        }
        splitPolygon(in, s, static_cast<int32_t>(p), info);
    }
    // Appending the holes after the loop keeps every outline and copied primitive at its input
    // index.
    for (size_t i = 0; i < s.deferredRecords.size(); i += 3) {
        const int32_t first = s.deferredRecords[i + 1];
        const int32_t count = s.deferredRecords[i + 2];
        beginRecord(s.plan, s.deferredRecords[i], count, true);
        for (int32_t k = first; k < first + count; ++k) {
            // Only point numbers were deferred, so these vertices carry -1 in place of an input
            // vertex.
            s.plan.vertexSources.push_back(-1);
            s.plan.vertexPoints.push_back(s.deferredPoints[at(k)]);
        }
    }
    buildSubset(out, in, s.plan);
}

}  // namespace zv::geo::cleanup
