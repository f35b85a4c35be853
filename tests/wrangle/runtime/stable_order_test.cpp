#include "wrangle/runtime/stable_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "support/stop_requests.h"

namespace zv::wrangle {
namespace {

TrackedVector<int32_t> identity(size_t n) {
    TrackedVector<int32_t> order(n);
    for (size_t i = 0; i < n; ++i) {
        order[i] = static_cast<int32_t>(i);
    }
    return order;
}

// Keys with many ties (signed zeros among them), sorted and reversed runs and
// sizes around the run length: the order std::stable_sort gives.
TEST(StableOrder, GivesTheOrderOfAStableSort) {
    std::mt19937 random(5);
    const size_t sizes[] = {0, 1, 1000, 16384, 16385, 50001};
    for (const size_t n : sizes) {
        for (int kind = 0; kind < 4; ++kind) {
            SCOPED_TRACE(std::to_string(n) + " kind " + std::to_string(kind));
            std::vector<float> keys(n);
            for (size_t i = 0; i < n; ++i) {
                const auto r = static_cast<float>(random() % 7) - 3.0f;
                keys[i] = kind == 0   ? r * (i % 2 ? -0.0f : 1.0f)
                          : kind == 1 ? static_cast<float>(i / 100)
                          : kind == 2 ? static_cast<float>(n - i)
                                      : static_cast<float>(random() % 100000);
            }
            const auto less = [&](int32_t a, int32_t b) {
                return keys[a] < keys[b];
            };
            TrackedVector<int32_t> expected = identity(n);
            std::stable_sort(expected.begin(), expected.end(), less);
            TrackedVector<int32_t> order = identity(n);
            const zv::test::StopAfterPolls never(std::numeric_limits<int64_t>::max());
            rt::stableOrder(order, less, never.stop());
            EXPECT_EQ(order, expected);
        }
    }
}

// Looks come while runs are sorted and while they are merged.
TEST(StableOrder, LooksAtTheStopAsItGoes) {
    const size_t n = 70000;
    std::vector<uint32_t> keys(n);
    for (size_t i = 0; i < n; ++i) {
        keys[i] = static_cast<uint32_t>((i * 7919) % 1000);
    }
    const auto less = [&](int32_t a, int32_t b) {
        return keys[a] < keys[b];
    };
    // Looks before 4 of the 5 runs, then one per 65,536 merge steps.
    for (const int64_t polls : {0, 3, 5}) {
        SCOPED_TRACE(polls);
        TrackedVector<int32_t> order = identity(n);
        const zv::test::StopAfterPolls stop(polls);
        EXPECT_TRUE(zv::test::stopsInterrupted([&] { rt::stableOrder(order, less, stop.stop()); }));
    }
}

}  // namespace
}  // namespace zv::wrangle
