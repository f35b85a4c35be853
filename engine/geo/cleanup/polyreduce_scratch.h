#pragma once

// The working set of one polygon-reduction node, kept with its capacity
// between cooks. Every cook resets what it reads.

#include <cstdint>

#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/polyreduce/reducer.h"

namespace zv::geo::cleanup {

struct PolyReduceScratch {
    polyreduce::Input input;
    polyreduce::Reducer reducer;
    // The input primitive of every included polygon.
    TrackedVector<int32_t> polySource;
    // The input vertex of every triangle corner, parallel to input.triangles.
    TrackedVector<int32_t> cornerVertex;
    // Per input primitive: its closed polygons are reduced.
    TrackedVector<uint8_t> primIncluded;
    // Per input point: some triangle corner uses it.
    TrackedVector<uint8_t> pointUsed;
    // Per input point: its output point, -1 = removed.
    TrackedVector<int32_t> pointMap;
    // Per output point: its input point.
    TrackedVector<int32_t> outPointSrc;
    // The corners around point p at ptCorners[ptCornerOff[p] .. ptCornerOff[p + 1]).
    TrackedVector<int32_t> ptCornerOff;
    TrackedVector<int32_t> ptCorners;
    // Triangulation work of one primitive and the local corner triples it returns.
    TrackedVector<math::Vec3d> triangulationPositions;
    TrackedVector<int32_t> triangulationCorners;
};

}  // namespace zv::geo::cleanup
