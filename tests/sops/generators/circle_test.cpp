/*
 * Cooks a Circle node as a polygon, as a curve fitted through samples and as an exact rational
 * curve, and compares the output with positions, knots and weights worked out by hand. Tests set
 * parameters through setArc and setCurve, cook, and read primitive 0 through the helpers. Curves
 * are judged by evaluating them: curvePoints turns one into a dense polyline, which is then tested
 * against the circle or against the samples. Failure tests cook a valid circle first, because a
 * failed cook has to leave that output in place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/cook_error.h"
#include "core/strings_table.h"
#include "geo/curve/basis_of.h"
#include "geo/curve/control_points.h"
#include "geo/curve/evaluate.h"
#include "sops/generators/circle.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using math::Vec3d;
using sop_test::cookFailure;
using sop_test::position;
using sop_test::primPoints;
using sop_test::setParm;

constexpr double kPi = 3.14159265358979323846;
constexpr double kW = 0.7071067811865476;

// Consecutive point numbers from first, the usual vertex list of a polygon or curve here; a count
// of 0 gives an empty list.
std::vector<int64_t> run(int64_t first, int64_t count) {
    std::vector<int64_t> points;
    for (int64_t i = 0; i < count; ++i) {
        points.push_back(first + i);
    }
    return points;
}

// Reads the run of the shared knot array that belongs to primitive 0, starting at the offset
// stored for that primitive.
std::vector<double> knots(const geo::Detail& d) {
    std::vector<double> values;
    const int64_t start = d.primKnotStart.get(0, 0);
    for (int64_t i = 0; i < d.primKnotCount.get(0, 0); ++i) {
        values.push_back(d.knots.get(start + i, 0));
    }
    return values;
}

std::vector<double> weights(const geo::Detail& d) {
    std::vector<double> values;
    const geo::Attribute* pw = d.findAttribute(geo::AttributeOwner::Point, "Pw");
    // A missing "Pw" ends the loop at once, so a circle without weights gives an empty list.
    for (int64_t i = 0; pw && i < d.pointCount(); ++i) {
        values.push_back(pw->getAsDouble(i, 0));
    }
    return values;
}

double distance(const Vec3d& a, const Vec3d& b) {
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

// The curve of primitive 0 evaluated at n + 1 evenly spaced parameters over
// its whole domain and at every knot inside it, in parameter order.
std::vector<Vec3d> curvePoints(const geo::Detail& d, int n) {
    geo::curve::Basis basis;
    // An EXPECT, because the ASSERT macros return void and cannot be used in a function with a
    // result. After a failure here the values that follow mean nothing.
    EXPECT_TRUE(geo::curve::basisOf(d, 0, basis));
    geo::curve::ControlPoints cps;
    geo::curve::controlPoints(d, basis, cps);
    // The domain of a B-spline runs from knot order - 1 to knot count. With order 2 and knots 0 0
    // 0.25 0.5 0.75 1 1 there are 7 - 2 = 5 control points, and the domain is knots[1] = 0 to
    // knots[5] = 1.
    const double u0 = basis.knots[static_cast<size_t>(basis.order - 1)];
    const double u1 = basis.knots[static_cast<size_t>(basis.count)];
    std::vector<double> params;
    for (int i = 0; i <= n; ++i) {
        params.push_back(u0 + (u1 - u0) * i / n);
    }
    // A curve can have a corner at a knot, and even steps would cut across it. The end values are
    // left out because the loop above has them already; repeated knots give repeated points.
    for (const double u : basis.knots) {
        if (u > u0 && u < u1) {
            params.push_back(u);
        }
    }
    // Puts the knots in their places among the even steps, so that neighbouring results are
    // neighbours on the curve.
    std::sort(params.begin(), params.end());
    std::vector<Vec3d> points;
    for (const double u : params) {
        points.push_back(geo::curve::evaluate(basis, cps, u));
    }
    return points;
}

// The distance from p to the nearest segment of the polyline.
double distanceToPolyline(const Vec3d& p, const std::vector<Vec3d>& line) {
    // Stays infinite when the line has fewer than two points, which fails any upper bound a test
    // sets.
    double best = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const Vec3d& a = line[i];
        const Vec3d e{line[i + 1].x - a.x, line[i + 1].y - a.y, line[i + 1].z - a.z};
        const double len2 = e.x * e.x + e.y * e.y + e.z * e.z;
        // Position of the foot of the perpendicular along the segment, clamped so that points
        // beyond an end are measured to that end. Repeated parameters make segments of zero
        // length; t = 0 avoids dividing 0 by 0 there.
        const double t =
            len2 > 0
                ? std::clamp(((p.x - a.x) * e.x + (p.y - a.y) * e.y + (p.z - a.z) * e.z) / len2, 0.0, 1.0)
                : 0.0;
        best = std::min(best, distance(p, {a.x + t * e.x, a.y + t * e.y, a.z + t * e.z}));
    }
    return best;
}

class CircleTest : public testing::Test {
protected:
    const geo::Detail& cook() {
        circle.cook();
        return *circle.outputGeo(0);
    }

    // The message of the failed cook, or "" when it succeeds.
    std::string cookError() { return cookFailure(circle); }

    // Angles are in degrees. Arc type 0 is the whole circle, 1 an open arc, 2 an arc closed
    // through the centre and 3 an arc cut into slices.
    void setArc(int arc, double start, double end, int divisions) {
        setParm(circle, "arc", 0, arc);
        setParm(circle, "angle", 0, start);
        setParm(circle, "angle", 1, end);
        setParm(circle, "divs", 0, divisions);
    }

    // Type 0 is the polygon, 1 NURBS and 2 Bezier. With imperfect set the curve is fitted through
    // the polygon's samples; without it the exact circle is built.
    void setCurve(int type, int order, bool imperfect) {
        setParm(circle, "type", 0, type);
        setParm(circle, "order", 0, order);
        setParm(circle, "imperfect", 0, imperfect ? 1 : 0);
    }

    // Has to outlive the circle, which holds a pointer to it, so it is declared first.
    StringsTable strings;
    Circle circle{7, TrackedString("circle1"), &strings, 0};
};

// Twelve divisions are 30 degrees apart, and y falls as the angle grows: point 1 is (cos 30, -0.5)
// and point 3, at 90 degrees, is (0, -1). A polygon carries neither knots nor weights.
TEST_F(CircleTest, DefaultsAreTwelvePointsClockwiseInXY) {
    const geo::Detail& d = cook();
    ASSERT_EQ(d.pointCount(), 12);
    ASSERT_EQ(d.primitiveCount(), 1);
    EXPECT_EQ(d.vertexCount(), 12);
    EXPECT_EQ(primPoints(d, 0), run(0, 12));
    EXPECT_TRUE(d.primitiveInfo(0).closed);
    EXPECT_FALSE(d.hasCurveData());
    EXPECT_EQ(d.findAttribute(geo::AttributeOwner::Point, "Pw"), nullptr);
    sop_test::expectNear(position(d, 0), {1, 0, 0}, 1e-7);
    sop_test::expectNear(position(d, 1), {std::cos(kPi / 6), -0.5, 0}, 1e-6);
    sop_test::expectNear(position(d, 3), {0, -1, 0}, 1e-6);
    EXPECT_EQ(circle.cookCount(), 1);
}

// Expected layout of the arc from 0 to 90 degrees in 12 divisions. An open arc needs 12 + 1 = 13
// points, and the centre makes 14 for the closed and sliced types, where it is point 0 and the arc
// starts at point 1.
struct ArcCase {
    const char* name;
    int arc;
    int64_t points, prims, vertices;
    bool closed;
    // Primitive, then its points.
    int64_t prim;
    std::vector<int64_t> primPoints;
    // The first arc point, the angle to the next one and the point at 90
    // degrees.
    int64_t firstArcPoint;
    // In degrees: 90 / 12 = 7.5 for the arcs, but 360 / 12 = 30 for the whole circle, which
    // reaches 90 degrees at point 3.
    double step;
    int64_t endPoint;
};

class CircleArcTest : public CircleTest, public testing::WithParamInterface<ArcCase> {};

TEST_P(CircleArcTest, QuarterArcFromZeroToNinety) {
    const ArcCase& c = GetParam();
    setArc(c.arc, 0, 90, 12);
    const geo::Detail& d = cook();
    ASSERT_EQ(d.pointCount(), c.points);
    ASSERT_EQ(d.primitiveCount(), c.prims);
    EXPECT_EQ(d.vertexCount(), c.vertices);
    // Slice k is the triangle 0, k + 1, k + 2, so the last of the 12 slices, k = 11, is 0 12 13.
    EXPECT_EQ(primPoints(d, c.prim), c.primPoints);
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        EXPECT_EQ(d.primitiveInfo(prim).closed, c.closed) << prim;
    }
    // A first arc point of 1 means that the centre comes before it. The centre is compared without
    // tolerance.
    if (c.firstArcPoint == 1) {
        sop_test::expectNear(position(d, 0), {0, 0, 0}, 0);
    }
    sop_test::expectNear(position(d, c.firstArcPoint), {1, 0, 0}, 1e-7);
    const double step = c.step * kPi / 180;
    sop_test::expectNear(position(d, c.firstArcPoint + 1), {std::cos(step), -std::sin(step), 0}, 1e-6);
    sop_test::expectNear(position(d, c.endPoint), {0, -1, 0}, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Types, CircleArcTest,
                         testing::Values(
                             // Closed ignores the end angle: 12 points round the whole circle.
                             ArcCase{"Closed", 0, 12, 1, 12, true, 0, run(0, 12), 0, 30, 3},
                             ArcCase{"OpenArc", 1, 13, 1, 13, false, 0, run(0, 13), 0, 7.5, 12},
                             ArcCase{"ClosedArc", 2, 14, 1, 14, true, 0, run(0, 14), 1, 7.5, 13},
                             ArcCase{"SlicedArcFirst", 3, 14, 12, 36, true, 0, {0, 1, 2}, 1, 7.5, 13},
                             ArcCase{"SlicedArcLast", 3, 14, 12, 36, true, 11, {0, 12, 13}, 1, 7.5, 13}),
                         [](const testing::TestParamInfo<ArcCase>& info) { return info.param.name; });

// One division, zero and negative counts all give the same single point at angle 0, still as one
// closed primitive.
TEST_F(CircleTest, DivisionsBelowTwoGiveOnePoint) {
    for (const int divisions : {1, 0, -4}) {
        SCOPED_TRACE(divisions);
        setParm(circle, "divs", 0, divisions);
        const geo::Detail& d = cook();
        ASSERT_EQ(d.pointCount(), 1);
        ASSERT_EQ(d.primitiveCount(), 1);
        EXPECT_EQ(primPoints(d, 0), (std::vector<int64_t>{0}));
        EXPECT_TRUE(d.primitiveInfo(0).closed);
        sop_test::expectNear(position(d, 0), {1, 0, 0}, 1e-7);
    }
}

// At order 2 the pieces are straight, so the four quadrant points joined by lines are all there is
// and no weights are needed.
TEST_F(CircleTest, PerfectCircleOfOrderTwoIsADiamondWithoutWeights) {
    setCurve(1, 2, false);
    // Arc settings do not apply to the exact circle.
    setArc(1, 10, 50, 3);
    const geo::Detail& d = cook();
    ASSERT_EQ(d.pointCount(), 4);
    ASSERT_EQ(d.primitiveCount(), 1);
    EXPECT_EQ(d.primitiveKind(0), 1);
    EXPECT_EQ(d.primitiveOrder(0), 2);
    EXPECT_TRUE(d.primitiveInfo(0).closed);
    EXPECT_EQ(primPoints(d, 0), run(0, 4));
    // Seven knots less order 2 make 5 control points for 4 stored ones: the first point is used
    // again at the end to close the curve.
    EXPECT_EQ(knots(d), (std::vector<double>{0, 0, 0.25, 0.5, 0.75, 1, 1}));
    EXPECT_EQ(d.findAttribute(geo::AttributeOwner::Point, "Pw"), nullptr);
    const Vec3d corners[] = {{1, 0, 0}, {0, -1, 0}, {-1, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        sop_test::expectNear(position(d, i), corners[i], 1e-7, std::to_string(i).c_str());
    }
}

TEST_F(CircleTest, PerfectCircleOfOrderThree) {
    setCurve(1, 3, false);
    const geo::Detail& d = cook();
    ASSERT_EQ(d.pointCount(), 8);
    EXPECT_EQ(d.primitiveKind(0), 1);
    EXPECT_EQ(d.primitiveOrder(0), 3);
    EXPECT_TRUE(d.primitiveInfo(0).closed);
    // Each inner knot appears twice, so the four quadrant pieces meet at the quadrant points. 12
    // knots less order 3 are 9 control points, the 8 stored ones and the first again.
    EXPECT_EQ(knots(d), (std::vector<double>{0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}));
    const std::vector<double> w = weights(d);
    ASSERT_EQ(w.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        // A quarter circle as a quadratic needs weight cos 45 on its middle control point and 1 at
        // both ends.
        EXPECT_FLOAT_EQ(w[i], i % 2 == 0 ? 1.0 : kW) << i;
    }
    // Quadrant points alternate with the corners of the bounding square.
    sop_test::expectNear(position(d, 0), {1, 0, 0}, 1e-7);
    sop_test::expectNear(position(d, 1), {1, -1, 0}, 1e-6);
    sop_test::expectNear(position(d, 2), {0, -1, 0}, 1e-6);
    sop_test::expectNear(position(d, 7), {1, 1, 0}, 1e-6);
    const geo::Attribute* pw = d.findAttribute(geo::AttributeOwner::Point, "Pw");
    EXPECT_EQ(pw->storage, geo::Storage::Float);
    EXPECT_EQ(pw->typeInfo, 0);
}

// Raising the degree of a quadratic quadrant keeps its shape while adding a control point, so each
// quadrant contributes 3 points and the circle has 12.
TEST_F(CircleTest, PerfectCircleOfOrderFourIsTheRaisedQuadrants) {
    setCurve(1, 4, false);
    const geo::Detail& d = cook();
    ASSERT_EQ(d.pointCount(), 12);
    EXPECT_EQ(d.primitiveOrder(0), 4);
    EXPECT_EQ(knots(d), (std::vector<double>{0, 0, 0, 0, 0.25, 0.25, 0.25, 0.5, 0.5, 0.5, 0.75, 0.75, 0.75, 1,
                                             1, 1, 1}));
    const std::vector<double> w = weights(d);
    ASSERT_EQ(w.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        // The raised middle weights are (1 + 2w) / 3, about 0.8047 for w = cos 45; the quadrant
        // points keep weight 1.
        EXPECT_FLOAT_EQ(w[i], i % 3 == 0 ? 1.0 : (1 + 2 * kW) / 3) << i;
    }
    // A raised control point is the weighted mean (P0 + 2w P1) / (1 + 2w). From (1, 0) and (1, -1)
    // this gives (1, -s) with s about 0.5858.
    const double s = 2 * kW / (1 + 2 * kW);
    sop_test::expectNear(position(d, 1), {1, -s, 0}, 1e-6);
    sop_test::expectNear(position(d, 2), {s, -1, 0}, 1e-6);
    sop_test::expectNear(position(d, 3), {0, -1, 0}, 1e-6);
}

// Evaluates both curve types at several orders and requires a distance of 2 from the centre at
// each parameter, between the control points as well as at them.
TEST_F(CircleTest, PerfectCirclesLieOnTheCircle) {
    setParm(circle, "rad", 0, 2);
    setParm(circle, "rad", 1, 2);
    for (const int type : {1, 2}) {
        for (const int order : {3, 4, 7, 11}) {
            SCOPED_TRACE(std::to_string(type) + " order " + std::to_string(order));
            setCurve(type, order, false);
            const geo::Detail& d = cook();
            // Four pieces of degree order - 1, with shared ends: 4 * 2 = 8 points at order 3 and 4
            // * 10 = 40 at order 11.
            ASSERT_EQ(d.pointCount(), 4 * (order - 1));
            EXPECT_EQ(d.primitiveKind(0), type);
            if (type == 2) {
                // A Bezier curve stores the breaks between its pieces once each, without the
                // repetition a NURBS curve needs.
                EXPECT_EQ(knots(d), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
            }
            const std::vector<Vec3d> points = curvePoints(d, 200);
            for (const Vec3d& p : points) {
                ASSERT_NEAR(std::hypot(p.x, p.y), 2, 2e-6);
                ASSERT_EQ(p.z, 0);
            }
            // The closing piece has to come back to the start.
            EXPECT_LT(distance(points.front(), points.back()), 1e-6);
        }
    }
}

// Unequal radii show which axis got which radius, and the sign shows the direction of travel.
struct AxesCase {
    int orient;
    bool reverse;
    // The points at 0 and 90 degrees for radius (2, 0.5).
    Vec3d at0, at90;
};

class CircleAxesTest : public CircleTest, public testing::WithParamInterface<AxesCase> {};

// Four divisions put point 1 at 90 degrees. Reversal mirrors the 90 degree point in the XY and ZX
// planes, but in YZ it mirrors the start, from (0, 0, -2) to (0, 0, 2), and the 90 degree point
// stays.
TEST_P(CircleAxesTest, EllipseAxesFollowThePlane) {
    const AxesCase& c = GetParam();
    setParm(circle, "orient", 0, c.orient);
    setParm(circle, "reverse", 0, c.reverse ? 1 : 0);
    setParm(circle, "rad", 0, 2);
    setParm(circle, "rad", 1, 0.5);
    setParm(circle, "divs", 0, 4);
    const geo::Detail& d = cook();
    ASSERT_EQ(d.pointCount(), 4);
    sop_test::expectNear(position(d, 0), c.at0, 1e-6, "0 degrees");
    sop_test::expectNear(position(d, 1), c.at90, 1e-6, "90 degrees");
}

// Orient is used as an array index, so a case must keep it within 0 to 2. The result forms part of
// the test name and has to be unique.
std::string planeCaseName(const testing::TestParamInfo<AxesCase>& info) {
    const char* const planes[] = {"XY", "YZ", "ZX"};
    return std::string(planes[info.param.orient]) + (info.param.reverse ? "Reverse" : "Forward");
}

INSTANTIATE_TEST_SUITE_P(
    Planes, CircleAxesTest,
    testing::Values(AxesCase{0, true, {2, 0, 0}, {0, -0.5, 0}}, AxesCase{0, false, {2, 0, 0}, {0, 0.5, 0}},
                    AxesCase{1, true, {0, 0, 2}, {0, 0.5, 0}}, AxesCase{1, false, {0, 0, -2}, {0, 0.5, 0}},
                    AxesCase{2, true, {2, 0, 0}, {0, 0, 0.5}}, AxesCase{2, false, {2, 0, 0}, {0, 0, -0.5}}),
    planeCaseName);

// The order matters: with the move ahead of the turn, point 0 would end at (0, 7, -1) instead of
// (5, 2, -1).
TEST_F(CircleTest, PlacementScalesRotatesThenMoves) {
    setParm(circle, "scale", 0, 2);
    setParm(circle, "r", 2, 90);
    setParm(circle, "t", 0, 5);
    setParm(circle, "t", 2, -1);
    setParm(circle, "divs", 0, 4);
    const geo::Detail& d = cook();
    // (1, 0, 0) scaled by 2 and turned 90 degrees about z, then moved.
    sop_test::expectNear(position(d, 0), {5, 2, -1}, 1e-6);
    // The point at 90 degrees starts at (0, -1, 0), is scaled to (0, -2, 0), turned to (2, 0, 0)
    // and moved to (7, 0, -1).
    sop_test::expectNear(position(d, 1), {7, 0, -1}, 1e-6);
}

// Runs one node through curve, polygon, curve and fitted curve. Each result is checked before the
// next cook, since the earlier references may show the new output afterwards.
TEST_F(CircleTest, SwitchingBetweenCurveAndPolygonRemovesAndRestoresWeights) {
    // An integer "Pw" already on the output is replaced.
    geo::Detail* out = circle.outputGeo(0);
    // Has the wrong storage, tuple size and type, so keeping it because the name matches would
    // fail the checks that follow.
    out->attributes(geo::AttributeOwner::Point).create("Pw", geo::Storage::Int, 3, 4, nullptr);
    setCurve(1, 3, false);
    const geo::Detail& nurbs = cook();
    ASSERT_TRUE(nurbs.hasCurveData());
    const geo::Attribute* pw = nurbs.findAttribute(geo::AttributeOwner::Point, "Pw");
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(pw->storage, geo::Storage::Float);
    EXPECT_EQ(pw->tupleSize, 1);
    EXPECT_EQ(pw->typeInfo, 0);

    setParm(circle, "type", 0, 0);
    const geo::Detail& poly = cook();
    EXPECT_FALSE(poly.hasCurveData());
    EXPECT_EQ(poly.primitiveKind(0), 0);
    EXPECT_EQ(poly.findAttribute(geo::AttributeOwner::Point, "Pw"), nullptr);
    EXPECT_EQ(poly.pointCount(), 12);

    setParm(circle, "type", 0, 1);
    const geo::Detail& again = cook();
    ASSERT_TRUE(again.hasCurveData());
    EXPECT_EQ(again.pointCount(), 8);
    // The same 12 knots as for a first cook at order 3, so nothing stays behind from the curve
    // before the polygon.
    EXPECT_EQ(knots(again).size(), 12u);
    EXPECT_EQ(weights(again).size(), 8u);

    // A curve through samples has no weights either.
    setParm(circle, "imperfect", 0, 1);
    EXPECT_EQ(cook().findAttribute(geo::AttributeOwner::Point, "Pw"), nullptr);
    EXPECT_EQ(circle.cookCount(), 4);
}

// Appending the new knots without dropping the old ones would make the array grow with each cook.
TEST_F(CircleTest, RecookingACurveKeepsOneRunOfKnots) {
    setCurve(1, 4, true);
    const int64_t first = cook().knots.size();
    EXPECT_EQ(cook().knots.size(), first);
}

// One fitted curve. The closed flag is an expected result: two samples cannot form a loop, so that
// case comes out open although the arc type is the whole circle.
struct FitCase {
    const char* name;
    int type, order, arc, divisions;
    double start, end;
    bool closed;
};

class CircleFitTest : public CircleTest, public testing::WithParamInterface<FitCase> {};

// Rebuilds the samples from the formula of the ellipse and measures how far each lies from the
// evaluated curve, so the test needs no knowledge of which parameter belongs to which sample.
TEST_P(CircleFitTest, ImperfectCurvesPassThroughTheirSamples) {
    const FitCase& c = GetParam();
    setCurve(c.type, c.order, true);
    setArc(c.arc, c.start, c.end, c.divisions);
    setParm(circle, "rad", 0, 1.5);
    setParm(circle, "rad", 1, 0.75);
    const geo::Detail& d = cook();
    ASSERT_EQ(d.primitiveCount(), 1);
    EXPECT_EQ(d.primitiveKind(0), c.type);
    EXPECT_EQ(d.primitiveOrder(0), c.order);
    EXPECT_EQ(d.primitiveInfo(0).closed, c.closed);
    EXPECT_EQ(d.findAttribute(geo::AttributeOwner::Point, "Pw"), nullptr);

    const bool wholeCircle = c.arc == 0;
    // The whole circle ignores the end angle: the case with start 20 and end 0 still spans 360. A
    // negative span runs backwards, from 90 to -90 in four steps of -45 degrees.
    const double span = wholeCircle ? 360 : c.end - c.start;
    std::vector<Vec3d> samples;
    // An arc has a sample at both ends. On the whole circle the last would repeat the first, so it
    // is left out.
    const int count = c.divisions + (wholeCircle ? 0 : 1);
    for (int k = 0; k < count; ++k) {
        const double theta = (c.start + k * span / c.divisions) * kPi / 180;
        samples.push_back({1.5 * std::cos(theta), -0.75 * std::sin(theta), 0});
    }
    // The closed arc passes through the centre too, after the last arc sample.
    if (c.arc == 2) {
        samples.push_back({0, 0, 0});
    }
    const std::vector<Vec3d> line = curvePoints(d, 4000);
    for (size_t k = 0; k < samples.size(); ++k) {
        EXPECT_LT(distanceToPolyline(samples[k], line), 2e-5) << "sample " << k;
    }
    // Between the samples the curve leaves the ellipse.
    double offEllipse = 0;
    // The scaled distance is 1 on the ellipse. A clear departure shows that the curve was fitted
    // through the samples and not replaced by the exact one.
    for (const Vec3d& p : line) {
        offEllipse = std::max(offEllipse, std::fabs(std::hypot(p.x / 1.5, p.y / 0.75) - 1));
    }
    // The legs to the centre leave the ellipse in any case, so the measure would prove nothing
    // here.
    if (c.arc != 2) {
        EXPECT_GT(offEllipse, 1e-4);
    }
    if (c.closed) {
        EXPECT_LT(distance(line.front(), line.back()), 1e-5);
    } else {
        EXPECT_LT(distance(line.front(), samples.front()), 1e-5);
        EXPECT_LT(distance(line.back(), samples.back()), 1e-5);
    }
}

INSTANTIATE_TEST_SUITE_P(Arcs, CircleFitTest,
                         testing::Values(FitCase{"ClosedNurbs", 1, 4, 0, 5, 0, 360, true},
                                         FitCase{"ClosedBezier", 2, 4, 0, 5, 0, 360, true},
                                         FitCase{"ClosedOrderThree", 1, 3, 0, 7, 20, 0, true},
                                         FitCase{"ClosedFromTwoSamples", 1, 4, 0, 2, 0, 360, false},
                                         FitCase{"OpenArcNurbs", 1, 4, 1, 5, 30, 200, false},
                                         FitCase{"OpenArcBezier", 2, 5, 1, 4, 30, 200, false},
                                         FitCase{"NegativeSpan", 1, 4, 1, 4, 90, -90, false},
                                         FitCase{"ClosedArcNurbs", 1, 4, 2, 4, 0, 270, true},
                                         FitCase{"ClosedArcBezier", 2, 3, 2, 4, 0, 270, true},
                                         FitCase{"SlicedArcIsOpen", 1, 4, 3, 5, 0, 180, false}),
                         [](const testing::TestParamInfo<FitCase>& info) { return info.param.name; });

// A smooth fit through the centre would round the corners and bend the legs. Both must be straight
// and run at constant speed, one unit of parameter each.
TEST_F(CircleTest, ClosedArcLegsAreStraight) {
    setCurve(1, 4, true);
    setArc(2, 0, 180, 4);
    const geo::Detail& d = cook();
    geo::curve::Basis basis;
    ASSERT_TRUE(geo::curve::basisOf(d, 0, basis));
    geo::curve::ControlPoints cps;
    geo::curve::controlPoints(d, basis, cps);
    // The arc spans parameters 0 to 1; from 1 to 3 the legs run from (-1, 0)
    // through the centre back to (1, 0) along the x axis.
    EXPECT_EQ(basis.knots[static_cast<size_t>(basis.count)], 3);
    for (int i = 0; i <= 100; ++i) {
        const double u = 1 + 2.0 * i / 100;
        const Vec3d p = geo::curve::evaluate(basis, cps, u);
        EXPECT_NEAR(p.y, 0, 1e-6) << u;
        // From u = 1 to 3 the x coordinate rises from -1 to 1, so x = u - 2, and the centre is
        // reached at u = 2.
        EXPECT_NEAR(p.x, u - 2, 1e-5) << u;
    }
}

// With 0 divisions there is one sample and no curve to fit. The failed cook must leave the
// 12-point polygon of the first cook as it was.
TEST_F(CircleTest, ASingleSampleCannotBuildACurve) {
    cook();
    setParm(circle, "divs", 0, 0);
    for (const int type : {1, 2}) {
        SCOPED_TRACE(type);
        setCurve(type, 4, true);
        EXPECT_EQ(cookError(), "Cannot build the curve.");
        EXPECT_EQ(circle.outputGeo(0)->pointCount(), 12);
        EXPECT_FALSE(circle.outputGeo(0)->hasCurveData());
    }
    // The exact circle needs no samples.
    setParm(circle, "imperfect", 0, 0);
    // The type is Bezier of order 4 by now, so the exact circle has 4 * 3 = 12 points.
    EXPECT_EQ(cook().pointCount(), 12);
}

// The first case needs 2147483647 + 2 points, which already overflows 32 bits, so the count has to
// be made in a wider type.
TEST_F(CircleTest, BeyondTheLimitFailsAndKeepsTheOutput) {
    cook();
    setArc(2, 0, 90, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(cookError(), "Too many points.");
    // 2^30 slices need 2^30 + 2 points, which still fit in 32 bits, but 3 * 2^30 vertices do not.
    // This reaches the vertex limit on its own.
    setArc(3, 0, 90, 1 << 30);
    EXPECT_EQ(cookError(), "Too many vertices.");
    EXPECT_EQ(circle.outputGeo(0)->pointCount(), 12);
}

}  // namespace
}  // namespace zv
