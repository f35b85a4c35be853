/*
 * Checks the state that Reducer::Impl::init() derives from an Input before any reduction runs:
 * point classes, the normalised frame, corner lists, polygon owners, quadrics, and the normal and
 * length settings. The fixture stores the input's address and the options in the Impl and calls
 * init() directly; the tests then compare the Impl's fields with values worked out by hand. Tests
 * that loop over cases reuse one Reducer, so init() has to replace whatever the previous case
 * left. The last test releases the working data and reads through the Reducer's accessors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "geo/polyreduce/polyreduce_meshes.h"
#include "geo/polyreduce/reducer_impl.h"

namespace zv::geo::polyreduce {
namespace {

using test::mesh;

class ReducerSetupTest : public testing::Test {
protected:
    // Keeps the address of in, so the input must live as long as anything reads through the Impl.
    // The returned reference names the same object on each call, so a second init() changes what
    // an earlier reference shows.
    Reducer::Impl& init(const Input& in, const Options& options = {}) {
        reducer.impl->input = &in;
        reducer.impl->options = options;
        reducer.impl->init();
        return *reducer.impl;
    }

    Reducer reducer;
};

struct ClassCase {
    const char* name;
    Input input;
    // One class per point, in point order.
    std::vector<PointClass> expected;
};

constexpr PointClass I = PointClass::Interior;
constexpr PointClass B = PointClass::Boundary;
constexpr PointClass S = PointClass::Seam;
constexpr PointClass L = PointClass::Locked;

// Works on its own copy of the input. The list needs one class per corner, so three for each
// triangle.
Input withSeams(Input in, const std::vector<int32_t>& seams) {
    in.cornerSeams.assign(seams.begin(), seams.end());
    return in;
}

// Seam classes of the closed hexagon fan: the top fan's triangle k gives its
// corners class top[k], the bottom fan's corners class 9.
Input topSeams(const std::vector<int32_t>& top) {
    std::vector<int32_t> seams;
    for (int32_t s : top) {
        seams.insert(seams.end(), {s, s, s});
    }
    // 18 is three corners for each of the six bottom triangles. Class 9 appears in no top row of
    // the tests, so the rim separates the two fans as well.
    seams.insert(seams.end(), 18, 9);
    return withSeams(test::closedHexagonFan(), seams);
}

// A 3 x 3 grid of points in z = 0 (point 3j + i at (i, j)), two triangles
// per cell; seams by triangle: class 0 left of x = 1, 1 right of it.
Input seamGrid() {
    std::vector<math::Vec3d> points;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            points.push_back({static_cast<double>(i), static_cast<double>(j), 0});
        }
    }
    std::vector<int32_t> triangles;
    std::vector<int32_t> seams;
    for (int32_t j = 0; j < 2; ++j) {
        for (int32_t i = 0; i < 2; ++i) {
            // a is the cell's lowest point, and a + 1, a + 3 and a + 4 are the others. Cell i = 1,
            // j = 0 has a = 1 and gives the triangles 1, 2, 5 and 1, 5, 4.
            const int32_t a = 3 * j + i;
            triangles.insert(triangles.end(), {a, a + 1, a + 4, a, a + 4, a + 3});
            // Six corners make up the cell's two triangles. Points 1, 4 and 7 on x = 1 get corners
            // of both classes.
            seams.insert(seams.end(), 6, i);
        }
    }
    return withSeams(mesh(points, triangles), seams);
}

TEST_F(ReducerSetupTest, PointClasses) {
    const std::vector<math::Vec3d> two = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 0, 0}, {-1, -1, 0}};
    // A point is locked when its triangles form more than one fan, as point 0 of the touching
    // loops, or when it ends an edge shared by three triangles, as points 0 and 1 of that case. On
    // the seam grid the centre is a plain seam point, while points 1 and 7, where the seam meets
    // the boundary, are locked.
    const ClassCase cases[] = {
        {"square fan", test::squareFan(), {I, B, B, B, B}},
        {"closed fan", test::closedHexagonFan(), {I, I, I, I, I, I, I, I}},
        {"loops touching", mesh(two, {0, 1, 2, 0, 3, 4}), {L, B, B, B, B}},
        {"fan split in two",
         mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 0, 0}, {-1, -1, 0}, {0, -1, 0}},
              {0, 1, 2, 0, 2, 3, 0, 4, 5, 0, 5, 6}),
         {L, B, B, B, B, B, B}},
        {"edge of three triangles",
         mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}}, {0, 1, 2, 1, 0, 3, 0, 1, 4}),
         {L, L, B, B, B}},
        {"seam line", seamGrid(), {B, L, B, B, S, B, B, L, B}},
        {"unused point", mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {0, 1, 2}), {B, B, B, L}},
    };
    for (const ClassCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Reducer::Impl& r = init(c.input);
        // Stops the test on a size mismatch, since the loop below indexes by the expected size.
        ASSERT_EQ(r.pointData.size(), c.expected.size());
        for (size_t p = 0; p < c.expected.size(); ++p) {
            EXPECT_EQ(r.classOf(static_cast<int>(p)), c.expected[p]) << "point " << p;
        }
    }
}

TEST_F(ReducerSetupTest, SeamClassesAroundAClosedFan) {
    // Walking round point 0, two changes of class make a seam, and 0, 0, 1, 1, 0, 1 changes four
    // times, counting the step from last to first, which locks the point. The rotated row has its
    // changes elsewhere in the list, so the result must not depend on where the walk starts.
    const struct {
        const char* name;
        std::vector<int32_t> top;
        PointClass expected;
    } cases[] = {
        {"one class", {0, 0, 0, 0, 0, 0}, I},
        {"seam across", {0, 0, 0, 1, 1, 1}, S},
        {"seam across, rotated", {1, 0, 0, 0, 1, 1}, S},
        {"seams crossing", {0, 0, 1, 1, 0, 1}, L},
        {"three classes", {0, 1, 2, 0, 0, 0}, I},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Input in = topSeams(c.top);
        EXPECT_EQ(init(in).classOf(0), c.expected);
    }
}

TEST_F(ReducerSetupTest, LockedPointsAndUnusedPoints) {
    Input in = test::squareFan();
    in.points.push_back({9, 9, 9});
    // Six entries, because the added point needs one too. Point 0 would be interior without its
    // lock. A lock leaves it alive, whereas the unused point 5 is both locked and not alive.
    in.lockedPoints.assign({1, 0, 0, 0, 0, 0});
    const Reducer::Impl& r = init(in);
    EXPECT_EQ(r.classOf(0), PointClass::Locked);
    EXPECT_EQ(r.classOf(1), PointClass::Boundary);
    EXPECT_TRUE(r.isAlive(0));
    EXPECT_FALSE(r.isAlive(5));
    EXPECT_EQ(r.classOf(5), PointClass::Locked);
    EXPECT_EQ(r.nearest[5], -1);
    EXPECT_EQ(r.pointCount, 5);
    EXPECT_FALSE(reducer.alive(5));
    EXPECT_EQ(reducer.nearestTriangle(5), -1);
    // The unused point stays outside the frame.
    EXPECT_DOUBLE_EQ(r.scale, 0.5);
    // The square spans 2, hence the scale 1 / 2. Had (9, 9, 9) counted, the span would be 9.
    EXPECT_EQ(r.origin, (math::Vec3d{0, 0, 0}));
}

TEST_F(ReducerSetupTest, FrameAndAdjacency) {
    // The bounds measure 4 x 2 x 1, so the longest side gives extent 4 and scale 1 / 4. Point 3
    // lies (4, 2, 1) from the origin and is stored as (1, 0.5, 0.25). The starts {0, 2} join both
    // triangles into one polygon.
    Input in = mesh({{10, 20, 30}, {14, 20, 30}, {10, 22, 30}, {14, 22, 31}}, {0, 1, 2, 2, 1, 3}, {0, 2});
    const Reducer::Impl& r = init(in);
    EXPECT_EQ(r.origin, (math::Vec3d{10, 20, 30}));
    EXPECT_DOUBLE_EQ(r.scale, 0.25);
    EXPECT_DOUBLE_EQ(r.extent, 4);
    EXPECT_EQ(r.pointData[3].position, (math::Vec3f{1, 0.5f, 0.25f}));
    const math::Vec3d back = reducer.position(3);
    EXPECT_DOUBLE_EQ(back.y, 22);
    EXPECT_DOUBLE_EQ(back.z, 31);
    // Each point's corners in increasing order.
    EXPECT_EQ(r.pointData[1].cornerHead, 1);
    // The corners name the points 0, 1, 2, 2, 1, 3, so point 1 is at corners 1 and 4 and its list
    // ends there with -1.
    EXPECT_EQ(r.cornerData[1].next, 4);
    EXPECT_EQ(r.cornerData[4].next, -1);
    EXPECT_EQ(r.pointData[2].cornerHead, 2);
    EXPECT_EQ(r.cornerData[2].next, 3);
    EXPECT_EQ(r.nearest[3], 1);
    // Point 2 belongs to both triangles and starts with the lower one.
    EXPECT_EQ(r.nearest[2], 0);
    EXPECT_EQ(reducer.cornerOrigin(4), 4);
    EXPECT_EQ(reducer.cornerPoint(5), 3);
    EXPECT_EQ(r.owners, (TrackedVector<TriangleOwner>{{0, 2, 1}, {0, 2, 0}}));
    EXPECT_EQ(r.polygonCount, 1);
    EXPECT_EQ(r.pointCount, 4);
    // With the threshold off, the limit is -1, which a real limit cannot be because those are
    // clamped at 0, and no normals are stored.
    EXPECT_EQ(r.normalDevRadians, -1);
    EXPECT_TRUE(r.triangleNormals.empty());
}

TEST_F(ReducerSetupTest, EmptyPolygonsAndNoTriangles) {
    // The starts {0, 0, 1, 1} describe three polygons, of which the first and last hold no
    // triangle. They are left out of both the owners and the count.
    Input in = mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {0, 0, 1, 1});
    Reducer::Impl& r = init(in);
    EXPECT_EQ(r.owners, (TrackedVector<TriangleOwner>{{0, 1, 1}}));
    EXPECT_EQ(r.polygonCount, 1);

    // The single point is used by no triangle, so the frame has nothing to measure and falls back
    // to origin 0 and scale 1 instead of dividing by a zero extent. r and e are the same object,
    // so the checks on r have to come before this init().
    const Input none = mesh({{3, 4, 5}}, {}, {0});
    const Reducer::Impl& e = init(none);
    EXPECT_EQ(e.origin, (math::Vec3d{0, 0, 0}));
    EXPECT_DOUBLE_EQ(e.scale, 1);
    EXPECT_EQ(e.pointCount, 0);
    EXPECT_EQ(e.polygonCount, 0);
    EXPECT_DOUBLE_EQ(e.totalArea, 0);
}

TEST_F(ReducerSetupTest, PlaneAndBoundaryQuadrics) {
    // Normalised, the square is the unit square around (0.5, 0.5).
    Options options;
    options.boundaryWeight = 2;
    Input in = test::squareFan();
    const Reducer::Impl& r = init(in, options);
    EXPECT_DOUBLE_EQ(r.totalArea, 1);
    // The fan's four triangles of area 0.25 all lie in z = 0 and meet at the centre. Their planes
    // add up to 1 in the zz coefficient and leave the other nine at 0.
    const Quadric centre = r.pointData[0].quadric;
    EXPECT_FLOAT_EQ(centre[5], 1);  // zz: the fan's whole area
    for (int k : {0, 1, 2, 3, 4, 6, 7, 8, 9}) {
        EXPECT_FLOAT_EQ(centre[static_cast<size_t>(k)], 0) << k;
    }
    // Corner (0, 0): the planes y = 0 and x = 0 of its two boundary edges, weight 2 · length².
    const Quadric corner = r.pointData[1].quadric;
    EXPECT_FLOAT_EQ(corner[0], 2);
    EXPECT_FLOAT_EQ(corner[3], 2);
    // Two of the four triangles touch this corner, 2 · 0.25. The boundary planes stand upright and
    // add nothing to zz.
    EXPECT_FLOAT_EQ(corner[5], 0.5f);
    EXPECT_FLOAT_EQ(corner[1], 0);
    EXPECT_FLOAT_EQ(corner[9], 0);
    // Corner (1, 0) normalised: plane x = 1 has b = -1, c = 1.
    const Quadric right = r.pointData[2].quadric;
    EXPECT_FLOAT_EQ(right[0], 2);
    // With weight 2 and edge length 1, the plane x = 1 gives 2 for xx, 2 · -1 for the linear x
    // term and 2 · 1 for the constant.
    EXPECT_FLOAT_EQ(right[6], -2);
    EXPECT_FLOAT_EQ(right[9], 2);
}

TEST_F(ReducerSetupTest, WeightsScaleQuadrics) {
    Input in = test::squareFan();
    in.triangleWeights.assign({2, 2, 2, 2});
    in.pointWeights.assign({3, 0.5f, 1, 1, 1});
    const Reducer::Impl& r = init(in);
    // Area 1, times triangle weight 2, times point weight 3. Point 1 has half that area and weight
    // 0.5, so its zz is 0.5 · 2 · 0.5 = 0.5.
    EXPECT_FLOAT_EQ(r.pointData[0].quadric[5], 6);
    // Point weights scale the constraint planes too.
    EXPECT_FLOAT_EQ(r.pointData[1].quadric[0], 0.5f);
    EXPECT_FLOAT_EQ(r.pointData[1].quadric[5], 0.5f);
}

TEST_F(ReducerSetupTest, DegenerateTrianglesAddNoPlane) {
    // Two collinear triangles: only the boundary planes of non-zero edges remain.
    Input in = mesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {0, 1, 2, 1, 3, 2});
    const Reducer::Impl& r = init(in);
    // Triangles without area still count as using their points, so point 0 is alive.
    EXPECT_TRUE(r.isAlive(0));
    EXPECT_DOUBLE_EQ(r.totalArea, 0);
    for (int p = 0; p < 4; ++p) {
        // Exact zeros are expected: a normal taken from a zero cross product must not leak NaN
        // into the sums.
        for (float v : r.pointData[static_cast<size_t>(p)].quadric) {
            EXPECT_EQ(v, 0) << "point " << p;
        }
    }
}

TEST_F(ReducerSetupTest, SeamConstraintsFollowTheSeam) {
    Options options;
    options.seamWeight = 4;
    const Input in = seamGrid();
    const Reducer::Impl& r = init(in, options);
    // Centre (0.5, 0.5): its two seam edges lie on x = 0.5, each adding
    // 2 · 0.25 per side of the plane.
    const Quadric& centre = r.pointData[4].quadric;
    // Weight 4 and squared edge length 0.25 give 1 per edge, so 2 for the two edges. The linear
    // term is 2 · -0.5 and the constant 2 · 0.25.
    EXPECT_FLOAT_EQ(centre[0], 2);
    EXPECT_FLOAT_EQ(centre[6], -1);
    EXPECT_FLOAT_EQ(centre[9], 0.5f);
    EXPECT_FLOAT_EQ(centre[3], 0);
}

TEST_F(ReducerSetupTest, NormalDeviationAndEqualizeSettings) {
    const struct {
        double degrees;
        double radians;
    } limits[] = {{-5, 0}, {90, std::numbers::pi / 2}, {400, std::numbers::pi}};
    // Degrees are clamped to 0..180 before conversion, so -5 acts as 0 and 400 as a half turn.
    for (const auto& l : limits) {
        SCOPED_TRACE(std::to_string(l.degrees));
        Options options;
        options.useNormalDevThreshold = true;
        options.normalDevThreshold = l.degrees;
        // The first triangle has edges along y and z, so its normal is +x. The second names point
        // 1 twice, has no normal and must store zeros.
        Input in = mesh({{0, 0, 0}, {0, 3, 0}, {0, 0, 4}, {1, 1, 1}}, {0, 1, 2, 1, 1, 3});
        const Reducer::Impl& r = init(in, options);
        EXPECT_DOUBLE_EQ(r.normalDevRadians, l.radians);
        ASSERT_EQ(r.triangleNormals.size(), 2u);
        EXPECT_EQ(r.triangleNormals[0], (math::Vec3f{1, 0, 0}));
        EXPECT_EQ(r.triangleNormals[1], (math::Vec3f{0, 0, 0}));
        EXPECT_EQ(r.triangleDeviation, (TrackedVector<float>{0, 0}));
    }
    const struct {
        double e;
        bool active;
    } equalize[] = {{0, false}, {-1, false}, {1e-10, false}, {1e-6, true}, {1, true}};
    // The setting needs to exceed a small tolerance lying between 1e-10 and 1e-6; zero and
    // negative values leave it off.
    for (const auto& q : equalize) {
        Options options;
        options.equalizeLengths = q.e;
        const Input in = test::squareFan();
        EXPECT_EQ(init(in, options).equalizeActive, q.active) << q.e;
    }
}

TEST_F(ReducerSetupTest, ReleaseWorkKeepsTheAccessors) {
    const Input in = test::squareFan();
    init(in);
    reducer.releaseWork();
    const Reducer::Impl& r = *reducer.impl;
    // Positions and liveness have to come from what survives the release. The x of 2 below is in
    // input units, so the frame must survive too; the normalised value would be 1.
    EXPECT_TRUE(r.pointData.empty());
    EXPECT_TRUE(reducer.alive(3));
    EXPECT_EQ(reducer.cornerPoint(5), 3);
    EXPECT_EQ(reducer.nearestTriangle(4), 2);
    EXPECT_DOUBLE_EQ(reducer.position(3).x, 2);
}

}  // namespace
}  // namespace zv::geo::polyreduce
