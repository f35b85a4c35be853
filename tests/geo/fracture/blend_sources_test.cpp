/*
 * Checks how blendSources merges two weighted source lists at a parameter t: a's weights count by
 * 1 - t, b's by t, and at most four sources come back. Inputs are built with entry and results
 * read back through slotsOf, so the order of the slots is checked as well as their content.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "geo/fracture/cell_piece.h"

namespace zv::geo::fracture {
namespace {

// Fills slots from the front and leaves the others as SourceEntry sets them. Takes at most four
// pairs, the number of slots slotsOf reads.
SourceEntry entry(const std::vector<std::pair<int32_t, float>>& slots) {
    SourceEntry e;
    for (const auto& [source, weight] : slots) {
        e.source[e.count] = source;
        e.weight[e.count] = weight;
        ++e.count;
    }
    return e;
}

// Also checks that slots past count hold -1 and 0, so stale data behind the used slots fails a
// test.
std::vector<std::pair<int32_t, float>> slotsOf(const SourceEntry& e) {
    std::vector<std::pair<int32_t, float>> slots;
    for (int k = 0; k < e.count; ++k) {
        slots.emplace_back(e.source[k], e.weight[k]);
    }
    for (int k = e.count; k < 4; ++k) {
        EXPECT_EQ(e.source[k], -1) << "unused slot " << k;
        EXPECT_EQ(e.weight[k], 0.0f) << "unused slot " << k;
    }
    return slots;
}

TEST(BlendSources, Cases) {
    struct Case {
        const char* what;
        SourceEntry a, b;
        double t;
        std::vector<std::pair<int32_t, float>> expected;
    };
    // With eight equal pairs each weighs 0.125; the first four sum to 0.5 and are scaled back to
    // 0.25. In the renormalised case the weights are 0.05, 0.2, 0.05, 0.2 and 0.5: of the two tied
    // at 0.05 the earlier stays, and the four kept are divided by their sum 0.95.
    const Case cases[] = {
        {"t = 0 keeps a's non-zero slots",
         entry({{1, 0.5f}, {2, 0.0f}, {3, 0.5f}}),
         entry({{9, 1}}),
         0.0,
         {{1, 0.5f}, {3, 0.5f}}},
        {"shared source adds up", entry({{7, 1}}), entry({{7, 1}}), 0.3, {{7, 1.0f}}},
        {"a's part then b's", entry({{1, 1}}), entry({{2, 1}}), 0.25, {{1, 0.75f}, {2, 0.25f}}},
        {"eight pairs keep the first four",
         entry({{1, 0.25f}, {2, 0.25f}, {3, 0.25f}, {4, 0.25f}}),
         entry({{5, 0.25f}, {6, 0.25f}, {7, 0.25f}, {8, 0.25f}}),
         0.5,
         {{1, 0.25f}, {2, 0.25f}, {3, 0.25f}, {4, 0.25f}}},
        {"more than four keep the heaviest, renormalised",
         entry({{1, 0.1f}, {2, 0.4f}, {3, 0.1f}, {4, 0.4f}}),
         entry({{5, 1}}),
         0.5,
         {{5, 0.5f / 0.95f}, {2, 0.2f / 0.95f}, {4, 0.2f / 0.95f}, {1, 0.05f / 0.95f}}},
        {"all zero before half gives a", entry({{1, 0}, {2, 0}}), entry({{3, 0}}), 0.4, {{1, 0}, {2, 0}}},
        {"all zero from half gives b", entry({{1, 0}, {2, 0}}), entry({{3, 0}}), 0.5, {{3, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = slotsOf(blendSources(c.a, c.b, c.t));
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].first, c.expected[k].first) << k;
            EXPECT_NEAR(got[k].second, c.expected[k].second, 1e-6) << k;
        }
    }
}

// Source 5 in front shows that the NaN counts as a fifth pair, so the heaviest had to be picked;
// skipped like a zero, it would leave four pairs, which fit as they are. Source 4 in the last slot
// shows that NaN ranks below 0.125.
TEST(BlendSources, NaNWeightsSortLastAndAreKept) {
    const SourceEntry a = entry({{1, NAN}, {2, 0.25f}, {3, 0.25f}, {4, 0.25f}});
    const SourceEntry got = blendSources(a, entry({{5, 1}}), 0.5);
    ASSERT_EQ(got.count, 4);
    EXPECT_EQ(got.source[0], 5);
    EXPECT_EQ(got.source[3], 4);
}

}  // namespace
// Single-source entries give what the same entries padded with a zero-weight
// slot give, since zero weights are skipped.
TEST(BlendSources, SingleSourcesAgreeWithPaddedEntries) {
    struct Case {
        const char* what;
        std::pair<int32_t, float> a, b;
        double t;
    };
    const Case cases[] = {
        {"distinct", {1, 1}, {2, 1}, 0.25},       {"t = 0", {1, 1}, {2, 1}, 0.0},
        {"t = 1", {1, 1}, {2, 1}, 1.0},           {"shared source", {4, 0.5f}, {4, 1}, 0.7},
        {"a's weight zero", {1, 0}, {2, 1}, 0.3}, {"b's weight zero", {1, 1}, {2, 0}, 0.3},
        {"not a number", {1, NAN}, {2, 1}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SourceEntry single = blendSources(entry({c.a}), entry({c.b}), c.t);
        const SourceEntry padded = blendSources(entry({c.a, {99, 0}}), entry({c.b}), c.t);
        ASSERT_EQ(single.count, padded.count);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(single.source[k], padded.source[k]) << k;
            // NaN differs from itself, so being NaN is compared first and the value only where
            // there is one.
            EXPECT_EQ(std::isnan(single.weight[k]), std::isnan(padded.weight[k])) << k;
            if (!std::isnan(padded.weight[k])) {
                EXPECT_EQ(single.weight[k], padded.weight[k]) << k;
            }
        }
    }
}

// With no weight to renormalise by, the end nearer to t comes back as it is; the tie at 0.5 goes
// to b.
TEST(BlendSources, SingleSourcesOfZeroWeightGiveAnEndUnchanged) {
    const SourceEntry a = entry({{1, 0}});
    const SourceEntry b = entry({{2, 0}});
    EXPECT_EQ(slotsOf(blendSources(a, b, 0.4)), (std::vector<std::pair<int32_t, float>>{{1, 0.0f}}));
    EXPECT_EQ(slotsOf(blendSources(a, b, 0.5)), (std::vector<std::pair<int32_t, float>>{{2, 0.0f}}));
}

}  // namespace zv::geo::fracture
