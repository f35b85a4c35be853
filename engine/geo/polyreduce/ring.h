#pragma once

// The neighbours of a point across its alive triangles.

#include <cstdint>

#include "core/memory_tracker.h"

namespace zv::geo::polyreduce {

struct RingEntry {
    int32_t point;
    // Alive triangles around the centre holding both points.
    int32_t count;
    // The centre's corners in the first and second of them (-1 while there is one).
    int32_t first;
    int32_t second;
};

constexpr int32_t nextCorner(int32_t c) {
    return c % 3 == 2 ? c - 2 : c + 1;
}

constexpr int32_t previousCorner(int32_t c) {
    return c % 3 == 0 ? c + 2 : c - 1;
}

// Replaces ring with the neighbours of the point whose corner list starts at
// head: for each corner in an alive triangle, the next corner's point, then
// the previous corner's. Returns the number of alive triangles visited.
int buildRing(int32_t head, const TrackedVector<int32_t>& cornerNext,
              const TrackedVector<int32_t>& cornerPoints, const TrackedVector<uint8_t>& triangleAlive,
              TrackedVector<RingEntry>& ring);

}  // namespace zv::geo::polyreduce
