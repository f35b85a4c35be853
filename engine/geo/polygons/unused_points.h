#pragma once

// Removal of the points that no vertex uses: the remaining points are
// numbered anew in their old order, and point attributes, point groups (with
// their order), the vertices' points and the edges of edge groups follow the
// new numbering. Vertices, primitives and their attributes and groups stay.

#include <cstdint>

#include "core/detail.h"
#include "core/memory_tracker.h"

namespace zv::geo::polygons {

// Buffers reused between calls.
struct UnusedPointBuffers {
    // One byte per point: used by a vertex.
    TrackedVector<uint8_t> used;
    // New number of each old point, -1 for a removed one.
    TrackedVector<int32_t> pointMap;
    // Old number of each new point.
    TrackedVector<int32_t> kept;
};

// The container must hold fewer than 2^31 points. Edge groups whose names
// are no longer valid names are not carried. Looks at the current stop
// along the vertices and points.
void removeUnusedPoints(Detail& detail, UnusedPointBuffers& buffers);

}  // namespace zv::geo::polygons
