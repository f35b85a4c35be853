/*
 * Feeds single primitives to basisOf and checks whether it accepts them and, if so, which order,
 * control point count and full knot list come back. The parameterised test builds a container
 * holding a triangle and the curve under test, then compares the filled Basis with one row of a
 * table. The separate tests cover what a row cannot express: polygons, containers that hold no
 * knots, and knot runs whose start or count was overwritten after building.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "geo/curve/basis_of.h"
#include "geo/curve/curve_test_geometry.h"

namespace zv::geo::curve {
namespace {

using curve_test::Prim;
using curve_test::range;

const std::vector<double> kCubicKnots = {0, 0, 0, 0, 1, 1, 1, 1};
const std::vector<double> kTwelveKnots = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

struct BasisCase {
    std::string name;
    Prim prim;
    bool accepted;
    // A rejected row stops after accepted and keeps these defaults, which the test then does not
    // read.
    int64_t count = 0;
    std::vector<double> knots = {};
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the object's
// bytes.
void PrintTo(const BasisCase& c, std::ostream* os) {
    *os << c.name;
}

// A NURBS has knots minus order control points: 12 - 4 = 8 from 5 vertices means the first 3
// repeat, and 10 - 4 = 6 means one does. The domain runs from knots[order - 1] to knots[count], so
// {0, 0, 0, 1, 1, 2, 2, 2} at order 4 spans 1 to 1 and is empty. Bezier rows give breakpoints: n
// segments need n * (order - 1) + 1 control points, a closed curve taking the last from its first
// vertex, so two cubics need 7 vertices open or 6 closed.
const BasisCase kBasisCases[] = {
    {"OpenCubicNurbs", {1, false, range(4), 4, kCubicKnots}, true, 4, kCubicKnots},
    {"ClosedNurbsRepeatsOrderMinusOneVertices", {1, true, range(5), 4, kTwelveKnots}, true, 8, kTwelveKnots},
    {"ClosedNurbsRepeatingTheFirstVertexOnly",
     {1, true, range(5), 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
     true,
     6,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    {"OrderTwoIsAPolyline", {1, false, range(3), 2, {0, 0, 1, 2, 2}}, true, 3, {0, 0, 1, 2, 2}},
    {"NurbsWithFewerControlPointsThanVertices",
     {1, true, range(8), 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
     false},
    {"NurbsWithFewerControlPointsThanItsOrder", {1, false, range(2), 4, {0, 0, 0, 1, 1, 1}}, false},
    {"NurbsWithADecreasingKnotPair", {1, false, range(4), 4, {0, 0, 0, 0, 1, 0.5, 1, 1}}, false},
    {"NurbsWithAnEmptyDomain", {1, false, range(4), 4, {0, 0, 0, 1, 1, 2, 2, 2}}, false},
    {"OrderOne", {1, false, range(4), 1, {0, 1, 2, 3, 4}}, false},
    {"OrderTwelve", {1, false, range(12), 12, std::vector<double>(24, 0.0)}, false},
    {"OpenBezierOfTwoSegments",
     {2, false, range(7), 4, {0, 1, 2}},
     true,
     7,
     {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}},
    {"ClosedBezierEndsAtItsFirstVertex",
     {2, true, range(6), 4, {0, 1, 2}},
     true,
     7,
     {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}},
    {"OtherKindsAreBezier", {5, false, range(3), 3, {0, 1}}, true, 3, {0, 0, 0, 1, 1, 1}},
    {"BezierVertexCountThatDoesNotFit", {2, false, range(6), 4, {0, 1, 2}}, false},
    {"BezierWithOneBreakpointTooMany", {2, false, range(7), 4, {0, 1, 2, 3}}, false},
    {"BezierWithEqualBreakpoints", {2, false, range(4), 4, {1, 1}}, false},
};

class BasisOf : public ::testing::TestWithParam<BasisCase> {
protected:
    StringsTable strings;
};

TEST_P(BasisOf, AcceptsUsableCurvesOnly) {
    const BasisCase& c = GetParam();
    Detail d(&strings);
    // A polygon first, so that the curve's first vertex is not 0.
    curve_test::build(d, curve_test::pointsOnX(13), {{0, true, {0, 1, 2}}, c.prim});
    Basis b;
    ASSERT_EQ(basisOf(d, 1, b), c.accepted);
    if (!c.accepted) {
        return;
    }
    EXPECT_EQ(b.kind, c.prim.kind);
    EXPECT_EQ(b.order, c.prim.order);
    EXPECT_EQ(b.vertexCount, static_cast<int64_t>(c.prim.points.size()));
    // The triangle takes vertices 0 to 2.
    EXPECT_EQ(b.firstVertex, 3);
    EXPECT_EQ(b.closed, c.prim.closed);
    EXPECT_EQ(b.count, c.count);
    EXPECT_EQ(std::vector<double>(b.knots.begin(), b.knots.end()), c.knots);
}

INSTANTIATE_TEST_SUITE_P(Primitives, BasisOf, ::testing::ValuesIn(kBasisCases),
                         [](const auto& info) { return info.param.name; });

TEST(BasisOfContainer, PolygonsAndContainersWithoutKnotsHaveNoBasis) {
    StringsTable strings;
    Detail d(&strings);
    // A NURBS kind without knots leaves the container without curve data.
    curve_test::build(d, curve_test::pointsOnX(4), {{1, false, range(4), 4, {}}, {0, false, range(4)}});
    ASSERT_FALSE(d.hasCurveData());
    Basis b;
    EXPECT_FALSE(basisOf(d, 0, b));

    Detail curves(&strings);
    curve_test::build(curves, curve_test::pointsOnX(4),
                      {{1, false, range(4), 4, kCubicKnots}, {0, false, range(4)}});
    EXPECT_TRUE(basisOf(curves, 0, b));
    EXPECT_FALSE(basisOf(curves, 1, b));
}

// A knot run that reaches past the knot table is refused instead of read.
TEST(BasisOfContainer, KnotsOutsideTheKnotTableAreRefused) {
    StringsTable strings;
    Detail d(&strings);
    curve_test::build(d, curve_test::pointsOnX(4), {{1, false, range(4), 4, kCubicKnots}});
    Basis b;
    // Accepted as built, so the refusals below come from the changed run alone.
    ASSERT_TRUE(basisOf(d, 0, b));
    struct Case {
        long long start;
        long long count;
    };
    // The table holds 8 knots, so 1 + 8 and 0 + 9 run past it. With the largest 64-bit start,
    // adding the count would overflow, so a plain comparison of start + count cannot catch that
    // case.
    for (const Case c : {Case{1, 8}, Case{-1, 8}, Case{0, 9}, Case{0, -8}, Case{0x7fffffffffffffffLL, 8}}) {
        d.primKnotStart.set(0, c.start);
        d.primKnotCount.set(0, c.count);
        EXPECT_FALSE(basisOf(d, 0, b)) << "knots from " << c.start << ", " << c.count << " of them";
    }
}

}  // namespace
}  // namespace zv::geo::curve
