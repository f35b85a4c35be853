#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "core/memory_tracker.h"
#include "sops/fracture/voronoi_fracture.h"
#include "sops/sop_test_support.h"

namespace zv::sop_test {
namespace {

// Sites on a circle round the origin: every cell reaches the centre.
std::vector<std::array<double, 3>> ringOfSites(int count, double radius) {
    std::vector<std::array<double, 3>> sites;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * std::numbers::pi * i / count;
        sites.push_back({radius * std::cos(a), radius * std::sin(a), 0});
    }
    return sites;
}

// One open polyline from the centre round a unit circle.
void setSpiral(geo::Detail& d, int64_t points) {
    std::vector<std::array<double, 3>> positions{{0, 0, 0}};
    std::vector<int64_t> curve{0};
    for (int64_t i = 1; i < points; ++i) {
        const double a = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(points);
        positions.push_back({std::cos(a), std::sin(a), 0});
        curve.push_back(i);
    }
    setPolylines(d, positions, {curve});
}

class VoronoiFractureBoundTest : public testing::Test {
protected:
    VoronoiFractureBoundTest()
        : source(&strings, 9), sites(&strings, 10), node(3, TrackedString("voronoifracture1"), &strings, 0) {
        node.connect(0, &source, 0);
        node.connect(1, &sites, 0);
        setParm(node, "computeinteriornormals", 0, 0);
    }

    StringsTable strings;
    SourceSop source;
    SourceSop sites;
    VoronoiFracture node;
};

TEST_F(VoronoiFractureBoundTest, WholePolylineThroughEveryCellPassesTheOutputBound) {
    // Every cell takes the polyline whole: 8 cells of a 1,000-point line
    // cook, 1,000 cells of a 600,000-point line would copy 6e8 points.
    sites.setPoints(ringOfSites(8, 2));
    setSpiral(*source.output(), 1000);
    ASSERT_EQ(cookFailure(node), "no failure");
    const geo::Detail& out = *node.output();
    ASSERT_EQ(out.pointCount(), 8 * 1000);
    ASSERT_EQ(out.primitiveCount(), 8);

    sites.setPoints(ringOfSites(1000, 2));
    setSpiral(*source.output(), 600000);
    const uint64_t start = MemoryTracker::liveBytes();
    MemoryTracker::peak_usage.store(start);
    EXPECT_EQ(cookFailure(node), "Too much geometry to fracture.");
    // Nothing was copied: the rise is a few arrays over the input.
    EXPECT_LT(MemoryTracker::peak_usage.load() - start, uint64_t{256} << 20);
    EXPECT_LT(MemoryTracker::liveBytes(), start + (uint64_t{64} << 20));
    EXPECT_EQ(node.output()->pointCount(), 8 * 1000);
    EXPECT_EQ(node.output()->primitiveCount(), 8);
}

}  // namespace
}  // namespace zv::sop_test
