#pragma once

// The order in which a row's segments are split: longest first, then the
// lower initial segment, then the lower path. Two queues give that order:
// a binary heap for any lengths, and a radix queue for rows without NaN
// lengths, where a piece is never longer than the segment it halves, so
// that every key pushed follows the last one taken.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/memory_tracker.h"
#include "geo/skin/build_grid.h"

namespace zv::geo::skin {

// x before y: y leaves the heap first. A NaN length orders nothing.
struct LeavesLater {
    bool operator()(const RowSegment& x, const RowSegment& y) const {
        if (std::isnan(x.length) || std::isnan(y.length)) {
            return false;
        }
        if (x.length != y.length) {
            return x.length < y.length;
        }
        if (x.segment != y.segment) {
            return x.segment > y.segment;
        }
        return x.path > y.path;
    }
};

class SegmentHeap {
public:
    void clear() { heap_.clear(); }
    void push(const RowSegment& s) {
        heap_.push_back(s);
        std::push_heap(heap_.begin(), heap_.end(), LeavesLater{});
    }
    RowSegment pop() {
        std::pop_heap(heap_.begin(), heap_.end(), LeavesLater{});
        const RowSegment s = heap_.back();
        heap_.pop_back();
        return s;
    }

private:
    TrackedVector<RowSegment> heap_;
};

// Keys as 128-bit numbers, least first: the length's bits inverted, the
// segment, the path. Each bucket k holds keys whose highest bit differing
// from the last key taken is bit k - 1; taking from an empty bucket 0
// spreads the first non-empty bucket below its least key.
class MonotoneSegmentQueue {
public:
    void clear() {
        for (TrackedVector<RowSegment>& b : buckets_) {
            b.clear();
        }
        last_ = {0, 0};
    }
    void push(const RowSegment& s) { buckets_[bucketOf(keyOf(s))].push_back(s); }
    RowSegment pop() {
        if (buckets_[0].empty()) {
            size_t i = 1;
            while (buckets_[i].empty()) {
                ++i;
            }
            TrackedVector<RowSegment>& from = buckets_[i];
            last_ = keyOf(*std::min_element(
                from.begin(), from.end(),
                [this](const RowSegment& a, const RowSegment& b) { return less(keyOf(a), keyOf(b)); }));
            for (const RowSegment& s : from) {
                buckets_[bucketOf(keyOf(s))].push_back(s);
            }
            from.clear();
        }
        const RowSegment s = buckets_[0].back();
        buckets_[0].pop_back();
        return s;
    }

private:
    struct Key {
        uint64_t hi;
        uint64_t lo;
    };
    static Key keyOf(const RowSegment& s) {
        uint32_t bits;
        std::memcpy(&bits, &s.length, sizeof bits);
        return {(uint64_t{~bits} << 32) | static_cast<uint32_t>(s.segment), s.path};
    }
    static bool less(const Key& a, const Key& b) { return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo; }
    size_t bucketOf(const Key& k) const {
        if (const uint64_t hi = k.hi ^ last_.hi) {
            return static_cast<size_t>(128 - std::countl_zero(hi));
        }
        const uint64_t lo = k.lo ^ last_.lo;
        return static_cast<size_t>(64 - std::countl_zero(lo));
    }

    std::array<TrackedVector<RowSegment>, 129> buckets_;
    Key last_{0, 0};
};

}  // namespace zv::geo::skin
