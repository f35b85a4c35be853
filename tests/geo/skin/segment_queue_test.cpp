#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "geo/skin/segment_queue.h"

namespace zv::geo::skin {
namespace {

// Splits the longest piece many times over, as the row lengthening does:
// each piece halves into two that are no longer, many of them equally long.
TEST(SkinSegmentQueue, TheRadixQueueTakesSegmentsInHeapOrder) {
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SegmentHeap heap;
        MonotoneSegmentQueue queue;
        const int32_t segments = 1 + static_cast<int32_t>(seed % 7);
        uint32_t state = seed;
        const auto next = [&] {
            state = state * 1664525u + 1013904223u;
            return state >> 8;
        };
        for (int32_t i = 0; i < segments; ++i) {
            const RowSegment s{i, i + 1, static_cast<float>(next() % 4), i, 0, 0};
            heap.push(s);
            queue.push(s);
        }
        for (int pass = 0; pass < 3000; ++pass) {
            const RowSegment a = heap.pop();
            const RowSegment b = queue.pop();
            ASSERT_EQ(a.segment, b.segment) << seed << " pass " << pass;
            ASSERT_EQ(a.path, b.path) << seed << " pass " << pass;
            ASSERT_EQ(a.length, b.length) << seed << " pass " << pass;
            if (a.depth >= 62) {
                break;
            }
            // Halves, rounded down to a quarter step now and then so that
            // lengths tie across segments and depths; never longer.
            float left = a.length * 0.5f;
            float right = a.length - left;
            if (next() % 3 == 0) {
                left = std::floor(left * 4) / 4;
                right = a.length;
            }
            const RowSegment children[] = {
                {a.from, -1, left, a.segment, a.path, a.depth + 1},
                {-1, a.to, right, a.segment, a.path + (uint64_t{1} << (62 - a.depth)), a.depth + 1}};
            for (const RowSegment& c : children) {
                heap.push(c);
                queue.push(c);
            }
        }
    }
}

TEST(SkinSegmentQueue, InfiniteLengthsComeFirst) {
    MonotoneSegmentQueue queue;
    queue.push({0, 1, 2.0f, 0, 0, 0});
    queue.push({1, 2, std::numeric_limits<float>::infinity(), 1, 0, 0});
    queue.push({2, 3, 0.0f, 2, 0, 0});
    EXPECT_EQ(queue.pop().segment, 1);
    EXPECT_EQ(queue.pop().segment, 0);
    EXPECT_EQ(queue.pop().segment, 2);
}

}  // namespace
}  // namespace zv::geo::skin
