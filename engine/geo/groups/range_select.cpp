/*
 * Walks the pieces in order and appends the picked elements to the result. Each piece first gets a
 * span of positions, clipped to its length; the positions inside it, or outside it when inverted,
 * then go through a repeating keep pattern. No state outlives a call, and total must not be zero
 * because it is a divisor.
 */
#include "geo/groups/range_select.h"

#include <algorithm>

namespace zv::geo::groups {

namespace {

// Stays in 0 to t - 1 for positive t even when a is negative: mod(-1, 3) is 2, where plain % gives
// -1.
int64_t mod(int64_t a, int64_t t) {
    return ((a % t) + t) % t;
}

// With amount 2, total 3 and offset 1, k = 0 maps to 2 and is dropped, while k = 1 and 2 map to 0
// and 1 and are kept.
bool patternPasses(const RangeSettings& s, int64_t k) {
    return mod(k - s.offset, s.total) < s.amount;
}

struct Span {
    int64_t first;
    int64_t last;
};

Span spanOf(const RangeSettings& s, int64_t n) {
    Span span{0, -1};
    switch (s.method) {
        case 0:
            span = {std::max<int64_t>(s.start, 0), s.end};
            break;
        case 1:
            span = {std::max<int64_t>(s.start, 0), n - 1 - s.end};
            break;
        case 2:
            span = {std::max<int64_t>(s.start, 0), s.start + s.length - 1};
            break;
        default:
            if (s.numPartitions > 0 && s.partition >= 0 && s.partition < s.numPartitions) {
                // Neighbouring partitions share the same rounded bound, so they neither overlap
                // nor leave gaps: n = 10 in 3 parts gives 0-2, 3-5 and 6-9.
                span = {std::max<int64_t>(n * s.partition / s.numPartitions, 0),
                        n * (s.partition + 1) / s.numPartitions - 1};
            }
            break;
    }
    span.last = std::min(span.last, n - 1);
    return span;
}

}  // namespace

void selectRanges(const RangeSettings& s, const TrackedVector<int32_t>& offsets, const int32_t* elements,
                  TrackedVector<int32_t>& result) {
    result.clear();
    if (offsets.size() < 2) {
        return;
    }
    const auto pieces = static_cast<int64_t>(offsets.size()) - 1;
    // A part number outside the pieces switches the rule off, so the range then applies to every
    // piece.
    const bool partRule = s.usePartNumber && s.partNumber >= 0 && s.partNumber < pieces;
    for (int64_t k = 0; k < pieces; ++k) {
        const int64_t base = offsets[k];
        const int64_t n = offsets[k + 1] - base;
        auto element = [&](int64_t i) {
            return elements ? elements[base + i] : static_cast<int32_t>(i);
        };
        if (partRule && k != s.partNumber) {
            if (s.keepOthers) {
                for (int64_t i = 0; i < n; ++i) {
                    result.push_back(element(i));
                }
            }
            continue;
        }
        const Span span = spanOf(s, n);
        if (!s.invert) {
            for (int64_t i = span.first; i <= span.last; ++i) {
                if (patternPasses(s, i - span.first)) {
                    result.push_back(element(i));
                }
            }
            continue;
        }
        // Counts only positions outside the span, so the pattern continues across the gap instead
        // of restarting after it.
        int64_t c = 0;
        for (int64_t i = 0; i < n; ++i) {
            if (i >= span.first && i <= span.last) {
                continue;
            }
            if (patternPasses(s, c)) {
                result.push_back(element(i));
            }
            ++c;
        }
    }
}

}  // namespace zv::geo::groups
