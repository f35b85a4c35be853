/*
 * Lays out the geometry that is then deformed, with a piece repeated for each further curve it
 * goes along. When nothing is dropped or repeated, buildCopies copies workGeo whole; otherwise
 * planCopies fills s.subsetPlan and buildSubset carries it out. Both ways fill pointSource and
 * pointCurve in step with the output's points, which is why both lists are cleared first. Entries
 * k and k + 1 of pieceCurveStart bound the curves of piece k in pieceCurves.
 */
#include "geo/pathdeform/path_copies.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>

#include <algorithm>
#include <utility>

#include "core/build_subset.h"
#include "core/cook_stop_work.h"
#include "geo/pathdeform/subset_records.h"

namespace zv::geo::pathdeform {

namespace {

// Points per task of the parallel loops.
constexpr int64_t kBlock = 8192;

// Negative means no piece, which reads as no curve.
int32_t curveCount(const PathDeformScratch& s, int32_t piece) {
    return piece < 0 ? 0 : s.pieceCurveStart[piece + 1] - s.pieceCurveStart[piece];
}

bool everySelectedPointOnACurve(const PathDeformScratch& s) {
    bool everyPiece = true;
    for (size_t k = 0; k + 1 < s.pieceCurveStart.size(); ++k) {
        everyPiece = everyPiece && s.pieceCurveStart[k + 1] > s.pieceCurveStart[k];
    }
    if (everyPiece) {
        return true;
    }
    // A piece without curves does not settle the question, since it may hold no selected point, so
    // the points are asked. all carries the result so far, and a block that starts false ends at
    // once.
    const auto block = [&](const tbb::blocked_range<int64_t>& r, bool all) {
        for (int64_t p = r.begin(); all && p < r.end(); ++p) {
            all = !s.pointGroup.contains(p) || curveCount(s, s.pointPiece[p]) > 0;
        }
        return all;
    };
    return tbb::parallel_reduce(tbb::blocked_range<int64_t>(0, s.workGeo.pointCount(), kBlock), true, block,
                                [](bool a, bool b) { return a && b; });
}

// The piece shared by every vertex's point, or -1 (also without vertices).
int32_t commonPiece(const PathDeformScratch& s, int64_t prim) {
    const Detail& d = s.workGeo;
    const PrimitiveInfo info = d.primitiveInfo(prim);
    if (info.vertexCount < 1) {
        return -1;
    }
    // The shared piece may itself be -1, so callers cannot tell that from mixed pieces; they treat
    // both as no piece. Whether the points are selected is not looked at.
    const int32_t piece = s.pointPiece[pointOf(d, info.start)];
    for (int64_t v = info.start + 1; v < info.start + info.vertexCount; ++v) {
        if (s.pointPiece[pointOf(d, v)] != piece) {
            return -1;
        }
    }
    return piece;
}

// Every piece's selected points and selected primitives wholly in it, in order.
struct PieceMembers {
    TrackedVector<int32_t> pointStart;
    TrackedVector<int32_t> points;
    TrackedVector<int32_t> primStart;
    TrackedVector<int32_t> prims;
};

// A counting sort: start[k] .. start[k + 1] bounds the items of key k, in ascending order, and
// negative keys are left out. keyOf {1, -1, 0, 1} with 2 keys gives start {0, 1, 3} and items {2,
// 0, 3}.
void bucket(TrackedVector<int32_t>& start, TrackedVector<int32_t>& items, const TrackedVector<int32_t>& keyOf,
            size_t keys) {
    start.assign(keys + 1, 0);
    for (const int32_t k : keyOf) {
        if (k >= 0) {
            ++start[k + 1];
        }
    }
    for (size_t k = 0; k < keys; ++k) {
        start[k + 1] += start[k];
    }
    items.resize(static_cast<size_t>(start[keys]));
    // Write positions that move as items land; start has to stay as it is for the readers.
    TrackedVector<int32_t> fill(start.begin(), start.end() - 1);
    for (size_t i = 0; i < keyOf.size(); ++i) {
        if (keyOf[i] >= 0) {
            items[fill[keyOf[i]]++] = static_cast<int32_t>(i);
        }
    }
}

PieceMembers pieceMembers(const PathDeformScratch& s, const CookStop& stop) {
    const Detail& d = s.workGeo;
    const size_t pieces = s.pieceKeys.size();
    TrackedVector<int32_t> keyOf(static_cast<size_t>(d.pointCount()), -1);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        checkStretch(stop, p);
        if (s.pointGroup.contains(p)) {
            keyOf[p] = s.pointPiece[p];
        }
    }
    PieceMembers m;
    bucket(m.pointStart, m.points, keyOf, pieces);
    keyOf.assign(static_cast<size_t>(d.primitiveCount()), -1);
    StopCounter read(stop, kStopStretch);
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        read.add(int64_t{d.primitiveInfo(prim).vertexCount} + 1);
        if (s.primGroup.contains(prim)) {
            keyOf[prim] = commonPiece(s, prim);
        }
    }
    bucket(m.primStart, m.prims, keyOf, pieces);
    return m;
}

// The kept primitives refer to no point that planCopies drops. With multi, a primitive that
// touches a selected point must be selected and lie wholly in one piece with a curve, so a quad
// across pieces 0 and 1 goes; without multi it is enough that each selected point has a curve.
// Primitives without vertices or without selected points stay.
bool keepInFirstCopy(const PathDeformScratch& s, int64_t prim, bool multi) {
    const Detail& d = s.workGeo;
    const PrimitiveInfo info = d.primitiveInfo(prim);
    if (info.vertexCount < 1) {
        return true;
    }
    bool anySelected = false;
    bool allOnCurves = true;
    for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
        const int64_t p = pointOf(d, v);
        if (s.pointGroup.contains(p)) {
            anySelected = true;
            allOnCurves = allOnCurves && curveCount(s, s.pointPiece[p]) > 0;
        }
    }
    if (anySelected && multi) {
        return s.primGroup.contains(prim) && curveCount(s, commonPiece(s, prim)) > 0;
    }
    return allOnCurves;
}

void planCopies(PathDeformScratch& s, bool multi, const CookStop& stop) {
    const Detail& d = s.workGeo;
    SubsetPlan& plan = s.subsetPlan;
    plan.clear();
    const int64_t points = d.pointCount();
    plan.pointMap.resize(points);
    for (int64_t p = 0; p < points; ++p) {
        checkStretch(stop, p);
        const bool selected = s.pointGroup.contains(p);
        const int32_t piece = s.pointPiece[p];
        // Selected points without a curve are dropped; unselected ones stay and get curve -1. If
        // point 1 of 3 goes, pointMap is {0, -1, 1} and pointSources {0, 2}.
        if (selected && curveCount(s, piece) == 0) {
            plan.pointMap[p] = -1;
            continue;
        }
        plan.pointMap[p] = static_cast<int32_t>(plan.pointSources.size());
        plan.pointSources.push_back(static_cast<int32_t>(p));
        s.pointSource.push_back(static_cast<int32_t>(p));
        s.pointCurve.push_back(selected ? s.pieceCurves[s.pieceCurveStart[piece]] : -1);
    }
    // The copies count the points and vertices they take.
    StopCounter copied(stop, kStopStretch);
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        copied.add(int64_t{d.primitiveInfo(prim).vertexCount} + 1);
        if (keepInFirstCopy(s, prim, multi)) {
            appendWholePrimitive(plan, d, prim, plan.pointMap.data());
        }
    }
    if (!multi) {
        return;
    }
    const PieceMembers members = pieceMembers(s, stop);
    int32_t most = 0;
    for (size_t k = 0; k < s.pieceKeys.size(); ++k) {
        most = std::max(most, curveCount(s, static_cast<int32_t>(k)));
    }
    TrackedVector<int32_t> copyMap(static_cast<size_t>(points), -1);
    TrackedVector<std::pair<int32_t, int32_t>> pairs;
    // Round c appends the copies along each piece's curve number c, counted from 0; number 0 was
    // the first copy.
    for (int32_t c = 1; c < most; ++c) {
        pairs.clear();
        copied.add(static_cast<int64_t>(s.pieceKeys.size()) + 1);
        for (size_t k = 0; k < s.pieceKeys.size(); ++k) {
            if (curveCount(s, static_cast<int32_t>(k)) > c) {
                pairs.push_back({s.pieceCurves[s.pieceCurveStart[k] + c], static_cast<int32_t>(k)});
            }
        }
        // Sorting by curve, then piece, fixes the order of the copies in a round. Piece 0 on
        // curves {2, 5} and piece 1 on {3, 4} give (5, 0) and (4, 1), so piece 1 is appended
        // first.
        std::sort(pairs.begin(), pairs.end());
        for (const auto& [curve, piece] : pairs) {
            copied.add(int64_t{members.pointStart[piece + 1] - members.pointStart[piece]} +
                       (members.primStart[piece + 1] - members.primStart[piece]) + 1);
            // The points go first: the primitives below find their new point indices in copyMap.
            for (int32_t i = members.pointStart[piece]; i < members.pointStart[piece + 1]; ++i) {
                const int32_t p = members.points[i];
                copyMap[p] = static_cast<int32_t>(plan.pointSources.size());
                plan.pointSources.push_back(p);
                s.pointSource.push_back(p);
                s.pointCurve.push_back(curve);
            }
            for (int32_t i = members.primStart[piece]; i < members.primStart[piece + 1]; ++i) {
                appendWholePrimitive(plan, d, members.prims[i], copyMap.data());
            }
        }
    }
}

}  // namespace

bool hasMultipleCopies(const PathDeformScratch& s) {
    for (size_t k = 0; k + 1 < s.pieceCurveStart.size(); ++k) {
        if (s.pieceCurveStart[k + 1] - s.pieceCurveStart[k] >= 2) {
            return true;
        }
    }
    return false;
}

// An upper bound: the points and primitives that planCopies drops are not taken off. A piece with
// 10 selected points and 3 curves adds 20 points.
CopyCounts countCopies(const PathDeformScratch& s, const CookStop& stop) {
    const Detail& d = s.workGeo;
    CopyCounts counts{d.pointCount(), d.vertexCount()};
    TrackedVector<int64_t> points(s.pieceKeys.size(), 0);
    TrackedVector<int64_t> vertices(s.pieceKeys.size(), 0);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        checkStretch(stop, p);
        if (s.pointGroup.contains(p) && s.pointPiece[p] >= 0) {
            ++points[s.pointPiece[p]];
        }
    }
    StopCounter read(stop, kStopStretch);
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        read.add(int64_t{d.primitiveInfo(prim).vertexCount} + 1);
        const int32_t piece = s.primGroup.contains(prim) ? commonPiece(s, prim) : -1;
        if (piece >= 0) {
            vertices[piece] += d.primitiveInfo(prim).vertexCount;
        }
    }
    for (size_t k = 0; k < s.pieceKeys.size(); ++k) {
        // A piece without curves would give -1 and lower the counts, hence the limit at 0.
        const int64_t extra = std::max<int64_t>(curveCount(s, static_cast<int32_t>(k)) - 1, 0);
        counts.points += extra * points[k];
        counts.vertices += extra * vertices[k];
    }
    return counts;
}

void buildCopies(PathDeformScratch& s, Detail& output, bool multi, const CookStop& stop) {
    const Detail& d = s.workGeo;
    const int64_t points = d.pointCount();
    s.pointSource.clear();
    s.pointCurve.clear();
    // With multi false a piece goes along its first curve alone, even when it has more. If no
    // selected point lacks a curve nothing is dropped, and output indices equal working indices.
    if (!multi && everySelectedPointOnACurve(s)) {
        output = d;
        s.pointSource.resize(static_cast<size_t>(points));
        s.pointCurve.resize(static_cast<size_t>(points));
        tbb::parallel_for(
            tbb::blocked_range<int64_t>(0, points, kBlock), [&](const tbb::blocked_range<int64_t>& r) {
                for (int64_t p = r.begin(); p < r.end(); ++p) {
                    s.pointSource[p] = static_cast<int32_t>(p);
                    s.pointCurve[p] =
                        s.pointGroup.contains(p) ? s.pieceCurves[s.pieceCurveStart[s.pointPiece[p]]] : -1;
                }
            });
        return;
    }
    planCopies(s, multi, stop);
    stop.check();
    buildSubset(output, d, s.subsetPlan);
    s.subsetPlan.clear();
}

}  // namespace zv::geo::pathdeform
