// The balanced kd-tree over the positions of an input's points that the
// proximity builtins search. It is stored flat: the node of the range
// [lo, hi) of order sits at its middle position (lo + hi) / 2, its left
// subtree is [lo, mid) and its right subtree [mid + 1, hi). Slots are
// numbered in increasing point number. Once built, a tree is read only.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "core/cook_stop.h"
#include "core/memory_tracker.h"

namespace zv::wrangle::rt {

class GeoCache;

struct PointHit {
    float distance;
    int32_t point;
};

// By distance, then by point number; a NaN distance never orders first.
inline bool hitBefore(const PointHit& a, const PointHit& b) {
    return a.distance < b.distance || (a.distance == b.distance && a.point < b.point);
}

using PointHits = TrackedVector<PointHit>;

// The smallest and largest coordinates of a range of slots; a range without
// numbers keeps the infinities.
struct Bounds {
    float low[3] = {kInfinity, kInfinity, kInfinity};
    float high[3] = {-kInfinity, -kInfinity, -kInfinity};

    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
};

class PointTree {
public:
    int32_t size() const { return static_cast<int32_t>(pointIds.size()); }

    // Arranges order[lo, hi) into the implicit tree; the halves of large
    // ranges in parallel, which gives the same tree. Looks at the stop before
    // each split of a range larger than one thread builds alone.
    void build(int32_t lo, int32_t hi, const CookStop& stop = {});
    // Offers the slots of [lo, hi) to results, a max-heap under hitBefore of
    // at most maxPoints hits within radius. A slot's distance is its
    // distance to position less its radius times weight; slack widens the
    // pruning of far sides by the largest such reduction. Returns the slots
    // visited.
    uint64_t query(int32_t lo, int32_t hi, const float* position, int32_t maxPoints, PointHits& results,
                   float radius, float slack, float weight) const;
    // The best hits over the whole tree, sorted nearest first; returns the
    // slots visited. A search that may keep more than a stretch of hits looks
    // at the stop as it keeps them and while it sorts them.
    uint64_t search(const float* position, int32_t maxPoints, float radius, float slack, float weight,
                    PointHits& results, const CookStop& stop = {}) const;
    // The bounds of the slots at order[lo, hi); large ranges in parallel.
    Bounds bounds(int32_t lo, int32_t hi) const;
    // Bytes of the tree's lists.
    uint64_t bytes() const;

    // x, y, z per slot.
    TrackedVector<float> coords;
    // Component 0 of the radius attribute per slot, 0 without one.
    TrackedVector<float> radii;
    TrackedVector<int32_t> pointIds;
    TrackedVector<int32_t> order;
    // Split axis (0 x, 1 y, 2 z) of the node at each position of order.
    TrackedVector<uint8_t> splitAxis;
    // The largest of 0 and the radii.
    float maxRadius = 0;

private:
    struct Splitter;
    template <bool kLooks>
    struct Search;
};

// The tree over the points that pattern selects (all for an empty pattern),
// positioned by the point attribute named attribute, with radii from
// radiusAttribute (none when empty). Built once per key under the cache's
// tree mutex; an unsuitable attribute or a failed pattern gives an empty
// tree, which is kept as well. built, when given, tells whether this call
// built the tree. A build looks at the stop; one that finds it requested
// keeps nothing.
const PointTree& findPointTree(GeoCache& cache, std::string_view attribute, std::string_view pattern,
                               std::string_view radiusAttribute, bool* built = nullptr,
                               const CookStop& stop = {});

}  // namespace zv::wrangle::rt
