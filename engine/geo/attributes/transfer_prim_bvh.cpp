#include "geo/attributes/transfer_prim_bvh.h"

#include <algorithm>
#include <cmath>

#include "core/page_attribute.h"

namespace zv::geo::attributes {

namespace {

constexpr int32_t kLeafEntries = 4;

}  // namespace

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

void PrimBvh::build(const Detail& source, const TrackedVector<int32_t>& primitives) {
    entries_.clear();
    entries_.reserve(primitives.size());
    for (const int32_t prim : primitives) {
        const math::BBox3<double> box = primitiveBounds(source, prim);
        entries_.push_back({(box.min + box.max) * 0.5, prim});
    }
    nodes_.clear();
    if (entries_.empty()) {
        return;
    }
    nodes_.push_back({});
    build(source, 0, 0, static_cast<int32_t>(entries_.size()));
}

void PrimBvh::build(const Detail& source, int32_t a, int32_t first, int32_t end) {
    const int32_t t = end - first;
    if (t < kLeafEntries + 1) {
        math::BBox3<double> box;
        for (int32_t i = first; i < end; ++i) {
            box.merge(primitiveBounds(source, entries_[i].primitive));
        }
        nodes_[a] = {box, first, t};
        return;
    }
    math::BBox3<double> centres;
    for (int32_t i = first; i < end; ++i) {
        centres.extend(entries_[i].centre);
    }
    const math::Vec3d e = centres.max - centres.min;
    const int axis = e.x >= e.y && e.x >= e.z ? 0 : (e.y >= e.z ? 1 : 2);
    const int32_t mid = first + t / 2;
    // NaN centres sort after all numbers so that the order stays strict.
    std::nth_element(entries_.begin() + first, entries_.begin() + mid, entries_.begin() + end,
                     [axis](const Entry& x, const Entry& y) {
                         const double cx = x.centre[axis];
                         const double cy = y.centre[axis];
                         return std::isnan(cy) ? !std::isnan(cx) : cx < cy;
                     });
    const auto left = static_cast<int32_t>(nodes_.size());
    nodes_.push_back({});
    nodes_.push_back({});
    build(source, left, first, mid);
    build(source, left + 1, mid, end);
    math::BBox3<double> box = nodes_[left].box;
    box.merge(nodes_[left + 1].box);
    nodes_[a] = {box, left, 0};
}

}  // namespace zv::geo::attributes
