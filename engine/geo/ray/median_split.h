#pragma once

// The median selection of the ray hierarchy's build, on compact keys: the
// node ranges are found and split on these, the full records stay put.

#include <bit>
#include <cstdint>

#include "core/math/vec3.h"
#include "geo/median/band_split.h"

namespace zv::geo::ray {

// A record's centroid, each component mapped to an integer that orders as
// the selection does: numbers by value with -0 equal to +0, NaN after every
// number.
struct SplitKey {
    uint64_t order[3];
    int32_t index;
};

inline constexpr uint64_t kNanOrder = ~uint64_t{0};

inline uint64_t orderOf(double c) {
    return median::orderBits(c);
}

// The inverse of orderOf for every number.
inline double valueOf(uint64_t order) {
    return std::bit_cast<double>((order >> 63) != 0 ? order & ~(uint64_t{1} << 63) : ~order);
}

// Ranges from this size on are scanned and split block by block in
// parallel; smaller ones are selected on one thread.
inline constexpr int kParallelSelectionKeys = 16384;

// Selection order: the centroid on the axis, then the collision index.
struct SplitLess {
    int axis;
    bool operator()(const SplitKey& a, const SplitKey& b) const {
        const uint64_t ca = a.order[axis];
        const uint64_t cb = b.order[axis];
        return ca < cb || (ca == cb && a.index < b.index);
    }
};

struct CentroidBounds {
    math::Vec3d min;
    math::Vec3d max;
};

// Component-wise minimum and maximum of the centroids of keys[first, end);
// NaN components are skipped, an axis of NaN alone gives +inf and -inf.
CentroidBounds centroidBounds(const SplitKey* keys, int first, int end);

// The centroid bounds of the two halves of a split range.
struct MedianHalves {
    CentroidBounds left;
    CentroidBounds right;
};

// Reorders keys[first, end) so that the key at mid = (first + end) / 2 is the
// one a full sort by SplitLess{axis} puts there, none before it sorts after
// it and none after it sorts before it. Large ranges are split in parallel
// through spare[first, end); the result depends on the keys alone, never on
// the number of threads. halves, when given, receives the centroid bounds of
// keys[first, mid) and keys[mid, end).
void selectMedian(SplitKey* keys, SplitKey* spare, int first, int end, int axis,
                  MedianHalves* halves = nullptr);

// selectMedian without the copy back: a range split in parallel ends in
// spare[first, end), keys[first, end) then left as it was, a smaller one in
// keys. Returns the array that holds the result, arranged as selectMedian
// arranges keys.
SplitKey* selectMedianIn(SplitKey* keys, SplitKey* spare, int first, int end, int axis,
                         MedianHalves* halves = nullptr);

}  // namespace zv::geo::ray
