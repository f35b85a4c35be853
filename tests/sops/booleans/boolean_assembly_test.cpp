/*
 * Checks how the Boolean node assembles its output around the result of the boolean operation
 * itself. Tests build geometry in two sources, cook the node and compare the output with the
 * inputs. Primitives of A that cannot or should not take part are appended after the boolean's
 * polygons, with their points after the boolean's points, while the corresponding ones of B are
 * dropped. The last test cooks the same node repeatedly, to see what survives in an output that is
 * reused.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/meshbool/meshbool_fixtures.h"
#include "sops/booleans/boolean.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::cookFailure;
using sop_test::primPoints;
using test::addBox;
using test::addPoints;
using test::addPolygon;

// Fixture with A on input 0 and B on input 1. a() and b() give the sources' own geometry for
// editing, and an edit shows in out() only after another cook().
class BooleanAssembly : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(node.connect(0, &sourceA, 0));
        ASSERT_TRUE(node.connect(1, &sourceB, 0));
    }

    geo::Detail& a() { return *sourceA.output(); }
    geo::Detail& b() { return *sourceB.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    std::string cook() { return cookFailure(node); }

    // The number of output primitives the Boolean itself makes for the
    // inputs as they are now.
    int64_t booleanPolygons() {
        EXPECT_EQ(cook(), "no failure");
        return out().primitiveCount();
    }

    StringsTable strings;
    sop_test::SourceSop sourceA{&strings, 9};
    sop_test::SourceSop sourceB{&strings, 10};
    Boolean node{11, TrackedString("boolean1"), &strings, 0};
};

// Knots for a curve of order 4 on 4 points: 4 + 4 = 8 values, with each end repeated four times so
// that the curve meets its end points.
const double kKnots[] = {0, 0, 0, 0, 1, 1, 1, 1};

TEST_F(BooleanAssembly, CurvesOpenAndShortPrimitivesOfAPassAfterTheBoolean) {
    addBox(a(), {0, 0, 0}, {1, 1, 1});
    addBox(b(), {0.5, 0.5, 0.5}, {1.5, 1.5, 1.5});
    const int64_t n = booleanPolygons();
    ASSERT_GT(n, 0);
    // A real copy is needed, because out() refers to the node's own output and the next cook
    // changes it.
    geo::Detail only(&strings);
    only = out();

    // addPoints returns the index of the first new point, so p to p + 3 name these four.
    const int64_t p = addPoints(a(), {{3, 0, 0}, {4, 1, 0}, {5, 0, 0}, {6, 1, 0}});
    const int64_t curve = addPolygon(a(), {p, p + 1, p + 2, p + 3}, false);
    a().setCurvePrimitive(curve, 1, a().primitiveInfo(curve).start, 4, false, 4, kKnots, 8);
    addPolygon(a(), {p, p + 2, p + 3}, false);
    // This primitive is closed but has just two points, so it encloses no area and is passed
    // through like the open ones.
    addPolygon(a(), {p + 1, p + 3}, true);
    // B gets an open and a short primitive as well. Neither may reach the output, which is why the
    // count below grows by A's three and not by five.
    const int64_t q = addPoints(b(), {{3, 3, 3}, {4, 3, 3}, {4, 4, 3}});
    addPolygon(b(), {q, q + 1, q + 2}, false);
    addPolygon(b(), {q, q + 2}, true);
    ASSERT_EQ(cook(), "no failure");

    ASSERT_EQ(out().primitiveCount(), n + 3);
    for (int64_t prim = 0; prim < n; ++prim) {
        EXPECT_EQ(primPoints(out(), prim).size(), primPoints(only, prim).size());
        EXPECT_EQ(out().primitiveKind(prim), 0);
    }
    // Passed primitives keep their order from A, their point order and their closed flags. Point
    // numbers differ in the output, so positions are compared instead.
    const std::vector<std::vector<int64_t>> passed = {
        {p, p + 1, p + 2, p + 3}, {p, p + 2, p + 3}, {p + 1, p + 3}};
    const bool closed[] = {false, false, true};
    for (int64_t k = 0; k < 3; ++k) {
        const int64_t prim = n + k;
        const std::vector<int64_t> points = primPoints(out(), prim);
        ASSERT_EQ(points.size(), passed[static_cast<size_t>(k)].size());
        EXPECT_EQ(out().primitiveInfo(prim).closed, closed[k]);
        for (size_t j = 0; j < points.size(); ++j) {
            EXPECT_EQ(sop_test::position(out(), points[j]),
                      sop_test::position(a(), passed[static_cast<size_t>(k)][j]));
        }
    }
    EXPECT_EQ(out().primitiveKind(n), 1);
    EXPECT_EQ(out().primitiveOrder(n), 4);
    ASSERT_EQ(out().primKnotCount.get(n, 0), 8);
    // Knots of the curves share one array, so the curve's values are read from its own start
    // offset.
    const int64_t first = out().primKnotStart.get(n, 0);
    for (int64_t k = 0; k < 8; ++k) {
        EXPECT_EQ(out().knots.get(first + k, 0), kKnots[k]);
    }
    EXPECT_EQ(out().primitiveKind(n + 1), 0);
    // Passed-through primitives share their four points, and the Boolean's
    // polygons keep theirs.
    EXPECT_EQ(out().pointCount(), only.pointCount() + 4);
}

// With only a curve in A, no polygon of A enters the union. The result is B's box, six polygons
// with a volume of 1, followed by the curve as the seventh primitive.
TEST_F(BooleanAssembly, ACurveAloneUnitesWithB) {
    const int64_t p = addPoints(a(), {{3, 0, 0}, {4, 1, 0}, {5, 0, 0}, {6, 1, 0}});
    const int64_t curve = addPolygon(a(), {p, p + 1, p + 2, p + 3}, false);
    a().setCurvePrimitive(curve, 1, 0, 4, false, 4, kKnots, 8);
    addBox(b(), {0, 0, 0}, {1, 1, 1});
    ASSERT_EQ(cook(), "no failure");
    ASSERT_EQ(out().primitiveCount(), 7);
    EXPECT_NEAR(sop_test::enclosedVolume(out()), 1, 1e-9);
    for (int64_t prim = 0; prim < 6; ++prim) {
        EXPECT_EQ(out().primitiveKind(prim), 0);
    }
    EXPECT_EQ(out().primitiveKind(6), 1);
    EXPECT_EQ(out().primKnotCount.get(6, 0), 8);
}

TEST_F(BooleanAssembly, SelectionsChooseWhatTakesPart) {
    addBox(a(), {0, 0, 0}, {1, 1, 1});
    addBox(a(), {3, 0, 0}, {4, 1, 1});
    addBox(b(), {0.5, 0.5, 0.5}, {1.5, 1.5, 1.5});
    addBox(b(), {6, 0, 0}, {7, 1, 1});
    // Primitives 0 to 5 are the first box on each side, so the second boxes stay out of the
    // boolean.
    sop_test::setText(node, "agroup", "0-5");
    sop_test::setText(node, "bgroup", "0-5");
    ASSERT_EQ(cook(), "no failure");
    // Union of the first boxes, then A's second box unchanged; B's second box is gone.
    EXPECT_NEAR(sop_test::enclosedVolume(out()), 1.875 + 1, 1e-9);
    const int64_t n = out().primitiveCount();
    ASSERT_GT(n, 6);
    std::set<int64_t> points;
    for (int64_t k = 0; k < 6; ++k) {
        const std::vector<int64_t> got = primPoints(out(), n - 6 + k);
        const std::vector<int64_t> expected = primPoints(a(), 6 + k);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t j = 0; j < got.size(); ++j) {
            EXPECT_EQ(sop_test::position(out(), got[j]), sop_test::position(a(), expected[j]));
            points.insert(got[j]);
        }
    }
    // Eight distinct points whose smallest index is pointCount - 8 must be exactly the last eight
    // points of the output. The box's faces therefore share corners, and nothing is stored after
    // them.
    EXPECT_EQ(points.size(), 8u);
    EXPECT_EQ(*points.begin(), out().pointCount() - 8);
    // The boolean's polygons use none of those points. The limit of x = 2 also shows that neither
    // unselected box, at x = 3 and x = 6, got in among them.
    for (int64_t prim = 0; prim < n - 6; ++prim) {
        for (int64_t point : primPoints(out(), prim)) {
            EXPECT_LT(point, out().pointCount() - 8);
            EXPECT_LT(sop_test::position(out(), point).x, 2);
        }
    }
}

TEST_F(BooleanAssembly, PassedThroughPrimitivesShareOnlyTheirOwnPoints) {
    addBox(a(), {0, 0, 0}, {1, 1, 1});
    addBox(b(), {0.5, 0.5, 0.5}, {1.5, 1.5, 1.5});
    const int64_t far = addPoints(a(), {{-1, -1, -1}, {-2, -1, -1}});
    // Two polylines from the box's own corner point 0.
    addPolygon(a(), {0, far}, false);
    // Runs towards the corner instead of away from it, so the shared point is first in one
    // polyline and last in the other.
    addPolygon(a(), {far + 1, 0}, false);
    ASSERT_EQ(cook(), "no failure");
    const int64_t n = out().primitiveCount();
    const std::vector<int64_t> first = primPoints(out(), n - 2);
    const std::vector<int64_t> second = primPoints(out(), n - 1);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(first[0], second[1]);
    EXPECT_EQ(sop_test::position(out(), first[0]), sop_test::position(a(), 0));
    // Corner 0 belongs to A's box as well, but the boolean's polygons have their own points. The
    // passed polylines get a separate copy at the same position.
    for (int64_t prim = 0; prim < n - 2; ++prim) {
        for (int64_t point : primPoints(out(), prim)) {
            EXPECT_NE(point, first[0]);
        }
    }
    // Three points are appended for the two polylines: the shared corner and the two far ends. The
    // first of them is therefore at pointCount - 3.
    EXPECT_EQ(out().pointCount() - 3, *std::min_element(first.begin(), first.end()));
}

TEST_F(BooleanAssembly, ReusedOutputKeepsWhatTheInputsStillHave) {
    addBox(a(), {0, 0, 0}, {1, 1, 1});
    addBox(b(), {0.5, 0.5, 0.5}, {1.5, 1.5, 1.5});
    // Attributes of three owners and one group, so that the second cook can meet one that stays,
    // one that changes its type and two that disappear.
    a().addAttribute(geo::AttributeOwner::Point, "keep", geo::Storage::Float, 1, 0, nullptr);
    a().addAttribute(geo::AttributeOwner::Vertex, "stale", geo::Storage::Float, 1, 0, nullptr);
    b().addAttribute(geo::AttributeOwner::Primitive, "shape", geo::Storage::Int, 1, 0, nullptr);
    a().addGroup(geo::AttributeOwner::Primitive, "old", false, false)->add(0);
    ASSERT_EQ(cook(), "no failure");
    geo::Detail first(&strings);
    first = out();
    // Added to the output directly and present in neither input, so the next cook has to clear it.
    node.output()->edgeGroups.create("edges", false)->add(0, 1);
    const geo::Attribute* keep = out().findAttribute(geo::AttributeOwner::Point, "keep");
    const geo::Attribute* shape = out().findAttribute(geo::AttributeOwner::Primitive, "shape");
    ASSERT_NE(keep, nullptr);
    ASSERT_NE(shape, nullptr);
    ASSERT_NE(out().findAttribute(geo::AttributeOwner::Vertex, "stale"), nullptr);
    ASSERT_NE(out().groupTables[2].find("old"), nullptr);

    a().attributes(geo::AttributeOwner::Vertex).remove("stale");
    a().groupTables[2].remove("old");
    b().attributes(geo::AttributeOwner::Primitive).remove("shape");
    // Returns under the same name with another storage and size, so the array left in the output
    // no longer fits it.
    b().addAttribute(geo::AttributeOwner::Primitive, "shape", geo::Storage::Float, 2, 0, nullptr);
    ASSERT_EQ(cook(), "no failure");
    // The same address shows that the attribute was reused in place and not removed and created
    // again.
    EXPECT_EQ(out().findAttribute(geo::AttributeOwner::Point, "keep"), keep);
    EXPECT_EQ(out().findAttribute(geo::AttributeOwner::Vertex, "stale"), nullptr);
    EXPECT_EQ(out().groupTables[2].find("old"), nullptr);
    EXPECT_TRUE(out().edgeGroups.live.empty());
    const geo::Attribute* reshaped = out().findAttribute(geo::AttributeOwner::Primitive, "shape");
    ASSERT_NE(reshaped, nullptr);
    EXPECT_EQ(reshaped->tupleSize, 2);
    EXPECT_EQ(reshaped->storage, geo::Storage::Float);
    // The geometry must not depend on what the output held before: neither the changed attributes
    // nor a further cook with unchanged inputs may alter it.
    sop_test::expectSameGeometry(out(), first, 0);
    ASSERT_EQ(cook(), "no failure");
    sop_test::expectSameGeometry(out(), first, 0);
}

}  // namespace
}  // namespace zv
