// A stable sort of element indices that looks at the cook's stop as it goes.
// Under a strict weak order a stable sort has one result, so this gives the
// order std::stable_sort gives: runs of a stretch sorted on their own, then
// merged pairwise in passes through a scratch of as many indices.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/cook_stop_work.h"
#include "core/memory_tracker.h"

namespace zv::wrangle::rt {

namespace stable_order {

// Merges a[0, na) and b[0, nb) into out, a's index first of two equal ones,
// in stretches of outputs: without a bound check where neither side can run
// out within the stretch, with one where a side is nearly spent.
template <class Less>
void merge(const int32_t* a, size_t na, const int32_t* b, size_t nb, int32_t* out, Less& less,
           StopCounter& looks) {
    constexpr auto kStretch = static_cast<size_t>(kStopStretch);
    constexpr size_t kGuardedBelow = 64;
    const int32_t* const aEnd = a + na;
    const int32_t* const bEnd = b + nb;
    const auto step = [&] {
        if (less(*b, *a)) {
            *out++ = *b++;
        } else {
            *out++ = *a++;
        }
    };
    while (a != aEnd && b != bEnd) {
        const size_t room = std::min(static_cast<size_t>(aEnd - a), static_cast<size_t>(bEnd - b));
        const int32_t* const start = out;
        if (room >= kGuardedBelow) {
            for (size_t k = std::min(room, kStretch); k > 0; --k) {
                step();
            }
        } else {
            for (const int32_t* const limit = out + kStretch; a != aEnd && b != bEnd && out != limit;) {
                step();
            }
        }
        looks.add(out - start);
    }
    out = std::copy(a, aEnd, out);
    std::copy(b, bEnd, out);
}

// Scratch of n indices for the merge passes, uninitialized: each pass writes
// all of it before the next reads it.
class IndexScratch {
public:
    explicit IndexScratch(size_t n) : data_(TrackingAllocator<int32_t>().allocate(n)), n_(n) {}
    ~IndexScratch() { TrackingAllocator<int32_t>().deallocate(data_, n_); }
    IndexScratch(const IndexScratch&) = delete;
    IndexScratch& operator=(const IndexScratch&) = delete;
    int32_t* data() const { return data_; }

private:
    int32_t* data_;
    size_t n_;
};

}  // namespace stable_order

// Sorts order stably by less, which must be a strict weak order.
template <class Less>
void stableOrder(TrackedVector<int32_t>& order, Less less, const CookStop& stop) {
    const size_t n = order.size();
    constexpr auto kRun = static_cast<size_t>(kStopStretch);
    // A run of a stretch sorts in a few milliseconds.
    for (size_t r = 0; r < n; r += kRun) {
        checkStretch(stop, static_cast<int64_t>(r));
        std::stable_sort(order.begin() + static_cast<ptrdiff_t>(r),
                         order.begin() + static_cast<ptrdiff_t>(std::min(n, r + kRun)), less);
    }
    if (n <= kRun) {
        return;
    }
    const stable_order::IndexScratch scratch(n);
    // A merge step is a comparison and a move.
    StopCounter looks(stop, kStepsPerLook);
    int32_t* from = order.data();
    int32_t* to = scratch.data();
    for (size_t width = kRun; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(n, lo + width);
            const size_t hi = std::min(n, lo + 2 * width);
            stable_order::merge(from + lo, mid - lo, from + mid, hi - mid, to + lo, less, looks);
        }
        std::swap(from, to);
    }
    if (from != order.data()) {
        std::copy(from, from + n, order.data());
    }
}

}  // namespace zv::wrangle::rt
