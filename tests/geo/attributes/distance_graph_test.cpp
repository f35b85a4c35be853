/*
 * Checks distances spread from start points over small meshes and polylines whose answers are
 * known by hand, both along edges only and straight across faces, and checks the heap functions on
 * their own. A graph test builds geometry, marks its starts, then calls run, which returns the
 * distances and leaves the index of each point's start in the shared scratch. Building empties the
 * start group, so starts are marked again after each build. The heap tests need no geometry: they
 * push entries and compare the order in which these leave.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geo/attributes/distance_graph.h"
#include "geo/attributes/distance_test_geometry.h"

namespace zv::geo::attributes {
namespace {

using distance_test::DistanceGeometry;
using distance_test::Poly;

class GraphDistances : public DistanceGeometry {
public:
    std::vector<double> run(bool surface) {
        // Distances are put back to infinity here, so a test can run edge mode and then surface
        // mode on one geometry without the second run finding the results of the first.
        s.distance.assign(s.positions.size(), std::numeric_limits<double>::infinity());
        computeGraphDistances(d, s, starts, starts.memberCount() > 0, surface);
        return {s.distance.begin(), s.distance.end()};
    }

    // The unit square 0 (0,0) 1 (1,0) 2 (1,1) 3 (0,1), then a second square
    // 1 4 5 2 to its right when `strip` is set.
    void squares(bool strip) {
        std::vector<std::array<double, 3>> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        std::vector<Poly> polys = {{{0, 1, 2, 3}}};
        if (strip) {
            points.push_back({2, 0, 0});
            points.push_back({2, 1, 0});
            polys.push_back({{1, 4, 5, 2}});
        }
        build(points, polys);
    }
};

void expectDistances(const std::vector<double>& actual, const std::vector<double>& expected) {
    // A size mismatch leaves this helper at once, so the loop cannot read past the shorter vector;
    // the calling test itself goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-12) << "point " << i;
    }
}

TEST_F(GraphDistances, SquareAlongEdgesAndAcrossTheFace) {
    squares(false);
    startAt({0});
    // Point 2 is the far corner: two unit sides by edges, the diagonal sqrt(2) once faces may be
    // crossed.
    expectDistances(run(false), {0, 1, 2, 1});
    expectDistances(run(true), {0, 1, std::sqrt(2.0), 1});
    for (const int32_t source : s.source) {
        EXPECT_EQ(source, 0);
    }
}

TEST_F(GraphDistances, TwoPointUpdateUnfoldsTheStrip) {
    squares(true);
    startAt({0});
    const std::vector<double> surface = run(true);
    // Point 5 lies at (2,1). The straight line from 0 crosses the shared edge 1 2 and passes
    // through no corner, so sqrt(5) comes out only if both squares are treated as one flat piece;
    // by edges the way is 3.
    EXPECT_NEAR(surface[5], std::sqrt(5.0), 1e-12);
    EXPECT_NEAR(surface[4], 2, 1e-12);
    EXPECT_NEAR(run(false)[5], 3, 1e-12);
}

TEST_F(GraphDistances, PolylinesWalkTheirSegments) {
    const std::vector<std::array<double, 3>> points = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}};
    for (const bool surface : {false, true}) {
        SCOPED_TRACE(surface ? "surface" : "edge");
        build(points, {{{0, 1, 2, 3}, false}});
        startAt({0});
        expectDistances(run(surface), {0, 1, 3, 4});
    }
    build(points, {{{0, 1, 2, 3}, true}});
    startAt({0});
    // The closing segment 3 0 has length 2 and beats the way round of 1 + 2 + 1 = 4, which was
    // right for the open line.
    expectDistances(run(false), {0, 1, 3, 2});
    // Closed in surface mode: a polygon, crossed straight.
    expectDistances(run(true), {0, 1, std::sqrt(5.0), 2});
    // Two points never wrap, open or closed.
    build({{0, 0, 0}, {3, 0, 0}}, {{{0, 1}, true}});
    startAt({1});
    expectDistances(run(true), {3, 0});
}

TEST_F(GraphDistances, UnreachedPointsGetMinusOne) {
    // A triangle, a separate triangle and a point of no primitive.
    build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}, {9, 9, 9}},
          {{{0, 1, 2}}, {{3, 4, 5}}});
    // With no start nothing is reached, and the infinities that run filled in come back as -1,
    // also for the loose point 6.
    expectDistances(run(true), {-1, -1, -1, -1, -1, -1, -1});
    startAt({1, 6});
    // Point 2 is sqrt(2) from point 1 along the slanted side. The loose point 6 is a start itself,
    // so it gets 0 and is its own source, while the second triangle stays unreached.
    expectDistances(run(true), {1, 0, std::sqrt(2.0), -1, -1, -1, 0});
    EXPECT_EQ(s.source[2], 1);
    EXPECT_EQ(s.source[6], 6);
    EXPECT_EQ(s.source[3], -1);
}

TEST_F(GraphDistances, NearestStartBecomesTheSource) {
    // A line of five points as an open polyline, starts at both ends.
    build({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {5, 0, 0}}, {{{0, 1, 2, 3, 4}, false}});
    startAt({0, 4});
    // Point 3 is 3 away from start 0 but only 2 from start 4, which sits at x = 5; point 2 is 2
    // from the left and 3 from the right.
    expectDistances(run(false), {0, 1, 2, 2, 0});
    EXPECT_EQ(s.source[1], 0);
    EXPECT_EQ(s.source[3], 4);
}

TEST(DistanceHeap, PopsInOrderOfDistance) {
    std::mt19937 random(7);
    // 500 draws from 21 values give many ties, so only the distances are compared below and not
    // which of several equal entries comes out.
    std::uniform_int_distribution<int> value(0, 20);
    TrackedVector<HeapEntry> heap;
    std::vector<double> pushed;
    for (int32_t i = 0; i < 500; ++i) {
        const double v = value(random);
        pushed.push_back(v);
        pushEntry(heap, {v, i});
    }
    std::sort(pushed.begin(), pushed.end());
    for (const double expected : pushed) {
        ASSERT_FALSE(heap.empty());
        EXPECT_EQ(popEntry(heap).distance, expected);
    }
    EXPECT_TRUE(heap.empty());
}

TEST(DistanceHeap, TiesLeaveByTheSiftRules) {
    // Four equal entries: the hole runs down the left children to the last
    // slot, so entry 3 overtakes entry 2.
    TrackedVector<HeapEntry> heap;
    for (int32_t i = 0; i < 4; ++i) {
        pushEntry(heap, {1.0, i});
    }
    std::vector<int32_t> order;
    while (!heap.empty()) {
        order.push_back(popEntry(heap).point);
    }
    // Once 0 has left, the slots hold 1, 3, 2. Taking 1 moves 3 to the top and puts 2 below it,
    // which gives the order 0, 1, 3, 2.
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 3, 2}));
}

}  // namespace
}  // namespace zv::geo::attributes
