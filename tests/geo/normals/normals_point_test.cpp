/*
 * Builds small meshes whose normals can be worked out by hand and compares them with what
 * computePointNormals returns for each weighting. Most tests fill the fixture's detail and then
 * call expectPointNormal, which recomputes the normals of the whole mesh and looks at one point.
 * The fixture's scratch is handed to one call after another, so results must not depend on what an
 * earlier call left in it. The last tests check that reuse directly, along with the error for too
 * many vertices.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "core/cook_error.h"
#include "core/strings_table.h"
#include "geo/normals/normals.h"
#include "geo/normals/normals_test_geometry.h"

namespace zv::geo::normals {
namespace {

using math::Vec3;
using normals_test::build;
using normals_test::unit;

constexpr double kTol = 1e-6;

class PointNormalsTest : public testing::Test {
protected:
    // The output is a flat list of x, y, z per point, so point p starts at 3 * p. The size check
    // is an EXPECT because the ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    Vec3<double> pointNormal(int weighting, int64_t p) {
        TrackedVector<double> out;
        computePointNormals(geo, weighting, out, scratch);
        EXPECT_EQ(out.size(), static_cast<std::size_t>(3 * geo.pointCount()));
        return {out[3 * p], out[3 * p + 1], out[3 * p + 2]};
    }

    void expectPointNormal(int weighting, int64_t p, const Vec3<double>& expected) {
        const Vec3<double> n = pointNormal(weighting, p);
        EXPECT_NEAR(n.x, expected.x, kTol) << "weighting " << weighting << " point " << p;
        EXPECT_NEAR(n.y, expected.y, kTol) << "weighting " << weighting << " point " << p;
        EXPECT_NEAR(n.z, expected.z, kTol) << "weighting " << weighting << " point " << p;
    }

    StringsTable strings;
    // The member has the name of the namespace, yet geo::Detail still works in the tests: a name
    // before :: is looked up among namespaces and types only, so the member is passed over.
    geo::Detail geo{&strings};
    NormalScratch scratch;
};

// A 3 x 3 lattice of points in the ZX plane, point (r, c) at (c, 0, r), with
// quads (r, c), (r, c + 1), (r + 1, c + 1), (r + 1, c): clockwise seen from +Y.
void buildFlatGrid(geo::Detail& d) {
    std::vector<Vec3<float>> points;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            points.push_back({static_cast<float>(c), 0.0f, static_cast<float>(r)});
        }
    }
    std::vector<normals_test::Prim> prims;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            // The index of the cell's first corner; + 1 goes one column on and + 3 one row on. The
            // cell at r = 1, c = 1 becomes 4, 5, 8, 7.
            const int64_t p00 = r * 3 + c;
            prims.push_back({{p00, p00 + 1, p00 + 4, p00 + 3}});
        }
    }
    build(d, points, prims);
}

TEST_F(PointNormalsTest, FlatGridFacesUpUnderEveryWeighting) {
    buildFlatGrid(geo);
    // 9 and -4 lie outside 0 to 3 and must still give a normal. All faces lie in one plane, so no
    // choice of weights can change the result.
    for (const int weighting : {0, 1, 2, 3, 9, -4}) {
        for (int64_t p = 0; p < 9; ++p) {
            expectPointNormal(weighting, p, {0, 1, 0});
        }
    }
}

TEST_F(PointNormalsTest, CubeCornersGetTheNormalisedSumOfTheirFaces) {
    normals_test::buildCube(geo);
    // The three faces at a cube corner have equal areas and equal angles, so every weighting gives
    // the same diagonal.
    for (const int weighting : {0, 1, 2, 3}) {
        expectPointNormal(weighting, 0, unit(-1, -1, -1));
        expectPointNormal(weighting, 2, unit(1, 1, -1));
        expectPointNormal(weighting, 6, unit(1, 1, 1));
        expectPointNormal(weighting, 4, unit(-1, -1, 1));
    }
}

TEST_F(PointNormalsTest, FloatVariantMatchesTheDoubleVariant) {
    normals_test::buildCube(geo);
    TrackedVector<double> d;
    TrackedVector<float> f;
    computePointNormals(geo, 1, d, scratch);
    computePointNormals(geo, 1, f, scratch);
    ASSERT_EQ(f.size(), d.size());
    for (std::size_t i = 0; i < d.size(); ++i) {
        // Exact equality requires the float variant to be the double result rounded once at the
        // end; sums kept in float would drift from it.
        EXPECT_EQ(f[i], static_cast<float>(d[i])) << i;
    }
}

// Point 0 is shared by a triangle of area 2 facing +Y (angle 90 degrees at
// point 0) and a triangle of area 0.5 facing -Z (angle 45 degrees there).
struct WeightingCase {
    int weighting;
    Vec3<double> expected;
};

// Adds the parameter through WithParamInterface because the fixture already derives from
// testing::Test; TestWithParam would bring in a second Test base.
class PointWeightingTest : public PointNormalsTest, public testing::WithParamInterface<WeightingCase> {};

TEST_P(PointWeightingTest, SharedPointFollowsTheWeighting) {
    build(geo, {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {1, 0, 0}, {1, 1, 0}}, {{{0, 1, 2}}, {{0, 3, 4}}});
    expectPointNormal(GetParam().weighting, 0, GetParam().expected);
    // Points 1 and 4 belong to one triangle each, so their normals are the same under every
    // weighting.
    expectPointNormal(GetParam().weighting, 1, {0, 1, 0});
    expectPointNormal(GetParam().weighting, 4, {0, 0, -1});
}

// The ratio of the +Y to the -Z part is the ratio of the weights: 1 to 1 when faces count equally,
// 90 to 45 degrees or 2 to 1 by angle, and 2 to 0.5 or 4 to 1 by area. Weighting 17 is out of
// range and must give the 2 to 1 result too.
INSTANTIATE_TEST_SUITE_P(Weightings, PointWeightingTest,
                         testing::Values(WeightingCase{0, unit(0, 1, -1)}, WeightingCase{1, unit(0, 2, -1)},
                                         WeightingCase{2, unit(0, 4, -1)}, WeightingCase{3, unit(0, 2, -1)},
                                         WeightingCase{17, unit(0, 2, -1)}));

TEST_F(PointNormalsTest, PointsWithoutClosedPolygonsGetZero) {
    // 0-2: a triangle facing +Y; 3: isolated; 4, 5: an open polyline;
    // 6, 7: a closed two-vertex primitive; 8-10: a closed curve.
    build(geo,
          {{0, 0, 0},
           {1, 0, 0},
           {0, 0, 1},
           {5, 5, 5},
           {0, 1, 0},
           {1, 1, 0},
           {0, 2, 0},
           {1, 2, 0},
           {0, 3, 0},
           {1, 3, 0},
           {0, 3, 1}},
          {{{0, 1, 2}}, {{4, 5, 0}, false}, {{6, 7}}, {{8, 9, 10}}});
    const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
    // Primitive 3 is built as an ordinary closed triangle and turned into a curve here, before any
    // normals are computed. Left as a polygon it would give points 8 to 10 the normal +Y.
    geo.setCurvePrimitive(3, 1, 8, 3, true, 4, knots, 8);
    for (const int weighting : {0, 1, 2, 3}) {
        // Point 0 is also the end of the open polyline, which must not disturb the normal it gets
        // from the triangle.
        expectPointNormal(weighting, 0, {0, 1, 0});
        for (const int64_t p : {3, 4, 5, 6, 7, 8, 9, 10}) {
            expectPointNormal(weighting, p, {0, 0, 0});
        }
    }
}

TEST_F(PointNormalsTest, DegeneratePolygonAddsNothing) {
    // A collinear triangle 0, 3, 4 shares point 0 with a triangle facing +Y.
    build(geo, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {2, 0, 0}, {1, 0, 0}}, {{{0, 1, 2}}, {{0, 3, 4}}});
    for (const int weighting : {0, 1, 2, 3}) {
        expectPointNormal(weighting, 0, {0, 1, 0});
        // Points 3 and 4 have no other polygon, so their sum stays zero and must come out as zero,
        // not as the NaN of a division by zero length.
        expectPointNormal(weighting, 3, {0, 0, 0});
        expectPointNormal(weighting, 4, {0, 0, 0});
    }
}

TEST_F(PointNormalsTest, ZeroLengthEdgeCornerHasNoAngle) {
    // Points 1 and 2 coincide; their corners have angle 0.
    build(geo, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{{0, 1, 2, 3}}});
    // Weightings 0 and 2 do not look at the corner's angle, so the two coinciding points still get
    // the normal of the face.
    for (const int weighting : {0, 2}) {
        expectPointNormal(weighting, 1, {0, 1, 0});
        expectPointNormal(weighting, 2, {0, 1, 0});
    }
    for (const int weighting : {1, 3}) {
        expectPointNormal(weighting, 1, {0, 0, 0});
        expectPointNormal(weighting, 2, {0, 0, 0});
        // The corner at point 0 has a proper angle of 90 degrees, so the short edge must not spoil
        // the rest of the polygon.
        expectPointNormal(weighting, 0, {0, 1, 0});
    }
}

TEST_F(PointNormalsTest, NonPlanarCornerUsesItsOwnNormalUnderAngleWeighting) {
    // Face normal (-1, 1, -2) / sqrt 6; the corner at point 0 spans (0, 1, 1)
    // and (1, 0, 0), whose plane has the normal (0, 1, -1) / sqrt 2.
    build(geo, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}}, {{{0, 1, 2, 3}}});
    expectPointNormal(1, 0, unit(0, 1, -1));
    // Weighting 3 also goes by angle but takes the face normal. With one face at the point, the
    // weight cancels when the sum is normalised, so these three agree.
    for (const int weighting : {0, 2, 3}) {
        expectPointNormal(weighting, 0, unit(-1, 1, -2));
    }
}

TEST_F(PointNormalsTest, ConcaveCornerNormalFacesTheFaceSide) {
    // An L-shaped hexagon clockwise seen from +Y; the corner at point 3 is concave.
    build(geo, {{0, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}, {1, 0, 2}, {0, 0, 2}}, {{{0, 1, 2, 3, 4, 5}}});
    for (int64_t p = 0; p < 6; ++p) {
        // At point 3 the edges to the previous and next points are (1, 0, 0) and (0, 0, 1), whose
        // cross product faces -Y, while at point 0 the same product faces +Y. The corner normal
        // therefore has to be turned to the side of the face.
        expectPointNormal(1, p, {0, 1, 0});
    }
}

TEST_F(PointNormalsTest, ScratchServesGeometriesOfAnySize) {
    buildFlatGrid(geo);
    TrackedVector<double> first;
    computePointNormals(geo, 2, first, scratch);

    geo::Detail cube(&strings);
    normals_test::buildCube(cube);
    TrackedVector<double> reused, fresh;
    // The scratch still holds the grid's data from a run with another weighting; equality with a
    // fresh scratch shows that none of it reaches the cube's normals.
    computePointNormals(cube, 0, reused, scratch);
    NormalScratch other;
    computePointNormals(cube, 0, fresh, other);
    EXPECT_EQ(reused, fresh);

    // A released scratch must remain usable, with the next call setting it up again.
    scratch.release();
    TrackedVector<double> afterRelease;
    computePointNormals(cube, 0, afterRelease, scratch);
    EXPECT_EQ(afterRelease, fresh);
}

TEST_F(PointNormalsTest, TooManyVerticesFailsWithoutTouchingTheOutput) {
    geo.setVertexAndPrimitiveCounts(std::numeric_limits<int32_t>::max(), 0);
    // Filled with 7 so that the checks at the end notice both a resize and a write: the count has
    // to be rejected before the outputs are touched.
    TrackedVector<double> pointsOut(3, 7.0);
    TrackedVector<float> verticesOut(3, 7.0f);
    for (const int weighting : {0, 2}) {
        // EXPECT_THROW would check only the type of the exception; catching it by hand lets the
        // test compare the message, and ADD_FAILURE covers the case where nothing is thrown.
        try {
            computePointNormals(geo, weighting, pointsOut, scratch);
            ADD_FAILURE() << "no CookError";
        } catch (const CookError& e) {
            EXPECT_STREQ(e.message, "Too many vertices to compute normals.");
        }
        EXPECT_THROW(computeVertexNormals(geo, weighting, 60.0, verticesOut, scratch), CookError);
    }
    EXPECT_EQ(pointsOut, TrackedVector<double>(3, 7.0));
    EXPECT_EQ(verticesOut, TrackedVector<float>(3, 7.0f));
}

}  // namespace
}  // namespace zv::geo::normals
