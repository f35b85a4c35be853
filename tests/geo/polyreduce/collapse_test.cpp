#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geo/polyreduce/polyreduce_meshes.h"
#include "geo/polyreduce/reducer_impl.h"

namespace zv::geo::polyreduce {
namespace {

using test::mesh;

class ReducerCollapseTest : public testing::Test {
protected:
    Reducer::Impl& init(const Input& in, const Options& options = {}) {
        input = in;
        r.input = &input;
        r.options = options;
        r.init();
        r.dirty.assign(r.pointData.size(), 0);
        r.sweep = 1;
        return r;
    }

    TrackedVector<int32_t> cornerPoints() const {
        TrackedVector<int32_t> points;
        for (const Corner& c : r.cornerData) {
            points.push_back(c.point);
        }
        return points;
    }

    // Snapshot of what a refused collapse must leave alone.
    struct State {
        TrackedVector<int32_t> cornerPoints;
        TrackedVector<uint8_t> triangleAlive;
        TrackedVector<PointData> pointData;
        int64_t pointCount;
        int64_t polygonCount;
        bool operator==(const State&) const = default;
    };
    State state() const {
        return {cornerPoints(), r.triangleAlive, r.pointData, r.pointCount, r.polygonCount};
    }

    void expectRefused(int from, int to, const char* why) {
        SCOPED_TRACE(why);
        const State before = state();
        EXPECT_FALSE(r.collapse(from, to, r.pointData[static_cast<size_t>(to)].position, false));
        EXPECT_TRUE(state() == before);
    }

    Input input;
    Reducer::Impl r;
};

TEST_F(ReducerCollapseTest, InvalidCollapsesChangeNothing) {
    init(test::closedHexagonFan());
    expectRefused(0, 0, "into itself");
    r.pointData[3].state = 0;
    expectRefused(0, 3, "into a dead point");
    r.pointData[3].state = kAlive;
    expectRefused(0, 7, "no shared edge");

    // Edge 0-1 of three triangles: refused for the interior point 5 of
    // the last one too, whose edges each have one triangle.
    init(mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}}, {0, 1, 2, 1, 0, 3, 0, 1, 4}));
    r.pointData[0].kind = static_cast<uint8_t>(PointClass::Interior);
    expectRefused(0, 1, "edge of three triangles");
    r.pointData[2].kind = static_cast<uint8_t>(PointClass::Interior);
    expectRefused(2, 0, "edge of one triangle");

    init(mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}));
    expectRefused(0, 1, "lone triangle");
}

// Two cells of a grid in z = 0: points (0, 0), (1, 0), (2, 0), (0, 1), (1, 1), (2, 1).
Input twoCells() {
    return mesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4});
}

TEST_F(ReducerCollapseTest, BoundaryPointsCollapseAlongTheBoundary) {
    init(twoCells());
    ASSERT_EQ(r.classOf(1), PointClass::Boundary);
    expectRefused(1, 4, "boundary point inward");
    EXPECT_TRUE(r.collapse(1, 0, r.pointData[0].position, false));
    EXPECT_FALSE(r.isAlive(1));
    EXPECT_EQ(r.pointCount, 5);
    EXPECT_EQ(r.triangleAlive, (TrackedVector<uint8_t>{0, 1, 1, 1}));
    // (1, 2, 5) now runs (0, 2, 5), carrying no input corner at 0.
    EXPECT_EQ(r.cornerData[6].point, 0);
    EXPECT_EQ(r.cornerData[6].origin, -1);
    EXPECT_EQ(r.cornerData[7].origin, 7);
    EXPECT_EQ(r.polygonCount, 3);
}

TEST_F(ReducerCollapseTest, ApexCollapseUpdatesTheState) {
    init(test::closedHexagonFan());
    const Quadric q0 = r.pointData[0].quadric;
    const Quadric q1 = r.pointData[1].quadric;
    r.sweep = 4;
    ASSERT_TRUE(r.collapse(0, 1, r.pointData[1].position, false));
    EXPECT_FALSE(r.isAlive(0));
    EXPECT_EQ(r.pointData[0].cornerHead, -1);
    EXPECT_EQ(r.pointCount, 7);
    EXPECT_EQ(r.polygonCount, 10);
    EXPECT_EQ(r.triangleAlive[0], 0);
    EXPECT_EQ(r.triangleAlive[5], 0);
    // The position stays: no moved bit, nearest unchanged.
    EXPECT_EQ(r.pointData[1].state, kAlive);
    EXPECT_EQ(r.nearest[1], 0);
    for (size_t k = 0; k < 10; ++k) {
        EXPECT_FLOAT_EQ(r.pointData[1].quadric[k], q0[k] + q1[k]);
    }
    EXPECT_EQ(r.pointData[0].sweepStamp, 4u);
    EXPECT_EQ(r.pointData[1].sweepStamp, 4u);
    EXPECT_EQ(r.pointData[2].sweepStamp, 0u);
    for (int p : {1, 2, 3, 4, 5, 6, 7}) {
        EXPECT_EQ(r.dirty[static_cast<size_t>(p)], 1) << p;
    }
    // Every corner of 1's list names 1; each alive triangle keeps three distinct points.
    int aliveCorners = 0;
    for (int32_t c = r.pointData[1].cornerHead; c >= 0; c = r.cornerData[static_cast<size_t>(c)].next) {
        EXPECT_EQ(r.cornerData[static_cast<size_t>(c)].point, 1);
        aliveCorners += r.triangleAlive[static_cast<size_t>(c / 3)];
    }
    EXPECT_EQ(aliveCorners, 6);
    // The link condition now stops 1 from collapsing into 7 across the thin
    // remaining shape.
    EXPECT_FALSE(r.collapse(1, 7, r.pointData[7].position, false));
}

TEST_F(ReducerCollapseTest, MovedTargetFindsItsNearestTriangle) {
    init(test::closedHexagonFan());
    // Apex 0 into rim point 4, which moves to the midpoint of rim edge 3-4.
    const math::Vec3f p = (r.pointData[3].position + r.pointData[4].position) * 0.5f;
    ASSERT_TRUE(r.collapse(0, 4, p, false));
    const int survivor = 4;
    EXPECT_EQ(r.pointData[static_cast<size_t>(survivor)].state, kAlive | kMoved);
    EXPECT_EQ(r.pointData[static_cast<size_t>(survivor)].position, p);
    // The input triangles 2 (0, 3, 4) and 8 (7, 4, 3) touch that point; the
    // first found wins the tie.
    const int n = r.nearest[static_cast<size_t>(survivor)];
    EXPECT_TRUE(n == 2 || n == 8) << n;
}

TEST_F(ReducerCollapseTest, NormalDeviationLimit) {
    Options options;
    options.useNormalDevThreshold = true;
    options.normalDevThreshold = 0;
    // In the plane, merging keeps every normal.
    init(twoCells(), options);
    EXPECT_TRUE(r.collapse(1, 0, r.pointData[0].position, false));
    // A cone: every merge tilts a triangle.
    init(test::closedHexagonFan(), options);
    expectRefused(0, 1, "tilting");
    options.normalDevThreshold = 180;
    init(test::closedHexagonFan(), options);
    EXPECT_TRUE(r.collapse(0, 1, r.pointData[1].position, false));
    EXPECT_GT(r.triangleDeviation[1], 0);
}

TEST_F(ReducerCollapseTest, SeamPointsSlideAlongTheirSeam) {
    // Point 0 of the closed fan on the seam between rim points 1 and 4.
    Input in = test::closedHexagonFan();
    std::vector<int32_t> seams;
    for (int32_t s : {0, 0, 0, 1, 1, 1}) {
        seams.insert(seams.end(), {s, s, s});
    }
    seams.insert(seams.end(), 18, 9);
    in.cornerSeams.assign(seams.begin(), seams.end());
    init(in);
    ASSERT_EQ(r.classOf(0), PointClass::Seam);
    expectRefused(0, 2, "across the seam");
    ASSERT_TRUE(r.collapse(0, 4, r.pointData[4].position, false));
    // Corners on the class 0 side take 4's class there.
    EXPECT_EQ(r.cornerSeams[3], 0);
    EXPECT_EQ(r.cornerSeams[12], 1);
}

TEST_F(ReducerCollapseTest, DiagonalFlipOfAQuad) {
    const std::vector<math::Vec3d> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    init(mesh(square, {0, 1, 2, 0, 2, 3}, {0, 2}));
    EXPECT_FALSE(r.flipToDiagonal(0, 2));
    ASSERT_TRUE(r.flipToDiagonal(1, 3));
    // T = (3, 1, 2) and U = (0, 1, 3), both still counter-clockwise.
    EXPECT_EQ(cornerPoints(), (TrackedVector<int32_t>{3, 1, 2, 0, 1, 3}));
    EXPECT_EQ(r.cornerData[0].origin, 5);
    EXPECT_EQ(r.cornerData[4].origin, 1);
    EXPECT_EQ(r.dirty, (TrackedVector<uint8_t>{1, 1, 1, 1}));
    // Corner lists follow the points.
    for (int p = 0; p < 4; ++p) {
        for (int32_t c = r.pointData[static_cast<size_t>(p)].cornerHead; c >= 0;
             c = r.cornerData[static_cast<size_t>(c)].next) {
            EXPECT_EQ(r.cornerData[static_cast<size_t>(c)].point, p);
        }
    }
    TrackedVector<Reducer::Polygon> polygons;
    TrackedVector<int32_t> corners;
    r.buildPolygons(polygons, corners);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].cornerCount, 4);
    EXPECT_FALSE(polygons[0].intact);
    // A boundary point cannot then collapse across the new diagonal, but the flip stays.
    EXPECT_FALSE(r.collapse(1, 3, r.pointData[3].position, false));
}

TEST_F(ReducerCollapseTest, RefusedCollapseKeepsItsDiagonalFlip) {
    const std::vector<math::Vec3d> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    init(mesh(square, {0, 1, 2, 0, 2, 3}, {0, 2}));
    EXPECT_FALSE(r.collapse(1, 3, r.pointData[3].position, true));
    EXPECT_EQ(cornerPoints(), (TrackedVector<int32_t>{3, 1, 2, 0, 1, 3}));
    EXPECT_EQ(r.pointCount, 4);
}

// Collapses that leave their nearest-triangle search for later give the
// nearest triangles of collapses that search at once.
TEST(ReducerNearestTest, DeferredSearchesMatchImmediateOnes) {
    const struct {
        const char* name;
        Input input;
    } cases[] = {
        {"sphere", test::bumpySphere(2)},
        {"triangles", test::bumpyGrid(24, 0)},
        {"quads", test::bumpyGrid(24)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reducer::Impl now;
        Reducer::Impl later;
        for (Reducer::Impl* r : {&now, &later}) {
            r->input = &c.input;
            r->init();
            r->startSweeps();
            r->sweep = 1;
        }
        int moved = 0;
        Ring ring;
        for (int p = 0; p < static_cast<int>(c.input.points.size()); p += 2) {
            now.evaluateCandidate(p, ring);
            later.evaluateCandidate(p, ring);
            const size_t ps = static_cast<size_t>(p);
            const int32_t t = now.choices[ps].firstTarget;
            if (t < 0 || !std::isfinite(now.cost[ps])) {
                continue;
            }
            const bool done =
                now.collapse(p, t, now.choices[ps].firstPosition, now.choices[ps].firstViaDiagonal != 0);
            CountChange change;
            EXPECT_EQ(later.collapse(p, t, later.choices[ps].firstPosition,
                                     later.choices[ps].firstViaDiagonal != 0, later.scratch, change),
                      done);
            moved += done && (now.pointData[static_cast<size_t>(t)].state & kMoved) ? 1 : 0;
        }
        EXPECT_GT(moved, 10);
        later.takeQueries(later.scratch);
        later.resolveNearest();
        EXPECT_EQ(later.nearest, now.nearest);
    }
}

}  // namespace
}  // namespace zv::geo::polyreduce
