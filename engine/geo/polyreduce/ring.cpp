#include "geo/polyreduce/ring.h"

namespace zv::geo::polyreduce {
namespace {

void addNeighbour(int32_t point, int32_t corner, TrackedVector<RingEntry>& ring) {
    for (RingEntry& e : ring) {
        if (e.point == point) {
            if (++e.count == 2) {
                e.second = corner;
            }
            return;
        }
    }
    ring.push_back({point, 1, corner, -1});
}

}  // namespace

int buildRing(int32_t head, const TrackedVector<int32_t>& cornerNext,
              const TrackedVector<int32_t>& cornerPoints, const TrackedVector<uint8_t>& triangleAlive,
              TrackedVector<RingEntry>& ring) {
    ring.clear();
    int triangles = 0;
    for (int32_t c = head; c >= 0; c = cornerNext[static_cast<size_t>(c)]) {
        if (!triangleAlive[static_cast<size_t>(c / 3)]) {
            continue;
        }
        ++triangles;
        addNeighbour(cornerPoints[static_cast<size_t>(nextCorner(c))], c, ring);
        addNeighbour(cornerPoints[static_cast<size_t>(previousCorner(c))], c, ring);
    }
    return triangles;
}

}  // namespace zv::geo::polyreduce
