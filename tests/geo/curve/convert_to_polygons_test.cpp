/*
 * Checks the shape convertToPolygons gives its output: primitive and point counts, open or closed
 * state, links from vertices to points, and positions. Tests build src, pass a parameter source
 * that the converter calls for usable curves, and read dst through the helpers; curveAt evaluates
 * the source curve separately to supply expected positions. A conversion replaces what dst held,
 * so a test may convert into it twice. Output points are the retained source points first, then
 * those created for curves, primitive by primitive.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "core/strings_table.h"
#include "geo/curve/basis_of.h"
#include "geo/curve/control_points.h"
#include "geo/curve/convert_to_polygons.h"
#include "geo/curve/curve_test_geometry.h"
#include "geo/curve/evaluate.h"

namespace zv::geo::curve {
namespace {

using curve_test::Prim;
using curve_test::range;

const std::vector<double> kPolygonCubicKnots = {0, 0, 0, 0, 1, 1, 1, 1};

ParameterSource perSpanParams(int32_t count) {
    return [count](const Basis& b, const ControlPoints&, ParameterList& out) {
        sampleParameters(b, count, out);
    };
}

ParameterSource fixedParams(std::vector<double> params) {
    return [params](const Basis&, const ControlPoints&, ParameterList& out) {
        out.assign(params.begin(), params.end());
    };
}

math::Vec3d position(const Detail& d, int64_t point) {
    const Attribute* P = d.P();
    return {P->getAsDouble(point, 0), P->getAsDouble(point, 1), P->getAsDouble(point, 2)};
}

// Output positions have float precision while evaluate returns doubles, so expected values go
// through float before an exact comparison.
math::Vec3d narrowed(const math::Vec3d& p) {
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

// Point of each vertex of primitive p.
std::vector<int64_t> polygonPoints(const Detail& d, int64_t p) {
    const PrimitiveInfo info = d.primitiveInfo(p);
    std::vector<int64_t> out;
    for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
        out.push_back(d.vertexPoint.get(v, 0));
    }
    return out;
}

// The curve of primitive p of src at u.
math::Vec3d curveAt(const Detail& src, int64_t p, double u) {
    Basis b;
    // Control points are gathered with the help of the basis, and evaluate needs both, so basisOf
    // has to succeed first.
    EXPECT_TRUE(basisOf(src, p, b));
    ControlPoints cps;
    controlPoints(src, b, cps);
    return evaluate(b, cps, u);
}

class ConvertToPolygons : public ::testing::Test {
protected:
    StringsTable strings;
    Detail src{&strings};
    Detail dst{&strings};
};

TEST_F(ConvertToPolygons, AnOpenCurveBecomesAnOpenPolygonThroughItsSamples) {
    curve_test::build(src, {{0, 0, 0}, {1, 2, 0}, {2, 2, 1}, {3, 0, 0}},
                      {{1, false, range(4), 4, kPolygonCubicKnots}});
    // The single knot span cut in 4 gives parameters 0, 0.25, 0.5, 0.75 and 1; an open curve
    // includes its domain end, hence 5 points.
    convertToPolygons(dst, src, perSpanParams(4), false);
    EXPECT_FALSE(dst.hasCurveData());
    ASSERT_EQ(dst.primitiveCount(), 1);
    EXPECT_EQ(dst.pointCount(), 5);
    EXPECT_EQ(dst.vertexCount(), 5);
    EXPECT_FALSE(dst.primitiveInfo(0).closed);
    EXPECT_EQ(polygonPoints(dst, 0), range(5));
    const double params[] = {0, 0.25, 0.5, 0.75, 1};
    for (int64_t i = 0; i < 5; ++i) {
        EXPECT_EQ(position(dst, i), narrowed(curveAt(src, 0, params[i]))) << "sample " << i;
    }
}

TEST_F(ConvertToPolygons, ClosedCurvesStayClosedUnlessOpenedAtTheirDomainEnd) {
    curve_test::build(src, {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {2, -1, 0}, {1, -1, 0}},
                      {{2, true, range(6), 4, {0, 1, 2}}});
    // Two segments at 2 samples each give 0, 0.5, 1 and 1.5. The closing edge leads back to the
    // first sample, so the domain end 2 is left out.
    convertToPolygons(dst, src, perSpanParams(2), false);
    ASSERT_EQ(dst.primitiveCount(), 1);
    EXPECT_TRUE(dst.primitiveInfo(0).closed);
    EXPECT_EQ(polygonPoints(dst, 0), range(4));

    // Opening loses that closing edge, so the domain end is added as a fifth sample.
    convertToPolygons(dst, src, perSpanParams(2), true);
    ASSERT_EQ(dst.primitiveCount(), 1);
    EXPECT_FALSE(dst.primitiveInfo(0).closed);
    EXPECT_EQ(polygonPoints(dst, 0), range(5));
    // The end of a closed Bezier curve's domain is its first vertex, as a
    // point of its own.
    EXPECT_EQ(position(dst, 4), (math::Vec3d{0, 0, 0}));
    EXPECT_EQ(position(dst, 0), (math::Vec3d{0, 0, 0}));
}

TEST_F(ConvertToPolygons, EmptyParameterListsGiveEmptyPolygons) {
    curve_test::build(src, curve_test::pointsOnX(6),
                      {{2, true, range(6), 4, {0, 1, 2}}, {0, true, {0, 1, 2}}});
    convertToPolygons(dst, src, fixedParams({}), true);
    ASSERT_EQ(dst.primitiveCount(), 2);
    EXPECT_EQ(dst.primitiveInfo(0).vertexCount, 0);
    // With no samples there is nothing to open, so the polygon stays closed even though opening
    // was asked for.
    EXPECT_TRUE(dst.primitiveInfo(0).closed);
    EXPECT_EQ(polygonPoints(dst, 1), (std::vector<int64_t>{0, 1, 2}));
}

// Points of polygons (also when a curve shares them) and unused points come
// first, in source order; points of curves alone are dropped.
TEST_F(ConvertToPolygons, PolygonAndUnusedPointsAreRetainedInSourceOrder) {
    curve_test::build(src, {{0, 0, 0}, {1, 2, 0}, {2, 2, 0}, {3, 0, 0}, {4, 1, 0}, {5, 0, 0}, {6, 6, 6}},
                      {{1, false, range(4), 4, kPolygonCubicKnots}, {0, true, {5, 3, 4}}});
    // Points 3, 4 and 5 belong to the polygon and 6 is unused, so they become 0 to 3; the curve's
    // 3 samples follow as 4 to 6.
    convertToPolygons(dst, src, perSpanParams(2), false);
    ASSERT_EQ(dst.primitiveCount(), 2);
    ASSERT_EQ(dst.pointCount(), 4 + 3);
    const std::vector<math::Vec3d> retained = {{3, 0, 0}, {4, 1, 0}, {5, 0, 0}, {6, 6, 6}};
    for (int64_t i = 0; i < 4; ++i) {
        EXPECT_EQ(position(dst, i), retained[static_cast<std::size_t>(i)]) << "point " << i;
    }
    EXPECT_EQ(polygonPoints(dst, 0), (std::vector<int64_t>{4, 5, 6}));
    EXPECT_EQ(polygonPoints(dst, 1), (std::vector<int64_t>{2, 0, 1}));
    EXPECT_TRUE(dst.primitiveInfo(1).closed);
    // The curve's last sample is a point of its own at the shared point.
    EXPECT_EQ(position(dst, 6), (math::Vec3d{3, 0, 0}));
}

// A curve that cannot be evaluated keeps its vertices, each on a point of
// its own when its point was used by curves only.
TEST_F(ConvertToPolygons, RejectedCurvesComeOutAsPolygonsOnCopiedPoints) {
    // 16 knots at order 12 leave 4 control points, fewer than the order, so basisOf refuses both
    // curves.
    const std::vector<double> knots(16, 0.0);
    curve_test::build(
        src, curve_test::pointsOnX(5),
        {{1, true, {0, 1, 2, 0}, 12, knots}, {0, false, {3, 4}}, {1, false, {4, 1}, 12, knots}});
    convertToPolygons(dst, src, perSpanParams(4), false);
    ASSERT_EQ(dst.primitiveCount(), 3);
    // Points 3 and 4 are a polyline's; 0, 1 and 2 belong to curves only.
    ASSERT_EQ(dst.pointCount(), 2 + 4 + 1);
    // Point 0 occurs twice in this curve and gets two copies, 2 and 5: copies are made per vertex,
    // not per point.
    EXPECT_EQ(polygonPoints(dst, 0), (std::vector<int64_t>{2, 3, 4, 5}));
    EXPECT_TRUE(dst.primitiveInfo(0).closed);
    EXPECT_EQ(polygonPoints(dst, 1), (std::vector<int64_t>{0, 1}));
    // Point 4 is kept for the polyline and reused as 1, while point 1 is copied again as 6
    // although the first curve already has a copy at 3.
    EXPECT_EQ(polygonPoints(dst, 2), (std::vector<int64_t>{1, 6}));
    const double x[] = {3, 4, 0, 1, 2, 0, 1};
    for (int64_t i = 0; i < 7; ++i) {
        EXPECT_EQ(position(dst, i).x, x[i]) << "point " << i;
    }
}

TEST_F(ConvertToPolygons, AMissingParameterSourceThrowsAndLeavesTheTargetAlone) {
    curve_test::build(dst, curve_test::pointsOnX(3), {{0, true, range(3)}});
    curve_test::build(src, curve_test::pointsOnX(4),
                      {{0, true, {0, 1, 2}}, {1, false, range(4), 4, kPolygonCubicKnots}});
    // Calling an empty std::function throws, and dst must still hold its own triangle afterwards,
    // so nothing may be written to it before the parameters are known.
    EXPECT_THROW(convertToPolygons(dst, src, ParameterSource{}, false), std::bad_function_call);
    EXPECT_EQ(dst.pointCount(), 3);
    EXPECT_EQ(dst.primitiveCount(), 1);

    // Without a usable curve the source is never called.
    Detail polygons(&strings);
    curve_test::build(polygons, curve_test::pointsOnX(3), {{0, true, range(3)}});
    convertToPolygons(dst, polygons, ParameterSource{}, false);
    EXPECT_EQ(polygonPoints(dst, 0), range(3));
}

}  // namespace
}  // namespace zv::geo::curve
