/*
 * Checks the steps that turn a detail into input for the polygon reducer. triangulateSelection
 * picks the polygons to reduce and splits them into triangles, the locking helpers then mark
 * points that must stay, and copyWorkingPositions reads the points as doubles. The scratch carries
 * the results from step to step, so order matters: triangulating again empties what later steps
 * filled in. Further tests run the reducer to check its target count and interrupt the
 * triangulation with a stop.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/edge_group.h"
#include "core/element_group.h"
#include "geo/cleanup/polyreduce_input.h"
#include "geo/cleanup/polyreduce_kernels.h"
#include "geo/cleanup/polyreduce_test_support.h"
#include "support/stop_requests.h"

namespace zv::geo::cleanup {
namespace {

using test::build;
using test::Points;
using test::Prim;

// Copies a tracked vector into a plain vector of int, so arrays of different element types can be
// compared with the same literals.
template <class T>
std::vector<int> ints(const TrackedVector<T>& v) {
    return std::vector<int>(v.begin(), v.end());
}

class PolyReduceInputTest : public testing::Test {
public:
    PolyReduceInputTest() : detail(&strings) {}

    // A triangle, a quad sharing its edge 1-2, an open polygon, a closed
    // two-gon and a closed three-point curve.
    void buildMixed() {
        const Points points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0},
                               {3, 0, 0}, {3, 1, 0}, {4, 0, 0}, {4, 1, 0}, {5, 0, 0}};
        build(detail, points, {{{0, 1, 2}}, {{1, 3, 4, 2}}, {{4, 5, 6}, false}, {{6, 7}}, {{7, 8, 9}}});
        const double knots[] = {0, 1};
        // The curve replaces the fifth primitive in place. Its vertices start at 12 because the
        // four before it use 3 + 4 + 3 + 2.
        detail.setCurvePrimitive(4, 2, 12, 3, true, 3, knots, 2);
    }

    StringsTable strings;
    Detail detail;
    PolyReduceScratch s;
};

TEST_F(PolyReduceInputTest, SelectionTriangulationAndLockedPoints) {
    buildMixed();
    // included and sources are per primitive and per reduced polygon; starts counts triangles, so
    // a triangle and a quad give 0, 1, 3. used and locked are per point and may both be set: in
    // the first case point 4 belongs to the quad and also to the open polygon, which is passed
    // through. In the second case the triangle is not selected, so it locks 0, 1 and 2 and leaves
    // only point 3 free.
    const struct {
        const char* what;
        std::vector<int64_t> selected;  // empty: every primitive
        std::vector<int> included;
        std::vector<int> starts;
        std::vector<int> sources;
        std::vector<int> used;
        std::vector<int> locked;
    } cases[] = {
        {"everything",
         {},
         {1, 1, 0, 0, 0},
         {0, 1, 3},
         {0, 1},
         {1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 1, 1, 1, 1, 1, 1}},
        {"the quad only",
         {1, 2, 3, 4},
         {0, 1, 0, 0, 0},
         {0, 2},
         {1},
         {0, 1, 1, 1, 1, 0, 0, 0, 0, 0},
         {1, 1, 1, 0, 1, 1, 1, 1, 1, 1}},
        {"nothing reducible",
         {2, 3, 4},
         {0, 0, 0, 0, 0},
         {0},
         {},
         std::vector<int>(10, 0),
         std::vector<int>(10, 1)},
    };
    for (const auto& c : cases) {
        ElementGroup selection(nullptr, {}, AttributeOwner::Primitive, detail.primitiveCount(), false, false);
        for (const int64_t p : c.selected) {
            selection.add(p);
        }
        // A null selection means every primitive, which differs from an empty group, so the empty
        // list is turned into null here.
        const int64_t included = triangulateSelection(detail, c.selected.empty() ? nullptr : &selection, s);
        // Must follow the triangulation, which empties lockedPoints and decides which primitives
        // are passed through.
        lockPassThroughPoints(detail, s);
        EXPECT_EQ(ints(s.primIncluded), c.included) << c.what;
        EXPECT_EQ(included, static_cast<int64_t>(c.sources.size())) << c.what;
        EXPECT_EQ(ints(s.input.polygonStarts), c.starts) << c.what;
        EXPECT_EQ(ints(s.polySource), c.sources) << c.what;
        EXPECT_EQ(ints(s.pointUsed), c.used) << c.what;
        EXPECT_EQ(ints(s.input.lockedPoints), c.locked) << c.what;
        // Both arrays hold three entries per triangle. The sizes must agree before the loop below
        // indexes them with the same 3 * t + j.
        ASSERT_EQ(s.cornerVertex.size(), s.input.triangles.size()) << c.what;
        // Every corner is a vertex of its own polygon, on that vertex's point.
        for (size_t k = 0; k + 1 < s.input.polygonStarts.size(); ++k) {
            const PrimitiveInfo info = detail.primitiveInfo(s.polySource[k]);
            for (int32_t t = s.input.polygonStarts[k]; t < s.input.polygonStarts[k + 1]; ++t) {
                for (int32_t j = 0; j < 3; ++j) {
                    const int32_t v = s.cornerVertex[static_cast<size_t>(3 * t + j)];
                    EXPECT_GE(v, info.start) << c.what;
                    EXPECT_LT(v, info.start + info.vertexCount) << c.what;
                    EXPECT_EQ(s.input.triangles[static_cast<size_t>(3 * t + j)], detail.vertexPoint.get(v, 0))
                        << c.what;
                }
            }
        }
    }
    // A triangle keeps its own vertex order.
    triangulateSelection(detail, nullptr, s);
    // The first polygon is the triangle on points 0, 1, 2, so its corners are the first three
    // entries.
    EXPECT_EQ(std::vector<int>(s.input.triangles.begin(), s.input.triangles.begin() + 3),
              (std::vector<int>{0, 1, 2}));
}

TEST_F(PolyReduceInputTest, HardPointsAndEdgesLockTheirPoints) {
    // Three quads in a row have 4 x 2 = 8 points. None is locked at first, so the locks found at
    // the end come from the two groups alone.
    test::quadGrid(detail, 3, 1);
    test::prepare(detail, s);
    ASSERT_EQ(ints(s.input.lockedPoints), std::vector<int>(8, 0));
    ElementGroup points(nullptr, {}, AttributeOwner::Point, detail.pointCount(), false, false);
    points.add(5);
    lockGroupPoints(points, s);
    EdgeGroup edges(nullptr, {}, false);
    edges.add(0, 3);
    edges.add(1, 6);
    // An edge that was added and then removed must not lock its ends, so points 1 and 6 stay free.
    edges.remove(1, 6);
    // The locks add up: point 5 from the point group is still set after the edges have been
    // handled.
    lockEdgePoints(edges, s);
    // Only the two ends of edge 0-3, not the points between them.
    EXPECT_EQ(ints(s.input.lockedPoints), (std::vector<int>{1, 0, 0, 1, 0, 1, 0, 0}));
}

TEST_F(PolyReduceInputTest, WorkingPositionsFromPrivateAndConstantPages) {
    const int64_t n = 2500;
    detail.setPointCount(n);
    // The first 1024 points get values one by one, while the rest share one tuple set as a range,
    // so the copy meets both varying and constant data. 2500 is not a multiple of 1024, which
    // leaves a partial stretch at the end.
    for (int64_t p = 0; p < 1024; ++p) {
        detail.P()->setFromDouble(p, 0, 0.1 * double(p));
        detail.P()->setFromDouble(p, 2, -1.5);
    }
    const float tuple[] = {0.25f, 2.5f, -3.0f};
    detail.positions().setRange(1024, n, tuple);
    TrackedVector<math::Vec3d> positions(static_cast<size_t>(n));
    copyWorkingPositions(n, detail.positions(), positions);
    for (int64_t p = 0; p < n; ++p) {
        const math::Vec3d expected{double(detail.positions().get(p, 0)), double(detail.positions().get(p, 1)),
                                   double(detail.positions().get(p, 2))};
        ASSERT_EQ(positions[static_cast<size_t>(p)], expected) << p;
    }
    // Positions are stored as floats and then widened, so 0.1 comes back as double(0.1f) and not
    // as the double 0.1.
    EXPECT_EQ(positions[1].x, double(0.1f));
    EXPECT_EQ(positions[2000], (math::Vec3d{0.25, 2.5, -3.0}));
}

TEST_F(PolyReduceInputTest, TargetCountsIncludedPolygonsWithTriangles) {
    // Seven triangles around an apex, closed underneath by seven more when
    // closed: collapses there take two triangles at a time.
    const auto fan = [&](bool closed) {
        // Points 0 and 1 are the upper and lower apex and the rim is points 2 to 8. The modulo
        // closes the ring: for k = 6 the upper triangle is 0, 8, 2.
        Points points = {{0, 0, 1}, {0, 0, -1}};
        std::vector<Prim> prims;
        for (int k = 0; k < 7; ++k) {
            const double a = k * 2 * 3.14159265358979323846 / 7;
            points.push_back({std::cos(a), std::sin(a), 0});
        }
        for (int64_t k = 0; k < 7; ++k) {
            prims.push_back({{0, 2 + k, 2 + (k + 1) % 7}});
        }
        for (int64_t k = 0; closed && k < 7; ++k) {
            // The rim is walked the other way round than in the upper fan, so the two triangles on
            // a rim edge run along it in opposite directions and the closed surface is
            // consistently oriented.
            prims.push_back({{1, 2 + (k + 1) % 7, 2 + k}});
        }
        build(detail, points, prims);
    };
    // Percentages round down: 50% of 7 is 3.5 and aims at 3, 66.67% of 14 is 9.33 and aims at 9.
    // Removing two at a time goes 14, 12, 10, 8, so the result lands at 8, below the aim. With
    // target 2 the aim is finalCount, and 10 is met exactly.
    const struct {
        const char* what;
        bool closed;
        int32_t target;
        double percentage;
        int64_t finalCount;
        bool emptyPolygon;
        size_t polygons;
    } cases[] = {
        {"100% keeps all", true, 0, 100, 0, false, 14},
        {"50% of 7", false, 0, 50, 0, false, 3},
        {"two thirds of 14 aim at 9", true, 0, 66.67, 0, false, 8},
        {"a polygon without triangles is not counted", true, 0, 66.67, 0, true, 8},
        {"count 10", true, 2, 0, 10, false, 10},
    };
    for (const auto& c : cases) {
        fan(c.closed);
        test::prepare(detail, s);
        if (c.emptyPolygon) {
            // Repeating the start 1 gives the sequence 0, 1, 1, 2 and so on, which makes polygon 1
            // an empty one. If it counted, 66.67% of 15 would aim at 10 and the run would stop at
            // 10 polygons instead of 8.
            s.input.polygonStarts.insert(s.input.polygonStarts.begin() + 1, 1);
        }
        polyreduce::Options o;
        o.target = c.target;
        o.percentage = c.percentage;
        o.finalCount = c.finalCount;
        s.reducer.run(s.input, o);
        EXPECT_EQ(s.reducer.polygons.size(), c.polygons) << c.what;
    }
}

// A grid of 200 x 200 quads: the triangulation looks at the stop along the
// polygons, so a stop can land between two looks.
TEST_F(PolyReduceInputTest, TriangulationStopsAndANeverStopChangesNothing) {
    test::quadGrid(detail, 200, 200);
    for (const int64_t polls : {0, 1}) {
        const zv::test::StopAfterPolls asked(polls);
        EXPECT_TRUE(zv::test::stopsInterrupted([&] {
            triangulateSelection(detail, nullptr, s, asked.stop());
        })) << polls;
    }
    // The interrupted calls may have left the scratch half filled, so this run also has to start
    // afresh. Its arrays are the reference for the run with a stop below.
    triangulateSelection(detail, nullptr, s);
    const std::vector<int> triangles = ints(s.input.triangles);
    const std::vector<int> corners = ints(s.cornerVertex);
    const zv::test::StopAfterPolls never(1 << 30);
    EXPECT_EQ(triangulateSelection(detail, nullptr, s, never.stop()), 40000);
    EXPECT_EQ(ints(s.input.triangles), triangles);
    EXPECT_EQ(ints(s.cornerVertex), corners);
    // The last start is the total triangle count: 200 x 200 quads with two triangles each.
    EXPECT_EQ(ints(s.input.polygonStarts).back(), 80000);
}

TEST_F(PolyReduceInputTest, EveryCookStartsFromAnEmptiedInput) {
    test::quadGrid(detail, 2, 2);
    test::prepare(detail, s);
    // These arrays are filled by hand to the sizes of the 2 x 2 grid: 9 points, 8 triangles, 24
    // corners and 9 + 1 offsets. Left in place they would not fit the smaller mesh that follows.
    s.input.pointWeights.assign(9, 2.0f);
    s.input.triangleWeights.assign(8, 2.0f);
    s.input.cornerSeams.assign(24, 1);
    s.ptCornerOff.assign(10, 0);
    s.ptCorners.assign(24, 0);
    test::quadGrid(detail, 1, 1);
    triangulateSelection(detail, nullptr, s);
    // Points and locks are empty as well, since the triangulation leaves them to later steps; a
    // caller has to fill them again before the reducer runs.
    EXPECT_TRUE(s.input.points.empty());
    EXPECT_TRUE(s.input.lockedPoints.empty());
    EXPECT_TRUE(s.input.pointWeights.empty());
    EXPECT_TRUE(s.input.triangleWeights.empty());
    EXPECT_TRUE(s.input.cornerSeams.empty());
    EXPECT_TRUE(s.ptCornerOff.empty());
    EXPECT_TRUE(s.ptCorners.empty());
    // One quad gives two triangles, hence 6 corner entries and the starts 0 and 2.
    EXPECT_EQ(s.input.triangles.size(), 6u);
    EXPECT_EQ(ints(s.input.polygonStarts), (std::vector<int>{0, 2}));
}

}  // namespace
}  // namespace zv::geo::cleanup
