/*
 * Checks how the front of an extrusion is placed: the axes and centres of each cluster, the twist,
 * the front transform and the resulting front positions. Most tests build a small input in a rig,
 * run clusters, directions and front placement in that order, and read the cluster and positions
 * from the scratch. Two tests call the search for the smallest enclosing rectangle directly, with
 * degenerate points and with stop requests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/math/xform.h"
#include "core/type_info.h"
#include "geo/extrude/clusters.h"
#include "geo/extrude/directions.h"
#include "geo/extrude/extrude_rig.h"
#include "geo/extrude/frames.h"
#include "support/stop_requests.h"

namespace zv::geo::extrude::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

void expectFrameVec(const math::Vec3d& a, const math::Vec3d& b, double tolerance = 1e-12) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Each step reads what the one before left in the scratch, so the order is fixed. Calling this
// again on the same rig rebuilds the clusters, which lets a test change a setting and rerun.
void runFrames(Rig& rig) {
    buildClusters(rig.input, rig.fs.splitComponents, rig.s);
    ASSERT_TRUE(computeDirections(rig.input, rig.fs, rig.s, rig.message));
    placeFronts(rig.input, rig.fs, rig.s);
}

TEST(ExtrudeFrames, TwoByOneRectangle) {
    Rig rig;
    setPolygons(rig.input, {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
    rig.select();
    // Rings between base and front read the base centre.
    rig.fs.divisions = 2;
    runFrames(rig);
    const Cluster& c = rig.s.clusters[0];
    // The three axes are right-handed: axisX cross axisY is (0, 0, -1), the face normal. Here
    // axisY runs along the side of length 2 and axisX along the side of length 1.
    EXPECT_EQ(c.axisZ, (math::Vec3d{0, 0, -1}));
    expectFrameVec(c.axisX, {0, -1, 0});
    expectFrameVec(c.axisY, {-1, 0, 0});
    expectFrameVec(c.baseCentre, {1, 0.5, 0});
}

TEST(ExtrudeFrames, BaseCentreOnlyWhereRead) {
    Rig rig;
    setPolygons(rig.input, {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
    rig.select();
    runFrames(rig);
    // With one division and no other reader the centre is not computed and stays at zero; the true
    // centre would be (1, 0.5, 0).
    EXPECT_EQ(rig.s.clusters[0].baseCentre, (math::Vec3d{0, 0, 0}));
}

// Each step that reads a centre finds it: the front's area centre (the
// pivot) for the end thickness, the rings, the twist, the front transform,
// the side texture coordinates and the spine; the base's for the rings, the
// side texture coordinates and the spine. A rectangle and a grid of more
// points than the serial sums take, extruded by 1 along -z.
TEST(ExtrudeFrames, EveryReaderOfTheCentresFindsThem) {
    struct Case {
        const char* what;
        void (*set)(Rig&);
        bool readsBase;
    };
    const Case cases[] = {
        {"end thickness 2", [](Rig& r) { r.fs.endThickness = 2; }, false},
        {"end thickness 0.5", [](Rig& r) { r.fs.endThickness = 0.5; }, false},
        {"two divisions", [](Rig& r) { r.fs.divisions = 2; }, true},
        {"twist", [](Rig& r) { r.fs.twistDegrees = 10; }, false},
        {"front transform",
         [](Rig& r) {
             math::XformParms x;
             x.translate[0] = 0.25;
             r.fs.frontXform = math::buildXform(x);
             r.fs.xformFront = true;
         },
         false},
        {"side texture coordinates",
         [](Rig& r) {
             r.input.addAttribute(AttributeOwner::Vertex, "uv", Storage::Float, 3, kTypeInfoTexture, nullptr);
             r.fs.generateUVs = true;
         },
         true},
        {"spine",
         [](Rig& r) {
             r.s.spinePoints = {{0, 0, 0}, {0, 0, -1}};
         },
         true},
    };
    struct Input {
        const char* what;
        void (*set)(Detail&);
        math::Vec3d base;
        double tolerance;
    };
    const Input inputs[] = {
        {"rectangle",
         [](Detail& d) {
             setPolygons(d, {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
         },
         {1, 0.5, 0},
         1e-12},
        {"large grid", [](Detail& d) { setGrid(d, 100, 90); }, {50, 45, 0}, 1e-9},
    };
    for (const Input& input : inputs) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(input.what) + ", " + c.what);
            Rig rig;
            input.set(rig.input);
            // The input has to be filled before this, because select() sizes its mask by the
            // primitive count.
            rig.select();
            rig.fs.distance = 1;
            c.set(rig);
            runFrames(rig);
            const Cluster& cluster = rig.s.clusters[0];
            // The faces point down -z and the distance is 1, so the pivot lies one unit below the
            // base centre. The large grid has a looser tolerance for the rounding of its long
            // sums.
            expectFrameVec(cluster.pivot, input.base + math::Vec3d{0, 0, -1}, input.tolerance);
            // Twist and thickness work about the pivot and leave the centre there; the front
            // transform translates it, so that case is left out.
            if (!rig.fs.xformFront) {
                EXPECT_EQ(cluster.frontCentre, cluster.pivot);
            }
            if (c.readsBase) {
                expectFrameVec(cluster.baseCentre, input.base, input.tolerance);
            }
        }
    }
}

TEST(ExtrudeFrames, DegenerateBoundariesFallBackToTheFirstEdge) {
    TrackedVector<math::Vec3d> hull;
    // Collinear points leave a flat hull along their line.
    TrackedVector<math::Vec3d> collinear = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    // The passed edge runs along y, yet the line of the points wins. Either sense along that line
    // is accepted, hence the absolute value.
    const math::Vec3d along = minimumRectangleDirection(collinear, {0, 1, 0}, hull);
    EXPECT_NEAR(std::fabs(along.x), 1, 1e-12);
    EXPECT_NEAR(along.y, 0, 1e-12);
    TrackedVector<math::Vec3d> repeated = {{0, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}};
    expectFrameVec(minimumRectangleDirection(repeated, {1, 0, 0}, hull), {1, 0, 0});
    // The search drops duplicates in the caller's own vector, leaving two points. Two points span
    // no hull, so the passed edge comes back and not their diagonal.
    EXPECT_EQ(repeated.size(), 2u);
    // Positions that are not numbers sort last and leave no crash behind.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Every third entry becomes a number, including the last, as 63 is 3 * 21. Finding a NaN at
    // the back after the call therefore shows that the sort moved it there.
    TrackedVector<math::Vec3d> broken(64, math::Vec3d{nan, nan, 0});
    for (size_t i = 0; i < broken.size(); i += 3) {
        broken[i] = {static_cast<double>(i % 7), static_cast<double>(i % 5), 0};
    }
    minimumRectangleDirection(broken, {1, 0, 0}, hull);
    EXPECT_TRUE(std::isnan(broken.back().x));
    // A rotated square's rectangle runs along its edges.
    TrackedVector<math::Vec3d> diamond = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    // Along its edges the square fills a rectangle of area sqrt(2) * sqrt(2) = 2, while the box
    // along the passed edge has area 4.
    const math::Vec3d d = minimumRectangleDirection(diamond, {1, 0, 0}, hull);
    EXPECT_NEAR(std::fabs(d.x), std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(std::fabs(d.y), std::sqrt(0.5), 1e-12);
}

// 2000 points on a circle, every one on the hull: each hull edge measures
// every hull point, four million measures in all. A stop fails the search;
// one never requested gives the direction of a search without a stop.
TEST(ExtrudeFrames, RectangleSearchStopsBetweenRunsOfMeasures) {
    const auto circle = [] {
        TrackedVector<math::Vec3d> points;
        for (int i = 0; i < 2000; ++i) {
            const double a = 2 * kPi * i / 2000;
            points.push_back({std::cos(a), std::sin(a), 0});
        }
        return points;
    };
    TrackedVector<math::Vec3d> hull;
    TrackedVector<math::Vec3d> points = circle();
    const math::Vec3d whole = minimumRectangleDirection(points, {1, 0, 0}, hull);
    // A count of 0 stops the search at its first look; 3 lets some looks pass, so the search has
    // to keep polling once it is under way.
    for (const int64_t polls : {0, 3}) {
        const zv::test::StopAfterPolls asked(polls);
        // The points are made afresh for each search because the search reorders its input. The
        // hull is shared, so a search must also cope with what a stopped one left in it.
        points = circle();
        EXPECT_TRUE(zv::test::stopsInterrupted([&] {
            minimumRectangleDirection(points, {1, 0, 0}, hull, asked.stop());
        })) << polls;
    }
    const zv::test::StopAfterPolls never(1 << 30);
    points = circle();
    EXPECT_EQ(minimumRectangleDirection(points, {1, 0, 0}, hull, never.stop()), whole);
}

TEST(ExtrudeFrames, TwistTurnsTheFrontAboutItsCentre) {
    Rig rig;
    setGrid(rig.input, 1, 1);
    rig.select();
    rig.fs.distance = 1;
    rig.fs.twistDegrees = 90;
    runFrames(rig);
    const Cluster& c = rig.s.clusters[0];
    EXPECT_NEAR(c.totalRotation, kPi / 2, 1e-12);
    expectFrameVec(c.frontCentre, {0.5, 0.5, -1});
    // About -z by a quarter turn: (0, 0) goes to (0, 1).
    expectFrameVec(rig.s.frontPositions[0], {0, 1, -1}, 1e-9);

    // The twist of 90 degrees is still set, so a rotation of 0 shows both that this switch turns
    // it off and that the rerun keeps nothing of the earlier angle.
    rig.fs.rotatingFrame = false;
    runFrames(rig);
    EXPECT_EQ(rig.s.clusters[0].totalRotation, 0);
}

TEST(ExtrudeFrames, FrontTransformSpaces) {
    struct Case {
        const char* what;
        bool global;
        bool flipped;
        double degrees;
        double expected;
    };
    const Case cases[] = {
        {"global, +z", true, false, 30, 30},
        {"global, -z", true, true, 30, -30},
        {"local", false, false, 30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        setGrid(rig.input, 1, 1);
        // The grid's quad faces -z. Listing the corners the other way round gives the +z normal
        // that the cases not flipped need.
        if (!c.flipped) {
            setPolygons(rig.input, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 1, 2, 3}});
        }
        rig.select();
        math::XformParms x;
        x.rotate[2] = c.degrees;
        rig.fs.frontXform = math::buildXform(x);
        rig.fs.xformFront = true;
        rig.fs.globalSpace = c.global;
        runFrames(rig);
        const Cluster& cl = rig.s.clusters[0];
        EXPECT_EQ(cl.axisZ.z, c.flipped ? -1 : 1);
        // The rotation is measured about the cluster's own axisZ. A global turn of 30 degrees
        // about +z therefore counts as -30 when axisZ is -z, while a local turn is already given
        // about that axis.
        EXPECT_NEAR(cl.totalRotation, c.expected * kPi / 180, 1e-9);
    }
}

TEST(ExtrudeFrames, LocalTranslationMovesAlongTheNormal) {
    Rig rig;
    setGrid(rig.input, 1, 1);
    rig.select();
    math::XformParms x;
    x.translate[2] = 1;
    rig.fs.frontXform = math::buildXform(x);
    rig.fs.xformFront = true;
    rig.fs.twistDegrees = 10;
    runFrames(rig);
    const Cluster& c = rig.s.clusters[0];
    // Local z is the face normal, so a translation of 1 moves the centre from (0.5, 0.5, 0) to
    // (0.5, 0.5, -1). The twist is about the same axis, so it adds no height and its angle stays
    // at 10 degrees.
    expectFrameVec(c.frontCentre, c.pivot + c.axisZ);
    EXPECT_NEAR(c.totalRotation, 10 * kPi / 180, 1e-12);
    for (const math::Vec3d& f : rig.s.frontPositions) {
        EXPECT_NEAR(f.z, -1, 1e-12);
    }
}

TEST(ExtrudeFrames, LocalCentreIsThePivot) {
    Rig rig;
    setGrid(rig.input, 1, 1);
    rig.select();
    Attribute* ctr =
        rig.input.addAttribute(AttributeOwner::Primitive, "localctr", Storage::Float, 3, 0, nullptr);
    ctr->setFromDouble(0, 0, 0);
    ctr->setFromDouble(0, 1, 0);
    rig.fs.locals.centre = findLocalAttrib(rig.input, "localctr", 3);
    rig.fs.twistDegrees = 180;
    runFrames(rig);
    // Without the attribute the pivot would be the square's centre, (0.5, 0.5, 0), and a half turn
    // would only swap its corners.
    expectFrameVec(rig.s.clusters[0].pivot, {0, 0, 0});
    // The point (1, 1) turned half about the origin.
    expectFrameVec(rig.s.frontPositions[2], {-1, -1, 0}, 1e-9);
}

}  // namespace
}  // namespace zv::geo::extrude::test
