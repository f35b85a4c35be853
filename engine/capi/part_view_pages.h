// Page-by-page walks over a paged table, for copies without per-element lookups.
#pragma once

#include <algorithm>
#include <cstdint>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "core/page_attribute.h"

namespace zv::capi {

// Runs fn(begin, end) over [0, count): on the calling thread for short
// ranges, else in parallel over whole pages.
template <class Fn>
void forCopyChunks(int64_t count, Fn&& fn) {
    constexpr int64_t kParallelMinimum = 65536;
    if (count < kParallelMinimum) {
        if (count > 0) {
            fn(int64_t{0}, count);
        }
        return;
    }
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, count, 16 * geo::kPageSize),
                      [&](const tbb::blocked_range<int64_t>& r) { fn(r.begin(), r.end()); });
}

// Calls fn(first, last, values) for each page's share of [begin, end):
// values points at element first's tuple of a data page, or is null for a
// constant page, whose tuple constantTuple(slot) gives.
template <class T, class Fn>
void visitPageRuns(const geo::PageAttribute<T>& table, int64_t begin, int64_t end, Fn&& fn) {
    const int64_t tuple = table.tupleSize();
    for (int64_t b = begin; b < end;) {
        const int64_t page = b >> geo::kPageShift;
        const int64_t e = std::min(end, (page + 1) << geo::kPageShift);
        const geo::PageSlot& s = table.slot(page);
        if (geo::isConstantSlot(s)) {
            fn(b, e, static_cast<const T*>(nullptr), s);
        } else {
            fn(b, e, geo::PageAttribute<T>::pageValues(s) + (b & geo::kPageMask) * tuple, s);
        }
        b = e;
    }
}

}  // namespace zv::capi
