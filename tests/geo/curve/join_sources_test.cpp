/*
 * Checks how a blended control point's weighted sources become an element source with room for
 * kMaxSources of them. Each case goes through withSources and toElementSource, then the result is
 * compared slot by slot, in order of falling magnitude. Exact float comparison shows whether
 * weights were rescaled or passed through.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geo/curve/join_sources.h"

namespace zv {
namespace {

using geo::curve::BlendedCV;

// Slot i gets source 10 + i, so an index in the result tells which slot its weight came from.
BlendedCV withSources(const std::vector<double>& weights) {
    BlendedCV cv;
    cv.count = static_cast<int32_t>(weights.size());
    for (std::size_t i = 0; i < weights.size(); ++i) {
        cv.sources[i] = static_cast<int32_t>(10 + i);
        cv.weights[i] = weights[i];
    }
    return cv;
}

// Six sources: 0.3, 0.25, 0.2 and 0.15 stay and sum to 0.9, so 0.3 becomes 0.3 / 0.9 = 0.3333.
// Four sources also sum to 0.9 but none is dropped, so 0.4 stays 0.4.
TEST(JoinElementSource, KeepsTheStrongestFourAndRescalesOnlyWhenSourcesWereDropped) {
    const struct {
        const char* what;
        std::vector<double> weights;
        std::vector<int64_t> indices;
        std::vector<float> expected;
    } cases[] = {
        {"six sources",
         {0.05, 0.3, 0.05, 0.25, 0.2, 0.15},
         {11, 13, 14, 15},
         {0.33333334f, 0.2777778f, 0.22222222f, 0.16666667f}},
        {"four sources as stored", {0.1, 0.4, 0.2, 0.2}, {11, 12, 13, 10}, {0.4f, 0.2f, 0.2f, 0.1f}},
        {"magnitudes order, ties keep slot order", {-0.5, 0.25, 0.5}, {10, 12, 11}, {-0.5f, 0.5f, 0.25f}},
        {"one source", {1.0}, {10}, {1.0f}},
        {"none", {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const geo::ElementSource s = geo::curve::toElementSource(withSources(c.weights));
        ASSERT_EQ(s.count, static_cast<int32_t>(c.indices.size()));
        EXPECT_EQ(s.copySlot, -1);
        // Slots past count must hold -1 and 0 as well.
        for (int32_t k = 0; k < geo::ElementSource::kMaxSources; ++k) {
            if (k < s.count) {
                EXPECT_EQ(s.indices[k], c.indices[static_cast<std::size_t>(k)]) << k;
                EXPECT_EQ(s.weights[k], c.expected[static_cast<std::size_t>(k)]) << k;
            } else {
                EXPECT_EQ(s.indices[k], -1) << k;
                EXPECT_EQ(s.weights[k], 0.0f) << k;
            }
        }
    }
}

}  // namespace
}  // namespace zv
