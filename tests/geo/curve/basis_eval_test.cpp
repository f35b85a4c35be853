/*
 * Tests the evaluation of spline curves from the bottom up: finding the knot span of a parameter,
 * the basis values on that span, the list of non-empty spans, and then points and weights on
 * curves built in a Detail. The first tests use a Basis made straight from an order and knots. The
 * later ones share a fixture whose read helper fills its basis from primitive 0 and gathers the
 * control points, and evaluate and weights need both. Expected values are small enough to check by
 * hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/strings_table.h"
#include "geo/curve/basis.h"
#include "geo/curve/basis_of.h"
#include "geo/curve/control_points.h"
#include "geo/curve/curve_test_geometry.h"
#include "geo/curve/evaluate.h"

namespace zv::geo::curve {
namespace {

using curve_test::Prim;
using curve_test::range;

// A knot vector is longer than the list of control points by the order, so 8 knots of order 4 give
// 4 control points. The vertex count equals that count, which means no vertex is used twice as on
// a closed curve.
Basis basisOver(int32_t order, const std::vector<double>& knots) {
    Basis b;
    b.order = order;
    b.count = static_cast<int64_t>(knots.size()) - order;
    b.vertexCount = b.count;
    b.knots.assign(knots.begin(), knots.end());
    return b;
}

std::vector<double> basisValues(const Basis& b, int64_t span, double u) {
    // Basis values are not negative, so a -1 that is left over reveals a value that was not
    // written.
    std::vector<double> out(static_cast<std::size_t>(b.order), -1.0);
    b.basisFuns(span, u, out.data());
    return out;
}

// The domain runs from knot order - 1 to knot count. For the twelve knots 0 to 11 at order 4 that
// is 3 to 8, with spans 3 to 7. Parameters outside are clamped, and the end of the domain belongs
// to the last non-empty span, so u = 8 gives 7. On a double knot the empty span is skipped: in
// twoSpans knots 3 and 4 are both 1, so u = 1 gives span 4.
TEST(FindSpan, KeepsToTheNonEmptySpansOfTheDomain) {
    struct Case {
        int32_t order;
        std::vector<double> knots;
        double u;
        int64_t span;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> clamped = {0, 0, 0, 0, 1, 1, 1, 1};
    const std::vector<double> twoSpans = {0, 0, 0, 1, 1, 2, 2, 2};
    const std::vector<double> eight = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const Case cases[] = {
        {4, clamped, 1, 3},
        {4, clamped, 5, 3},
        {4, clamped, -1, 3},
        {4, clamped, 0.5, 3},
        {3, twoSpans, 0, 2},
        {3, twoSpans, 0.5, 2},
        {3, twoSpans, 1, 4},
        {3, twoSpans, 1.5, 4},
        {3, twoSpans, 2, 4},
        // An empty span at the start and one at the end of the domain.
        {4, {0, 0, 0, 0, 0, 1, 1, 1, 1}, 0, 4},
        {4, {0, 0, 0, 0, 1, 1, 1, 1, 1}, 1, 3},
        // Binary search over eight spans.
        {4, eight, 3, 3},
        {4, eight, 4.5, 4},
        {4, eight, 7.99, 7},
        {4, eight, 8, 7},
        {4, eight, 6, 6},
        // NaN ends inside the domain, never outside it.
        {4, eight, nan, 5},
    };
    for (const Case& c : cases) {
        const Basis b = basisOver(c.order, c.knots);
        EXPECT_EQ(b.findSpan(c.u), c.span) << "u " << c.u << " over " << c.knots.size() << " knots";
    }
}

// Value j belongs to control point span - order + 1 + j. At span 4 and order 3 the first value is
// therefore that of control point 2. On a non-empty span the values add up to 1, as in 0.125 +
// 0.375 + 0.375 + 0.125.
TEST(BasisFuns, CoxDeBoorValues) {
    struct Case {
        int32_t order;
        std::vector<double> knots;
        int64_t span;
        double u;
        std::vector<double> values;
    };
    const Case cases[] = {
        {4, {0, 0, 0, 0, 1, 1, 1, 1}, 3, 0.5, {0.125, 0.375, 0.375, 0.125}},
        {4, {0, 0, 0, 0, 1, 1, 1, 1}, 3, 0, {1, 0, 0, 0}},
        {4, {0, 0, 0, 0, 1, 1, 1, 1}, 3, 1, {0, 0, 0, 1}},
        // u = 1 on a double knot: all weight on control point 2.
        {3, {0, 0, 0, 1, 1, 2, 2, 2}, 4, 1, {1, 0, 0}},
        {2, {0, 0, 1, 1}, 1, 0.25, {0.75, 0.25}},
        // The empty span of a clamped quadratic: nothing divides by zero.
        {3, {0, 0, 0, 1, 1, 1}, 1, 0, {0, 0, 0}},
        {1, {0, 1}, 0, 0.5, {1}},
    };
    for (const Case& c : cases) {
        const Basis b = basisOver(c.order, c.knots);
        const std::vector<double> got = basisValues(b, c.span, c.u);
        ASSERT_EQ(got.size(), c.values.size());
        for (std::size_t j = 0; j < got.size(); ++j) {
            EXPECT_NEAR(got[j], c.values[j], 1e-15)
                << "order " << c.order << " span " << c.span << " u " << c.u;
        }
    }
}

TEST(Spans, ListsTheNonEmptySpansInOrder) {
    // The 99 must be gone afterwards: spans replaces the content of the list instead of appending
    // to it. The second call below relies on the same.
    TrackedVector<int64_t> out = {99};
    basisOver(3, {0, 0, 0, 1, 1, 2, 2, 2}).spans(out);
    EXPECT_EQ(std::vector<int64_t>(out.begin(), out.end()), (std::vector<int64_t>{2, 4}));
    basisOver(4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}).spans(out);
    EXPECT_EQ(std::vector<int64_t>(out.begin(), out.end()), (std::vector<int64_t>{3, 4, 5, 6, 7}));
}

class ControlPointsOf : public ::testing::Test {
protected:
    // The curve of primitive 0 with its control points.
    ControlPoints read(const Detail& d) {
        // basisOf has to run first because controlPoints reads the basis it fills. The basis stays
        // in the fixture for later calls, so it describes the curve that was read last.
        EXPECT_TRUE(basisOf(d, 0, basis));
        ControlPoints cps;
        controlPoints(d, basis, cps);
        return cps;
    }

    Attribute* weightsOf(Detail& d, Storage storage, int tuple = 1) {
        // Four ones cover the widest tuple used here, so points whose weight is not set afterwards
        // have weight 1.
        const double ones[] = {1, 1, 1, 1};
        return d.addAttribute(AttributeOwner::Point, "Pw", storage, tuple, 0, ones);
    }

    StringsTable strings;
    Basis basis;
};

TEST_F(ControlPointsOf, ClosedCurvesWrapAroundToTheirFirstVertices) {
    Detail d(&strings);
    // Vertex i names point 5 - i.
    curve_test::build(d, curve_test::pointsOnX(6), {{2, true, {5, 4, 3, 2, 1, 0}, 4, {0, 1, 2}}});
    const ControlPoints cps = read(d);
    // Two cubic segments that share an end need 3 * 2 + 1 = 7 control points, but the curve has 6
    // vertices. The seventh is vertex 0 again, at x = 5.
    ASSERT_EQ(cps.points.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(cps.points[i], (math::Vec3d{static_cast<double>(5 - i % 6), 0, 0}))
            << "control point " << i;
    }
    EXPECT_EQ(std::vector<double>(cps.weights.begin(), cps.weights.end()), std::vector<double>(7, 1.0));
    // Without a Pw attribute the weights are filled with ones and the curve does not count as
    // rational.
    EXPECT_FALSE(cps.rational);
}

TEST_F(ControlPointsOf, WeightsComeFromANumericPw) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Storage storage;
        double weight;
        bool rational;
        double read;
    };
    // A single weight other than 1 makes the curve rational, whatever the numeric storage. A Pw of
    // strings is ignored, so its weight reads as 1 and the 2.0 in its row is never stored.
    const Case cases[] = {
        {Storage::Float, 1.0, false, 1.0},  {Storage::Float, 0.5, true, 0.5},
        {Storage::Double, 3.0, true, 3.0},  {Storage::Int, 2.0, true, 2.0},
        {Storage::String, 2.0, false, 1.0},
    };
    for (const Case& c : cases) {
        Detail d(&strings);
        curve_test::build(d, curve_test::pointsOnX(4), {{1, false, range(4), 4, {0, 0, 0, 0, 1, 1, 1, 1}}});
        // The attribute has four components, but only the first is set and expected back as the
        // weight.
        Attribute* pw = weightsOf(d, c.storage, 4);
        ASSERT_NE(pw, nullptr);
        if (c.storage != Storage::String) {
            pw->setFromDouble(2, 0, c.weight);
        }
        const ControlPoints cps = read(d);
        EXPECT_EQ(cps.rational, c.rational)
            << "storage " << static_cast<int>(c.storage) << " weight " << c.weight;
        EXPECT_EQ(cps.weights[2], c.read);
        EXPECT_EQ(cps.weights[1], 1.0);
    }
    Detail d(&strings);
    curve_test::build(d, curve_test::pointsOnX(4), {{1, false, range(4), 4, {0, 0, 0, 0, 1, 1, 1, 1}}});
    weightsOf(d, Storage::Double)->setFromDouble(1, 0, nan);
    // NaN differs from 1, so it has to count as rational instead of passing for a plain weight.
    EXPECT_TRUE(read(d).rational);
}

TEST_F(ControlPointsOf, EvaluateAndWeightsOfARationalLine) {
    Detail d(&strings);
    curve_test::build(d, {{0, 0, 0}, {2, 0, 0}}, {{1, false, {0, 1}, 2, {0, 0, 1, 1}}});
    weightsOf(d, Storage::Float)->setFromDouble(1, 0, 3.0);
    const ControlPoints cps = read(d);
    ASSERT_TRUE(cps.rational);
    // Both basis values are 0.5, and with weights 1 and 3 they become 0.5 and 1.5. The point is
    // (0.5 * 0 + 1.5 * 2) / 2 = 1.5, pulled towards the heavier end, and the shares are 0.5 / 2 =
    // 0.25 and 1.5 / 2 = 0.75.
    const math::Vec3d p = evaluate(basis, cps, 0.5);
    EXPECT_DOUBLE_EQ(p.x, 1.5);
    EXPECT_EQ(p.y, 0.0);
    double w[2] = {};
    // The return value is the index of the control point that the first weight belongs to.
    EXPECT_EQ(weights(basis, cps, 0.5, w), 0);
    EXPECT_DOUBLE_EQ(w[0], 0.25);
    EXPECT_DOUBLE_EQ(w[1], 0.75);
    EXPECT_EQ(evaluate(basis, cps, 0.0), (math::Vec3d{0, 0, 0}));
    EXPECT_EQ(evaluate(basis, cps, 1.0), (math::Vec3d{2, 0, 0}));
}

TEST_F(ControlPointsOf, EvaluateFollowsTheSpanOfTheParameter) {
    Detail d(&strings);
    // Open Bezier of two cubic segments along a zigzag.
    curve_test::build(d, {{0, 0, 0}, {1, 3, 0}, {2, 3, 0}, {3, 0, 0}, {4, -3, 0}, {5, -3, 0}, {6, 0, 6}},
                      {{2, false, range(7), 4, {0, 1, 2}}});
    const ControlPoints cps = read(d);
    // Halfway through a cubic segment the basis is 0.125, 0.375, 0.375, 0.125. With heights 0, 3,
    // 3, 0 that gives y = 0.375 * 6 = 2.25.
    const math::Vec3d mid0 = evaluate(basis, cps, 0.5);
    EXPECT_DOUBLE_EQ(mid0.x, 1.5);
    EXPECT_DOUBLE_EQ(mid0.y, 2.25);
    const math::Vec3d mid1 = evaluate(basis, cps, 1.5);
    EXPECT_DOUBLE_EQ(mid1.x, 4.5);
    EXPECT_DOUBLE_EQ(mid1.y, -2.25);
    EXPECT_DOUBLE_EQ(mid1.z, 0.75);
    // At the breakpoint between the segments the curve passes exactly through control point 3,
    // which both share.
    EXPECT_EQ(evaluate(basis, cps, 1.0), (math::Vec3d{3, 0, 0}));
    EXPECT_EQ(evaluate(basis, cps, 2.0), (math::Vec3d{6, 0, 6}));
    double w[4] = {};
    // The second segment starts at control point 3, so w[1] is the share of control point 4.
    EXPECT_EQ(weights(basis, cps, 1.5, w), 3);
    EXPECT_DOUBLE_EQ(w[1], 0.375);
}

// Only rational control points weigh the basis values; evaluation always
// uses the weights and divides by their sum.
TEST_F(ControlPointsOf, WeightsOfNonRationalPointsAreTheRawBasis) {
    Detail d(&strings);
    curve_test::build(d, {{0, 0, 0}, {2, 0, 0}}, {{1, false, {0, 1}, 2, {0, 0, 1, 1}}});
    ControlPoints cps = read(d);
    // The weights are changed by hand while the rational flag stays false, a state that read does
    // not produce. It separates the two functions: weights returns 0.5 and 0.5, while evaluate
    // still gets (1.5 * 2) / 2 = 1.5.
    cps.weights = {1.0, 3.0};
    double w[2] = {};
    weights(basis, cps, 0.5, w);
    EXPECT_DOUBLE_EQ(w[0], 0.5);
    EXPECT_DOUBLE_EQ(w[1], 0.5);
    EXPECT_DOUBLE_EQ(evaluate(basis, cps, 0.5).x, 1.5);
}

}  // namespace
}  // namespace zv::geo::curve
