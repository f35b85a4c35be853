/*
 * Checks how joinChain turns a chain of primitives into one curve: its control points, knots,
 * kind, order and closed flag. The fixture's join builds the primitives into d, lists them in
 * order as the chain and runs the joiner, which leaves the curve in work.joined and its
 * description in record. A table of cases fixes the control points with their sources and keys;
 * other tests check counts or knots, or hand the result to expectValidCurve, which rebuilds it as
 * a primitive and asks basisOf to accept it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/curve/basis_of.h"
#include "geo/curve/curve_test_geometry.h"
#include "geo/curve/join_chain.h"
#include "geo/curve/knot_counts.h"

namespace zv {
namespace {

using curve_test::Prim;
using geo::curve::BlendedCV;
using geo::curve::joinKey;
using geo::curve::JoinSettings;

// One expected control point: Euclidean position, sources and key.
struct Cv {
    math::Vec3d p;
    // Vertex numbers, not point numbers, with their weights, in the order the joiner stores them.
    // With {5, 4, 3} as the second line, vertex 5 lies on point 3.
    std::vector<std::pair<int32_t, double>> sources;
    int64_t key;
};

struct JoinCase {
    const char* what;
    std::vector<math::Vec3d> points;
    std::vector<Prim> prims;
    std::vector<uint8_t> reversed;
    JoinSettings settings;
    int32_t kind;
    int32_t order;
    bool closed;
    std::vector<double> knots;
    std::vector<Cv> cvs;
};

JoinSettings settings(bool blend, double tolerance, bool loop = false, bool proximity = true) {
    JoinSettings s;
    s.blend = blend;
    s.tolerance = tolerance;
    s.loop = loop;
    s.proximity = proximity;
    return s;
}

// Leaves all but bias at the defaults. The bias is the share of the first curve's end: 0.25 * 2 +
// 0.75 * 4 = 3.5 in the case that uses it.
JoinSettings biased(double bias) {
    JoinSettings s;
    s.bias = bias;
    return s;
}

// Key of a control point that came with the entry's own curve, j counting after any reversal. The
// first argument of joinKey is 4 * entry plus 0 for points added before or near the entry's start,
// 1 for its own and 2 for points added near its end, so own(1, 2) is joinKey(5, 2).
int64_t own(int64_t entry, int64_t j) {
    return joinKey(4 * entry + 1, j);
}

const Prim kLineA{0, false, {0, 1, 2}};
const Prim kLineB{0, false, {3, 4, 5}};
const std::vector<math::Vec3d> kTwoLines = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};

const std::vector<double> kBezierKnots = {0, 0, 0, 0, 1, 1, 1, 1};

// Three cubic segments along x from 0, 4 and 8, each bulging up in y.
const std::vector<math::Vec3d> kCubics = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {4, 0, 0},  {5, 1, 0},
                                          {6, 1, 0}, {7, 0, 0}, {8, 0, 0}, {9, 1, 0}, {10, 1, 0}, {11, 0, 0}};
const Prim kCubic0{1, false, {0, 1, 2, 3}, 4, kBezierKnots};
const Prim kCubic1{1, false, {4, 5, 6, 7}, 4, kBezierKnots};
const Prim kCubic2{1, false, {8, 9, 10, 11}, 4, kBezierKnots};

// Expected result at tolerance 0: the cubics unchanged, with a straight cubic across each gap of
// length 1. Its inner points lie at one and two thirds of the gap, blended from the two end
// vertices. That makes 3 * 4 + 2 * 2 = 16 control points, matching 20 knots at order 4.
std::vector<Cv> cubicsAtTolerance0() {
    std::vector<Cv> cvs;
    for (int32_t c = 0; c < 3; ++c) {
        for (int32_t j = 0; j < 4; ++j) {
            const int32_t v = 4 * c + j;
            cvs.push_back({kCubics[static_cast<std::size_t>(v)], {{v, 1.0}}, own(c, j)});
        }
        if (c < 2) {
            const int32_t a = 4 * c + 3;
            const double x = kCubics[static_cast<std::size_t>(a)].x;
            cvs.push_back({{x + 1.0 / 3, 0, 0}, {{a, 2.0 / 3}, {a + 1, 1.0 / 3}}, joinKey(4 * (c + 1), 0)});
            cvs.push_back({{x + 2.0 / 3, 0, 0}, {{a, 1.0 / 3}, {a + 1, 2.0 / 3}}, joinKey(4 * (c + 1), 1)});
        }
    }
    return cvs;
}

// Same layout, but the bridge's inner points leave the ends along the curves' tangents. One cubic
// arrives along (1, -1) and the next leaves along (1, 1). A step of 0.5 along either unit
// direction is h in x and in y, so the points sit at (x + h, -h) and (x + 1 - h, -h).
std::vector<Cv> cubicsOnTangents() {
    std::vector<Cv> cvs = cubicsAtTolerance0();
    const double h = 0.5 / std::sqrt(2.0);
    for (int32_t c = 0; c < 2; ++c) {
        const int32_t a = 4 * c + 3;
        const double x = kCubics[static_cast<std::size_t>(a)].x;
        // A cubic and the bridge after it fill 6 slots, 4 own and 2 bridge, so the bridge begins
        // at 6 * c + 4.
        Cv& first = cvs[static_cast<std::size_t>(6 * c + 4)];
        Cv& second = cvs[static_cast<std::size_t>(6 * c + 5)];
        first.p = {x + h, -h, 0};
        // A tangent point follows one end alone, so that vertex is its whole source although the
        // position lies off it.
        first.sources = {{a, 1.0}};
        second.p = {x + 1 - h, -h, 0};
        second.sources = {{a + 1, 1.0}};
    }
    return cvs;
}

const std::vector<JoinCase> kCases = {
    {"two polylines blended",
     kTwoLines,
     {kLineA, kLineB},
     {0, 0},
     settings(true, 1),
     0,
     2,
     false,
     {0, 0, 1, 2, 3, 4, 4},
     {{{0, 0, 0}, {{0, 1}}, own(0, 0)},
      {{1, 0, 0}, {{1, 1}}, own(0, 1)},
      {{2, 0, 0}, {{2, 0.5}, {3, 0.5}}, own(0, 2)},
      {{3, 0, 0}, {{4, 1}}, own(1, 1)},
      {{4, 0, 0}, {{5, 1}}, own(1, 2)}}},
    {"bias weighs the end of the first",
     {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}},
     {kLineA, kLineB},
     {0, 0},
     biased(0.25),
     0,
     2,
     false,
     {0, 0, 1, 2, 3, 4, 4},
     {{{0, 0, 0}, {{0, 1}}, own(0, 0)},
      {{1, 0, 0}, {{1, 1}}, own(0, 1)},
      {{3.5, 0, 0}, {{2, 0.25}, {3, 0.75}}, own(0, 2)},
      {{5, 0, 0}, {{4, 1}}, own(1, 1)},
      {{6, 0, 0}, {{5, 1}}, own(1, 2)}}},
    {"two polylines bridged",
     kTwoLines,
     {kLineA, kLineB},
     {0, 0},
     settings(false, 1),
     0,
     2,
     false,
     {0, 0, 1, 2, 3, 4, 5, 5},
     {{{0, 0, 0}, {{0, 1}}, own(0, 0)},
      {{1, 0, 0}, {{1, 1}}, own(0, 1)},
      {{2, 0, 0}, {{2, 1}}, own(0, 2)},
      {{2, 0, 0}, {{3, 1}}, own(1, 0)},
      {{3, 0, 0}, {{4, 1}}, own(1, 1)},
      {{4, 0, 0}, {{5, 1}}, own(1, 2)}}},
    {"closest ends reverse the second",
     kTwoLines,
     {kLineA, {0, false, {5, 4, 3}}},
     {0, 0},
     settings(true, 1),
     0,
     2,
     false,
     {0, 0, 1, 2, 3, 4, 4},
     {{{0, 0, 0}, {{0, 1}}, own(0, 0)},
      {{1, 0, 0}, {{1, 1}}, own(0, 1)},
      {{2, 0, 0}, {{2, 0.5}, {5, 0.5}}, own(0, 2)},
      {{3, 0, 0}, {{4, 1}}, own(1, 1)},
      {{4, 0, 0}, {{3, 1}}, own(1, 2)}}},
    {"closest ends reverse the first",
     kTwoLines,
     {{0, false, {2, 1, 0}}, kLineB},
     {0, 0},
     settings(true, 1),
     0,
     2,
     false,
     {0, 0, 1, 2, 3, 4, 4},
     {{{0, 0, 0}, {{2, 1}}, own(0, 0)},
      {{1, 0, 0}, {{1, 1}}, own(0, 1)},
      {{2, 0, 0}, {{0, 0.5}, {3, 0.5}}, own(0, 2)},
      {{3, 0, 0}, {{4, 1}}, own(1, 1)},
      {{4, 0, 0}, {{5, 1}}, own(1, 2)}}},
    {"three cubics at tolerance 0",
     kCubics,
     {kCubic0, kCubic1, kCubic2},
     {0, 0, 0},
     settings(true, 0),
     1,
     4,
     false,
     {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 5},
     cubicsAtTolerance0()},
    {"three cubics bridged along their tangents",
     kCubics,
     {kCubic0, kCubic1, kCubic2},
     {0, 0, 0},
     settings(false, 1),
     1,
     4,
     false,
     {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 5},
     cubicsOnTangents()},
    {"refined polylines number the inserted points after the blended end",
     kTwoLines,
     {kLineA, kLineB},
     {0, 0},
     settings(true, 0.5),
     0,
     2,
     false,
     {0, 0, 1, 1.5, 2, 2.5, 3, 4, 4},
     {{{0, 0, 0}, {{0, 1}}, own(0, 0)},
      {{1, 0, 0}, {{1, 1}}, own(0, 1)},
      {{1.5, 0, 0}, {{2, 0.5}, {1, 0.5}}, joinKey(2, 0)},
      {{2, 0, 0}, {{2, 0.5}, {3, 0.5}}, own(0, 2)},
      {{2.5, 0, 0}, {{4, 0.5}, {3, 0.5}}, joinKey(4, 0)},
      {{3, 0, 0}, {{4, 1}}, own(1, 1)},
      {{4, 0, 0}, {{5, 1}}, own(1, 2)}}},
    {"bridged wrap closes without new points",
     kTwoLines,
     {kLineA, kLineB},
     {0, 0},
     settings(false, 1, true),
     0,
     2,
     true,
     {0, 0, 1, 2, 3, 4, 5, 5},
     {{{0, 0, 0}, {{0, 1}}, own(0, 0)},
      {{1, 0, 0}, {{1, 1}}, own(0, 1)},
      {{2, 0, 0}, {{2, 1}}, own(0, 2)},
      {{2, 0, 0}, {{3, 1}}, own(1, 0)},
      {{3, 0, 0}, {{4, 1}}, own(1, 1)},
      {{4, 0, 0}, {{5, 1}}, own(1, 2)}}},
    {"blended wrap moves the last point and drops the first",
     kTwoLines,
     {kLineA, kLineB},
     {0, 0},
     settings(true, 1, true),
     0,
     2,
     true,
     {0, 1, 2, 3, 4, 4},
     {{{1, 0, 0}, {{1, 1}}, own(0, 1)},
      {{2, 0, 0}, {{2, 0.5}, {3, 0.5}}, own(0, 2)},
      {{3, 0, 0}, {{4, 1}}, own(1, 1)},
      {{2, 0, 0}, {{5, 0.5}, {0, 0.5}}, own(1, 2)}}},
    {"a lone closed polygon repeats its first point",
     {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
     {{0, true, {0, 1, 2, 3}}},
     {0},
     settings(true, 1),
     0,
     2,
     false,
     {0, 0, 1, 2, 3, 4, 4},
     {{{0, 0, 0}, {{0, 1}}, own(0, 0)},
      {{1, 0, 0}, {{1, 1}}, own(0, 1)},
      {{1, 1, 0}, {{2, 1}}, own(0, 2)},
      {{0, 1, 0}, {{3, 1}}, own(0, 3)},
      {{0, 0, 0}, {{0, 1}}, own(0, 4)}}},
    {"a polygon after a cubic is raised to its order",
     {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {3, 0, 0}, {6, 0, 0}, {6, 3, 0}},
     {kCubic0, {0, false, {4, 5, 6}}},
     {0, 0},
     settings(false, 0),
     1,
     4,
     false,
     {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4},
     {{{0, 0, 0}, {{0, 1}}, own(0, 0)},
      {{1, 1, 0}, {{1, 1}}, own(0, 1)},
      {{2, 1, 0}, {{2, 1}}, own(0, 2)},
      {{3, 0, 0}, {{3, 1}}, own(0, 3)},
      {{3, 0, 0}, {{3, 2.0 / 3}, {4, 1.0 / 3}}, joinKey(4, 0)},
      {{3, 0, 0}, {{3, 1.0 / 3}, {4, 2.0 / 3}}, joinKey(4, 1)},
      {{3, 0, 0}, {{4, 1}}, own(1, 0)},
      {{4, 0, 0}, {{4, 2.0 / 3}, {5, 1.0 / 3}}, own(1, 1)},
      {{5, 0, 0}, {{4, 1.0 / 3}, {5, 2.0 / 3}}, own(1, 2)},
      {{6, 0, 0}, {{5, 1}}, own(1, 3)},
      {{6, 1, 0}, {{5, 2.0 / 3}, {6, 1.0 / 3}}, own(1, 4)},
      {{6, 2, 0}, {{5, 1.0 / 3}, {6, 2.0 / 3}}, own(1, 5)},
      {{6, 3, 0}, {{6, 1}}, own(1, 6)}}},
};

class JoinChainTest : public testing::Test {
protected:
    // Clears d and the chain so that a test can call it repeatedly; work and record go in as the
    // previous call left them. Entry i of the chain is primitive i, which is the entry number used
    // in the keys.
    bool join(const std::vector<math::Vec3d>& points, const std::vector<Prim>& prims,
              const std::vector<uint8_t>& reversed, const JoinSettings& s) {
        d.clear();
        curve_test::build(d, points, prims);
        chain.clear();
        for (std::size_t p = 0; p < prims.size(); ++p) {
            chain.push_back(static_cast<int32_t>(p));
        }
        return geo::curve::joinChain(d, chain, reversed, s, work, record);
    }

    // The joined curve as a primitive of its own passes the basis checks,
    // with knots for every control point.
    void expectValidCurve() {
        const geo::curve::WorkCurve& c = work.joined;
        if (record.kind == 0) {
            // A kind 0 primitive has no basis, so basisOf would refuse it and only the order is
            // left to check.
            EXPECT_EQ(c.order, 2);
            return;
        }
        geo::Detail e(&strings);
        std::vector<int64_t> ids(c.cvs.size());
        std::vector<math::Vec3d> at(c.cvs.size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            ids[i] = static_cast<int64_t>(i);
        }
        std::vector<double> knots(c.knots.begin(), c.knots.end());
        if (record.kind == 2) {
            // A Bezier primitive takes one value per breakpoint while the joined curve stores the
            // repeated form, so {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2} is reduced to {0, 1, 2} and
            // basisOf expands it again.
            knots.erase(std::unique(knots.begin(), knots.end()), knots.end());
        }
        curve_test::build(e, at, {{record.kind, record.closed != 0, ids, record.order, knots}});
        geo::curve::Basis basis;
        ASSERT_TRUE(geo::curve::basisOf(e, 0, basis));
        EXPECT_EQ(static_cast<int64_t>(basis.knots.size()), basis.count + basis.order);
        // NURBS knots are passed unreduced, so they must come back exactly as the joiner made
        // them.
        if (record.kind == 1) {
            EXPECT_EQ(std::vector<double>(basis.knots.begin(), basis.knots.end()),
                      std::vector<double>(c.knots.begin(), c.knots.end()));
        }
    }

    StringsTable strings;
    geo::Detail d{&strings};
    std::vector<int32_t> chain;
    geo::curve::JoinWork work;
    geo::curve::JoinOutputPrim record;
};

TEST_F(JoinChainTest, JoinsEveryCaseToItsControlPointsAndKnots) {
    for (const JoinCase& c : kCases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(join(c.points, c.prims, c.reversed, c.settings));
        EXPECT_EQ(record.kind, c.kind);
        EXPECT_EQ(record.order, c.order);
        EXPECT_EQ(record.closed != 0, c.closed);
        const geo::curve::WorkCurve& out = work.joined;
        // Knots must match exactly, while positions and weights below get 1e-12 because thirds and
        // roots are rounded.
        EXPECT_EQ(std::vector<double>(out.knots.begin(), out.knots.end()), c.knots);
        ASSERT_EQ(out.cvs.size(), c.cvs.size());
        for (std::size_t i = 0; i < c.cvs.size(); ++i) {
            const BlendedCV& cv = out.cvs[i];
            const Cv& e = c.cvs[i];
            SCOPED_TRACE("control point " + std::to_string(i));
            EXPECT_NEAR(cv.position[0], e.p.x, 1e-12);
            EXPECT_NEAR(cv.position[1], e.p.y, 1e-12);
            EXPECT_NEAR(cv.position[2], e.p.z, 1e-12);
            // The inputs carry no weights, so the fourth component has to stay exactly 1.
            EXPECT_EQ(cv.position[3], 1.0);
            EXPECT_EQ(cv.tag, e.key);
            ASSERT_EQ(cv.count, static_cast<int32_t>(e.sources.size()));
            for (std::size_t k = 0; k < e.sources.size(); ++k) {
                EXPECT_EQ(cv.sources[k], e.sources[k].first) << k;
                EXPECT_NEAR(cv.weights[k], e.sources[k].second, 1e-12) << k;
            }
        }
        expectValidCurve();
    }
}

TEST_F(JoinChainTest, CurveOrdersAboveTwoMustAgree) {
    const std::vector<double> quadratic = {0, 0, 0, 1, 1, 1};
    const Prim order3{1, false, {0, 1, 2}, 3, quadratic};
    const Prim order4{1, false, {3, 4, 5, 6}, 4, kBezierKnots};
    const std::vector<math::Vec3d> points = curve_test::pointsOnX(7);
    // Neither order is 2, so neither curve is raised to the other; both sequences are tried
    // because the refusal must not depend on which comes first.
    EXPECT_FALSE(join(points, {order3, order4}, {0, 0}, settings(true, 1)));
    EXPECT_FALSE(join(points, {order4, order3}, {0, 0}, settings(true, 1)));
}

TEST_F(JoinChainTest, OrderTwoCurvesJoinAtTheOrderOfTheOthersWherever) {
    const std::vector<math::Vec3d> points = curve_test::pointsOnX(10);
    const Prim cubicA{1, false, {0, 1, 2, 3}, 4, kBezierKnots};
    const Prim linear{1, false, {4, 5}, 2, {0, 0, 1, 1}};
    const Prim cubicB{1, false, {6, 7, 8, 9}, 4, kBezierKnots};
    // The order 2 curve stands first, in the middle and last, so the order of the result has to
    // come from the whole chain and not from its first entry.
    const std::vector<std::vector<Prim>> placements = {
        {linear, cubicA, cubicB}, {cubicA, linear, cubicB}, {cubicA, cubicB, linear}};
    for (std::size_t i = 0; i < placements.size(); ++i) {
        SCOPED_TRACE(i);
        for (const bool blend : {true, false}) {
            ASSERT_TRUE(join(points, placements[i], {0, 0, 0}, settings(blend, 0.5)));
            EXPECT_EQ(record.order, 4);
            EXPECT_EQ(record.kind, 1);
            expectValidCurve();
        }
    }
}

TEST_F(JoinChainTest, BezierJointsReachMultiplicityOrderMinusOneAtTheOldEndKnot) {
    const std::vector<math::Vec3d> points = curve_test::pointsOnX(8);
    const Prim a{2, false, {0, 1, 2, 3}, 4, {0, 1}};
    const Prim b{2, false, {4, 5, 6, 7}, 4, {0, 1}};
    ASSERT_TRUE(join(points, {a, b}, {0, 0}, settings(true, 0.5)));
    EXPECT_EQ(record.kind, 2);
    // Tolerance 0.5 halves each cubic, and each inner knot appears order - 1 = 3 times, the old
    // end knot 1 among them. Four segments need 4 * 3 + 1 = 13 control points and 13 + 4 = 17
    // knots.
    EXPECT_EQ(std::vector<double>(work.joined.knots.begin(), work.joined.knots.end()),
              (std::vector<double>{0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1.5, 1.5, 1.5, 2, 2, 2, 2}));
    EXPECT_EQ(work.joined.cvs.size(), 13u);
    expectValidCurve();
}

TEST_F(JoinChainTest, WrappedCurvesOfEveryKindStayValid) {
    const std::vector<math::Vec3d> points = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0},
                                             {4, 0, 0}, {5, 1, 0}, {6, 1, 0}, {7, -3, 0}};
    const struct {
        const char* what;
        int32_t kind;
        std::vector<double> knots;
    } kinds[] = {{"NURBS", 1, kBezierKnots}, {"Bezier", 2, {0, 1}}};
    for (const auto& k : kinds) {
        for (const bool blend : {true, false}) {
            for (const double tolerance : {1.0, 0.5}) {
                SCOPED_TRACE(std::string(k.what) + (blend ? " blended " : " bridged ") +
                             std::to_string(tolerance));
                const Prim a{k.kind, false, {0, 1, 2, 3}, 4, k.knots};
                const Prim b{k.kind, false, {4, 5, 6, 7}, 4, k.knots};
                // The final true also joins the end of b back to the start of a, for each of the 8
                // combinations of kind, blending and tolerance.
                ASSERT_TRUE(join(points, {a, b}, {0, 0}, settings(blend, tolerance, true)));
                EXPECT_EQ(record.closed, 1);
                expectValidCurve();
            }
        }
    }
}

TEST_F(JoinChainTest, RefinementsAtTheDomainEndKeepTheCurveValid) {
    {
        SCOPED_TRACE("tolerance 1e-30 on polylines");
        // 1e-30 is far below the spacing of doubles near 2, so no separate knot fits beside the
        // joint; the counts equal those of the unrefined join, 5 points and 7 knots.
        ASSERT_TRUE(join(kTwoLines, {kLineA, kLineB}, {0, 0}, settings(true, 1e-30)));
        EXPECT_EQ(work.joined.cvs.size(), 5u);
        EXPECT_EQ(work.joined.knots.size(), 7u);
    }
    // The end values appear twice, not 4 times, so at order 4 with 4 control points the domain is
    // only knots[3] to knots[4], here 2 to 3, and the curve does not start at its first control
    // point.
    const std::vector<double> unclamped = {0, 0, 1, 2, 3, 4, 5, 5};
    const std::vector<math::Vec3d> points = curve_test::pointsOnX(8);
    const Prim a{1, false, {0, 1, 2, 3}, 4, unclamped};
    const Prim b{1, false, {4, 5, 6, 7}, 4, unclamped};
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "wrapped default knots" : "default knots");
        ASSERT_TRUE(join(points, {a, b}, {0, 0}, settings(true, 0.5, loop)));
        EXPECT_TRUE(std::is_sorted(work.joined.knots.begin(), work.joined.knots.end()));
        expectValidCurve();
    }
}

TEST_F(JoinChainTest, LongChainsOfRefinedJointsMatchTheirClosedForm) {
    // Unit segments along x: each joint refines both sides, so segment i
    // keeps its joint, its middle and, before the next joint, i + 0.75; the
    // parameter of every control point is its x.
    const int32_t lines = 40;
    std::vector<math::Vec3d> points;
    std::vector<Prim> prims;
    for (int32_t i = 0; i < lines; ++i) {
        points.push_back({static_cast<double>(i), 0, 0});
        points.push_back({i + 1.0, 0, 0});
        prims.push_back({0, false, {2 * i, 2 * i + 1}});
    }
    ASSERT_TRUE(join(points, prims, std::vector<uint8_t>(lines, 0), settings(true, 0.5)));
    std::vector<double> xs = {0, 0.5};
    for (int32_t i = 1; i < lines; ++i) {
        xs.push_back(i);
        xs.push_back(i + 0.5);
        // The start side of a joint halves segment i at i + 0.5; the following joint then halves
        // what is left, i + 0.5 to i + 1, at i + 0.75. The last segment has no following joint.
        if (i < lines - 1) {
            xs.push_back(i + 0.75);
        }
    }
    xs.push_back(lines);
    std::vector<double> knots = xs;
    // At order 2 the knots are the parameters with both ends doubled; the values are exact in
    // binary, so they are compared exactly.
    knots.insert(knots.begin(), 0.0);
    knots.push_back(lines);
    EXPECT_EQ(std::vector<double>(work.joined.knots.begin(), work.joined.knots.end()), knots);
    ASSERT_EQ(work.joined.cvs.size(), xs.size());
    int32_t endPoints = 0;
    int32_t startPoints = 0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const BlendedCV& cv = work.joined.cvs[i];
        EXPECT_DOUBLE_EQ(cv.position[0], xs[i]) << i;
        // The shift and remainder below give a code of 0 to 3 only for a non-negative key.
        ASSERT_GE(cv.tag, 0) << i;
        const int64_t code = (cv.tag >> 32) % 4;
        endPoints += code == 2 ? 1 : 0;
        startPoints += code == 0 ? 1 : 0;
    }
    // 39 joints add one point on either side, 78 in all; with the 41 segment ends left after
    // blending that makes the 119 expected points.
    EXPECT_EQ(endPoints, lines - 1);
    EXPECT_EQ(startPoints, lines - 1);
}

}  // namespace
}  // namespace zv
