/*
 * Checks which edges and points a bevel picks on small meshes, and how it decides whether a
 * pattern means edges, points or polygons. The fixture owns the detail, the scratch arrays and the
 * error text; a test fills the detail, calls select and then reads the flags left in the scratch.
 * Parameter tables drive the flat, inline and shared-edge exclusions, with results worked out by
 * hand on a 3 x 3 grid, a folded strip, a cube and a mesh with a zero-area triangle. Class
 * resolution and the angle-to-cosine conversion are called directly, without a selection.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/edge_group.h"
#include "core/element_selection_scratch.h"
#include "core/strings_table.h"
#include "geo/bevel/bevel_mesh.h"
#include "geo/bevel/bevel_scratch.h"
#include "geo/bevel/bevel_selection.h"
#include "geo/bevel/bevel_test_mesh.h"

namespace zv::geo::bevel {
namespace {

// Base of the plain tests and of the parameterized suites below. Scratch is reused when a test
// selects twice, so a result needed after the second call has to be copied first.
class BevelSelectionTest : public testing::Test {
protected:
    // Builds the mesh of d and selects with parms; false when a pattern failed.
    bool select(const SelectionParms& parms) {
        // The half-edge mesh goes into the same s that the selection then works on, so it has to
        // be built first on every call.
        buildBevelMesh(d, s);
        return selectBevelElements(d, parms, s, &patterns, &error);
    }

    // Each selected edge once, as its ordered point pair.
    std::vector<std::pair<int64_t, int64_t>> selectedEdges() const {
        std::vector<std::pair<int64_t, int64_t>> edges;
        for (size_t h = 0; h < s.edgeSelected.size(); ++h) {
            const int32_t t = s.twinHalfEdge[h];
            // A negative twin means no partner. The h < t test below would silently skip such a
            // half-edge, so a wrongly flagged one has to be caught here.
            EXPECT_EQ(s.edgeSelected[h] != 0 && t < 0, false)
                << "half-edge " << h << " selected without a twin";
            // Half-edge indices double as vertex indices: a half-edge starts at its vertex's
            // point, its twin at the other end. Taking the side with h < t lists an edge once. In
            // the 3 x 3 grid, edge 1-4 is half-edge 1 of the first quad and 7 of the second, so h
            // = 1 reports it.
            if (s.edgeSelected[h] && static_cast<int32_t>(h) < t) {
                EXPECT_TRUE(s.edgeSelected[static_cast<size_t>(t)]);
                const int64_t a = d.vertexPoint.get(static_cast<int64_t>(h), 0);
                const int64_t b = d.vertexPoint.get(t, 0);
                edges.emplace_back(std::min(a, b), std::max(a, b));
            }
        }
        // Sorted so that expected lists do not depend on the order of half-edges.
        std::sort(edges.begin(), edges.end());
        return edges;
    }

    std::vector<int64_t> selectedPoints() const {
        std::vector<int64_t> points;
        for (size_t p = 0; p < s.pointSelected.size(); ++p) {
            if (s.pointSelected[p]) {
                points.push_back(static_cast<int64_t>(p));
            }
        }
        return points;
    }

    // Declared before d, which is constructed with its address, so the table is destroyed after
    // the detail.
    StringsTable strings;
    Detail d{&strings};
    BevelScratch s;
    PatternScratch patterns;
    TrackedString error;
};

using Edges = std::vector<std::pair<int64_t, int64_t>>;

// Of the grid's twelve edges, the eight on the outline have one polygon and drop out. The list
// holds one entry per edge, while the flags mark both of its half-edges.
TEST_F(BevelSelectionTest, AnEmptyEdgePatternTakesTheInteriorEdgesOnly) {
    test::buildGridMesh(d, 3, 3);
    ASSERT_TRUE(select({}));
    EXPECT_EQ(selectedEdges(), (Edges{{1, 4}, {3, 4}, {4, 5}, {4, 7}}));
    EXPECT_EQ(s.selectedEdgeList.size(), 4u);
}

// An open polyline comes first and runs along polygon edges, starting with 4-3. Edge 3-4 must
// therefore lead the list, although among the polygons' own corners 1-4 is met earlier. Both
// spellings of the pattern have to give that same order, not just the same set.
TEST_F(BevelSelectionTest, ABlankPatternListsTheEdgesAsEveryEdgeWould) {
    curve_test::build(
        d, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {0, 2, 0}, {1, 2, 0}},
        {{0, false, {4, 3, 6, 7, 4}},
         test::polygon({0, 1, 4, 3}),
         test::polygon({1, 2, 5, 4}),
         test::polygon({3, 4, 7, 6})});
    SelectionParms parms;
    parms.group = "*";
    ASSERT_TRUE(select(parms));
    // Copies, because the second select writes into the same scratch.
    const TrackedVector<int32_t> everyEdge = s.selectedEdgeList;
    const TrackedVector<uint8_t> selected = s.edgeSelected;
    parms.group = " ";
    ASSERT_TRUE(select(parms));
    EXPECT_EQ(s.selectedEdgeList, everyEdge);
    EXPECT_EQ(s.edgeSelected, selected);
    EXPECT_EQ(everyEdge.size(), 2u);
    EXPECT_EQ(everyEdge[0], firstHalfEdge(s, 3, 4).value_or(-1));
}

TEST_F(BevelSelectionTest, BoundaryAndOutOfRangeEdgesAreIgnoredWithoutError) {
    test::buildGridMesh(d, 3, 3);
    // Four entries, one usable: point 99 does not exist, 0-1 is on the outline, 2-4 is a quad's
    // diagonal and not an edge, and 1-4 is interior. It is listed as half-edge 1, the second
    // corner of the first quad.
    EdgeGroup* named = d.edgeGroups.create("named", false);
    named->add(0, 99);
    named->add(0, 1);
    named->add(1, 4);
    named->add(2, 4);
    SelectionParms parms;
    parms.group = "named";
    ASSERT_TRUE(select(parms));
    EXPECT_EQ(selectedEdges(), (Edges{{1, 4}}));
    EXPECT_EQ(s.selectedEdgeList, (TrackedVector<int32_t>{1}));
}

// Fold and threshold are in degrees. The strip has a single edge between two polygons, so the
// expected count is 0 or 1.
struct FlatEdgeCase {
    double fold;
    float flatAngle;
    size_t selected;
};

class FlatEdges : public BevelSelectionTest, public testing::WithParamInterface<FlatEdgeCase> {};

TEST_P(FlatEdges, ACreaseIsKeptOnlyWhenItsNormalsDifferByMoreThanTheAngle) {
    const FlatEdgeCase& c = GetParam();
    test::buildFoldedStrip(d, c.fold);
    SelectionParms parms;
    parms.ignoreFlatEdges = true;
    parms.flatAngle = c.flatAngle;
    ASSERT_TRUE(select(parms));
    EXPECT_EQ(selectedEdges().size(), c.selected);
}

// Equality counts as flat (fold 0 at angle 0), and a negative angle acts like 0, so a fold of 1
// survives it. At 180 even a fold of 170 is flat.
INSTANTIATE_TEST_SUITE_P(Folds, FlatEdges,
                         testing::Values(FlatEdgeCase{0, 0, 0}, FlatEdgeCase{1, 2, 0}, FlatEdgeCase{3, 2, 1},
                                         FlatEdgeCase{1, 0, 1}, FlatEdgeCase{1, -1, 1},
                                         FlatEdgeCase{60, 90, 0}, FlatEdgeCase{120, 90, 1},
                                         FlatEdgeCase{170, 180, 0}));

// Angles are clamped to 0..180 before the cosine. Unclamped, -5 would give about 0.996 and 400
// about 0.77, the cosine of 40.
TEST(BevelFlatCosine, ZeroAndNegativeAnglesLeaveOnlyParallelNormalsFlat) {
    EXPECT_EQ(flatCosine(0), 1.0);
    EXPECT_EQ(flatCosine(-5), 1.0);
    EXPECT_NEAR(flatCosine(90), 0.0, 1e-15);
    EXPECT_EQ(flatCosine(400), -1.0);
}

struct PointCase {
    std::string name;
    std::function<void(Detail&)> build;
    int64_t point;
    bool ignoreFlat;
    bool ignoreInline;
    bool selected;
};

// Found by GoogleTest through argument-dependent lookup, so a failing case prints its name instead
// of the raw bytes of the struct.
void PrintTo(const PointCase& c, std::ostream* os) {
    *os << c.name;
}

class PointExclusions : public BevelSelectionTest, public testing::WithParamInterface<PointCase> {};

// The group is left empty, so every polygon corner starts out selected and the two toggles alone
// can remove the point under test.
TEST_P(PointExclusions, CountThePlanesAroundThePoint) {
    const PointCase& c = GetParam();
    c.build(d);
    SelectionParms parms;
    parms.groupClass = BevelClass::Points;
    parms.ignoreFlatPoints = c.ignoreFlat;
    parms.ignoreInlinePoints = c.ignoreInline;
    ASSERT_TRUE(select(parms));
    EXPECT_EQ(s.pointSelected[static_cast<size_t>(c.point)] != 0, c.selected);
}

const auto kGrid = [](Detail& d) {
    test::buildGridMesh(d, 3, 3);
};
const auto kFold = [](Detail& d) {
    test::buildFoldedStrip(d, 45);
};
const auto kCube = [](Detail& d) {
    test::buildCube(d);
};
// A flat quad and a triangle of collinear points on its corner 1.
const auto kDegenerate = [](Detail& d) {
    curve_test::build(d, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}},
                      {test::polygon({0, 1, 2, 3}), test::polygon({1, 4, 5})});
};

// One plane around a point makes it flat, two make it inline, and three keep it under both
// toggles. The toggles are separate: the grid's middle point survives ignoreInline, and the crease
// point survives ignoreFlat. The collinear triangle counts as a second plane beside the quad.
INSTANTIATE_TEST_SUITE_P(Planes, PointExclusions,
                         testing::Values(PointCase{"FlatKeptWithoutToggles", kGrid, 4, false, false, true},
                                         PointCase{"FlatSkipped", kGrid, 4, true, false, false},
                                         PointCase{"FlatIsNotInline", kGrid, 4, false, true, true},
                                         PointCase{"CreaseIsNotFlat", kFold, 1, true, false, true},
                                         PointCase{"CreaseIsInline", kFold, 1, false, true, false},
                                         PointCase{"CornerKept", kCube, 0, true, true, true},
                                         PointCase{"DegenerateCountsAsAPlane", kDegenerate, 1, true, false,
                                                   true}),
                         [](const testing::TestParamInfo<PointCase>& info) { return info.param.name; });

// Point 3 belongs to no primitive, and 4 and 5 lie only on an open polyline, so the empty pattern
// leaves the triangle's corners.
TEST_F(BevelSelectionTest, PointsOfNoPolygonAreNeverSelected) {
    curve_test::build(d, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}, {6, 0, 0}, {7, 0, 0}},
                      {test::polygon({0, 1, 2}), {0, false, {4, 5}}});
    SelectionParms parms;
    parms.groupClass = BevelClass::Points;
    ASSERT_TRUE(select(parms));
    EXPECT_EQ(selectedPoints(), (std::vector<int64_t>{0, 1, 2}));
}

// The collinear triangle has a zero normal, whose dot product with the quad's is 0. The cosine of
// 91 degrees is slightly below 0, so the two now count as one plane and point 1 becomes flat.
TEST_F(BevelSelectionTest, DegeneratePolygonsShareAPlaneFromNinetyDegreesUp) {
    kDegenerate(d);
    SelectionParms parms;
    parms.groupClass = BevelClass::Points;
    parms.ignoreFlatPoints = true;
    parms.flatAngle = 91;
    ASSERT_TRUE(select(parms));
    EXPECT_EQ(s.pointSelected[1], 0);
}

struct SharedCase {
    const char* group;
    bool ignoreShared;
    Edges edges;
};

class SharedEdges : public BevelSelectionTest, public testing::WithParamInterface<SharedCase> {};

TEST_P(SharedEdges, PrimitiveBordersDropEdgesBetweenGroupPolygonsOnRequest) {
    const SharedCase& c = GetParam();
    test::buildGridMesh(d, 3, 3);
    SelectionParms parms;
    parms.groupClass = BevelClass::Prims;
    parms.group = c.group;
    parms.ignoreSharedEdges = c.ignoreShared;
    ASSERT_TRUE(select(parms));
    EXPECT_EQ(selectedEdges(), c.edges);
    // For a polygon group the result is in the flags alone; the ordered list stays empty even when
    // edges are selected.
    EXPECT_TRUE(s.selectedEdgeList.empty());
}

// Quads 0 and 1 meet at 1-4. Their borders with a neighbour are 1-4, 3-4 and 4-5, and ignoring
// shared edges removes 1-4. With all four quads in the group, every interior edge is shared and
// nothing remains.
INSTANTIATE_TEST_SUITE_P(Islands, SharedEdges,
                         testing::Values(SharedCase{"", false, {{1, 4}, {3, 4}, {4, 5}, {4, 7}}},
                                         SharedCase{"*", true, {}},
                                         SharedCase{"0 1", false, {{1, 4}, {3, 4}, {4, 5}}},
                                         SharedCase{"0 1", true, {{3, 4}, {4, 5}}}));

TEST_F(BevelSelectionTest, SlideEdgesAreReadUnlessEverythingSlides) {
    test::buildGridMesh(d, 3, 3);
    SelectionParms parms;
    parms.slideEdges = "p1-4";
    ASSERT_TRUE(select(parms));
    EXPECT_EQ(s.slideEdgeGroup.count(), 1);
    EXPECT_TRUE(s.slideEdgeGroup.contains(1, 4));
    // The pattern is still set here, so the empty group shows both that it is not read and that
    // the previous edge was cleared.
    parms.sliding = Sliding::Always;
    ASSERT_TRUE(select(parms));
    EXPECT_EQ(s.slideEdgeGroup.count(), 0);
    parms.sliding = Sliding::Never;
    parms.slideEdges = "";
    ASSERT_TRUE(select(parms));
    EXPECT_EQ(s.slideEdgeGroup.count(), 0);
}

TEST_F(BevelSelectionTest, ARejectedPatternReportsTheServicesText) {
    test::buildGridMesh(d, 3, 3);
    for (const BevelClass groupClass : {BevelClass::Prims, BevelClass::Points}) {
        SelectionParms parms;
        parms.groupClass = groupClass;
        parms.group = "@bad";
        EXPECT_FALSE(select(parms));
        EXPECT_EQ(std::string(error.c_str()), "Unsupported group pattern: @bad");
    }
}

struct ClassCase {
    int32_t groupType;
    const char* pattern;
    BevelClass expected;
};

class GroupClass : public BevelSelectionTest, public testing::WithParamInterface<ClassCase> {};

// Point group "corner" has no primitive namesake, while "both" exists in each class, which tests
// the precedence between them.
TEST_P(GroupClass, GuessFollowsWhatThePatternNames) {
    test::buildGridMesh(d, 3, 3);
    d.addGroup(AttributeOwner::Point, "corner", false, false)->add(0);
    d.addGroup(AttributeOwner::Point, "both", false, false)->add(0);
    d.addGroup(AttributeOwner::Primitive, "both", false, false)->add(0);
    EXPECT_EQ(resolveGroupClass(d, GetParam().groupType, GetParam().pattern), GetParam().expected);
}

// Types 0, 1 and 2 fix the class to polygons, points and edges whatever the pattern says; type 3
// guesses. When guessing, a blank pattern means edges, and a name found in both classes means
// polygons.
INSTANTIATE_TEST_SUITE_P(
    Patterns, GroupClass,
    testing::Values(ClassCase{3, "", BevelClass::Edges}, ClassCase{3, " \t", BevelClass::Edges},
                    ClassCase{3, "corner", BevelClass::Points}, ClassCase{3, "p0-1", BevelClass::Edges},
                    ClassCase{3, "*", BevelClass::Prims}, ClassCase{3, "both", BevelClass::Prims},
                    ClassCase{0, "corner", BevelClass::Prims}, ClassCase{1, "", BevelClass::Points},
                    ClassCase{2, "*", BevelClass::Edges}));

}  // namespace
}  // namespace zv::geo::bevel
