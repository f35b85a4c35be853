/*
 * Checks how the Join node puts its output together once it has decided what to join: numbering of
 * points and vertices, stored knots, attribute values and group members. A test builds input
 * geometry in the source's detail, sets parameters, cooks and compares the output with exact
 * lists. Many tests use the same two polylines, whose six points become five because the touching
 * ends merge into one. That merged point, output point 2, has two sources, and so shows how values
 * are mixed or chosen.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/curve/curve_test_geometry.h"
#include "geo/merge/merge_test_geometry.h"
#include "sops/curves/join.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using curve_test::Prim;
using geo::AttributeOwner;
using geo::Storage;
using sop_test::cookFailure;
using sop_test::groupMembers;
using sop_test::JoinedShape;
using Indices = std::vector<int64_t>;

// Two open polylines 0-1-2 and 3-4-5 along x whose facing ends (points 2
// and 3) coincide.
const std::vector<math::Vec3d> kTwoLines = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
// The fields are kind, closed flag and point numbers, followed for curves by order and knots. The
// touching ends are two separate points at one position, so a merge has two sources to weigh.
const std::vector<Prim> kTwoLinePrims = {{0, false, {0, 1, 2}}, {0, false, {3, 4, 5}}};

// Knots for an order 4 curve on four control points: 4 + 4 = 8 values. Fourfold knots at both ends
// make the curve start and end on its outer control points.
const std::vector<double> kCubicKnots = {0, 0, 0, 0, 1, 1, 1, 1};

// One Join node serves a whole test. Its parameters stay set between cooks, so table-driven tests
// must set again whatever an earlier row changed.
class JoinAssemblyTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(join.connect(0, &source, 0)); }

    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *join.outputGeo(0); }
    void set(const char* name, double value) { sop_test::setParm(join, name, 0, value); }
    // The validity check comes after the fatal one, so a failed cook does not have its output
    // inspected. Tests that cook through this helper get the curve check without asking for it.
    void cook() {
        ASSERT_EQ(cookFailure(join), "no failure");
        EXPECT_TRUE(sop_test::curvesAreValid(out()));
    }
    // The source detail is reused, so the old content is cleared first. Attributes and groups must
    // therefore be added after this call, not before.
    void build(const std::vector<math::Vec3d>& points, const std::vector<Prim>& prims) {
        input().clear();
        curve_test::build(input(), points, prims);
    }
    geo::Attribute& outAttribute(AttributeOwner owner, const char* name) const {
        geo::Attribute* a = out().findAttribute(owner, name);
        EXPECT_NE(a, nullptr) << name;
        return *a;
    }
    // Lists the points in storage order, whether or not a primitive uses them. This exposes
    // leftover or misplaced points that a walk over the primitives would miss.
    std::vector<double> pointXs() const {
        std::vector<double> xs;
        for (int64_t p = 0; p < out().pointCount(); ++p) {
            xs.push_back(sop_test::position(out(), p).x);
        }
        return xs;
    }
    std::vector<int64_t> points(int64_t prim) const { return sop_test::primPoints(out(), prim); }

    StringsTable strings;
    sop_test::SourceSop source{&strings};
    Join join{1, TrackedString("join1"), &strings, 0};
};

// Groups of one primitive leave nothing to join. The output must match the input point for point,
// with the coinciding points 2 and 3 still separate.
TEST_F(JoinAssemblyTest, NothingJoinedGivesTheInputBack) {
    build(kTwoLines, kTwoLinePrims);
    test::addFloat(input(), AttributeOwner::Point, "f", 1, {0, 1, 2, 3, 4, 5});
    input().addGroup(AttributeOwner::Point, "g", false, false)->add(4);
    set("joinop", 1);
    set("inc", 1);
    cook();
    sop_test::expectSameGeometry(out(), input(), 0);
    const geo::Attribute& f = outAttribute(AttributeOwner::Point, "f");
    for (int64_t p = 0; p < 6; ++p) {
        EXPECT_EQ(f.getAsDouble(p, 0), static_cast<double>(p)) << p;
    }
    EXPECT_EQ(groupMembers(out(), AttributeOwner::Point, "g"), Indices({4}));
}

// Follows points through three situations. Keeping the primitives leaves the six input points at 0
// to 5 and puts five new ones after them. A polygon outside the group keeps its points 2, 5 and 6
// at the front, while the joined line gets its own point at x = 2. A point that no primitive uses
// stays in front as well.
TEST_F(JoinAssemblyTest, PointsArePassedThroughKeptOrMadeNew) {
    const struct {
        const char* what;
        std::vector<math::Vec3d> points;
        std::vector<Prim> prims;
        const char* group;
        bool keepPrimitives;
        std::vector<JoinedShape> shapes;
        std::vector<double> pointXs;
    } cases[] = {
        {"keep primitives keeps every point and makes new ones",
         kTwoLines,
         kTwoLinePrims,
         "",
         true,
         {{0, false, {0, 1, 2}}, {0, false, {2, 3, 4}}, {0, false, {0, 1, 2, 3, 4}}},
         {0, 1, 2, 2, 3, 4, 0, 1, 2, 3, 4}},
        {"a point shared with a passed-through polygon stays for it",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0}, {3, 0, 0}, {7, 0, 0}, {8, 0, 0}},
         {{0, false, {0, 1, 2}}, {0, false, {3, 4}}, {0, true, {2, 5, 6}}},
         "0 1",
         false,
         {{0, true, {2, 7, 8}}, {0, false, {0, 1, 2, 3}}},
         {2, 7, 8, 0, 1, 2, 3}},
        {"a loose point survives",
         {{9, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}},
         {{0, false, {1, 2}}, {0, false, {3, 4}}},
         "",
         false,
         {{0, false, {0, 1, 2}}},
         {9, 0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build(c.points, c.prims);
        sop_test::setText(join, "group", c.group);
        set("prim", c.keepPrimitives ? 1 : 0);
        cook();
        // Shapes hold the x positions along each primitive and say nothing about point numbers.
        // The storage order is covered by the separate check of pointXs.
        EXPECT_EQ(sop_test::joinedShapes(out()), c.shapes);
        EXPECT_EQ(pointXs(), c.pointXs);
    }
}

TEST_F(JoinAssemblyTest, EdgeGroupsLoseTheEdgesOfDroppedPoints) {
    build({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0}, {3, 0, 0}, {7, 0, 0}, {8, 0, 0}},
          {{0, false, {0, 1, 2}}, {0, false, {3, 4}}, {0, true, {2, 5, 6}}});
    geo::EdgeGroup* edges = input().edgeGroups.create("e", false);
    // Points 2, 5 and 6 survive as 0, 1 and 2. This edge disappears with its points, and the 0-1
    // expected below is the old edge 2-5 under its new numbers, while 5-6 becomes 1-2.
    edges->add(0, 1);
    edges->add(5, 6);
    edges->add(2, 5);
    sop_test::setText(join, "group", "0 1");
    cook();
    EXPECT_EQ(sop_test::edgeGroupEdges(out(), "e"),
              (std::vector<std::pair<int64_t, int64_t>>{{0, 1}, {1, 2}}));
}

// Storage order and curve order may differ, so both are checked. In the first case the vertex list
// 0, 1, 3, 2, 4, 5, 6 reads x = 0, 1, 1.5, 2, 2.5, 3, 4, although the blended point is stored
// before the refined ones. In the second case the last two vertices use points 0 and 1, at 14/3
// and 7/3, which divide the way back from 7 to 0 into thirds.
TEST_F(JoinAssemblyTest, NewPointsFollowTheirKeys) {
    const struct {
        const char* what;
        std::vector<math::Vec3d> points;
        std::vector<Prim> prims;
        std::vector<std::pair<const char*, double>> parms;
        std::vector<double> pointXs;
        std::vector<int64_t> vertexPoints;
    } cases[] = {
        {"refined ends come after the blended end point",
         kTwoLines,
         kTwoLinePrims,
         {{"tolerance", 0.5}},
         {0, 1, 2, 1.5, 2.5, 3, 4},
         {0, 1, 3, 2, 4, 5, 6}},
        {"straight wrap points come first",
         {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {4, 0, 0}, {5, 1, 0}, {6, 1, 0}, {7, 0, 0}},
         {{1, false, {0, 1, 2, 3}, 4, kCubicKnots}, {1, false, {4, 5, 6, 7}, 4, kCubicKnots}},
         {{"blend", 0}, {"tolerance", 0}, {"loop", 1}},
         {14.0 / 3, 7.0 / 3, 0, 1, 2, 3, 10.0 / 3, 11.0 / 3, 4, 5, 6, 7},
         {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build(c.points, c.prims);
        // The node is shared by the rows, so the second one sets the tolerance to 0 itself to
        // replace the 0.5 left by the first.
        for (const auto& [name, value] : c.parms) {
            set(name, value);
        }
        cook();
        ASSERT_EQ(out().primitiveCount(), 1);
        const std::vector<double> xs = pointXs();
        // Fatal, because the loop below indexes the expected list by output point.
        ASSERT_EQ(xs.size(), c.pointXs.size());
        for (std::size_t i = 0; i < xs.size(); ++i) {
            // Thirds have no exact binary form, so these positions need a margin, unlike the whole
            // numbers in the tests above.
            EXPECT_NEAR(xs[i], c.pointXs[i], 1e-6) << i;
        }
        EXPECT_EQ(points(0), c.vertexPoints);
    }
}

// The second curve's knots are shifted to follow the first, so two ranges of 0 to 1 become 0 to 2.
// The NURBS result has 11 knots, which at order 4 means 11 - 4 = 7 control points. The Bezier
// result stores just the breakpoints 0, 1, 2.
TEST_F(JoinAssemblyTest, StoresTheKnotsOfEachKind) {
    const struct {
        const char* what;
        std::vector<Prim> prims;
        int32_t kind;
        std::vector<double> knots;
    } cases[] = {
        {"NURBS keeps all",
         {{1, false, {0, 1, 2, 3}, 4, kCubicKnots}, {1, false, {4, 5, 6, 7}, 4, kCubicKnots}},
         1,
         {0, 0, 0, 0, 0.5, 1, 1.5, 2, 2, 2, 2}},
        {"Bezier keeps its breakpoints",
         {{2, false, {0, 1, 2, 3}, 4, {0, 1}}, {2, false, {4, 5, 6, 7}, 4, {0, 1}}},
         2,
         {0, 1, 2}},
        {"polygons keep none", {{0, false, {0, 1, 2, 3}}, {0, false, {4, 5, 6, 7}}}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build(curve_test::pointsOnX(8), c.prims);
        cook();
        ASSERT_EQ(out().primitiveCount(), 1);
        EXPECT_EQ(out().primitiveKind(0), c.kind);
        std::vector<double> knots;
        // A polygon has no knots to read, so the list stays empty and is compared with the empty
        // expectation.
        if (c.kind != 0) {
            const int64_t start = out().primKnotStart.get(0, 0);
            for (int64_t i = 0; i < out().primKnotCount.get(0, 0); ++i) {
                knots.push_back(out().knots.get(start + i, 0));
            }
        }
        EXPECT_EQ(knots, c.knots);
    }
}

// With no blending, the eight input points all survive and two new ones appear between the ends,
// as output points 4 and 5. Both ends lie at x = 3 with weight 1, so the new points have that
// position and weight too. The uneven weights 2, 4 and 0.5 further away must stay with their own
// points.
TEST_F(JoinAssemblyTest, NewPointsTakeTheirWeightFromPw) {
    build({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {3, 0, 0}, {4, 1, 0}, {5, 1, 0}, {6, 0, 0}},
          {{1, false, {0, 1, 2, 3}, 4, kCubicKnots}, {1, false, {4, 5, 6, 7}, 4, kCubicKnots}});
    test::addFloat(input(), AttributeOwner::Point, "Pw", 1, {1, 2, 4, 1, 1, 0.5, 2, 1});
    set("blend", 0);
    set("tolerance", 0);
    cook();
    const geo::Attribute& pw = outAttribute(AttributeOwner::Point, "Pw");
    const std::vector<double> weights = {1, 2, 4, 1, 1, 1, 1, 0.5, 2, 1};
    const std::vector<double> xs = {0, 1, 2, 3, 3, 3, 3, 4, 5, 6};
    ASSERT_EQ(out().pointCount(), 10);
    for (int64_t p = 0; p < 10; ++p) {
        EXPECT_EQ(pw.getAsDouble(p, 0), weights[static_cast<std::size_t>(p)]) << p;
        EXPECT_FLOAT_EQ(sop_test::position(out(), p).x, xs[static_cast<std::size_t>(p)]) << p;
    }
}

// Output point 2 comes from input points 2 and 3 in equal parts. The float becomes (2 + 6) / 2 =
// 4, but the integer is 20 and not the mean 25, and the string is "p2", as both are copied from
// the first source.
TEST_F(JoinAssemblyTest, AMixedPointBlendsFloatsAndCopiesTheFirstOfEqualWeights) {
    build(kTwoLines, kTwoLinePrims);
    test::addFloat(input(), AttributeOwner::Point, "f", 1, {0, 1, 2, 6, 4, 5});
    const double zero = 0;
    geo::Attribute* n = input().addAttribute(AttributeOwner::Point, "n", Storage::Int, 1, 0, &zero);
    geo::Attribute* s = input().addAttribute(AttributeOwner::Point, "s", Storage::String, 1, 0, nullptr);
    const char* names[] = {"p0", "p1", "p2", "p3", "p4", "p5"};
    for (int64_t p = 0; p < 6; ++p) {
        n->setFromDouble(p, 0, static_cast<double>(10 * p));
        test::setString(*s, p, names[p]);
    }
    test::addFloat(input(), AttributeOwner::Vertex, "vf", 1, {0, 1, 2, 3, 4, 5});
    test::addFloat(input(), AttributeOwner::Primitive, "pf", 1, {7, 8});
    cook();
    ASSERT_EQ(out().pointCount(), 5);
    EXPECT_EQ(outAttribute(AttributeOwner::Point, "f").getAsDouble(2, 0), 4.0);
    EXPECT_EQ(outAttribute(AttributeOwner::Point, "n").getAsDouble(2, 0), 20.0);
    EXPECT_EQ(test::stringValue(outAttribute(AttributeOwner::Point, "s"), 2), "p2");
    // Points behind the merged one move down by one, so output point 3 is the old point 4.
    EXPECT_EQ(test::stringValue(outAttribute(AttributeOwner::Point, "s"), 3), "p4");
    // Vertices mix like points: 2 and 3 give 2.5. The old last vertex, number 5, is now vertex 4.
    // The primitive value below is 7, taken from the first polyline without mixing in the 8.
    EXPECT_EQ(outAttribute(AttributeOwner::Vertex, "vf").getAsDouble(2, 0), 2.5);
    EXPECT_EQ(outAttribute(AttributeOwner::Vertex, "vf").getAsDouble(4, 0), 5.0);
    EXPECT_EQ(outAttribute(AttributeOwner::Primitive, "pf").getAsDouble(0, 0), 7.0);
}

TEST_F(JoinAssemblyTest, KeptAndJoinedVerticesTakeTheirOwnSources) {
    build(kTwoLines, kTwoLinePrims);
    test::addFloat(input(), AttributeOwner::Vertex, "vf", 1, {0, 1, 2, 3, 4, 5});
    input().addGroup(AttributeOwner::Vertex, "vg", false, false)->add(4);
    set("prim", 1);
    cook();
    std::vector<double> values;
    for (int64_t v = 0; v < out().vertexCount(); ++v) {
        values.push_back(outAttribute(AttributeOwner::Vertex, "vf").getAsDouble(v, 0));
    }
    // The six kept vertices come first with their own values, then the five of the joined line,
    // where the merged vertex holds 2.5.
    EXPECT_EQ(values, std::vector<double>({0, 1, 2, 3, 4, 5, 0, 1, 2.5, 4, 5}));
    // Input vertex 4 has two descendants: itself among the kept vertices, and the fourth joined
    // vertex at 6 + 3 = 9.
    EXPECT_EQ(groupMembers(out(), AttributeOwner::Vertex, "vg"), Indices({4, 9}));
}

// The merged point has sources 2 and 3, of which only 2 is in the group. A bias of 1 puts the
// whole weight on point 2, so output point 2 is a member. At 0.5 point 3 counts as well, and the
// merged point drops out.
TEST_F(JoinAssemblyTest, GroupsHoldPointsWhoseWeightedSourcesAllBelong) {
    const struct {
        double bias;
        Indices members;
    } cases[] = {{1, {0, 1, 2}}, {0.5, {0, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bias);
        // Building clears the detail, so the groups have to be added again for each bias.
        build(kTwoLines, kTwoLinePrims);
        geo::ElementGroup* g = input().addGroup(AttributeOwner::Point, "g", false, false);
        for (const int64_t p : {0, 1, 2}) {
            g->add(p);
        }
        input().addGroup(AttributeOwner::Vertex, "vg", false, false)->add(4);
        input().addGroup(AttributeOwner::Primitive, "pg", false, false)->add(0);
        set("bias", c.bias);
        cook();
        EXPECT_EQ(groupMembers(out(), AttributeOwner::Point, "g"), c.members);
        EXPECT_EQ(groupMembers(out(), AttributeOwner::Vertex, "vg"), Indices({3}));
        // The joined primitive belongs to the group although only the first of its two sources
        // does.
        EXPECT_EQ(groupMembers(out(), AttributeOwner::Primitive, "pg"), Indices({0}));
    }
}

// The input order runs from 5 down to 0. Input points 5 and 4 become 4 and 3, points 2 and 3 merge
// into 2, and 1 and 0 keep their numbers, so the output must still run downwards without a
// repeated entry.
TEST_F(JoinAssemblyTest, OrderedGroupsFollowTheOrderOfTheStrongestSource) {
    build(kTwoLines, kTwoLinePrims);
    geo::ElementGroup* g = input().addGroup(AttributeOwner::Point, "g", true, false);
    for (const int64_t p : {5, 4, 3, 2, 1, 0}) {
        g->add(p);
    }
    cook();
    const geo::ElementGroup* o = out().groupTables[static_cast<std::size_t>(AttributeOwner::Point)].find("g");
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->ordered);
    Indices order;
    // Negative entries in the order list are not elements and are skipped.
    for (const int64_t e : o->order) {
        if (e >= 0) {
            order.push_back(e);
        }
    }
    EXPECT_EQ(order, Indices({4, 3, 2, 1, 0}));
}

}  // namespace
}  // namespace zv
