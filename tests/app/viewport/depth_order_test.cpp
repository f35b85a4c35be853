// The back-to-front order of queued faces against a stable sort by depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "viewport/depth_order.h"

using namespace zorvan3DView;

namespace {

// The low 32 bits of a key hold the queue index, so narrowing a sorted key gives back the face it
// was made from.
std::vector<uint32_t> sortedIndices(const std::vector<float>& depths) {
    std::vector<uint64_t> keys;
    for (size_t i = 0; i < depths.size(); ++i) {
        keys.push_back(depthorder::key(depths[i], static_cast<uint32_t>(i)));
    }
    std::vector<uint64_t> scratch;
    depthorder::sort(keys, scratch);
    std::vector<uint32_t> order;
    for (uint64_t k : keys) {
        order.push_back(static_cast<uint32_t>(k));
    }
    return order;
}

// The reference result: comparing depths alone in a stable sort leaves equal depths in queue
// order.
std::vector<uint32_t> stableOrder(const std::vector<float>& depths) {
    std::vector<uint32_t> order(depths.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<uint32_t>(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return depths[a] < depths[b]; });
    return order;
}

TEST(DepthOrder, AscendingDepthsWithTiesInQueueOrder) {
    // The fixed seed gives the same depths on each run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-1000.0f, 1000.0f);
    std::vector<float> depths;
    for (int i = 0; i < 5000; ++i) {
        // Every fourth face repeats an earlier depth.
        depths.push_back(i % 4 == 3 ? depths[static_cast<size_t>(random() % depths.size())] : spread(random));
    }
    // Adds values where a key could go wrong: zero between tiny numbers of both signs, and a tie
    // between negative depths.
    depths.insert(depths.end(), {-0.5f, 0.0f, 1e-30f, -1e-30f, -5.0f, -5.0f});
    EXPECT_EQ(sortedIndices(depths), stableOrder(depths));
}

// Covers no face, one face, ties throughout and negative depths, where -3, -2, -1 must give the
// order 1, 2, 0.
TEST(DepthOrder, SmallAndUniformQueues) {
    EXPECT_TRUE(sortedIndices({}).empty());
    EXPECT_EQ(sortedIndices({3.0f}), std::vector<uint32_t>{0});
    EXPECT_EQ(sortedIndices({2.0f, 2.0f, 2.0f}), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(sortedIndices({-1.0f, -3.0f, -2.0f}), (std::vector<uint32_t>{1, 2, 0}));
}

}  // namespace
