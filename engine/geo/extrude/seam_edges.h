#pragma once

// The edges where an extrusion's side walls meet its front and its source,
// in output point numbers: the seam groups and the cusp edges of the
// normals share them.

#include <cstddef>
#include <cstdint>

#include "geo/extrude/extrude_scratch.h"

namespace zv::geo::extrude {

// Face path: fn(a, b) for every position of cluster c's boundary loops, on
// the front (from keptPoints on) or on the source polygons.
template <class Fn>
void forEachClusterLoopSeamEdge(const CookScratch& s, const Cluster& c, int64_t keptPoints, bool front,
                                Fn&& fn) {
    for (int32_t l = c.firstLoop; l < c.firstLoop + c.loopCount; ++l) {
        const BoundaryLoop& loop = s.boundaryLoops[static_cast<size_t>(l)];
        for (int32_t p = 0; p < loop.count; ++p) {
            const auto h = static_cast<size_t>(s.boundaryCorners[static_cast<size_t>(loop.first + p)]);
            const auto h1 = static_cast<size_t>(
                s.boundaryCorners[static_cast<size_t>(loop.first + (p + 1) % loop.count)]);
            if (front) {
                fn(keptPoints + s.cornerFrontPoint[h1], keptPoints + s.cornerFrontPoint[h]);
            } else {
                fn(int64_t{s.pointNewIndex[static_cast<size_t>(s.cornerPoint[h])]},
                   int64_t{s.pointNewIndex[static_cast<size_t>(s.cornerPoint[h1])]});
            }
        }
    }
}

// The same for every cluster in order.
template <class Fn>
void forEachLoopSeamEdge(const CookScratch& s, int64_t keptPoints, bool front, Fn&& fn) {
    for (const Cluster& c : s.clusters) {
        forEachClusterLoopSeamEdge(s, c, keptPoints, front, fn);
    }
}

// Curve path: fn(a, b) for every segment of cluster c's curve, between its
// front points (from sourcePoints on) or between its source points.
template <class Fn>
void forEachClusterCurveSeamEdge(const CookScratch& s, const Cluster& c, int64_t sourcePoints, bool front,
                                 Fn&& fn) {
    for (int32_t i = 1; i < c.pointCount; ++i) {
        const int64_t at = c.firstPoint + i;
        if (front) {
            fn(sourcePoints + at, sourcePoints + at - 1);
        } else {
            fn(int64_t{s.frontSrcPoints[static_cast<size_t>(at - 1)]},
               int64_t{s.frontSrcPoints[static_cast<size_t>(at)]});
        }
    }
}

// The same for every cluster in order.
template <class Fn>
void forEachCurveSeamEdge(const CookScratch& s, int64_t sourcePoints, bool front, Fn&& fn) {
    for (const Cluster& c : s.clusters) {
        forEachClusterCurveSeamEdge(s, c, sourcePoints, front, fn);
    }
}

}  // namespace zv::geo::extrude
