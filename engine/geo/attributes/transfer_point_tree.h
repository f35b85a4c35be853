#pragma once

// The kd-tree over the sample positions of attribute transfer, held in the
// slot order of a permutation: the median of every range of more than
// eight slots sits at its middle slot with its split axis and the box of
// the whole range. Queries keep the k nearest samples within a maximum
// squared distance, ties going to the lower sample index.

#include <cstdint>
#include <utility>

#include "core/math/bbox3.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"

namespace zv::geo::attributes {

struct SampleQuery {
    math::Vec3d position;
    double maxD2 = 0;
    int64_t k = 0;
    // At most k pairs (squared distance, sample index), a max-heap under the
    // pair order.
    TrackedVector<std::pair<double, int32_t>> heap;
};

class PointTree {
public:
    // Builds over positions, which must stay unchanged while the tree is
    // searched; fewer than 2^31 samples.
    void build(const TrackedVector<math::Vec3d>& positions);
    // Orders and boxes the slots [lo, hi); halves of more than 8192 slots
    // build in parallel.
    void buildRange(int32_t lo, int32_t hi);
    // Offers the samples of the slots [lo, hi) that can beat the heap.
    void search(SampleQuery& q, int32_t lo, int32_t hi) const;

    int32_t size() const { return static_cast<int32_t>(order_.size()); }

private:
    struct Splitter;
    struct Search;

    // Keeps the sample of the slot in the heap when it is among the k best
    // within maxD2.
    void offer(SampleQuery& q, int32_t slot) const;

    const TrackedVector<math::Vec3d>* positions_ = nullptr;
    TrackedVector<int32_t> order_;
    // The positions in slot order, so that a range's samples lie together.
    TrackedVector<math::Vec3d> slotPositions_;
    TrackedVector<uint8_t> axes_;
    TrackedVector<math::BBox3<double>> boxes_;
};

}  // namespace zv::geo::attributes
