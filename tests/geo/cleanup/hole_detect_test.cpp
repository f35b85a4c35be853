/*
 * Tests detectHoles, which fills a HoleScratch from the primitives of a detail, and
 * pointInPolygon, which is given that scratch afterwards. The first two tests compare the two ways
 * pointInPolygon can answer and look at the direct flag in the slab header; the other two
 * interrupt detection, once during the containment tests and once while records are built. The
 * fixture keeps one detail and one scratch, and setPolygon refills both, so queries must follow
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/cleanup/hole_detect.h"
#include "support/stop_requests.h"

namespace zv::geo::cleanup {
namespace {

class HoleDetectTest : public testing::Test {
public:
    HoleDetectTest() : detail(&strings) {}

    // One closed polygon in the plane z = 0 through the given (x, y).
    void setPolygon(const std::vector<std::array<double, 2>>& xy) {
        const auto n = static_cast<int64_t>(xy.size());
        detail.clear();
        detail.setPointCount(n);
        detail.setVertexAndPrimitiveCounts(n, 1);
        for (int64_t i = 0; i < n; ++i) {
            detail.setVertexPoint(i, i);
            detail.P()->setFromDouble(i, 0, xy[static_cast<size_t>(i)][0]);
            detail.P()->setFromDouble(i, 1, xy[static_cast<size_t>(i)][1]);
        }
        detail.setPrimitive(0, 0, static_cast<int32_t>(n), true);
        detectHoles(detail, nullptr, 0.001, 0.9998, s);
    }

    // Slab and direct tests give the same answers on random points in the
    // box [-1.2, 1.2]^2 and on the vertices and edge midpoints.
    void expectSameAnswers(std::mt19937& random) {
        std::uniform_real_distribution<double> u(-1.2, 1.2);
        std::vector<std::array<double, 3>> queries;
        for (int i = 0; i < 400; ++i) {
            queries.push_back({u(random), u(random), 0});
        }
        const int64_t n = detail.pointCount();
        for (int64_t i = 0; i < n; ++i) {
            // Wraps to point 0, so the midpoint of the closing edge is queried too.
            const int64_t j = (i + 1) % n;
            // Vertices and midpoints lie on the boundary to within rounding, where the boundary
            // flag matters and two methods part most easily.
            queries.push_back({detail.P()->getAsDouble(i, 0), detail.P()->getAsDouble(i, 1), 0});
            queries.push_back({(detail.P()->getAsDouble(i, 0) + detail.P()->getAsDouble(j, 0)) / 2,
                               (detail.P()->getAsDouble(i, 1) + detail.P()->getAsDouble(j, 1)) / 2, 0});
        }
        for (const auto& q : queries) {
            for (const bool boundary : {false, true}) {
                // Only the last argument differs between the two calls. A failed ASSERT in a
                // helper leaves just the helper, so the calling test goes on to its own checks.
                ASSERT_EQ(pointInPolygon(detail, s, 0, q.data(), 1e-6, boundary, true),
                          pointInPolygon(detail, s, 0, q.data(), 1e-6, boundary, false))
                    << q[0] << " " << q[1];
            }
        }
    }

    StringsTable strings;
    Detail detail;
    HoleScratch s;
};

TEST_F(HoleDetectTest, SlabAndDirectTestsAgreeOnRandomPolygons) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> radius(0.2, 1.0);
    for (int round = 0; round < 20; ++round) {
        const int n = 32 + round * 7;
        std::vector<std::array<double, 2>> xy;
        for (int i = 0; i < n; ++i) {
            // Angles rise steadily round the origin and only the radius is random, so the polygon
            // is spiky but does not cross itself.
            const double a = 2 * M_PI * i / n;
            const double r = radius(random);
            xy.push_back({r * std::cos(a), r * std::sin(a)});
        }
        setPolygon(xy);
        expectSameAnswers(random);
        ASSERT_EQ(s.slabHeaders.size(), 1u);
        EXPECT_FALSE(s.slabHeaders[0].direct) << n;
    }
}

// A comb whose 100 teeth span its height enters every tooth edge in every
// slab: past the budget the direct test answers.
TEST_F(HoleDetectTest, CombAboveTheBudgetUsesTheDirectTest) {
    std::vector<std::array<double, 2>> xy;
    const int teeth = 100;
    for (int i = 0; i < teeth; ++i) {
        // Tooth 0 goes up at x = -1 and down at x = -0.99 to y = -0.9; the next starts at x =
        // -0.98. That gives 200 edges that span nearly the whole height.
        const double x = -1 + 2.0 * i / teeth;
        xy.push_back({x, -1});
        xy.push_back({x, 1});
        xy.push_back({x + 1.0 / teeth, 1});
        xy.push_back({x + 1.0 / teeth, -0.9});
    }
    xy.push_back({1, -0.9});
    xy.push_back({1, -1});
    setPolygon(xy);
    std::mt19937 random(3);
    expectSameAnswers(random);
    ASSERT_EQ(s.slabHeaders.size(), 1u);
    EXPECT_TRUE(s.slabHeaders[0].direct);
}

// A square of side 44 around 40 x 40 unit squares: every small square is a
// hole of the large one. The stop is looked at between containment tests,
// which here run past a thousand.
TEST_F(HoleDetectTest, StopsBetweenContainmentTests) {
    // One large square and 1600 small ones, four points each: 6404.
    const int64_t points = 4 * (1 + 40 * 40);
    detail.clear();
    detail.setPointCount(points);
    detail.setVertexAndPrimitiveCounts(points, points / 4);
    const auto square = [&](int64_t prim, double x, double y, double side) {
        const double corners[4][2] = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
        for (int64_t k = 0; k < 4; ++k) {
            detail.setVertexPoint(4 * prim + k, 4 * prim + k);
            detail.P()->setFromDouble(4 * prim + k, 0, corners[k][0]);
            detail.P()->setFromDouble(4 * prim + k, 1, corners[k][1]);
        }
        detail.setPrimitive(prim, 4 * prim, 4, true);
    };
    square(0, -2, -2, 44);
    for (int64_t i = 0; i < 40 * 40; ++i) {
        // Column i % 40 and row i / 40, in integer division: i = 41 puts a square at (1.25, 1.25).
        // With side 0.5 neighbours stay 0.5 apart, and all lie inside the large square's -2 to 42.
        square(1 + i, static_cast<double>(i % 40) + 0.25, static_cast<double>(i / 40) + 0.25, 0.5);
    }
    for (const int64_t polls : {0, 1}) {
        const zv::test::StopAfterPolls asked(polls);
        EXPECT_TRUE(zv::test::stopsInterrupted([&] {
            detectHoles(detail, nullptr, 0.001, 0.9998, s, asked.stop());
        })) << polls;
    }
    const zv::test::StopAfterPolls never(1 << 30);
    // The scratch has been through the interrupted runs, so the result must not depend on what
    // they left in it.
    detectHoles(detail, nullptr, 0.001, 0.9998, s, never.stop());
    for (int32_t r = 1; r <= 40 * 40; ++r) {
        // Primitive 0 is the large square, so 0 names it as the outline of each small one.
        ASSERT_EQ(s.outline[static_cast<size_t>(r)], 0) << r;
    }
}

// 20,000 triangles far apart: the stop is looked at while the positions
// and the records are read, so a stop can land with the records partly
// built, before any containment test.
TEST_F(HoleDetectTest, StopsWhileTheRecordsAreBuilt) {
    constexpr int64_t kTriangles = 20000;
    detail.clear();
    detail.setPointCount(3 * kTriangles);
    detail.setVertexAndPrimitiveCounts(3 * kTriangles, kTriangles);
    for (int64_t t = 0; t < kTriangles; ++t) {
        const double corners[3][2] = {{0, 0}, {1, 0}, {0, 1}};
        for (int64_t k = 0; k < 3; ++k) {
            const int64_t p = 3 * t + k;
            detail.setVertexPoint(p, p);
            detail.P()->setFromDouble(p, 0, 10 * static_cast<double>(t) + corners[k][0]);
            detail.P()->setFromDouble(p, 1, corners[k][1]);
        }
        detail.setPrimitive(t, 3 * t, 3, true);
    }
    size_t built = 0;
    // Raises the number of polls until a stop leaves some records behind. Each round has its own
    // scratch, so the size counts that run alone, and the limit of 1000 ends the loop if none ever
    // appear.
    for (int64_t polls = 0; polls < 1000 && built == 0; ++polls) {
        HoleScratch fresh;
        const zv::test::StopAfterPolls asked(polls);
        ASSERT_TRUE(zv::test::stopsInterrupted([&] {
            detectHoles(detail, nullptr, 0.001, 0.9998, fresh, asked.stop());
        })) << polls;
        built = fresh.records.size();
    }
    EXPECT_GT(built, 0u);
    EXPECT_LT(built, static_cast<size_t>(kTriangles));
    const zv::test::StopAfterPolls never(1 << 30);
    detectHoles(detail, nullptr, 0.001, 0.9998, s, never.stop());
    ASSERT_EQ(s.records.size(), static_cast<size_t>(kTriangles));
    // -1 marks a polygon that is a hole of no other; the triangles start 10 apart and are 1 wide,
    // so each of them has it.
    EXPECT_EQ(std::count(s.outline.begin(), s.outline.end(), -1), kTriangles);
}

}  // namespace
}  // namespace zv::geo::cleanup
