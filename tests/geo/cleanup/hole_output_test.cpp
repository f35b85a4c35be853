#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/cleanup/hole_detect.h"
#include "geo/cleanup/hole_output.h"
#include "geo/cleanup/hole_scratch.h"
#include "support/stop_requests.h"

namespace zv::geo::cleanup {
namespace {

using Polygon = std::vector<std::array<double, 2>>;

// Closed polygons in the plane z = 0, each on points of its own.
void setPolygons(Detail& d, const std::vector<Polygon>& polygons) {
    int64_t points = 0;
    for (const Polygon& p : polygons) {
        points += static_cast<int64_t>(p.size());
    }
    d.setPointCount(points);
    d.setVertexAndPrimitiveCounts(points, static_cast<int64_t>(polygons.size()));
    int64_t next = 0;
    for (size_t q = 0; q < polygons.size(); ++q) {
        const int64_t start = next;
        for (const auto& xy : polygons[q]) {
            d.setVertexPoint(next, next);
            d.P()->setFromDouble(next, 0, xy[0]);
            d.P()->setFromDouble(next, 1, xy[1]);
            ++next;
        }
        d.setPrimitive(static_cast<int64_t>(q), start, static_cast<int32_t>(polygons[q].size()), true);
    }
}

// A hole that no finite distance reaches is left out of its outline's
// bridged polygon and counted; the outline's other holes are bridged.
TEST(HoleOutput, HolesWithoutFiniteDistancesAreCountedAndLeftOut) {
    StringsTable strings;
    Detail in(&strings);
    setPolygons(in, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                     {{2, 2}, {4, 2}, {4, 4}, {2, 4}},
                     {{6, 6}, {8, 6}, {8, 8}, {6, 8}}});
    HoleScratch s;
    detectHoles(in, nullptr, 0.001, 0.9998, s);
    Detail out(&strings);
    // Every hole: 4 outline vertices and two holes of 4 plus their bridge ends.
    EXPECT_EQ(buildBridgedOutput(out, in, s, {}), 0);
    ASSERT_EQ(out.primitiveCount(), 1);
    EXPECT_EQ(out.vertexCount(), 16);
    // The positions of the second hole turn non-finite after detection.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int64_t p = 8; p < 12; ++p) {
        in.P()->setFromDouble(p, 0, nan);
    }
    EXPECT_EQ(buildBridgedOutput(out, in, s, {}), 1);
    ASSERT_EQ(out.primitiveCount(), 1);
    EXPECT_EQ(out.vertexCount(), 10);
    for (int64_t v = 0; v < out.vertexCount(); ++v) {
        EXPECT_LT(out.vertexPoint.get(v, 0), 8) << "vertex " << v;
    }
}

// 40,000 squares side by side without holes: copying them looks at the
// stop, which fails the output and leaves it as it was.
TEST(HoleOutput, StopsBetweenCopiedPrimitives) {
    StringsTable strings;
    Detail in(&strings);
    std::vector<Polygon> squares;
    for (int i = 0; i < 40000; ++i) {
        const double x = 2.0 * i;
        squares.push_back({{x, 0}, {x + 1, 0}, {x + 1, 1}, {x, 1}});
    }
    setPolygons(in, squares);
    HoleScratch s;
    detectHoles(in, nullptr, 0.001, 0.9998, s);
    Detail out(&strings);
    for (const int64_t polls : {0, 1}) {
        const zv::test::StopAfterPolls asked(polls);
        EXPECT_TRUE(zv::test::stopsInterrupted([&] { buildBridgedOutput(out, in, s, {}, asked.stop()); }))
            << polls;
        EXPECT_EQ(out.primitiveCount(), 0) << polls;
    }
    const zv::test::StopAfterPolls never(1 << 30);
    EXPECT_EQ(buildBridgedOutput(out, in, s, {}, never.stop()), 0);
    EXPECT_EQ(out.primitiveCount(), 40000);
}

}  // namespace
}  // namespace zv::geo::cleanup
