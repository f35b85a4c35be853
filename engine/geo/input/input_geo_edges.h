// The point list of a pending edge group: a logical length of 64-bit reach
// whose values live in fixed pages made on their first write, so that a far
// start costs one page. Unwritten values read -1.
#pragma once

#include <cstdint>
#include <map>

#include "core/memory_tracker.h"

namespace zv::geo::input {

class SparseIndexList {
public:
    // Values per page; even, so the two points of an edge share a page.
    static constexpr int64_t kPageValues = 4096;

    int64_t size() const { return size_; }
    // The value at i; -1 for one never written or beyond the length.
    int32_t value(int64_t i) const;
    // Grows the length to at least n; no page is made.
    void growTo(int64_t n);
    // values[0 .. count) to positions at .. at + count, growing the length
    // to cover them. Pages are made before anything is written, so a failed
    // allocation leaves the list as it was.
    void write(int64_t at, const int32_t* values, int64_t count);
    // fn(position, values, count) for each written page in position order,
    // the page cut at the length.
    template <class Fn>
    void forEachPage(Fn&& fn) const {
        for (const auto& [page, values] : pages_) {
            const int64_t first = page * kPageValues;
            if (first >= size_) {
                break;
            }
            const int64_t count = size_ - first < kPageValues ? size_ - first : kPageValues;
            fn(first, values.data(), count);
        }
    }

private:
    using Page = TrackedVector<int32_t>;
    using Pages =
        std::map<int64_t, Page, std::less<int64_t>, TrackingAllocator<std::pair<const int64_t, Page>>>;

    int64_t size_ = 0;
    Pages pages_;
};

}  // namespace zv::geo::input
