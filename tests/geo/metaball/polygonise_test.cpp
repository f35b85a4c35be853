/*
 * Runs the metaball surface passes on small hand-built sets of balls and checks the resulting
 * mesh, grid limits, attribute blending and interruption. One scratch object carries the state:
 * the balls give a box, the box a grid, binning finds the blocks to visit, the sweep numbers
 * vertices and lists polygons, and placing turns vertex keys into positions and normals. The
 * passes must run in that order, since each builds on what the earlier ones left in the scratch.
 * Blending comes last and mixes per-ball values into a point attribute.
 */
#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/attribute.h"
#include "core/cook_error.h"
#include "core/detail.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "geo/metaball/polygonise.h"
#include "support/stop_requests.h"

namespace zv::metaball {
namespace {

using math::Vec3d;

// The inverse transform scales an offset by 1 / radius, so scaled distance 1 falls on the sphere
// of that radius. The bounds must enclose the same sphere, because the grid is sized from the ball
// boxes.
Ball sphereBall(const Vec3d& center, double radius, double weight) {
    Ball b;
    b.center = center;
    b.inverseTransform = math::Mat3<double>{{1 / radius, 0, 0, 0, 1 / radius, 0, 0, 0, 1 / radius}};
    b.weight = weight;
    b.boundsMin = center - Vec3d{radius, radius, radius};
    b.boundsMax = center + Vec3d{radius, radius, radius};
    return b;
}

void setUpGrid(ConvertMetaScratch& s, double step, bool adjust) {
    Vec3d lo;
    Vec3d hi;
    ballBox(s, lo, hi);
    AxisSpacing spacing;
    spacing.step = step;
    for (int a = 0; a < 3; ++a) {
        setUpGridAxis(s, a, lo[a], hi[a], adjust, spacing);
    }
    finishGrid(s);
}

void polygonise(ConvertMetaScratch& s, double step, bool normals = true, const CookStop& stop = {}) {
    setUpGrid(s, step, true);
    binBalls(s, stop);
    sweep(s, 0, 0, stop);
    releaseSweepBuffers(s);
    placeVertices(s, normals, stop);
}

Vec3d positionOf(const ConvertMetaScratch& s, size_t v) {
    return {s.positions[3 * v], s.positions[3 * v + 1], s.positions[3 * v + 2]};
}

// Every directed edge of the new polygons once, and its reverse once.
testing::AssertionResult closedManifold(const ConvertMetaScratch& s) {
    // A directed edge from a to b in one polygon must be met by b to a in its neighbour. A hole
    // leaves an edge without its reverse, and a flipped polygon or a third one on an edge makes
    // some direction count 2.
    std::map<std::pair<int32_t, int32_t>, int> edges;
    size_t at = 0;
    for (int32_t n : s.polygonSizes) {
        for (int32_t i = 0; i < n; ++i) {
            // The modulo joins the last vertex back to the first: with n = 4, i = 3 pairs with 0.
            ++edges[{s.polygonVertices[at + i], s.polygonVertices[at + (i + 1) % n]}];
        }
        at += static_cast<size_t>(n);
    }
    if (at != s.polygonVertices.size()) {
        return testing::AssertionFailure() << "sizes do not cover the vertex list";
    }
    for (const auto& [edge, uses] : edges) {
        const auto reverse = edges.find({edge.second, edge.first});
        if (uses != 1 || reverse == edges.end() || reverse->second != 1) {
            return testing::AssertionFailure()
                   << "edge " << edge.first << "-" << edge.second << " used " << uses;
        }
    }
    return testing::AssertionSuccess();
}

TEST(MetaballPolygonise, SingleBallIsAClosedSphereAtTheLevelRadius) {
    struct Case {
        const char* name;
        Vec3d center;
        double step;
    };
    // The second ball's box straddles the boundary of the first blocks.
    const Case cases[] = {{"near the origin", {0.03, -0.02, 0.01}, 0.1},
                          {"across blocks", {0.8, 0.77, 0.81}, 0.1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertMetaScratch s;
        s.balls.push_back(sphereBall(c.center, 1, 2));
        polygonise(s, c.step);
        ASSERT_GT(s.polygonSizes.size(), 100u);
        EXPECT_TRUE(closedManifold(s));
        EXPECT_GT(s.activeBlocks.size(), 1u);
        for (size_t v = 0; v < s.vertexKeys.size(); ++v) {
            const Vec3d d = positionOf(s, v) - c.center;
            const double r = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            // The surface is where the field equals 1. The kernel falls to one half at half the
            // ball's radius, so weight 2 puts the surface at 0.5 for radius 1.
            ASSERT_NEAR(r, 0.5, 2e-7) << "vertex " << v;
            const Vec3d n{s.normals[3 * v], s.normals[3 * v + 1], s.normals[3 * v + 2]};
            ASSERT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1, 1e-6);
            // The offset has length 0.5 and the normal length 1, so a dot product above 0.49 means
            // the normal points outward within about 11 degrees of radial.
            ASSERT_GT(n.x * d.x + n.y * d.y + n.z * d.z, 0.49);
        }
        for (int32_t n : s.polygonSizes) {
            EXPECT_GE(n, 3);
            EXPECT_LE(n, 7);
        }
    }
}

TEST(MetaballPolygonise, AWeakBallGivesNothing) {
    ConvertMetaScratch s;
    // The field peaks at the weight, 0.9 at the centre, and so never reaches the surface level of
    // 1.
    s.balls.push_back(sphereBall({0, 0, 0}, 1, 0.9));
    polygonise(s, 0.25);
    EXPECT_TRUE(s.vertexKeys.empty());
    EXPECT_TRUE(s.polygonSizes.empty());
    EXPECT_TRUE(s.positions.empty());
}

TEST(MetaballPolygonise, ASampleOfExactlyOneIsASharedGridPoint) {
    // Weight 2 Wyvill is exactly 1 at radius 0.5; the grid point (0.5, 0, 0)
    // samples 1.0f.
    ConvertMetaScratch s;
    s.balls.push_back(sphereBall({0, 0, 0}, 1, 2));
    polygonise(s, 0.125);
    EXPECT_TRUE(closedManifold(s));
    int gridPoints = 0;
    for (size_t v = 0; v < s.vertexKeys.size(); ++v) {
        // Low bits of 3 mark a vertex lying on a grid point rather than between two. With step
        // 0.125 the six axis points such as (4 * 0.125, 0, 0) are at distance 0.5, so at least six
        // must turn up.
        if ((s.vertexKeys[v] & 3) == 3) {
            ++gridPoints;
            const Vec3d p = positionOf(s, v);
            EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 0.5, 1e-12);
        }
    }
    EXPECT_GE(gridPoints, 6);
    std::map<std::vector<float>, int> distinct;
    for (size_t v = 0; v < s.vertexKeys.size(); ++v) {
        ++distinct[{s.positions[3 * v], s.positions[3 * v + 1], s.positions[3 * v + 2]}];
    }
    EXPECT_EQ(distinct.size(), s.vertexKeys.size()) << "a position was numbered twice";
    size_t at = 0;
    for (int32_t n : s.polygonSizes) {
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_NE(s.polygonVertices[at + i], s.polygonVertices[at + (i + 1) % n]);
        }
        at += static_cast<size_t>(n);
    }
}

TEST(MetaballPolygonise, GridAxes) {
    struct Case {
        const char* name;
        double lo, hi;
        bool adjust, divisions;
        double step;
        int64_t count;
        double origin, expectedStep;
        int64_t cells;
    };
    // With adjust the ends snap outward to multiples of the step: 0.55 / 0.1 goes down to 5 and
    // 1.55 / 0.1 up to 16, giving origin 0.5 and 11 cells. Without it the origin stays at the low
    // end. A flat axis still gets one cell.
    const Case cases[] = {
        {"divisions without adjust", 0.55, 1.55, false, true, 0, 10, 0.55, 1.0 / 11, 11},
        {"step with adjust", 0.55, 1.55, true, false, 0.1, 0, 5 * 0.1, 0.1, 11},
        {"flat axis", 2, 2, true, false, 0.5, 0, 2, 0.5, 1},
        {"flat axis without adjust", 2, 2, false, false, 0.5, 0, 2, 0.5, 1},
        {"flat divisions", 2, 2, false, true, 0, 10, 2, 1, 1},
        {"a million cells", 0, 1000000, true, false, 1, 0, 0, 1, 1000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertMetaScratch s;
        AxisSpacing spacing{c.divisions, c.step, c.count};
        setUpGridAxis(s, 1, c.lo, c.hi, c.adjust, spacing);
        EXPECT_DOUBLE_EQ(s.origin[1], c.origin);
        EXPECT_DOUBLE_EQ(s.step[1], c.expectedStep);
        EXPECT_EQ(s.cells[1], c.cells);
        // An axis with n cells has n + 1 samples, packed 8 to a block and rounded up: 11 cells
        // make 12 samples and (11 + 8) / 8 = 2 blocks.
        EXPECT_EQ(s.blocks[1], (c.cells + 8) / 8);
    }
}

TEST(MetaballPolygonise, TooManyGridDivisions) {
    const auto fails = [](auto&& body) {
        try {
            body();
        } catch (const CookError& e) {
            return std::string(e.message);
        }
        return std::string("no failure");
    };
    ConvertMetaScratch s;
    EXPECT_EQ(fails([&] {
                  setUpGridAxis(s, 0, 0, 1000001, true, {false, 1, 0});
              }),
              "Too many grid divisions.");
    EXPECT_EQ(fails([&] {
                  // Each axis passes alone, but together they make 125001 * 2148 * 1 = 268502148
                  // blocks, just above 2^28 = 268435456, so the total is refused in finishGrid.
                  // One cell fewer on the second axis would give 2147 blocks and a product below
                  // 2^28.
                  setUpGridAxis(s, 0, 0, 1000000, true, {false, 1, 0});
                  setUpGridAxis(s, 1, 0, 17176, true, {false, 1, 0});
                  setUpGridAxis(s, 2, 0, 0, true, {false, 1, 0});
                  finishGrid(s);
              }),
              "Too many grid divisions.");
    EXPECT_GT(s.blocks[0] * s.blocks[1] * s.blocks[2], int64_t{1} << 28);
    EXPECT_EQ(fails([&] { setUpGridAxis(s, 0, 0, 1, true, {true, 0, 1}); }), "no failure");
}

TEST(MetaballPolygonise, NewPointNumbersStopBeforeTheLimit) {
    ConvertMetaScratch s;
    s.balls.push_back(sphereBall({0, 0, 0}, 1, 2));
    setUpGrid(s, 0.25, true);
    binBalls(s);
    sweep(s, 0, 0);
    const auto needed = static_cast<int64_t>(s.vertexKeys.size());
    ASSERT_GT(needed, 10);
    const int64_t limit = int64_t{1} << 31;
    // The second argument is the number of the first new point. Here the last new number is 2^31 -
    // 2; a start one higher would need 2^31 - 1, which is refused, so the point count stays within
    // int32_t. The sweep also starts its output afresh on each call, or the size checked below
    // would be larger.
    EXPECT_NO_THROW(sweep(s, limit - needed - 1, 0));
    try {
        sweep(s, limit - needed, 0);
        ADD_FAILURE() << "no failure";
    } catch (const CookError& e) {
        EXPECT_STREQ(e.message, "Too many points.");
        EXPECT_EQ(static_cast<int64_t>(s.vertexKeys.size()), needed - 1);
    }
}

// Balls 8 blocks apart leave whole rows of blocks empty between them; the
// reservation only changes capacity.
TEST(MetaballPolygonise, EmptyBlockRowsAndReservationsLeaveTheSurfaceAlone) {
    const auto run = [](const std::vector<Vec3d>& centers, int64_t expectedPoints) {
        ConvertMetaScratch s;
        for (const Vec3d& c : centers) {
            s.balls.push_back(sphereBall(c, 1, 2));
        }
        // At this step a block is 8 * 0.125 = 1 wide, so a shift of 8 is a whole number of blocks
        // and both balls meet the grid alike; that is why the counts double exactly.
        setUpGrid(s, 0.125, true);
        binBalls(s);
        sweep(s, 0, expectedPoints);
        return s;
    };
    const ConvertMetaScratch one = run({{0, 0, 0}}, 0);
    ASSERT_GT(one.vertexKeys.size(), 100u);
    const std::vector<Vec3d> apart[] = {{{0, 0, 0}, {0, 8, 0}}, {{0, 0, 0}, {0, 8, 8}}};
    for (const std::vector<Vec3d>& centers : apart) {
        SCOPED_TRACE(centers[1].z);
        const ConvertMetaScratch two = run(centers, 0);
        EXPECT_EQ(two.vertexKeys.size(), 2 * one.vertexKeys.size());
        EXPECT_EQ(two.polygonSizes.size(), 2 * one.polygonSizes.size());
        EXPECT_EQ(two.polygonVertices.size(), 2 * one.polygonVertices.size());
        EXPECT_TRUE(closedManifold(two));
        // One expected point is far too few and 100000 is more than needed, so both growing past
        // the reservation and leaving most of it unused are covered.
        for (const int64_t expected : {int64_t{1}, int64_t{100000}}) {
            const ConvertMetaScratch reserved = run(centers, expected);
            EXPECT_GE(reserved.polygonVertices.capacity(), static_cast<size_t>(4 * expected));
            EXPECT_EQ(reserved.vertexKeys, two.vertexKeys);
            EXPECT_EQ(reserved.vertexStartInside, two.vertexStartInside);
            EXPECT_EQ(reserved.polygonSizes, two.polygonSizes);
            EXPECT_EQ(reserved.polygonVertices, two.polygonVertices);
        }
    }
}

struct BlendFixture {
    BlendFixture() : detail(&strings) {}
    // The detail is given the address of strings, so strings is declared first: members are built
    // in that order and destroyed in reverse.
    StringsTable strings;
    geo::Detail detail;
};

TEST(MetaballPolygonise, EqualBallsAverageOnTheirPlaneOfSymmetry) {
    ConvertMetaScratch s;
    s.balls.push_back(sphereBall({-0.3, 0, 0}, 1, 2));
    s.balls.push_back(sphereBall({0.3, 0, 0}, 1, 2));
    polygonise(s, 0.1);
    EXPECT_TRUE(closedManifold(s));
    BlendFixture f;
    const auto v = static_cast<int64_t>(s.vertexKeys.size());
    f.detail.setPointCount(v);
    geo::Attribute* cd = f.detail.addAttribute(geo::AttributeOwner::Point, "Cd", geo::Storage::Float, 3,
                                               geo::kTypeInfoColor, nullptr);
    const TrackedVector<double> colours{1, 0, 0, 0, 0, 1};
    blendBallAttribute(s, *cd, 0, v, 3, colours);
    int onPlane = 0;
    for (int64_t i = 0; i < v; ++i) {
        const double x = s.positions[static_cast<size_t>(3 * i)];
        const double red = cd->getAsDouble(i, 0);
        EXPECT_NEAR(red + cd->getAsDouble(i, 2), 1, 1e-6);
        EXPECT_EQ(cd->getAsDouble(i, 1), 0);
        if (std::abs(x) < 1e-12) {
            ++onPlane;
            EXPECT_NEAR(red, 0.5, 1e-6);
        } else {
            // Off the plane the nearer ball has the stronger field and so the larger share: red
            // exceeds half just where x is negative.
            EXPECT_EQ(red > 0.5, x < 0) << "point " << i;
        }
    }
    EXPECT_GT(onPlane, 0);
}

TEST(MetaballPolygonise, BlendingWritesAtMostSixteenComponents) {
    ConvertMetaScratch s;
    s.balls.push_back(sphereBall({0, 0, 0}, 1, 2));
    polygonise(s, 0.25, false);
    EXPECT_TRUE(s.normals.empty());
    BlendFixture f;
    const auto v = static_cast<int64_t>(s.vertexKeys.size());
    f.detail.setPointCount(v + 2);
    std::vector<double> defaults(20, -1);
    geo::Attribute* a = f.detail.addAttribute(geo::AttributeOwner::Point, "wide", geo::Storage::Double, 20,
                                              geo::kTypeInfoNone, defaults.data());
    TrackedVector<double> values;
    for (int k = 0; k < 20; ++k) {
        values.push_back(k);
    }
    // Points 0 and 1 stand for points that were there before, so writing starts at 2 and they keep
    // the default of -1. With one ball the average is its own value, so component k reads k.
    blendBallAttribute(s, *a, 2, v, 20, values);
    for (int k = 0; k < 20; ++k) {
        EXPECT_EQ(a->getAsDouble(0, k), -1);
        EXPECT_EQ(a->getAsDouble(2, k), k < 16 ? k : -1) << "component " << k;
        EXPECT_EQ(a->getAsDouble(v + 1, k), k < 16 ? k : -1) << "component " << k;
    }
}

TEST(MetaballPolygonise, ThreadCountDoesNotChangeTheResult) {
    const auto run = [](int threads) {
        ConvertMetaScratch s;
        for (int i = 0; i < 12; ++i) {
            s.balls.push_back(sphereBall({0.37 * i, 0.21 * (i % 4), -0.13 * (i % 3)}, 0.8 + 0.05 * i, 1.5));
        }
        tbb::task_arena arena(threads);
        arena.execute([&] { polygonise(s, 0.07); });
        return std::make_pair(std::vector<int64_t>(s.vertexKeys.begin(), s.vertexKeys.end()),
                              std::vector<float>(s.positions.begin(), s.positions.end()));
    };
    const auto one = run(1);
    const auto eight = run(8);
    EXPECT_GT(one.first.size(), 100u);
    // Equal keys in equal order mean the vertex numbering does not depend on how the work was
    // shared out; the positions are compared exactly, without tolerance.
    EXPECT_EQ(one.first, eight.first);
    EXPECT_EQ(one.second, eight.second);
}

// Each pass looks at the stop by the work it did: the blocks a ball reaches,
// the cells of the slabs, the field's terms while placing and blending.
TEST(MetaballPolygonise, ARequestedStopEndsEveryPass) {
    const zv::test::StopAfterPolls asked(0);
    const CookStop stop = asked.stop();
    ConvertMetaScratch fine;
    fine.balls.push_back(sphereBall({0, 0, 0}, 1, 2));
    // The ball's box is 2 wide, so this step gives about 500 cells and 63 blocks on an axis,
    // enough work for a pass to look at the stop before it ends.
    setUpGrid(fine, 0.004, true);
    EXPECT_TRUE(zv::test::stopsInterrupted([&] { binBalls(fine, stop); }));
    // As the next cook does, the grid is set up anew.
    setUpGrid(fine, 0.004, true);
    binBalls(fine);
    EXPECT_TRUE(zv::test::stopsInterrupted([&] { sweep(fine, 0, 0, stop); }));

    ConvertMetaScratch s;
    for (int i = 0; i < 8; ++i) {
        s.balls.push_back(sphereBall({0.3 * i, 0, 0}, 1, 2));
    }
    setUpGrid(s, 0.02, true);
    binBalls(s);
    sweep(s, 0, 0);
    releaseSweepBuffers(s);
    EXPECT_TRUE(zv::test::stopsInterrupted([&] { placeVertices(s, true, stop); }));
    placeVertices(s, true);
    const auto v = static_cast<int64_t>(s.vertexKeys.size());
    StringsTable strings;
    geo::Detail d(&strings);
    d.setPointCount(v);
    geo::Attribute* a = d.addAttribute(geo::AttributeOwner::Point, "w", geo::Storage::Float, 1, 0, nullptr);
    const TrackedVector<double> values{1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(zv::test::stopsInterrupted([&] { blendBallAttribute(s, *a, 0, v, 1, values, stop); }));
}

TEST(MetaballPolygonise, AStopThatNeverComesChangesNothing) {
    const auto run = [](const CookStop& stop) {
        ConvertMetaScratch s;
        for (int i = 0; i < 8; ++i) {
            s.balls.push_back(sphereBall({0.3 * i, 0.1 * (i % 3), 0}, 1, 2));
        }
        polygonise(s, 0.02, true, stop);
        return std::make_pair(std::vector<int32_t>(s.polygonVertices.begin(), s.polygonVertices.end()),
                              std::vector<float>(s.normals.begin(), s.normals.end()));
    };
    const zv::test::StopAfterPolls never(1 << 30);
    // The first run may poll 2^30 times, more than it needs, so what is compared is polling
    // against having no stop at all.
    EXPECT_EQ(run(never.stop()), run({}));
}

}  // namespace
}  // namespace zv::metaball
