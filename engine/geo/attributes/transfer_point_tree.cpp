/*
 * Builds a kd-tree by permuting sample indices and answers nearest-sample queries on it. The
 * generic build and search routines drive the two adapters here: Splitter picks an axis, box and
 * median for a range, and Search decides which ranges are still worth visiting. Both work on the
 * slot arrays of the tree, while the growing heap of the query tightens the bound that Search
 * tests against. A build must finish before searches start; searches only read the tree and write
 * to their own query.
 */
#include "geo/attributes/transfer_point_tree.h"

#include <algorithm>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "geo/attributes/median_order.h"
#include "geo/spatial/box_tree.h"
#include "geo/spatial/point_tree.h"

namespace zv::geo::attributes {

namespace {

constexpr int32_t kLeafSlotCount = 8;
constexpr int32_t kSerialSlotCount = 8192;

// Until the heap holds k samples, anything within maxD2 may still be kept; once full, a sample has
// to compete with the worst one at the front. k must be at least 1, as an empty heap has no front.
double bound(const SampleQuery& q) {
    return static_cast<int64_t>(q.heap.size()) == q.k ? q.heap.front().first : q.maxD2;
}

}  // namespace

void PointTree::build(const TrackedVector<math::Vec3d>& positions) {
    positions_ = &positions;
    const auto n = static_cast<int32_t>(positions.size());
    order_.resize(positions.size());
    for (int32_t i = 0; i < n; ++i) {
        order_[i] = i;
    }
    axes_.assign(positions.size(), 0);
    // Only the middle slots of split ranges receive a box and an axis; the entries of other slots
    // carry no information.
    boxes_.resize(positions.size());
    buildRange(0, n);
    // This has to follow buildRange, which is still permuting order_ until it returns.
    slotPositions_.resize(positions.size());
    tbb::parallel_for(tbb::blocked_range<int32_t>(0, n, 4096), [&](const tbb::blocked_range<int32_t>& r) {
        for (int32_t i = r.begin(); i < r.end(); ++i) {
            slotPositions_[i] = positions[order_[i]];
        }
    });
}

struct PointTree::Splitter {
    static constexpr int32_t kLeafSlots = kLeafSlotCount;
    static constexpr int32_t kSerialSlots = kSerialSlotCount;

    PointTree& tree;

    void split(int32_t lo, int32_t mid, int32_t hi) {
        const TrackedVector<math::Vec3d>& p = *tree.positions_;
        math::BBox3<double> box;
        for (int32_t i = lo; i < hi; ++i) {
            box.extend(p[tree.order_[i]]);
        }
        const double ex = box.max.x - box.min.x;
        const double ey = box.max.y - box.min.y;
        const double ez = box.max.z - box.min.z;
        // The widest axis is split, with ties going to the earlier one: extents (2, 5, 5) give
        // axis 1.
        const int axis = ex >= ey && ex >= ez ? 0 : (ey >= ez ? 1 : 2);
        tree.boxes_[mid] = box;
        orderAroundMedian(tree.order_.data() + lo, tree.order_.data() + mid, tree.order_.data() + hi,
                          [&](int32_t i) { return p[i][axis]; });
        tree.axes_[mid] = static_cast<uint8_t>(axis);
    }
};

struct PointTree::Search {
    static constexpr int32_t kLeafSlots = kLeafSlotCount;

    const PointTree& tree;
    SampleQuery& q;
    const math::Vec3d position;
    const math::BBox3<double>* boxes;
    const uint8_t* axes;
    const math::Vec3d* slotPositions;

    // A box exactly at the bound is still entered, because a sample at equal distance with a lower
    // index can replace the worst one kept. reachesFar keeps equality for the same reason.
    bool enter(int32_t mid) const {
        return !(spatial::boxDistance2(boxes[mid].min, boxes[mid].max, position) > bound(q));
    }
    double delta(int32_t mid) const {
        const int axis = axes[mid];
        return position[axis] - slotPositions[mid][axis];
    }
    static bool nearLeft(double delta) { return delta < 0; }
    bool reachesFar(double delta) const { return !(delta * delta > bound(q)); }
    void offer(int32_t slot) const { tree.offer(q, slot); }
};

void PointTree::buildRange(int32_t lo, int32_t hi) {
    Splitter splitter{*this};
    spatial::buildPointTree(splitter, lo, hi);
}

void PointTree::search(SampleQuery& q, int32_t lo, int32_t hi) const {
    Search search{*this, q, q.position, boxes_.data(), axes_.data(), slotPositions_.data()};
    spatial::searchPointTree(search, lo, hi);
}

void PointTree::offer(SampleQuery& q, int32_t slot) const {
    const math::Vec3d d = slotPositions_[slot] - q.position;
    const double d2 = d.x * d.x + d.y * d.y + d.z * d.z;
    if (d2 > q.maxD2) {
        return;
    }
    // The pair holds the sample index rather than the slot, so ties do not depend on the tree's
    // layout. With k = 2 and a heap of (1, 5) and (4, 7), the entry (4, 3) replaces (4, 7), while
    // (4, 9) is dropped.
    const std::pair<double, int32_t> entry{d2, order_[slot]};
    if (static_cast<int64_t>(q.heap.size()) < q.k) {
        q.heap.push_back(entry);
        std::push_heap(q.heap.begin(), q.heap.end());
    } else if (entry < q.heap.front()) {
        // pop_heap moves the worst entry to the back, where it is overwritten before push_heap
        // restores the order.
        std::pop_heap(q.heap.begin(), q.heap.end());
        q.heap.back() = entry;
        std::push_heap(q.heap.begin(), q.heap.end());
    }
}

}  // namespace zv::geo::attributes
