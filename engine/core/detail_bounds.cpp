#include <algorithm>

#include <tbb/blocked_range.h>
#include <tbb/parallel_reduce.h>
#include <tbb/partitioner.h>

#include "core/detail.h"

namespace zv::geo {

namespace {

using Box = math::BBox3<float>;

// Extends box by the elements [begin, end) of one page of a float store of
// at least three components; a constant page contributes its one tuple.
void extendByPage(const PageAttribute<float>& store, int64_t page, int64_t begin, int64_t end, Box& box) {
    const int32_t t = store.tupleSize();
    const PageSlot& s = store.slot(page);
    if (isConstantSlot(s)) {
        box.extend({PageAttribute<float>::constantComponent(s, 0, t),
                    PageAttribute<float>::constantComponent(s, 1, t),
                    PageAttribute<float>::constantComponent(s, 2, t)});
        return;
    }
    // The same rule as Box::extend, on one local minimum and maximum per
    // component.
    float lo[3] = {box.min.x, box.min.y, box.min.z};
    float hi[3] = {box.max.x, box.max.y, box.max.z};
    const float* values = PageAttribute<float>::pageValues(s);
    for (int64_t i = begin; i < end; ++i) {
        const float* v = values + (i & kPageMask) * t;
        for (int c = 0; c < 3; ++c) {
            lo[c] = v[c] < lo[c] ? v[c] : lo[c];
            hi[c] = v[c] > hi[c] ? v[c] : hi[c];
        }
    }
    box.min = {lo[0], lo[1], lo[2]};
    box.max = {hi[0], hi[1], hi[2]};
}

}  // namespace

math::BBox3<float> Detail::boundingBox() const {
    // "P" is a float triple for the container's whole life; anything else
    // has no box.
    const Attribute* p = P();
    if (!p || p->values.index() != 2 || p->tupleSize < 3) {
        return {};
    }
    const auto& store = std::get<2>(p->values);
    const int64_t n = std::min(pointCount(), store.size());
    if (n <= 0) {
        return {};
    }
    const int64_t pages = (n + kPageMask) >> kPageShift;
    return tbb::parallel_reduce(
        tbb::blocked_range<int64_t>(0, pages, 1), Box{},
        [&](const tbb::blocked_range<int64_t>& r, Box box) {
            for (int64_t page = r.begin(); page < r.end(); ++page) {
                const int64_t begin = page << kPageShift;
                extendByPage(store, page, begin, std::min(begin + kPageSize, n), box);
            }
            return box;
        },
        [](Box a, const Box& b) {
            a.merge(b);
            return a;
        },
        tbb::auto_partitioner());
}

}  // namespace zv::geo
