/*
 * Builds a bounding-volume hierarchy over the listed primitives of a detail. build first reduces
 * each primitive to the centre of its box, then the generic tree builder calls Builder: split
 * reorders the entries in place, leaf computes boxes from the source geometry, and join merges the
 * boxes of two finished children. Leaves refer to ranges of the reordered entries, so nodes and
 * entries belong together and must come from the same build.
 */
#include "geo/attributes/transfer_prim_bvh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/cook_stop_work.h"
#include "core/page_attribute.h"
#include "geo/spatial/box_tree.h"

namespace zv::geo::attributes {

math::BBox3<double> primitiveBounds(const Detail& d, int64_t primitive) {
    const PrimitiveInfo info = d.primitiveInfo(primitive);
    const auto& p = std::get<PageAttribute<float>>(d.P()->values);
    math::BBox3<double> box;
    for (int32_t i = 0; i < info.vertexCount; ++i) {
        const int64_t point = d.vertexPoint.get(info.start + i, 0);
        box.extend({p.get(point, 0), p.get(point, 1), p.get(point, 2)});
    }
    return box;
}

struct PrimBvh::Builder {
    struct Range {};
    static constexpr int32_t kParallelItems = std::numeric_limits<int32_t>::max();

    const Detail& source;
    PrimBvh& tree;
    // The build runs on one thread: each node counts its primitives.
    StopCounter placed;

    // Entries store only a centre, so the boxes of the primitives are computed again here. The
    // range is final by now, as first and the count are recorded as positions in entries_.
    void leaf(int32_t a, int32_t first, int32_t end, Range) {
        placed.add(end - first);
        math::BBox3<double> box;
        for (int32_t i = first; i < end; ++i) {
            box.merge(primitiveBounds(source, tree.entries_[i].primitive));
        }
        tree.nodes_[a] = {box, first, end - first};
    }

    std::pair<Range, Range> split(int32_t first, int32_t mid, int32_t end, Range) {
        placed.add(end - first);
        // The axis comes from the spread of the centres, not of the boxes: one large primitive
        // would widen a box without helping to separate the items.
        math::BBox3<double> centres;
        for (int32_t i = first; i < end; ++i) {
            centres.extend(tree.entries_[i].centre);
        }
        // Centres spreading over (1, 3, 3) choose axis 1, since ties go to the earlier axis.
        const math::Vec3d e = centres.max - centres.min;
        const int axis = e.x >= e.y && e.x >= e.z ? 0 : (e.y >= e.z ? 1 : 2);
        // NaN centres sort after all numbers so that the order stays strict.
        std::nth_element(tree.entries_.begin() + first, tree.entries_.begin() + mid,
                         tree.entries_.begin() + end, [axis](const Entry& x, const Entry& y) {
                             const double cx = x.centre[axis];
                             const double cy = y.centre[axis];
                             return std::isnan(cy) ? !std::isnan(cx) : cx < cy;
                         });
        return {};
    }

    // Needs the boxes of both children, which sit side by side at left and left + 1; storing left
    // alone is therefore enough. The count of 0 marks the node as an inner one.
    void join(int32_t a, int32_t, int32_t, int32_t left, int32_t) {
        math::BBox3<double> box = tree.nodes_[left].box;
        box.merge(tree.nodes_[left + 1].box);
        tree.nodes_[a] = {box, left, 0};
    }
};

void PrimBvh::build(const Detail& source, const TrackedVector<int32_t>& primitives, const CookStop& stop) {
    entries_.clear();
    entries_.reserve(primitives.size());
    for (const int32_t prim : primitives) {
        const math::BBox3<double> box = primitiveBounds(source, prim);
        entries_.push_back({(box.min + box.max) * 0.5, prim});
    }
    nodes_.clear();
    // The node list gets its full size before the build, so the callbacks can assign nodes by
    // index without the list growing under them.
    const auto n = static_cast<int32_t>(entries_.size());
    nodes_.resize(static_cast<size_t>(n > 0 ? spatial::nodeCount(n) : 0));
    Builder builder{source, *this, StopCounter(stop, kStopStretch)};
    spatial::buildTree<spatial::Layout::Paired>(builder, n);
}

}  // namespace zv::geo::attributes
