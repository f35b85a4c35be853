/*
 * Cooks a sphere node through its parameters and checks counts, point order, winding, placement
 * and failure against worked numbers or against the sphere builder called directly. The fixture
 * holds one node and its string table; a test writes parameters, cooks, reads the output, and
 * often changes something and cooks again. Such repeated cooks are compared with a fresh node
 * given the same parameters and input, which exposes state left over from an earlier cook. Later
 * tests connect a source, edit its points in place and expect the sphere to follow the bounding
 * sphere.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/cook_error.h"
#include "core/strings_table.h"
#include "geo/normals/normals.h"
#include "sops/generators/sphere.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::cookFailure;
using sop_test::expectNear;
using sop_test::expectSameGeometry;
using sop_test::position;
using sop_test::primPoints;
using sop_test::setParm;
using Points = std::vector<int64_t>;

class SphereTest : public testing::Test {
protected:
    // Returns a reference to the node's own output, not a copy. Another cook rewrites that
    // geometry, so values needed from an earlier cook must be read or copied before it.
    const geo::Detail& cook() {
        sphere.cook();
        return *sphere.outputGeo(0);
    }

    // Builds a second node that has never cooked, as the yardstick for one that has. Both are of
    // the same class, so parameters correspond by index and can be copied component by component.
    // Parameters and input are set before its single cook.
    std::unique_ptr<Sphere> fresh() {
        auto other = std::make_unique<Sphere>(8, TrackedString("fresh"), &strings, 0);
        for (int32_t i = 0; i < sphere.parms().count(); ++i) {
            const params::Parm* from = sphere.parms().parmAt(i);
            for (int32_t c = 0; c < from->size; ++c) {
                other->parms().parmAt(i)->setNumeric(c, from->values[c]);
            }
        }
        // The source is shared with the node under test, so both see the same current points.
        // Without an input, the copy must stay unconnected too, or it would not use its own radius
        // and centre.
        if (sphere.inputs()[0].source) {
            other->connect(0, sphere.inputs()[0].source, 0);
        }
        other->cook();
        return other;
    }

    void expectLikeFresh(const char* step) {
        SCOPED_TRACE(step);
        // The temporary node lives until this full expression ends, which keeps its geometry valid
        // during the comparison. The tolerance of 2e-5 is looser than the exact match in
        // expectCooksAs.
        expectSameGeometry(*sphere.outputGeo(0), *fresh()->outputGeo(0), 2e-5);
    }

    // Every point normal points away from the centre; the first and last
    // `skip` points (unique pole points, which only degenerate cells touch)
    // are left out.
    static void expectOutward(const geo::Detail& d, const math::Vec3<double>& centre, double sign = 1.0,
                              int64_t skip = 0) {
        geo::normals::NormalScratch scratch;
        TrackedVector<double> normals;
        geo::normals::computePointNormals(d, 0, normals, scratch);
        // Trims skip points from both ends. With 3 rows, 3 cols and unique poles, skip is 3, so
        // only points 3 to 5 of 9 are tested.
        for (int64_t p = skip; p < d.pointCount() - skip; ++p) {
            const math::Vec3<float> at = position(d, p);
            const math::Vec3<double> out{at.x - centre.x, at.y - centre.y, at.z - centre.z};
            const math::Vec3<double> n{normals[3 * p], normals[3 * p + 1], normals[3 * p + 2]};
            // The comparison is strict, so a zero normal fails as well as one on the wrong side. A
            // sign of -1 demands inward normals instead.
            ASSERT_GT(sign * math::dot(n, out), 0.0) << "point " << p;
        }
    }

    // Cooks the sphere and expects exactly the sphere of that shape.
    void expectCooksAs(const geo::generators::SphereShape& shape) {
        cook();
        geo::Detail expected(&strings);
        geo::generators::SphereBuilder().build(expected, shape, nullptr);
        // A tolerance of zero means the node may add nothing of its own: its parameters must reach
        // the builder as exactly this shape.
        expectSameGeometry(*sphere.outputGeo(0), expected, 0);
    }
    // The default shape fitted around a sphere of that centre and radius.
    static geo::generators::SphereShape fitted(const math::Vec3<float>& centre, float radius) {
        geo::generators::SphereShape p;
        // Only centre and radii are set; rotation, scale and counts keep the shape's defaults,
        // which is what a fitted sphere is expected to use.
        for (int i = 0; i < 3; ++i) {
            p.t[i] = centre[i];
            p.rad[i] = radius;
        }
        return p;
    }

    // Declared before the node because members are destroyed in reverse order, and the node holds
    // a pointer to this table.
    StringsTable strings;
    Sphere sphere{7, TrackedString("sphere1"), &strings, 0};
};

TEST_F(SphereTest, DefaultMeshHasSharedPolesAndTriangleFans) {
    const geo::Detail& d = cook();
    // The default is 13 rows by 24 columns. Two shared poles and 11 rings make 2 + 11 * 24 = 266
    // points, and 12 bands of 24 cells make 288 primitives. The two end bands are triangles and
    // the other ten quadrilaterals: 48 * 3 + 240 * 4 = 1104 vertices.
    ASSERT_EQ(d.pointCount(), 266);
    ASSERT_EQ(d.primitiveCount(), 288);
    EXPECT_EQ(d.vertexCount(), 1104);
    expectNear(position(d, 0), {0, 1, 0}, 1e-6);
    expectNear(position(d, 1), {0, -1, 0}, 1e-6);
    // The first ring lies 180 / 12 = 15 degrees from the pole, so its radius is sin 15 = 0.258819
    // and its height cos 15 = 0.965926. The next column turns another 15 degrees, towards negative
    // z.
    expectNear(position(d, 2), {0.258819, 0.965926, 0}, 1e-6);
    expectNear(position(d, 3), {0.25, 0.965926, -0.0669873}, 1e-6);
    EXPECT_EQ(primPoints(d, 0), (Points{0, 3, 2}));
    // Primitive 24 is the first cell after the top fan and joins the ring starting at point 2 to
    // the one starting at 2 + 24 = 26.
    EXPECT_EQ(primPoints(d, 24), (Points{2, 3, 27, 26}));
    // The last triangle closes the bottom fan: it goes from the last point, 265, back to the first
    // of its ring, 242, and then to the lower pole.
    EXPECT_EQ(primPoints(d, 287), (Points{265, 242, 1}));
    expectOutward(d, {0, 0, 0});
}

TEST_F(SphereTest, UniquePolePoints) {
    setParm(sphere, "upole", 0, 1);
    const geo::Detail& d = cook();
    // Each pole becomes a full row of 24 points, so the count is 13 * 24 = 312. Every cell then
    // has four separate point numbers, giving 288 * 4 = 1152 vertices even though points 0 and 1
    // coincide.
    ASSERT_EQ(d.pointCount(), 312);
    ASSERT_EQ(d.primitiveCount(), 288);
    EXPECT_EQ(d.vertexCount(), 1152);
    EXPECT_EQ(primPoints(d, 0), (Points{0, 1, 25, 24}));
    EXPECT_EQ(position(d, 0), position(d, 1));
}

struct MeshCase {
    const char* name;
    int surftype, rows, cols;
    bool upole, triangularpoles;
    int64_t points, prims, vertices;
    // Only the leading primitives are listed, enough to fix the winding, the diagonal and the
    // order of sections.
    std::vector<Points> first;
    bool closed;
};

class SphereMeshTest : public SphereTest, public testing::WithParamInterface<MeshCase> {};

TEST_P(SphereMeshTest, BuildsTheSectionsOfTheMode) {
    const MeshCase& c = GetParam();
    setParm(sphere, "surftype", 0, c.surftype);
    setParm(sphere, "rows", 0, c.rows);
    setParm(sphere, "cols", 0, c.cols);
    setParm(sphere, "upole", 0, c.upole);
    setParm(sphere, "triangularpoles", 0, c.triangularpoles);
    const geo::Detail& d = cook();
    EXPECT_EQ(d.pointCount(), c.points);
    // Asserted rather than expected, so the reads below never run with fewer primitives than the
    // case lists.
    ASSERT_EQ(d.primitiveCount(), c.prims);
    EXPECT_EQ(d.vertexCount(), c.vertices);
    for (std::size_t i = 0; i < c.first.size(); ++i) {
        EXPECT_EQ(primPoints(d, static_cast<int64_t>(i)), c.first[i]) << i;
    }
    int64_t next = 0;
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        // Vertices must be packed without gaps, each primitive starting where the previous one
        // ended.
        EXPECT_EQ(d.primitiveInfo(prim).start, next);
        // In mode 2 the ring polylines come first and are closed, while the pole-to-pole columns
        // after them are open. With 4 rows, primitives 0 and 1 are closed and the rest are not.
        EXPECT_EQ(d.primitiveInfo(prim).closed, c.closed || (c.surftype == 2 && prim < c.rows - 2)) << prim;
        next += d.primitiveInfo(prim).vertexCount;
    }
    // Modes below 3 make lines, which have no facing to test. Unique pole points are skipped, one
    // row of cols at each end.
    if (c.surftype >= 3) {
        expectOutward(d, {0, 0, 0}, 1.0, c.upole ? c.cols : 0);
    }
}

// The counts can be worked by hand. TrianglesFan has 4 rows and 4 columns: 2 + 2 * 4 = 10 points,
// two fans of 4 and a middle band of 4 split cells, so 16 triangles. RowCol has 2 rings of 3 and 3
// columns of 4, so 18 vertices. Rows still has 14 points, although no row uses the two poles.
INSTANTIATE_TEST_SUITE_P(
    Modes, SphereMeshTest,
    testing::Values(
        MeshCase{"QuadsSquarePoles", 4, 13, 24, false, false, 266, 288, 1152, {{0, 0, 3, 2}}, true},
        MeshCase{"ThreeRowsFan",
                 4,
                 3,
                 5,
                 false,
                 true,
                 7,
                 10,
                 30,
                 {{0, 3, 2}, {0, 4, 3}, {0, 5, 4}, {0, 6, 5}, {0, 2, 6}, {2, 3, 1}},
                 true},
        MeshCase{"TrianglesFan",
                 3,
                 4,
                 4,
                 false,
                 false,
                 10,
                 16,
                 48,
                 {{0, 3, 2}, {0, 4, 3}, {0, 5, 4}, {0, 2, 5}, {2, 3, 7}, {2, 7, 6}},
                 true},
        MeshCase{"AltTrianglesUniquePoles",
                 5,
                 3,
                 3,
                 true,
                 true,
                 9,
                 12,
                 36,
                 {{0, 1, 4}, {0, 4, 3}, {1, 2, 4}, {2, 5, 4}},
                 true},
        MeshCase{"RevTrianglesUniquePoles", 6, 3, 3, true, false, 9, 12, 36, {{0, 1, 3}, {1, 4, 3}}, true},
        MeshCase{
            "Rows", 0, 5, 4, false, true, 14, 3, 12, {{2, 3, 4, 5}, {6, 7, 8, 9}, {10, 11, 12, 13}}, true},
        MeshCase{"Cols", 1, 4, 3, false, true, 8, 3, 12, {{0, 2, 5, 1}, {0, 3, 6, 1}, {0, 4, 7, 1}}, false},
        MeshCase{"RowCol",
                 2,
                 4,
                 3,
                 false,
                 true,
                 8,
                 5,
                 18,
                 {{2, 3, 4}, {5, 6, 7}, {0, 2, 5, 1}, {0, 3, 6, 1}, {0, 4, 7, 1}},
                 false}),
    [](const testing::TestParamInfo<MeshCase>& info) { return info.param.name; });

// Rows 2 and cols 1 rise to 3 and freq 0 to 1, while surftype 9 comes down to 6. The frequency
// shows only once the type is switched, hence the second comparison.
TEST_F(SphereTest, CountsAreClampedUpwards) {
    setParm(sphere, "rows", 0, 2);
    setParm(sphere, "cols", 0, 1);
    setParm(sphere, "freq", 0, 0);
    setParm(sphere, "surftype", 0, 9);
    geo::generators::SphereShape p;
    p.rows = 3;
    p.cols = 3;
    p.surftype = 6;
    expectCooksAs(p);
    setParm(sphere, "type", 0, 0);
    p.type = 0;
    p.freq = 1;
    expectCooksAs(p);
}

// The counts follow 10f² + 2 points and 20f² triangles, so frequency 5 gives 252 and 500.
struct GeodesicCase {
    int freq, orient;
    int64_t points, prims;
};

class SphereGeodesicTest : public SphereTest, public testing::WithParamInterface<GeodesicCase> {};

TEST_P(SphereGeodesicTest, GeodesicFacesOutwardInEveryOrientation) {
    setParm(sphere, "type", 0, 0);
    setParm(sphere, "freq", 0, GetParam().freq);
    setParm(sphere, "orient", 0, GetParam().orient);
    setParm(sphere, "r", 1, 30);
    setParm(sphere, "t", 0, 2);
    const geo::Detail& d = cook();
    EXPECT_EQ(d.pointCount(), GetParam().points);
    EXPECT_EQ(d.primitiveCount(), GetParam().prims);
    EXPECT_EQ(d.vertexCount(), 3 * GetParam().prims);
    // The centre is the translation (2, 0, 0), because the rotation about y is applied before it
    // and leaves it in place.
    expectOutward(d, {2, 0, 0});
}

INSTANTIATE_TEST_SUITE_P(Frequencies, SphereGeodesicTest,
                         testing::Values(GeodesicCase{1, 1, 12, 20}, GeodesicCase{2, 0, 42, 80},
                                         GeodesicCase{3, 2, 92, 180}, GeodesicCase{5, 1, 252, 500}));

TEST_F(SphereTest, GeodesicPointsFollowTheLatticeThroughTheOrientation) {
    setParm(sphere, "type", 0, 0);
    setParm(sphere, "freq", 0, 1);
    const geo::Detail& y = cook();
    expectNear(position(y, 0), {0, 0, -1}, 1e-6);
    // These are 2/√5 and 1/√5. In this default orientation the local axes are the world axes, so
    // the values serve as the reference for the two cooks below.
    expectNear(position(y, 1), {0, 0.894427, -0.447214}, 1e-6);
    setParm(sphere, "orient", 0, 0);
    const geo::Detail& x = cook();
    // Local x goes to -Z, local y to +X and local z to -Y.
    expectNear(position(x, 0), {0, 1, 0}, 1e-6);
    expectNear(position(x, 1), {0.894427, 0.447214, 0}, 1e-6);
    setParm(sphere, "orient", 0, 2);
    const geo::Detail& z = cook();
    // Local y has gone to +Z and local z to -Y, turning (0, 0.894427, -0.447214) into this.
    expectNear(position(z, 1), {0, 0.447214, 0.894427}, 1e-6);
}

TEST_F(SphereTest, RadiiActAlongWorldAxesBeforeTheRotation) {
    setParm(sphere, "orient", 0, 0);
    setParm(sphere, "rad", 0, 2);
    setParm(sphere, "rad", 1, 3);
    setParm(sphere, "rad", 2, 4);
    setParm(sphere, "scale", 0, 0.5);
    setParm(sphere, "t", 2, 1);
    const geo::Detail& d = cook();
    // This orientation puts the pole on +X, where the world x radius applies: 2 * 0.5 = 1, then
    // the offset of 1 in z. Had the radii acted on local axes first, the y radius would have given
    // 1.5.
    expectNear(position(d, 0), {1, 0, 1}, 1e-6);
    setParm(sphere, "r", 2, 90);
    const geo::Detail& r = cook();
    // A quarter turn about z takes the pole from +X to +Y. The offset in z is added afterwards,
    // and the length of 1 shows that the radii were not applied again to the turned axes.
    expectNear(position(r, 0), {0, 1, 1}, 1e-6);
}

TEST_F(SphereTest, NegativeRadiusMirrorsAndReversesTheWinding) {
    setParm(sphere, "rad", 0, -1);
    // Mirroring one axis leaves the point order of each primitive as it was, so the computed
    // normals turn inward.
    expectOutward(cook(), {0, 0, 0}, -1.0);
}

TEST_F(SphereTest, FitsAroundTheBoundingSphereOfItsInput) {
    sop_test::SourceSop source(&strings, 3);
    geo::Detail& in = *source.outputGeo(0);
    in.setPointCount(3);
    auto& p = std::get<geo::PageAttribute<float>>(in.P()->values);
    // The first and last points are 6 apart and set the accurate sphere: centre (0, -2, 0), radius
    // 3. The middle one is √8, about 2.83, from that centre and so already inside.
    const float at[3][3] = {{3, -2, 0}, {2, 0, 0}, {-3, -2, 0}};
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 3; ++c) {
            p.set(i, c, at[i][c]);
        }
    }
    ASSERT_TRUE(sphere.connect(0, &source, 0));
    // These values would visibly move, stretch or turn the sphere. They have to be ignored while
    // the input has points, and reappear once it is empty.
    setParm(sphere, "rad", 0, 7);
    setParm(sphere, "t", 0, 9);
    setParm(sphere, "r", 0, 45);
    setParm(sphere, "scale", 0, 3);

    math::Vec3<float> centre;
    float radius = 0;
    geo::generators::boundingSphere(in, true, centre, radius);
    EXPECT_NEAR(centre.x, 0, 1e-6);
    EXPECT_NEAR(centre.y, -2, 1e-6);
    EXPECT_NEAR(radius, 3, 1e-6);
    // Centred on the bounding sphere, its radius on every axis, unrotated, unscaled.
    expectCooksAs(fitted(centre, radius));
    expectNear(position(cook(), 0), {0, 1, 0}, 1e-6);

    setParm(sphere, "accurate", 0, 0);
    geo::generators::boundingSphere(in, false, centre, radius);
    EXPECT_NEAR(centre.x, 0.3, 1e-6);
    EXPECT_NEAR(centre.y, -1.4, 1e-6);
    // The quick fit may be larger than needed. Its radius reaches the farthest point, (-3, -2, 0):
    // √(3.3² + 0.6²) = 3.354102.
    EXPECT_NEAR(radius, 3.354102, 1e-6);
    expectCooksAs(fitted(centre, radius));
    expectLikeFresh("fitted");

    // An empty input offers nothing to fit, so the node falls back to its own parameters although
    // it is still connected.
    in.setPointCount(0);
    geo::generators::SphereShape own;
    own.rad[0] = 7;
    own.t[0] = 9;
    own.r[0] = 45;
    own.scale = 3;
    expectCooksAs(own);
}

TEST_F(SphereTest, FittedSphereFollowsItsInput) {
    sop_test::SourceSop source(&strings, 3);
    geo::Detail& in = *source.outputGeo(0);
    in.setPointCount(2);
    auto& p = std::get<geo::PageAttribute<float>>(in.P()->values);
    // Only one coordinate is written; the others are expected to start at zero. The points (0, 0,
    // 0) and (2, 0, 0) give centre (1, 0, 0) and radius 1, which puts the pole at (1, 1, 0).
    p.set(1, 0, 2.0f);
    ASSERT_TRUE(sphere.connect(0, &source, 0));
    const geo::Detail& d = cook();
    expectNear(position(d, 0), {1, 1, 0}, 1e-6);
    const geo::TopologySignature topology = d.topologySignature();

    // Both points rise by 5, so the centre moves and the radius stays. The source is edited in
    // place after connecting, and the next cook must pick that up while keeping the topology
    // signature.
    p.set(0, 1, 5.0f);
    p.set(1, 1, 5.0f);
    cook();
    EXPECT_EQ(d.topologySignature(), topology);
    expectNear(position(d, 0), {1, 6, 0}, 1e-6);
    expectLikeFresh("moved input");

    // The points are now 6 apart: centre (3, 5, 0), radius 3, pole at (3, 8, 0).
    p.set(1, 0, 6.0f);
    cook();
    expectNear(position(d, 0), {3, 8, 0}, 1e-6);
    expectLikeFresh("grown input");
}

TEST_F(SphereTest, BoundingSphereWalksThePointsOfThePrimitives) {
    geo::Detail d(&strings);
    d.setPointCount(4);
    auto& p = std::get<geo::PageAttribute<float>>(d.P()->values);
    const float at[4][3] = {{0, 0, 0}, {10, 0, 0}, {100, 100, 100}, {0, 4, 0}};
    for (int i = 0; i < 4; ++i) {
        for (int c = 0; c < 3; ++c) {
            p.set(i, c, at[i][c]);
        }
    }
    // Point 2 is used by no primitive and so is left out.
    d.setVertexAndPrimitiveCounts(3, 1);
    d.setPrimitive(0, 0, 3, true);
    d.setVertexPoint(0, 0);
    d.setVertexPoint(1, 1);
    d.setVertexPoint(2, 3);
    math::Vec3<float> centre;
    float radius = 0;
    geo::generators::boundingSphere(d, true, centre, radius);
    // The widest pair is (10, 0, 0) and (0, 4, 0); every point lies within it.
    EXPECT_NEAR(centre.x, 5, 1e-6);
    EXPECT_NEAR(centre.y, 2, 1e-6);
    // The distance between the pair is √(10² + 4²), and half of it is about 5.385. The origin lies
    // at exactly that distance from the centre, so the check below needs its small allowance for
    // rounding.
    EXPECT_NEAR(radius, std::sqrt(116.0) / 2, 1e-5);
    for (const int i : {0, 1, 3}) {
        EXPECT_LE(std::hypot(at[i][0] - centre.x, at[i][1] - centre.y, at[i][2] - centre.z), radius + 1e-5);
    }
}

TEST_F(SphereTest, HugeCountsFailTheCookAndKeepTheOutput) {
    cook();
    for (const char* name : {"rows", "freq"}) {
        // The type must match the count under test, since rows matter only to the mesh and freq
        // only to the geodesic sphere.
        setParm(sphere, "type", 0, name[0] == 'r' ? 1 : 0);
        setParm(sphere, name, 0, 1e300);
        setParm(sphere, "cols", 0, 1e300);
        EXPECT_EQ(cookFailure(sphere), "Too many points.") << name;
        // 266 is the point count from the first cook, so a failed cook must leave earlier output
        // untouched. The restored values are not cooked inside the loop, which means the second
        // failure is checked against that same output.
        EXPECT_EQ(sphere.outputGeo(0)->pointCount(), 266) << name;
        setParm(sphere, name, 0, name[0] == 'r' ? 13 : 2);
        setParm(sphere, "cols", 0, 24);
    }
    // The loop ends on the geodesic type, so the mesh is selected again before checking that a
    // failure doesn't spoil the next successful cook.
    setParm(sphere, "type", 0, 1);
    cook();
    expectLikeFresh("after failures");
}

}  // namespace
}  // namespace zv
