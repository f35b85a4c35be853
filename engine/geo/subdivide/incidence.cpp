/*
 * Builds the adjacency tables of a level by counting sort. Each builder counts the entries per
 * row, sums the counts into row starts, then goes over the faces or edges again in increasing
 * order and drops each one at its row's cursor, which is what keeps rows sorted. Counting and
 * filling must agree entry for entry, or a row would run into the next. buildIncidence runs the
 * three builders in parallel; a stop request surfaces as an exception from one of them, after
 * which the tables may be partly filled.
 */
#include <tbb/parallel_invoke.h>

#include <numeric>

#include "geo/subdivide/level.h"

namespace zv::geo::subdivide {

namespace {

// Start rows from per-entry counts shifted by one.
void accumulate(UnfilledVector<int>& rows) {
    // Counts 2, 1, 3 held as 0, 2, 1, 3 become 0, 2, 3, 6, so row r spans the entries from rows[r]
    // up to rows[r + 1].
    std::partial_sum(rows.begin(), rows.end(), rows.begin());
}

// The faces around each point, from the corners in face order.
void buildPointFaces(const Level& level, Incidence& incidence, const CookStop& stop) {
    const int faces = level.faceCount();
    const int corners = level.cornerCount();
    incidence.pointFaceStart.assign(static_cast<size_t>(level.numPoints) + 1, 0);
    // A point that a face visits twice gets two entries, one per corner, so the total is exactly
    // the corner count.
    for (int c = 0; c < corners; ++c) {
        ++incidence.pointFaceStart[level.faceVerts[c] + 1];
    }
    accumulate(incidence.pointFaceStart);
    stop.check();
    incidence.pointFaces.resize(static_cast<size_t>(corners));
    incidence.pointFaceCorners.resize(static_cast<size_t>(corners));
    // The cursors begin at the row starts and move up as rows fill; the last start is the total,
    // which has no row, so it is left out.
    UnfilledVector<int> fill(incidence.pointFaceStart.begin(), incidence.pointFaceStart.end() - 1);
    stop.check();
    for (int f = 0; f < faces; ++f) {
        for (int c = level.faceStart[f]; c < level.faceStart[f + 1]; ++c) {
            const int p = fill[level.faceVerts[c]]++;
            incidence.pointFaces[p] = f;
            incidence.pointFaceCorners[p] = c - level.faceStart[f];
        }
    }
}

// The faces along each edge, from the corners in face order.
void buildEdgeFaces(const Level& level, Incidence& incidence, const CookStop& stop) {
    const int faces = level.faceCount();
    const int corners = level.cornerCount();
    incidence.edgeFaceStart.assign(static_cast<size_t>(level.edgeCount()) + 1, 0);
    for (int c = 0; c < corners; ++c) {
        ++incidence.edgeFaceStart[level.faceEdges[c] + 1];
    }
    accumulate(incidence.edgeFaceStart);
    stop.check();
    incidence.edgeFaces.resize(static_cast<size_t>(corners));
    incidence.edgeFaceCorners.resize(static_cast<size_t>(corners));
    UnfilledVector<int> fill(incidence.edgeFaceStart.begin(), incidence.edgeFaceStart.end() - 1);
    stop.check();
    for (int f = 0; f < faces; ++f) {
        for (int c = level.faceStart[f]; c < level.faceStart[f + 1]; ++c) {
            const int e = fill[level.faceEdges[c]]++;
            incidence.edgeFaces[e] = f;
            incidence.edgeFaceCorners[e] = c - level.faceStart[f];
        }
    }
}

// The edges at each point, in edge order.
void buildPointEdges(const Level& level, Incidence& incidence, const CookStop& stop) {
    const int edges = level.edgeCount();
    incidence.pointEdgeStart.assign(static_cast<size_t>(level.numPoints) + 1, 0);
    for (int e = 0; e < edges; ++e) {
        const int a = level.edgeVerts[2 * e];
        const int b = level.edgeVerts[2 * e + 1];
        ++incidence.pointEdgeStart[a + 1];
        if (b != a) {
            ++incidence.pointEdgeStart[b + 1];
        }
    }
    accumulate(incidence.pointEdgeStart);
    stop.check();
    // An edge from a point to itself is listed once, so this can be less than twice the edge
    // count; the filling loop below must skip the second entry in the same way.
    incidence.pointEdges.resize(static_cast<size_t>(incidence.pointEdgeStart.back()));
    UnfilledVector<int> fill(incidence.pointEdgeStart.begin(), incidence.pointEdgeStart.end() - 1);
    stop.check();
    for (int e = 0; e < edges; ++e) {
        const int a = level.edgeVerts[2 * e];
        const int b = level.edgeVerts[2 * e + 1];
        incidence.pointEdges[fill[a]++] = e;
        if (b != a) {
            incidence.pointEdges[fill[b]++] = e;
        }
    }
}

}  // namespace

// The three tables share no output, so they fill side by side.
void buildIncidence(const Level& level, Incidence& incidence, const CookStop& stop) {
    tbb::parallel_invoke([&] { buildPointFaces(level, incidence, stop); },
                         [&] { buildEdgeFaces(level, incidence, stop); },
                         [&] { buildPointEdges(level, incidence, stop); });
}

}  // namespace zv::geo::subdivide
