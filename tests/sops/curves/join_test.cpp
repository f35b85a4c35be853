/*
 * Checks which primitives the Join node selects, how it divides them into chains and in what
 * direction it runs through them, and then its failures and the clamping of values set by
 * expression. Most of this is one table: a row gives the input, the group text, the parameters and
 * the expected shapes as x positions. The rows run with blending off, so a joined line lists the
 * end points of both neighbours and the expected lists can be read straight from the input.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/curve/curve_test_geometry.h"
#include "nodes/ch/manager.h"
#include "nodes/params/parm.h"
#include "sops/curves/join.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using curve_test::Prim;
using sop_test::cookFailure;
using sop_test::JoinedShape;

// Five open two-point polylines, polyline i from x = 10i to 10i + 1.
std::vector<math::Vec3d> fiveLinePoints() {
    std::vector<math::Vec3d> points;
    for (int i = 0; i < 5; ++i) {
        points.push_back({10.0 * i, 0, 0});
        points.push_back({10.0 * i + 1, 0, 0});
    }
    return points;
}

// Matches the layout of fiveLinePoints, where line i owns points 2i and 2i + 1. The two functions
// must be changed together.
std::vector<Prim> fiveLines() {
    std::vector<Prim> prims;
    for (int64_t i = 0; i < 5; ++i) {
        prims.push_back({0, false, {2 * i, 2 * i + 1}});
    }
    return prims;
}

// Gives the x positions met when walking through the named lines in the given order: {1, 3} yields
// 10, 11, 30, 31.
std::vector<double> xsOf(std::initializer_list<int> lines) {
    std::vector<double> xs;
    for (const int i : lines) {
        xs.push_back(10.0 * i);
        xs.push_back(10.0 * i + 1);
    }
    return xs;
}

// The parameters are applied in list order after the defaults the test sets, so a row may override
// those. The expected shapes must be in output order.
struct ChainCase {
    const char* what;
    std::vector<math::Vec3d> points;
    std::vector<Prim> prims;
    const char* group;
    std::vector<std::pair<const char*, double>> parms;
    std::vector<JoinedShape> expected;
};

// A closed Bezier curve of order 2 on three points, with breakpoints 0 to 3. It serves as an input
// that must pass through unchanged even when the group selects it.
const Prim kClosedCurve{2, true, {0, 1, 2}, 2, {0, 1, 2, 3}};

const std::vector<ChainCase> kChainCases = {
    {"an empty group text joins all",
     fiveLinePoints(),
     fiveLines(),
     "",
     {},
     {{0, false, xsOf({0, 1, 2, 3, 4})}}},
    {"a group selects",
     fiveLinePoints(),
     fiveLines(),
     "1 3",
     {},
     {{0, false, xsOf({0})}, {0, false, xsOf({2})}, {0, false, xsOf({4})}, {0, false, xsOf({1, 3})}}},
    {"skip 2 of 5",
     fiveLinePoints(),
     fiveLines(),
     "",
     {{"joinop", 2}, {"inc", 2}},
     {{0, false, xsOf({0, 2, 4})}, {0, false, xsOf({1, 3})}}},
    {"skip 3 of 5 is one group",
     fiveLinePoints(),
     fiveLines(),
     "",
     {{"joinop", 2}, {"inc", 3}},
     {{0, false, xsOf({0, 1, 2, 3, 4})}}},
    {"groups of 2 leave the last alone",
     fiveLinePoints(),
     fiveLines(),
     "",
     {{"joinop", 1}, {"inc", 2}},
     {{0, false, xsOf({4})}, {0, false, xsOf({0, 1})}, {0, false, xsOf({2, 3})}}},
    {"groups of 1 join nothing",
     fiveLinePoints(),
     fiveLines(),
     "",
     {{"joinop", 1}, {"inc", 1}},
     {{0, false, xsOf({0})},
      {0, false, xsOf({1})},
      {0, false, xsOf({2})},
      {0, false, xsOf({3})},
      {0, false, xsOf({4})}}},
    {"groups of 1 with only connected rebuild each",
     fiveLinePoints(),
     fiveLines(),
     "",
     {{"joinop", 1}, {"inc", 1}, {"onlyconnected", 1}},
     {{0, false, xsOf({0})},
      {0, false, xsOf({1})},
      {0, false, xsOf({2})},
      {0, false, xsOf({3})},
      {0, false, xsOf({4})}}},
    {"closed curves, single vertices and unselected primitives pass through",
     curve_test::pointsOnX(12),
     {{0, false, {3, 4}}, kClosedCurve, {0, false, {5}}, {0, false, {6, 7}}, {0, false, {8, 9}}},
     "0-2 4",
     {},
     {{2, true, {0, 1, 2}}, {0, false, {5}}, {0, false, {6, 7}}, {0, false, {3, 4, 8, 9}}}},
    {"only connected appends a reversed second",
     curve_test::pointsOnX(9),
     {{0, false, {0, 1}}, {0, false, {2, 1}}},
     "",
     {{"onlyconnected", 1}},
     {{0, false, {0, 1, 1, 2}}}},
    {"only connected reverses the first",
     curve_test::pointsOnX(9),
     {{0, false, {0, 1}}, {0, false, {0, 5}}},
     "",
     {{"onlyconnected", 1}},
     {{0, false, {1, 0, 0, 5}}}},
    {"only connected splits unconnected ends",
     curve_test::pointsOnX(9),
     {{0, false, {0, 1}}, {0, false, {7, 8}}},
     "",
     {{"onlyconnected", 1}},
     {{0, false, {0, 1}}, {0, false, {7, 8}}}},
    {"a lone closed polygon with only connected opens with its first point again",
     curve_test::pointsOnX(4),
     {{0, true, {0, 1, 2, 3}}},
     "",
     {{"onlyconnected", 1}},
     {{0, false, {0, 1, 2, 3, 0}}}},
    {"direction changes nothing",
     fiveLinePoints(),
     fiveLines(),
     "",
     {{"dir", 1}},
     {{0, false, xsOf({0, 1, 2, 3, 4})}}},
};

// Wires the source into one Join node for the tests that need a single node. The table test
// connects further nodes to the same source.
class JoinTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(join.connect(0, &source, 0)); }

    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *join.outputGeo(0); }
    void set(const char* name, double value) { sop_test::setParm(join, name, 0, value); }
    void cook() { ASSERT_EQ(cookFailure(join), "no failure"); }
    void build(const std::vector<math::Vec3d>& points, const std::vector<Prim>& prims) {
        input().clear();
        curve_test::build(input(), points, prims);
    }

    StringsTable strings;
    sop_test::SourceSop source{&strings};
    Join join{1, TrackedString("join1"), &strings, 0};
};

TEST_F(JoinTest, SelectsGroupsAndChainsTheirPrimitives) {
    for (const ChainCase& c : kChainCases) {
        SCOPED_TRACE(c.what);
        // A new node for each row keeps the parameters of one row from reaching the next.
        Join node{2, TrackedString("join2"), &strings, 0};
        ASSERT_TRUE(node.connect(0, &source, 0));
        build(c.points, c.prims);
        sop_test::setText(node, "group", c.group);
        // Without blending, both touching end points stay in the chain, and with proximity off the
        // lines follow one another in primitive order. The expected lists depend on both settings.
        sop_test::setParm(node, "blend", 0, 0);
        sop_test::setParm(node, "proximity", 0, 0);
        for (const auto& [name, value] : c.parms) {
            sop_test::setParm(node, name, 0, value);
        }
        ASSERT_EQ(cookFailure(node), "no failure");
        EXPECT_EQ(sop_test::joinedShapes(*node.outputGeo(0)), c.expected);
        EXPECT_TRUE(sop_test::curvesAreValid(*node.outputGeo(0)));
    }
}

// A cook that fails after reading its input must still leave that input in the output, not an
// empty or half-joined result. Hence the primitive counts after each message.
TEST_F(JoinTest, FailuresKeepTheCopiedInput) {
    {
        SCOPED_TRACE("no input");
        Join lone{3, TrackedString("join3"), &strings, 0};
        EXPECT_EQ(cookFailure(lone), "Not enough sources specified.");
    }
    build(fiveLinePoints(), fiveLines());
    sop_test::setText(join, "group", "@P>0");
    EXPECT_EQ(cookFailure(join), "Unsupported group pattern: @P>0");
    EXPECT_EQ(out().primitiveCount(), 5);
    // The bad pattern has to go first, or the next cook would stop at it and never reach the check
    // on the orders.
    sop_test::setText(join, "group", "");
    const std::vector<double> quadratic = {0, 0, 0, 1, 1, 1};
    // Knot counts fit both curves, 3 + 3 = 6 and 4 + 4 = 8, so each is well formed and the
    // difference in order is the reason for the failure.
    build(curve_test::pointsOnX(7),
          {{1, false, {0, 1, 2}, 3, quadratic}, {1, false, {3, 4, 5, 6}, 4, {0, 0, 0, 0, 1, 1, 1, 1}}});
    EXPECT_EQ(cookFailure(join), "Joining curves of different orders is not supported.");
    EXPECT_EQ(out().primitiveCount(), 2);
}

// A named group without members is not the same as leaving the group text blank: here the five
// lines must come through separately.
TEST_F(JoinTest, AnEmptyGroupJoinsNothing) {
    build(fiveLinePoints(), fiveLines());
    ASSERT_NE(input().addGroup(geo::AttributeOwner::Primitive, "none", false, false), nullptr);
    sop_test::setText(join, "group", "none");
    cook();
    EXPECT_EQ(sop_test::joinedShapes(out()), sop_test::joinedShapes(input()));
}

// An expression delivers its value without the clamping that setParm applies, so the node has to
// limit it while cooking. One node gets the bound directly and the other the value past it, and
// their outputs must agree.
TEST_F(JoinTest, ValuesPastTheRangesByExpressionAreClamped) {
    const struct {
        const char* name;
        const char* expression;
        const char* plainName;
        double plain;
    } cases[] = {
        {"tolerance", "1.5", "tolerance", 1},
        {"bias", "-2", "bias", 0},
        {"inc", "0", "inc", 1},
    };
    // Lives longer than the nodes, which are created anew in each pass of the loop.
    ch::Manager manager{ch::Manager::Resolver{}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build(fiveLinePoints(), fiveLines());
        Join direct{4, TrackedString("direct"), &strings, 0};
        Join byExpression{5, TrackedString("expr"), &strings, 0};
        for (Join* node : {&direct, &byExpression}) {
            ASSERT_TRUE(node->connect(0, &source, 0));
            // Grouping mode makes inc matter, and both nodes get the same tolerance so that the
            // parameter under test is their only difference.
            sop_test::setParm(*node, "joinop", 0, 1);
            sop_test::setParm(*node, "tolerance", 0, 0.5);
        }
        sop_test::setParm(direct, c.plainName, 0, c.plain);
        TrackedString error;
        ASSERT_TRUE(manager.setExpression(nullptr, byExpression.findParm(c.name), 0, c.expression, &error))
            << error;
        ASSERT_EQ(cookFailure(direct), "no failure");
        ASSERT_EQ(cookFailure(byExpression), "no failure");
        sop_test::expectSameGeometry(*byExpression.outputGeo(0), *direct.outputGeo(0), 0);
        // The parameter dies with its node at the end of this pass, so its expression is taken out
        // of the longer-lived manager first.
        manager.removeExpression(byExpression.findParm(c.name), 0);
    }
}

}  // namespace
}  // namespace zv
