#pragma once

// The balanced kd-tree shared by the point searches: a permutation of slots
// in which a range of more than kLeafSlots slots holds its median at its
// middle slot mid = lo + (hi - lo) / 2, its left half in [lo, mid) and its
// right half in [mid + 1, hi). How a range chooses its axis and orders its
// slots, and what a search keeps, belong to the callers.

#include <tbb/parallel_invoke.h>

#include <cstdint>

#include "core/cook_stop_work.h"

namespace zv::geo::spatial {

// A Splitter provides kLeafSlots, kSerialSlots (the largest range whose
// halves build on one thread) and split(lo, mid, hi), which orders the
// range around its median at mid. Builds [lo, hi); the halves of large
// ranges side by side, which gives the same tree. A range of a stretch of
// slots or more looks at the stop before its split, a pass over its slots;
// throws CookError kCookInterrupted when the stop is requested.
template <class Splitter>
void buildPointTree(Splitter& splitter, int32_t lo, int32_t hi, const CookStop& stop = CookStop::current()) {
    while (hi - lo > Splitter::kLeafSlots) {
        if (hi - lo >= kStopStretch) {
            stop.check();
        }
        const int32_t mid = lo + (hi - lo) / 2;
        splitter.split(lo, mid, hi);
        if (hi - lo > Splitter::kSerialSlots) {
            tbb::parallel_invoke([&] { buildPointTree(splitter, lo, mid, stop); },
                                 [&] { buildPointTree(splitter, mid + 1, hi, stop); });
            return;
        }
        buildPointTree(splitter, lo, mid, stop);
        lo = mid + 1;
    }
}

// A Search provides kLeafSlots and, for the median slot mid of a split
// range: enter(mid), false when nothing under the range can be kept;
// delta(mid), the query's offset from the median along its axis;
// nearLeft(delta), whether the left half is searched first; and
// reachesFar(delta), asked after the near half, whether the far half can
// still hold a kept slot. offer(slot) takes each slot that is reached: a
// split range's median before its halves, a small range's slots in order.
template <class Search>
void searchPointTree(Search& search, int32_t lo, int32_t hi) {
    while (hi - lo > Search::kLeafSlots) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (!search.enter(mid)) {
            return;
        }
        search.offer(mid);
        const auto delta = search.delta(mid);
        const bool nearLeft = search.nearLeft(delta);
        if (nearLeft) {
            searchPointTree(search, lo, mid);
        } else {
            searchPointTree(search, mid + 1, hi);
        }
        if (!search.reachesFar(delta)) {
            return;
        }
        lo = nearLeft ? mid + 1 : lo;
        hi = nearLeft ? hi : mid;
    }
    for (int32_t slot = lo; slot < hi; ++slot) {
        search.offer(slot);
    }
}

}  // namespace zv::geo::spatial
