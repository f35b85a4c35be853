/*
 * Tests the extrusion of open curves: placeCurveFronts gives each curve a cluster with its front
 * positions and local frame, and placeCurveRings then fills in the rings between base and front.
 * CurveRig adds curve settings to the shared Rig; a test loads curves, changes settings, places
 * the fronts and, where rings matter, places those afterwards. Expected values are worked by hand
 * from short curves, mostly at a distance of 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geo/extrude/curve_fronts.h"
#include "geo/extrude/curve_rings.h"
#include "geo/extrude/extrude_rig.h"

namespace zv::geo::extrude::test {
namespace {

using Dirs = std::vector<std::array<double, 3>>;

// The defaults give a front exactly 1 away, with no scaling or twist, so a test sets only what it
// examines.
struct CurveRig : Rig {
    CurveRig() {
        cs.distance = 1;
        cs.outputFront = true;
        cs.outputSide = true;
        cs.rotatingFrame = true;
        cs.thicknessProfile = [](double) {
            return 1.0;
        };
        cs.twistProfile = [](double) {
            return 0.0;
        };
    }
    void curves(const Points& points, const Polygons& polylines) {
        // The last argument leaves the polylines open; every primitive is then listed as a curve
        // to extrude.
        setPolygons(input, points, polylines, false);
        s.curvePrims.clear();
        for (int32_t p = 0; p < input.primitiveCount(); ++p) {
            s.curvePrims.push_back(p);
        }
    }
    // A failed assertion here only returns from place(), and the test itself runs on.
    void place() { ASSERT_TRUE(placeCurveFronts(input, cs, s, message)) << message; }
    // The front point of curve vertex v of the first curve.
    Vec3d front(int32_t v) const {
        const Cluster& c = s.clusters[0];
        // Front points are listed from the last vertex to the first, so with three points vertex 0
        // is at offset 2.
        return s.frontPositions[static_cast<size_t>(c.firstPoint + c.pointCount - 1 - v)];
    }
    CurveSettings cs;
};

// Ring positions are stored in single precision: they take tolerance 1e-6.
void expectVec(const Vec3d& actual, const std::array<double, 3>& expected, const char* what,
               double tolerance = 1e-9) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.x, expected[0], tolerance);
    EXPECT_NEAR(actual.y, expected[1], tolerance);
    EXPECT_NEAR(actual.z, expected[2], tolerance);
}

TEST(CurveFrontsTest, OffsetDirectionPerVertex) {
    struct Case {
        const char* what;
        Points points;
        bool pointNormal;
        Dirs offsets;  // front minus source, per curve vertex
    };
    const Points ccw = {{0, 0, 0}, {1, 0, 0}, {1, 0, -1}};
    const Points turnBack = {{0, 0, -1}, {0, 0, 0}, {2, 0, 0}, {1, 0, 0}};
    const Points closedEnds = {{0, 0, 0}, {1, 0, 0}, {1, 0, -1}, {0, 0, -1}, {0, 0, 0}};
    // A straight line has no plane, so its offset is a world axis, the same in both modes. At a
    // corner the offsets of both edges add up: (0, 0, 1) and (1, 0, 0) give (1, 0, 1), which keeps
    // each edge at distance 1. On a turn back they cancel, and the outgoing edge decides.
    // Coincident ends stay an open curve, so each end uses only its own edge.
    const Case cases[] = {
        {"line along x", {{0, 0, 0}, {1, 0, 0}}, false, {{0, 1, 0}, {0, 1, 0}}},
        {"line along y", {{0, 0, 0}, {0, 1, 0}}, false, {{1, 0, 0}, {1, 0, 0}}},
        {"line along z", {{0, 0, 0}, {0, 0, 1}}, false, {{0, 1, 0}, {0, 1, 0}}},
        {"line along x, point normal", {{0, 0, 0}, {1, 0, 0}}, true, {{0, 1, 0}, {0, 1, 0}}},
        {"line along y, point normal", {{0, 0, 0}, {0, 1, 0}}, true, {{1, 0, 0}, {1, 0, 0}}},
        {"line along z, point normal", {{0, 0, 0}, {0, 0, 1}}, true, {{0, 1, 0}, {0, 1, 0}}},
        {"counter-clockwise, in plane", ccw, false, {{0, 0, 1}, {1, 0, 1}, {1, 0, 0}}},
        {"counter-clockwise, down", ccw, true, {{0, -1, 0}, {0, -1, 0}, {0, -1, 0}}},
        {"turn back takes the outgoing edge",
         turnBack,
         false,
         {{-1, 0, 0}, {-1, 0, 1}, {0, 0, -1}, {0, 0, -1}}},
        {"coincident ends", closedEnds, false, {{0, 0, 1}, {1, 0, 1}, {1, 0, -1}, {-1, 0, -1}, {-1, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurveRig rig;
        rig.cs.extrusionMode = c.pointNormal ? kPointNormal : kPrimitiveNormal;
        std::vector<int64_t> ids;
        for (size_t i = 0; i < c.points.size(); ++i) {
            ids.push_back(static_cast<int64_t>(i));
        }
        rig.curves(c.points, {ids});
        rig.place();
        for (size_t v = 0; v < c.offsets.size(); ++v) {
            const Vec3d p{c.points[v][0], c.points[v][1], c.points[v][2]};
            expectVec(rig.front(static_cast<int32_t>(v)) - p, c.offsets[v], "offset");
        }
    }
}

TEST(CurveFrontsTest, ListsRunInReverseVertexOrder) {
    CurveRig rig;
    rig.curves({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {5, 5, 5}, {6, 5, 5}}, {{0, 1, 2}, {3, 4}});
    rig.place();
    // Each curve is reversed on its own, while the curves keep their order: the second one starts
    // at 3 with points 4, 3.
    EXPECT_EQ(std::vector<int32_t>(rig.s.frontSrcPoints.begin(), rig.s.frontSrcPoints.end()),
              (std::vector<int32_t>{2, 1, 0, 4, 3}));
    EXPECT_EQ(std::vector<int32_t>(rig.s.frontSrcVertices.begin(), rig.s.frontSrcVertices.end()),
              (std::vector<int32_t>{2, 1, 0, 4, 3}));
    ASSERT_EQ(rig.s.clusters.size(), 2u);
    EXPECT_EQ(rig.s.clusters[1].firstPoint, 3);
    EXPECT_EQ(rig.s.clusters[1].pointCount, 2);
}

TEST(CurveFrontsTest, PointNormalAttributeAndLocalScales) {
    CurveRig rig;
    rig.curves({{0, 0, 0}, {1, 0, 0}}, {{0, 1}});
    Attribute* n = rig.input.addAttribute(AttributeOwner::Point, "N", Storage::Float, 3, 0, nullptr);
    // Only point 0 gets a normal, and its length scales the offset to 2. Point 1 keeps a zero
    // normal and stays on the curve.
    n->setFromDouble(0, 2, 2);
    rig.cs.extrusionMode = kPointNormal;
    rig.cs.pointNormalSource = kExisting;
    rig.place();
    expectVec(rig.front(0), {0, 0, 2}, "length 2");
    expectVec(rig.front(1), {1, 0, 0}, "length 0");

    Attribute* flat = rig.input.addAttribute(AttributeOwner::Point, "flat", Storage::Float, 2, 0, nullptr);
    ASSERT_NE(flat, nullptr);
    rig.cs.pointNormalSource = kNormalAttribute;
    rig.cs.pointNormalAttrib = TrackedString("flat");
    // A normal needs three components; with two, placing fails and names the attribute.
    EXPECT_FALSE(placeCurveFronts(rig.input, rig.cs, rig.s, rig.message));
    EXPECT_EQ(std::string_view(rig.message), "Invalid point normal attribute \"flat\".");

    // In this mode the attribute name set above no longer matters, and placing succeeds again.
    rig.cs.extrusionMode = kPrimitiveNormal;
    Attribute* scale =
        rig.input.addAttribute(AttributeOwner::Primitive, "zscale", Storage::Float, 1, 0, nullptr);
    scale->setFromDouble(0, 0, -1);
    rig.cs.distanceScale = findPrimitiveScale(rig.input, "zscale");
    // The scale attribute starts at 0, and 5 * 0 is raised to the minimum of one division.
    rig.cs.divisions = 5;
    rig.cs.divisionsScaleOn = true;
    Attribute* divs =
        rig.input.addAttribute(AttributeOwner::Primitive, "divsscale", Storage::Float, 1, 0, nullptr);
    rig.cs.divisionsScale = findPrimitiveScale(rig.input, "divsscale");
    rig.input.addAttribute(AttributeOwner::Primitive, "word", Storage::String, 1, 0, nullptr);
    // Text cannot serve as a scale, so the lookup gives null.
    EXPECT_EQ(findPrimitiveScale(rig.input, "word"), nullptr);
    rig.place();
    expectVec(rig.front(0), {0, -1, 0}, "distance scale -1");
    EXPECT_EQ(rig.s.clusters[0].divisions, 1);
    // The settings hold the attribute itself, so the new value counts without another lookup. The
    // product is held at the largest 32-bit integer.
    divs->setFromDouble(0, 0, 1e30);
    rig.place();
    EXPECT_EQ(rig.s.clusters[0].divisions, 2147483647);
}

TEST(CurveFrontsTest, FrameOfAStraightCurveAndItsFallbacks) {
    CurveRig rig;
    rig.curves({{0, 0, 0}, {1, 0, 0}}, {{0, 1}});
    rig.place();
    // The frame is right-handed: y (1, 0, 0) cross z (0, 1, 0) gives x (0, 0, 1). The pivot is the
    // base centre moved by the offset.
    const Cluster& c = rig.s.clusters[0];
    expectVec(c.axisZ, {0, 1, 0}, "z along the offset");
    expectVec(c.axisY, {1, 0, 0}, "y along the last edge");
    expectVec(c.axisX, {0, 0, 1}, "x completes the frame");
    expectVec(c.baseCentre, {0.5, 0, 0}, "base centre");
    expectVec(c.pivot, {0.5, 1, 0}, "pivot");

    CurveRig along;
    along.curves({{0, 0, 0}, {0, 1, 0}}, {{0, 1}});
    along.cs.extrusionMode = kPointNormal;
    along.cs.pointNormalSource = kExisting;
    Attribute* n = along.input.addAttribute(AttributeOwner::Point, "N", Storage::Float, 3, 0, nullptr);
    // The offsets run along the curve itself and leave no second direction for the frame, so x
    // comes from a world axis.
    n->setFromDouble(0, 1, 1);
    n->setFromDouble(1, 1, 1);
    along.place();
    const Cluster& a = along.s.clusters[0];
    expectVec(a.axisZ, {0, 1, 0}, "z along the last edge");
    expectVec(a.axisX, {1, 0, 0}, "x from the world");
    expectVec(a.axisY, {0, 0, -1}, "y completes the frame");

    // Opposite normals add up to zero, so z has to come from the last edge. The cluster is fetched
    // again because placing rebuilds the list.
    n->setFromDouble(1, 1, -1);
    along.place();
    expectVec(along.s.clusters[0].axisZ, {0, 1, 0}, "cancelling directions on a straight curve");
}

TEST(CurveFrontsTest, TwistTurnsTheFrontAndTheRings) {
    for (const bool rotating : {true, false}) {
        SCOPED_TRACE(rotating ? "rotatingframe" : "linear");
        CurveRig rig;
        rig.curves({{-1, 0, 0}, {1, 0, 0}}, {{0, 1}});
        // The twist profile stays 0, so the quarter turn comes from this setting alone and grows
        // evenly with height.
        rig.cs.twistDegrees = 90;
        rig.cs.divisions = 4;
        rig.cs.rotatingFrame = rotating;
        rig.place();
        // The front turns a quarter about +Y around its pivot (0, 1, 0).
        expectVec(rig.front(0), {0, 1, 1}, "front of vertex 0");
        expectVec(rig.front(1), {0, 1, -1}, "front of vertex 1");
        TrackedVector<int32_t> ringFirst;
        placeCurveRings(rig.input, rig.cs, rig.s, ringFirst);
        // Four divisions leave three rings inside, each with two points of three coordinates.
        ASSERT_EQ(rig.s.ringPositions.size(), 3u * 2u * 3u);
        for (int j = 1; j < 4; ++j) {
            const double t = j / 4.0;
            // Ring entry 0 belongs to vertex 1, from (1, 0, 0) to (0, 1, -1).
            const double angle = rotating ? t * 3.14159265358979323846 / 2 : 0.0;
            // With the rotating frame a point keeps its distance of 1 from the axis; at t = 0.5 it
            // is at (0.707, 0.5, -0.707). Otherwise it takes the straight line to the front and
            // passes through (0.5, 0.5, -0.5).
            const std::array<double, 3> expected =
                rotating ? std::array<double, 3>{std::cos(angle), t, -std::sin(angle)}
                         : std::array<double, 3>{1 - t, t, -t};
            const size_t at = static_cast<size_t>(6 * (j - 1));
            expectVec({rig.s.ringPositions[at], rig.s.ringPositions[at + 1], rig.s.ringPositions[at + 2]},
                      expected, "ring point", 1e-6);
        }
    }
}

TEST(CurveFrontsTest, RingsFractionsAndFrontThickness) {
    CurveRig rig;
    rig.curves({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, {{0, 1, 2}});
    rig.cs.divisions = 1;
    // Halves the front only; the base keeps its length of 3.
    rig.cs.thicknessProfile = [](double t) {
        return t == 1.0 ? 0.5 : 1.0;
    };
    rig.cs.generateUVs = true;
    rig.input.addAttribute(AttributeOwner::Vertex, "uv", Storage::Float, 3, 13, nullptr);
    rig.place();
    TrackedVector<int32_t> ringFirst;
    placeCurveRings(rig.input, rig.cs, rig.s, ringFirst);
    EXPECT_TRUE(rig.s.ringSrcPoints.empty());
    EXPECT_EQ(ringFirst.size(), 1u);
    // The centre is at x = 1.5, the edge midpoints weighted by length, (0.5 * 1 + 2 * 2) / 3,
    // where the plain mean would be 4/3. Halving the distance moves x from 0 to 0.75.
    expectVec(rig.front(0), {0.75, 1, 0}, "front scaled to half about its centre");
    ASSERT_EQ(rig.s.baseArcFractions.size(), 3u);
    EXPECT_FLOAT_EQ(rig.s.baseArcFractions[0], 0.0f);
    // Fractions follow the reversed order: from x = 3 the first edge covers 2 of 3.
    EXPECT_FLOAT_EQ(rig.s.baseArcFractions[1], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(rig.s.baseArcFractions[2], 1.0f);
    EXPECT_DOUBLE_EQ(rig.s.loopLengths[0], 3.0);

    CurveRig same;
    // A curve without length must not divide by it: fractions stay 0, and the centre falls back to
    // the plain mean.
    same.curves({{2, 2, 2}, {2, 2, 2}}, {{0, 1}});
    same.cs.generateUVs = true;
    same.input.addAttribute(AttributeOwner::Vertex, "uv", Storage::Float, 3, 13, nullptr);
    same.place();
    placeCurveRings(same.input, same.cs, same.s, ringFirst);
    EXPECT_EQ(same.s.frontArcFractions[1], 0.0f);
    EXPECT_EQ(same.s.loopLengths[1], 0.0);
    expectVec(same.s.clusters[0].baseCentre, {2, 2, 2}, "plain mean");
}

TEST(CurveFrontsTest, FrontTransformInTheFrameAndInTheWorld) {
    struct Case {
        const char* what;
        bool global;
        bool rotate;
        std::array<double, 3> front0;
        std::array<double, 3> centre;
        double rotation;
    };
    // Frame: x (0, 0, 1), y (1, 0, 0), z (0, 1, 0); pivot (0.5, 1, 0).
    const Case cases[] = {
        {"local translation", false, false, {2, 4, 1}, {2.5, 4, 1}, 0},
        {"global translation", true, false, {1, 3, 3}, {1.5, 3, 3}, 0},
        {"local quarter turn", false, true, {0.5, 1, 0.5}, {0.5, 1, 0}, 1.5707963267948966},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurveRig rig;
        rig.curves({{0, 0, 0}, {1, 0, 0}}, {{0, 1}});
        rig.cs.xformFront = true;
        rig.cs.globalSpace = c.global;
        if (c.rotate) {
            // The matrix acts on row vectors: x goes to y and y to -x, and the translation is in
            // row 3. Vertex 0 is at -0.5 along the frame's y and ends at 0.5 along its x, the
            // world's z.
            rig.cs.frontXform(0, 0) = 0;
            rig.cs.frontXform(0, 1) = 1;
            rig.cs.frontXform(1, 0) = -1;
            rig.cs.frontXform(1, 1) = 0;
        } else {
            rig.cs.frontXform(3, 0) = 1;
            rig.cs.frontXform(3, 1) = 2;
            rig.cs.frontXform(3, 2) = 3;
        }
        rig.place();
        const Cluster& cl = rig.s.clusters[0];
        expectVec(rig.front(0), c.front0, "front of vertex 0");
        expectVec(cl.frontCentre, c.centre, "front centre");
        EXPECT_NEAR(cl.totalRotation, c.rotation, 1e-12);
        // Without the rotating frame no rotation is recorded, not even for the quarter turn.
        rig.cs.rotatingFrame = false;
        rig.place();
        EXPECT_EQ(rig.s.clusters[0].totalRotation, 0.0);
    }
}

}  // namespace
}  // namespace zv::geo::extrude::test
