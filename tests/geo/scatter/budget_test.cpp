/*
 * Checks how a number of points is shared out over slots, either as a forced total drawn by weight
 * or as counts held under a limit. Both functions rewrite their input in place and describe the
 * result as ranges, each a slot and the number of its first point, with empty slots left out. The
 * tests rebuild those ranges in simple ways and compare. Edge cases cover weights that give
 * nothing, sums beyond 64 bits and totals too large to number.
 */
#include "geo/scatter/budget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "core/math/mix64.h"
#include "geo/scatter/streams.h"

namespace zv::geo::scatter {
namespace {

TrackedVector<double> vec(std::initializer_list<double> v) {
    return TrackedVector<double>(v);
}

TEST(ScatterBudget, ForcedTotals) {
    struct Case {
        std::vector<double> weights;
        int64_t total;
        int64_t points;
    };
    const Case cases[] = {
        {{1, 2, 3}, 0, 0},
        {{0, 0, 0}, 100, 0},
        {{1, std::numeric_limits<double>::quiet_NaN()}, 100, 0},
        {{1, 2, 3}, 600, 600},
    };
    for (const Case& c : cases) {
        TrackedVector<double> w(c.weights.begin(), c.weights.end());
        TrackedVector<int32_t> slots;
        TrackedVector<PointRange> ranges;
        // Starts at -1 so that the 0.0 expected of the empty cases shows that it was written.
        double forced = -1;
        EXPECT_EQ(distributeForcedTotal(w, c.total, 0, slots, ranges, forced), c.points) << c.total;
        if (c.points == 0) {
            EXPECT_TRUE(ranges.empty());
            EXPECT_EQ(forced, 0.0);
            continue;
        }
        EXPECT_DOUBLE_EQ(forced, 100.0);
        // Shares follow the weights; slots ascend and cover every point.
        ASSERT_EQ(ranges.size(), 3u);
        // A closing entry gives the last slot an end, so a share is the difference of two firsts.
        // The expected shares are 100, 200 and 300; a binomial spread here is about 12 at most, so
        // 40 leaves room for chance.
        ranges.push_back({3, static_cast<int32_t>(c.points)});
        for (size_t r = 0; r + 1 < ranges.size(); ++r) {
            EXPECT_EQ(ranges[r].slot, static_cast<int32_t>(r));
            const int32_t share = ranges[r + 1].first - ranges[r].first;
            EXPECT_NEAR(share, 100.0 * (r + 1), 40.0) << r;
        }
        // The weights have been replaced by their running sums: 1, 3, 6.
        EXPECT_DOUBLE_EQ(w.back(), 6.0);
    }
}

// The ranges count the draws of each slot that a full search of the running
// sums gives, whether or not the draws outnumber the slots: the same seeded
// targets, the first sum above each.
TEST(ScatterBudget, ForcedDrawsMatchAFullSearch) {
    struct Case {
        const char* name;
        std::vector<double> weights;
        int64_t total;
    };
    std::vector<double> uneven;
    for (int i = 0; i < 5000; ++i) {
        // Sums near 3.3e8 have to tell apart slots that add as little as 0.001, between slots that
        // add nothing.
        uneven.push_back(i % 7 == 0 ? 0.0 : (i % 13 == 0 ? 1e6 : 1e-3 * (i % 5 + 1)));
    }
    std::vector<double> zeroRuns(3000, 0.0);
    for (int i = 0; i < 3000; i += 500) {
        zeroRuns[static_cast<size_t>(i)] = 1.0 + i;
    }
    const Case cases[] = {
        {"uneven, more draws than slots", uneven, 20000},
        {"uneven, many times more draws than slots", uneven, 333333},
        {"uneven, fewer draws than slots", uneven, 700},
        {"long runs of empty slots", zeroRuns, 9000},
        {"one slot", {2.5}, 50},
        {"infinite weight", {1, std::numeric_limits<double>::infinity(), 1}, 30},
        {"subnormal weights", {1e-310, 0, 2e-310}, 40},
    };
    for (const Case& c : cases) {
        TrackedVector<double> w(c.weights.begin(), c.weights.end());
        TrackedVector<int32_t> slots;
        TrackedVector<PointRange> ranges;
        double forced = 0;
        ASSERT_EQ(distributeForcedTotal(w, c.total, 77, slots, ranges, forced), c.total) << c.name;
        EXPECT_EQ(slots.size(), static_cast<size_t>(c.total)) << c.name;
        double sum = 0;
        for (double x : c.weights) {
            sum += x;
        }
        // Draw k depends on the seed and k alone, so the search can be repeated here one draw at a
        // time, in any order.
        const uint64_t base = saltedBase(77, kForcedSalt);
        const auto last = static_cast<int32_t>(w.size() - 1);
        std::vector<int64_t> perSlot(w.size(), 0);
        for (int64_t k = 0; k < c.total; ++k) {
            const double target = unitOf(math::mix64(base + static_cast<uint64_t>(k + 1) * kGamma)) * sum;
            // w holds running sums by now. The first sum strictly above the target skips slots of
            // weight 0, whose sum equals the one before. With the infinite weight the target is
            // infinite too, no sum lies above it, and min() puts all 30 draws on slot 2.
            const auto slot = static_cast<int32_t>(std::upper_bound(w.begin(), w.end(), target) - w.begin());
            ++perSlot[static_cast<size_t>(std::min(slot, last))];
        }
        int64_t first = 0;
        size_t entry = 0;
        for (size_t slot = 0; slot < perSlot.size(); ++slot) {
            if (perSlot[slot] > 0) {
                ASSERT_LT(entry, ranges.size()) << c.name;
                EXPECT_EQ(ranges[entry].slot, static_cast<int32_t>(slot)) << c.name;
                EXPECT_EQ(ranges[entry].first, first) << c.name;
                first += perSlot[slot];
                ++entry;
            }
        }
        EXPECT_EQ(entry, ranges.size()) << c.name;
    }
}

TEST(ScatterBudget, CountsUnderTheLimit) {
    struct Case {
        std::vector<double> counts;
        bool useLimit;
        int64_t limit;
        int64_t points;
        std::vector<double> after;
    };
    const double big = 1e15;
    // A total over the limit scales the counts and rounds each down, so the result may fall short:
    // {999, 999, 2} halves to 499, 499 and 1, which is 999 points. A total within it leaves the
    // counts alone, fractions included, and 2.9 stands for 2 points. The -1 cases end above the
    // int32_t range, even 3e9 under a limit of 4e9.
    const Case cases[] = {
        {{3, 0, 2.9}, true, 1000, 5, {3, 0, 2.9}},
        {{1500, 0, 500}, true, 1000, 1000, {750, 0, 250}},
        {{999, 999, 2}, true, 1000, 999, {499, 499, 1}},
        {{600, 600}, false, 1000, 1200, {600, 600}},
        {{1e9, 1e9, 1e9}, false, 0, -1, {}},
        // The true total, 9.801e18, scales each count to floor(102.03).
        {std::vector<double>(9801, big), true, 1000000, 999702, std::vector<double>(9801, 102.0)},
        {std::vector<double>(9801, big), false, 0, -1, {}},
        {{3e9}, true, 4000000000, -1, {}},
    };
    for (const Case& c : cases) {
        TrackedVector<double> counts(c.counts.begin(), c.counts.end());
        TrackedVector<PointRange> ranges;
        EXPECT_EQ(budgetCounts(counts, c.useLimit, c.limit, ranges), c.points) << c.counts.size();
        if (c.points < 0) {
            continue;
        }
        EXPECT_EQ(std::vector<double>(counts.begin(), counts.end()), c.after);
        int64_t expectFirst = 0;
        size_t r = 0;
        for (size_t s = 0; s < counts.size(); ++s) {
            if (static_cast<int64_t>(counts[s]) > 0) {
                ASSERT_LT(r, ranges.size());
                EXPECT_EQ(ranges[r].slot, static_cast<int32_t>(s));
                EXPECT_EQ(ranges[r].first, expectFirst);
                expectFirst += static_cast<int64_t>(counts[s]);
                ++r;
            }
        }
        EXPECT_EQ(r, ranges.size());
    }
}

TEST(ScatterBudget, TotalsDoNotWrap) {
    const TrackedVector<double> counts(9801, 1e15);
    EXPECT_EQ(static_cast<double>(totalCount(counts)), 9801e15);
    // Fractions are dropped before adding: 1 + 2 gives 3, where the plain sum would be 4.
    EXPECT_EQ(static_cast<double>(totalCount(vec({1.5, 2.5, 0}))), 3.0);
}

TEST(ScatterBudget, ChunkCounts) {
    // The cases fit one chunk per 16 ranges, held between 1 and 64: 1039 / 16 gives 64, and 1040 /
    // 16 gives 65, which is capped.
    const std::pair<int64_t, int64_t> cases[] = {{0, 1},     {1, 1},     {31, 1},     {32, 2},
                                                 {1039, 64}, {1040, 64}, {100000, 64}};
    for (const auto& [ranges, chunks] : cases) {
        EXPECT_EQ(chunkCountFor(ranges), chunks) << ranges;
    }
}

}  // namespace
}  // namespace zv::geo::scatter
