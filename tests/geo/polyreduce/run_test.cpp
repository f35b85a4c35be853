/*
 * Runs the whole reducer on small meshes and checks what can be read afterwards: the polygons,
 * which points are alive or moved, and how many sweeps were made. Output is mostly compared as
 * point numbers, which takes two steps: a polygon is a range in corners, and the reducer maps each
 * corner to its point. Flat grids reduce at no cost and bring out order and borders, closed
 * spheres show that the surface stays whole, and other tests cover targets already met, out of
 * reach or interrupted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "geo/polyreduce/polyreduce_meshes.h"
#include "geo/polyreduce/reducer_impl.h"
#include "support/stop_requests.h"

namespace zv::geo::polyreduce {
namespace {

using test::mesh;

// Each output polygon's corner points.
std::vector<std::vector<int>> outputPolygons(const Reducer& r) {
    std::vector<std::vector<int>> out;
    for (const Reducer::Polygon& p : r.polygons) {
        std::vector<int> points;
        for (int32_t k = 0; k < p.cornerCount; ++k) {
            points.push_back(r.cornerPoint(r.corners[static_cast<size_t>(p.firstCorner + k)]));
        }
        out.push_back(points);
    }
    return out;
}

// Every directed edge once, with its reverse present: closed and consistently wound.
void expectClosed(const std::vector<std::vector<int>>& polygons) {
    std::map<std::pair<int, int>, int> edges;
    for (const auto& p : polygons) {
        for (size_t k = 0; k < p.size(); ++k) {
            // The last corner pairs with the first: polygon 0, 1, 2 gives the edges 0-1, 1-2 and
            // 2-0.
            ++edges[{p[k], p[(k + 1) % p.size()]}];
        }
    }
    for (const auto& [edge, count] : edges) {
        EXPECT_EQ(count, 1) << edge.first << "-" << edge.second;
        // A missing reverse means an open border, while a count of 2 means that two polygons run
        // the same way along an edge.
        EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
    }
}

TEST(ReducerTargetTest, TargetArithmetic) {
    // Target 0 takes the percentage of the second argument and 1 that of the third; the other
    // values use finalCount. Half of 3 is 1.5 and floors to 1. Shares of 150 and -10 percent are
    // held to 3 and 0, and a final count of -4 becomes 0.
    const struct {
        int32_t target;
        double percentage;
        int64_t finalCount;
        int64_t expected;
    } cases[] = {
        {0, 100, 0, 3}, {0, 50, 0, 1}, {0, 150, 0, 3}, {0, -10, 0, 0}, {1, 50, 0, 5},
        {2, 0, 7, 7},   {3, 0, -4, 0}, {-1, 10, 9, 9}, {0, 70, 0, 2},
    };
    for (const auto& c : cases) {
        Options o;
        o.target = c.target;
        o.percentage = c.percentage;
        o.finalCount = c.finalCount;
        EXPECT_EQ(targetCount(o, 3, 10), c.expected)
            << c.target << " " << c.percentage << " " << c.finalCount;
    }
    // A product just short of an integer still floors to it.
    Options o;
    o.percentage = 100.0 * (1 - 1e-12);
    // The product is about 999.999999999, which a plain floor would cut to 999.
    EXPECT_EQ(targetCount(o, 1000, 0), 1000);
}

TEST(ReducerRunTest, DefaultsGiveTheInputBackIntact) {
    const Input in = test::quadGrid(4);
    Reducer r;
    r.run(in, {});
    ASSERT_EQ(r.polygons.size(), 9u);
    for (size_t i = 0; i < r.polygons.size(); ++i) {
        EXPECT_EQ(r.polygons[i].source, static_cast<int32_t>(i));
        EXPECT_TRUE(r.polygons[i].intact);
        EXPECT_EQ(r.polygons[i].cornerCount, 4);
    }
    // The target is met from the start, so no sweep begins and the lists that sweeps work on stay
    // empty.
    EXPECT_EQ(r.impl->sweep, 0);
    EXPECT_TRUE(r.impl->cost.empty());
    EXPECT_TRUE(r.impl->candidates.empty());
}

TEST(ReducerRunTest, NoTrianglesAndUnusedPoints) {
    const Input none = mesh({{1, 2, 3}}, {}, {0});
    Reducer r;
    r.run(none, {});
    EXPECT_TRUE(r.polygons.empty());
    EXPECT_TRUE(r.corners.empty());
    EXPECT_FALSE(r.alive(0));
    EXPECT_EQ(r.nearestTriangle(0), -1);
}

TEST(ReducerRunTest, AllLockedEndsInTheFirstSweep) {
    Input in = test::quadGrid(4);
    in.lockedPoints.assign(in.points.size(), 1);
    Options o;
    o.percentage = 10;
    Reducer r;
    r.run(in, o);
    // The first sweep finds nothing it may collapse, and the run ends there although the target is
    // not met.
    EXPECT_EQ(r.impl->sweep, 1);
    EXPECT_EQ(r.polygons.size(), 9u);
}

TEST(ReducerRunTest, FlatGridKeepsLockedAndBoundaryPoints) {
    Input in = test::quadGrid(8);
    in.lockedPoints.assign(in.points.size(), 0);
    // Point p lies at (p % 8, p / 8), so these are the four corners and the inner point (3, 3).
    // The border check below relies on the locked corners: a free corner can collapse and leave an
    // edge cutting across it.
    for (int p : {0, 7, 56, 63, 27}) {
        in.lockedPoints[static_cast<size_t>(p)] = 1;
    }
    Options o;
    // With target 3, finalCount is a number of points, here 20 out of 64.
    o.target = 3;
    o.finalCount = 20;
    Reducer r;
    r.run(in, o);
    EXPECT_LE(r.impl->pointCount, 20);
    for (int p : {0, 7, 56, 63, 27}) {
        EXPECT_TRUE(r.alive(p)) << p;
        EXPECT_FALSE(r.moved(p)) << p;
    }
    for (int p = 0; p < 64; ++p) {
        if (!r.alive(p)) {
            continue;
        }
        const math::Vec3d q = r.position(p);
        EXPECT_NEAR(q.z, 0, 1e-6);
        const bool border = p % 8 == 0 || p % 8 == 7 || p / 8 == 0 || p / 8 == 7;
        if (border) {
            // Boundary points only slide along the border.
            EXPECT_TRUE(std::abs(q.x) < 1e-5 || std::abs(q.x - 7) < 1e-5 || std::abs(q.y) < 1e-5 ||
                        std::abs(q.y - 7) < 1e-5)
                << p;
        }
    }
}

TEST(ReducerRunTest, OriginalPointsNeverMove) {
    const Input in = test::bumpySphere(2);
    Options o;
    o.percentage = 30;
    o.originalPoints = true;
    Reducer r;
    r.run(in, o);
    EXPECT_LT(r.polygons.size(), in.triangles.size() / 3);
    for (size_t p = 0; p < in.points.size(); ++p) {
        EXPECT_FALSE(r.moved(static_cast<int>(p))) << p;
    }
    expectClosed(outputPolygons(r));
}

TEST(ReducerRunTest, SphereReducedToTenPercentStaysClosed) {
    // 2562 points: the evaluation loops run in several tasks.
    const Input in = test::bumpySphere(4);
    const int64_t triangles = static_cast<int64_t>(in.triangles.size() / 3);
    Options o;
    o.percentage = 10;
    Reducer r;
    r.run(in, o);
    const int64_t target = targetCount(o, triangles, 0);
    const int64_t count = static_cast<int64_t>(r.polygons.size());
    EXPECT_LE(count, target);
    // A collapse on a closed surface removes two triangles, each a polygon here, so the run may
    // pass its target of 512 by one but no more.
    EXPECT_GE(count, target - 1);
    expectClosed(outputPolygons(r));
    // Moved points stay near the surface and have a nearest input triangle.
    for (size_t p = 0; p < in.points.size(); ++p) {
        if (r.alive(static_cast<int>(p))) {
            const math::Vec3d q = r.position(static_cast<int>(p));
            const double radius = std::sqrt(math::dot(q, q));
            // The input's radius stays within 0.9 and 1.1, which leaves merged points a margin of
            // 0.1 on either side.
            EXPECT_GT(radius, 0.8);
            EXPECT_LT(radius, 1.2);
            EXPECT_GE(r.nearestTriangle(static_cast<int>(p)), 0);
        }
    }
}

TEST(ReducerRunTest, StopsBetweenSweeps) {
    const Input in = test::bumpySphere(3);
    Options o;
    o.percentage = 10;
    Reducer whole;
    whole.run(in, o);
    // A stop from the first poll on, and one that lands after the first sweep.
    for (const int64_t polls : {0, 1}) {
        const zv::test::StopAfterPolls asked(polls);
        o.stop = asked.stop();
        Reducer r;
        EXPECT_TRUE(zv::test::stopsInterrupted([&] { r.run(in, o); })) << polls;
    }
    // A stop that never comes must not influence the result, so positions are compared exactly
    // with the run that had no stop set.
    const zv::test::StopAfterPolls never(1 << 30);
    o.stop = never.stop();
    Reducer r;
    r.run(in, o);
    EXPECT_EQ(outputPolygons(r), outputPolygons(whole));
    for (size_t p = 0; p < in.points.size(); ++p) {
        const auto point = static_cast<int>(p);
        EXPECT_EQ(r.alive(point), whole.alive(point)) << p;
        if (r.alive(point)) {
            EXPECT_EQ(r.position(point), whole.position(point)) << p;
        }
    }
}

TEST(ReducerRunTest, ReducePassedTargetFromTheFirstSweep) {
    // The target is met at the start; a flat grid reduces at no error.
    const Input in = test::quadGrid(6);
    Options o;
    o.reducePassedTarget = true;
    Reducer r;
    r.run(in, o);
    EXPECT_LT(r.polygons.size(), 25u);
    EXPECT_GE(r.impl->sweep, 1);
}

TEST(ReducerRunTest, DegenerateTrianglesAreCarriedThrough) {
    // A zero-area triangle along the grid's lower border, and one on a single point.
    Input in = test::quadGrid(6);
    const int32_t t = static_cast<int32_t>(in.triangles.size() / 3);
    for (int32_t p : {0, 2, 1, 14, 14, 14}) {
        in.triangles.push_back(p);
    }
    // The grid's 50 triangles are followed by triangles 50 and 51, each a polygon of its own. That
    // makes 27 polygons, and 40 percent of 27 floors to a target of 10.
    in.polygonStarts.back() = t;
    in.polygonStarts.push_back(t + 1);
    in.polygonStarts.push_back(t + 2);
    Options o;
    o.percentage = 40;
    Reducer r;
    r.run(in, o);
    EXPECT_LE(static_cast<int64_t>(r.polygons.size()), targetCount(o, 27, 0));
    for (const Reducer::Polygon& p : r.polygons) {
        for (int32_t k = 0; k < p.cornerCount; ++k) {
            // No output corner may still refer to a point that a collapse removed.
            EXPECT_TRUE(r.alive(r.cornerPoint(r.corners[static_cast<size_t>(p.firstCorner + k)])));
        }
    }
}

TEST(ReducerRunTest, EqualCostsGoToTheLowerPointFirst) {
    // Every collapse of a flat grid costs nothing. Boundary collapses remove one
    // triangle each: 0 goes first, 1 is then its stamped target, so 2 follows.
    Input in = test::quadGrid(4);
    // Each of the 18 triangles becomes its own polygon. Left as a quad, a polygon would survive
    // the loss of one triangle and the count would not fall.
    in.polygonStarts.clear();
    for (int32_t t = 0; t <= 18; ++t) {
        in.polygonStarts.push_back(t);
    }
    Options o;
    o.target = 2;
    o.finalCount = 16;
    // Without the length term the costs stay equal, so the order of the points decides.
    o.equalizeLengths = 0;
    Reducer r;
    r.run(in, o);
    EXPECT_EQ(r.polygons.size(), 16u);
    for (int p = 0; p < 16; ++p) {
        EXPECT_EQ(r.alive(p), p != 0 && p != 2) << p;
    }
}

TEST(ReducerRunTest, UnreachableTargetEnds) {
    const Input in = mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    Options o;
    o.target = 2;
    o.finalCount = 0;
    Reducer r;
    r.run(in, o);
    // A lone triangle cannot be reduced to nothing, so the run has to give up and hand it back.
    ASSERT_EQ(r.polygons.size(), 1u);
    EXPECT_TRUE(r.polygons[0].intact);
}

TEST(ReducerRunTest, PreserveQuadsKeepsQuadPolygons) {
    const Input in = test::quadGrid(7);
    Options o;
    o.percentage = 50;
    o.preserveQuads = true;
    Reducer r;
    r.run(in, o);
    EXPECT_LT(r.polygons.size(), 36u);
    // Only quad diagonals collapse: every polygon left keeps both triangles.
    for (const Reducer::Polygon& p : r.polygons) {
        // A diagonal collapse takes both triangles of a quad at once. Collapsing a grid edge would
        // take one from the quad on either side and leave polygons with three corners.
        EXPECT_EQ(p.cornerCount, 4) << p.source;
    }
}

TEST(ReducerRunTest, ReleaseWorkAfterARun) {
    const Input in = test::bumpySphere(1);
    Options o;
    o.percentage = 50;
    Reducer r;
    r.run(in, o);
    const auto before = outputPolygons(r);
    r.releaseWork();
    EXPECT_TRUE(r.impl->pointData.empty());
    // The polygons, the corners and the lookup from corner to point must not depend on the
    // released work data.
    EXPECT_EQ(outputPolygons(r), before);
    // A second run starts afresh.
    r.run(in, {});
    // Default options ask for no reduction, so all 80 triangles must come back, with nothing left
    // over from the first run.
    EXPECT_EQ(r.polygons.size(), in.triangles.size() / 3);
}

}  // namespace
}  // namespace zv::geo::polyreduce
