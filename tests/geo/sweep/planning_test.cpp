/*
 * Checks how curves become a list of pieces: which backbone meets which cross section, in what
 * order, and with how many rows, columns and points. Tests typically fill one or both details with
 * curves, select them through the rig, change settings and then call plan(), which leaves pieces
 * and flat section lists in the rig's scratch and sums in the totals. Selecting has to come before
 * planning, and an order taken from an attribute also needs buildOrderAttrib in between. The last
 * tests cover outputs that are too large and plannings interrupted by a stop request.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/cook_error.h"
#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/sweep/order_attrib.h"
#include "geo/sweep/planning.h"
#include "support/stop_requests.h"
#include "sweep_fixture.h"

namespace zv::geo::sweep {
namespace {

using test::run;
using test::setCurves;
using test::SettingsRig;

// The string table is declared before the two details that hold its address, so it is constructed
// before them and destroyed after them. Keep that order when adding members.
class SweepPlanningTest : public testing::Test {
protected:
    void plan() { planPieces(rig.settings, rig.scratch, totals, false); }
    const TrackedVector<Piece>& pieces() const { return rig.scratch.pieces; }
    // The flat list entries of piece k.
    std::vector<int32_t> sections(size_t k) const {
        // Rows count the strips between neighbouring rings, so an open piece has one ring more
        // than it has rows, while a wrapped piece returns to its first ring and has as many rings
        // as rows: 3 rows mean 4 entries when open and 3 when wrapped. The slice starts at
        // crossSlice in a list shared by the pieces. Ask this for pieces that mix sections; a
        // single piece has no entries to read.
        const Piece& p = pieces()[k];
        const int64_t count = p.rows + (p.backboneWrap ? 0 : 1);
        const auto first = rig.scratch.rowSections.begin() + p.crossSlice;
        return {first, first + count};
    }

    StringsTable strings;
    Detail backbones{&strings};
    Detail cross{&strings};
    SettingsRig rig;
    Totals totals;
};

// The five curves are empty, one vertex, three open vertices, three closed vertices, and four open
// vertices whose last repeats the first point. The last two both wrap with 3 segments, but by
// different means: the closed flag adds the edge from vertex 2 to vertex 0, while the repeated
// point already supplies it and is reported as a shared end. An empty curve is not ok; a single
// vertex is, with no segments.
TEST_F(SweepPlanningTest, CurveSpans) {
    setCurves(backbones, 4, {{}, {0}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2, 0}}, {false, true, false, true, false});
    const struct {
        int64_t prim;
        bool ok;
        int64_t segments;
        bool wrap, sharedEnd;
    } cases[] = {
        {0, false, 0, false, false}, {1, true, 0, false, false}, {2, true, 2, false, false},
        {3, true, 3, true, false},   {4, true, 3, true, true},
    };
    for (const auto& c : cases) {
        const CurveSpan s = curveSpan(backbones, c.prim);
        EXPECT_EQ(s.ok, c.ok) << c.prim;
        EXPECT_EQ(s.segments, c.segments) << c.prim;
        EXPECT_EQ(s.wrap, c.wrap) << c.prim;
        EXPECT_EQ(s.sharedEnd, c.sharedEnd) << c.prim;
    }
}

// The cross section is the outer loop and the backbone the inner one, so pieces 0 to 2 use section
// 0 and pieces 3 to 5 use section 1. Both sections have four vertices, yet the closed one gives 4
// columns and the open one 3, since columns count edges.
TEST_F(SweepPlanningTest, EachRunsCrossSectionMajor) {
    setCurves(backbones, 9, {run(0, 3), run(3, 3), run(6, 3)});
    setCurves(cross, 8, {run(0, 4), run(4, 4)}, {true, false});
    rig.select(&backbones, &cross);
    rig.settings.copyOrder = kOrderEach;
    plan();
    ASSERT_EQ(pieces().size(), 6u);
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(pieces()[k].singleCross, k < 3 ? 0 : 1) << k;
        EXPECT_EQ(pieces()[k].backbone, static_cast<int64_t>(k % 3)) << k;
        EXPECT_EQ(pieces()[k].columns, k < 3 ? 4 : 3) << k;
        EXPECT_EQ(pieces()[k].crossWrap, k < 3) << k;
    }
    // Pieces number their points one after another: the three before this one have 3 rings of 4
    // points, 12 points apiece, so this one starts at 36.
    EXPECT_EQ(pieces()[3].firstPoint, 3 * 12);
}

// The cycle counts vertices over the whole backbone list and does not restart at a new backbone.
// The first backbone uses up sections 0 and 1, so the second starts at 2 and then wraps round to 0
// and 1.
TEST_F(SweepPlanningTest, CyclingPerVertexContinuesAcrossBackbones) {
    setCurves(backbones, 5, {run(0, 2), run(2, 3)});
    setCurves(cross, 9, {run(0, 3), run(3, 3), run(6, 3)});
    rig.select(&backbones, &cross);
    rig.settings.copyOrder = kOrderCycleVertex;
    plan();
    ASSERT_EQ(pieces().size(), 2u);
    EXPECT_EQ(sections(0), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(sections(1), (std::vector<int32_t>{2, 0, 1}));
    EXPECT_FALSE(pieces()[0].single);
}

// Three backbone vertices with two sections at each give 6 rings and therefore 5 rows. The
// sections of one vertex stand next to each other in the list, which is why it reads 0, 1 three
// times rather than 0, 0, 0, 1, 1, 1.
TEST_F(SweepPlanningTest, AllPutsEverySectionAtEachVertex) {
    setCurves(backbones, 3, {run(0, 3)});
    setCurves(cross, 6, {run(0, 3), run(3, 3)});
    rig.select(&backbones, &cross);
    rig.settings.copyOrder = kOrderAll;
    plan();
    ASSERT_EQ(pieces().size(), 1u);
    EXPECT_EQ(pieces()[0].rows, 5);
    EXPECT_EQ(sections(0), (std::vector<int32_t>{0, 1, 0, 1, 0, 1}));
}

// With one section to choose from, cycling would pick it at each vertex, so the piece names it in
// singleCross and writes nothing to the flat list. Code that reads rowSections must look at the
// single flag first.
TEST_F(SweepPlanningTest, OneSelectedSectionIsSingle) {
    setCurves(backbones, 3, {run(0, 3)});
    setCurves(cross, 3, {run(0, 3)});
    rig.select(&backbones, &cross);
    rig.settings.copyOrder = kOrderCycleVertex;
    plan();
    ASSERT_EQ(pieces().size(), 1u);
    EXPECT_TRUE(pieces()[0].single);
    EXPECT_EQ(pieces()[0].singleCross, 0);
    EXPECT_TRUE(rig.scratch.rowSections.empty());
}

// A backbone of one vertex still makes a piece, with a single ring and 0 rows, while an empty one
// is skipped. The skipped one keeps its number, so the second piece refers to backbone 2, not 1.
// The last curve is open but ends on its first point: it has 3 rows, wraps, and is marked as
// having a seam.
TEST_F(SweepPlanningTest, BackboneShapes) {
    setCurves(backbones, 4, {{0}, {}, {0, 1, 2, 0}});
    setCurves(cross, 3, {run(0, 3)});
    rig.select(&backbones, &cross);
    plan();
    ASSERT_EQ(pieces().size(), 2u);
    EXPECT_EQ(pieces()[0].backbone, 0);
    EXPECT_EQ(pieces()[0].rows, 0);
    EXPECT_EQ(pieces()[1].backbone, 2);
    EXPECT_EQ(pieces()[1].rows, 3);
    EXPECT_TRUE(pieces()[1].backboneWrap);
    EXPECT_TRUE(pieces()[1].backboneSeam);
}

// Four backbone vertices cycle through sections 0, 1, 0, 1. Three cap divisions add three rings
// before the first and three after the last, which repeat the section at their own end: 4 + 6 = 10
// rings, or 9 rows.
TEST_F(SweepPlanningTest, GridCapsRepeatTheEndSections) {
    setCurves(backbones, 4, {run(0, 4)});
    setCurves(cross, 6, {run(0, 3), run(3, 3)}, {true, true});
    rig.select(&backbones, &cross);
    rig.settings.copyOrder = kOrderCycleVertex;
    rig.settings.endCapType = kCapGrid;
    rig.settings.capDivisions = 3;
    plan();
    ASSERT_EQ(pieces().size(), 1u);
    EXPECT_EQ(pieces()[0].rows, 9);
    EXPECT_TRUE(pieces()[0].gridCaps);
    EXPECT_EQ(sections(0), (std::vector<int32_t>{0, 0, 0, 0, 1, 0, 1, 1, 1, 1}));
    // The outermost ring of each cap shrinks to one point, which leaves 2 poles and 8 full rings
    // of 3 points, 26 in total.
    EXPECT_EQ(pieces()[0].pointCount, 2 + 8 * 3);
}

// End caps need an open backbone to have ends and a closed section to have an outline to fill. The
// side cap type asks for the reverse, a closed backbone with an open section. Single caps also
// depend on the connectivity and are dropped for rows, whereas grid caps remain when only columns
// are wanted.
TEST_F(SweepPlanningTest, CapsByCapType) {
    const struct {
        int32_t capType;
        bool backboneClosed, crossClosed;
        Connectivity connectivity;
        bool singleCaps, gridCaps;
    } cases[] = {
        {kCapSingle, false, true, Connectivity::Quads, true, false},
        {kCapSingle, true, true, Connectivity::Quads, false, false},
        {kCapSingle, false, false, Connectivity::Quads, false, false},
        {kCapSingle, false, true, Connectivity::Rows, false, false},
        {kCapSideSingle, true, false, Connectivity::Triangles, true, false},
        {kCapSideSingle, false, false, Connectivity::Triangles, false, false},
        {kCapGrid, false, true, Connectivity::Quads, false, true},
        {kCapGrid, true, true, Connectivity::Quads, false, false},
        {kCapGrid, false, true, Connectivity::Columns, false, true},
    };
    for (const auto& c : cases) {
        setCurves(backbones, 4, {run(0, 4)}, {c.backboneClosed});
        setCurves(cross, 3, {run(0, 3)}, {c.crossClosed});
        rig.select(&backbones, &cross);
        rig.settings.endCapType = c.capType;
        // The grid type gets one division here so that it has cap rings to add; the other types
        // run with none.
        rig.settings.capDivisions = c.capType == kCapGrid ? 1 : 0;
        rig.settings.connectivity = c.connectivity;
        plan();
        ASSERT_EQ(pieces().size(), 1u);
        EXPECT_EQ(pieces()[0].singleCaps, c.singleCaps) << c.capType << c.backboneClosed << c.crossClosed;
        EXPECT_EQ(pieces()[0].gridCaps, c.gridCaps) << c.capType << c.backboneClosed << c.crossClosed;
    }
}

// With no backbone detail the sections themselves are the stations: four of them are joined by 3
// rows, and the piece carries -1 as its backbone. Closing the implicit backbone adds the row from
// the last section back to the first, making 4 rows for the same four rings. The second plan()
// also shows that planning replaces the earlier piece, because index 0 holds the new one.
TEST_F(SweepPlanningTest, ImplicitBackboneRunsThroughTheSections) {
    setCurves(cross, 12, {run(0, 3), run(3, 3), run(6, 3), run(9, 3)});
    rig.select(nullptr, &cross);
    rig.settings.copyOrder = kOrderCycleVertex;
    plan();
    ASSERT_EQ(pieces().size(), 1u);
    EXPECT_EQ(pieces()[0].backbone, -1);
    EXPECT_EQ(pieces()[0].rows, 3);
    EXPECT_EQ(sections(0), (std::vector<int32_t>{0, 1, 2, 3}));
    rig.settings.closeImplicit = true;
    plan();
    EXPECT_EQ(pieces()[0].rows, 4);
    EXPECT_TRUE(pieces()[0].backboneWrap);
}

// An empty list is not the same as a missing detail. A null backbone means an implicit one and a
// null cross section means a built-in shape, but a detail with nothing selected from it must give
// no pieces and no points. The lists are cleared after select, which fills them, so the curves are
// still there and just the selection is empty.
TEST_F(SweepPlanningTest, EmptySelectionsPlanNothing) {
    setCurves(backbones, 3, {run(0, 3)});
    setCurves(cross, 3, {run(0, 3)});
    rig.select(&backbones, &cross);
    rig.scratch.crossList.clear();
    plan();
    EXPECT_TRUE(pieces().empty());
    rig.select(&backbones, &cross);
    rig.scratch.backboneList.clear();
    plan();
    EXPECT_TRUE(pieces().empty());
    EXPECT_EQ(totals.points, 0);
}

// A built-in shape has no primitive number, so singleCross is -1 although the piece is single. The
// same 6 columns make 6 points per ring on the tube, whose last column joins the first, and 7 on
// the open ribbon. Over three rings that is 18 and 21 points.
TEST_F(SweepPlanningTest, BuiltInSectionsAreSingle) {
    setCurves(backbones, 3, {run(0, 3)});
    rig.select(&backbones, nullptr);
    rig.settings.surfaceShape = kShapeTube;
    rig.settings.columns = 6;
    plan();
    ASSERT_EQ(pieces().size(), 1u);
    EXPECT_TRUE(pieces()[0].single);
    EXPECT_EQ(pieces()[0].singleCross, -1);
    EXPECT_TRUE(pieces()[0].crossWrap);
    EXPECT_EQ(pieces()[0].pointCount, 18);
    rig.settings.surfaceShape = kShapeRibbon;
    plan();
    EXPECT_FALSE(pieces()[0].crossWrap);
    EXPECT_EQ(pieces()[0].pointCount, 21);
}

TEST_F(SweepPlanningTest, OrderByAttribute) {
    setCurves(backbones, 6, {run(0, 2), run(2, 2), run(4, 2)});
    setCurves(cross, 9, {run(0, 3), run(3, 3), run(6, 3)});
    Attribute* variant =
        backbones.addAttribute(AttributeOwner::Primitive, "variant", Storage::Int, 1, 0, nullptr);
    variant->setFromDouble(0, 0, 2);
    variant->setFromDouble(1, 0, 7);
    variant->setFromDouble(2, 0, 1);
    rig.select(&backbones, &cross);
    ASSERT_TRUE(
        buildOrderAttrib(rig.scratch.orderAttrib, "variant", backbones, cross, rig.scratch.crossList));
    // Backbones 0, 1 and 2 carry 2, 7 and 1. There are three sections, so the 7 matches none and
    // backbone 1 gets no piece; the remaining two pick sections 2 and 1.
    rig.settings.copyOrder = kOrderAttrib;
    plan();
    // The value is the cross section's number; 7 is none.
    ASSERT_EQ(pieces().size(), 2u);
    EXPECT_EQ(pieces()[0].singleCross, 2);
    EXPECT_EQ(pieces()[1].singleCross, 1);

    // A like-named attribute on the cross sections maps values, the first wins.
    Attribute* crossVariant =
        cross.addAttribute(AttributeOwner::Primitive, "variant", Storage::Int, 1, 0, nullptr);
    crossVariant->setFromDouble(0, 0, 7);
    crossVariant->setFromDouble(1, 0, 2);
    crossVariant->setFromDouble(2, 0, 7);
    // The look-up has to be built again because it was made before the cross sections had the
    // attribute. Now values are matched with values: backbone 0 asks for 2 and finds section 1,
    // backbone 1 asks for 7 and finds section 0 ahead of section 2, and backbone 2 asks for 1,
    // which no section carries.
    ASSERT_TRUE(
        buildOrderAttrib(rig.scratch.orderAttrib, "variant", backbones, cross, rig.scratch.crossList));
    plan();
    ASSERT_EQ(pieces().size(), 2u);
    EXPECT_EQ(pieces()[0].singleCross, 1);
    EXPECT_EQ(pieces()[1].singleCross, 0);
}

TEST_F(SweepPlanningTest, OrderAttributeLookUps) {
    setCurves(backbones, 4, {run(0, 2), run(2, 2)});
    setCurves(cross, 6, {run(0, 3), run(3, 3)});
    rig.select(&backbones, &cross);
    // A string attribute without a cross-section counterpart is no look-up.
    backbones.addAttribute(AttributeOwner::Point, "name", Storage::String, 1, 0, nullptr);
    EXPECT_FALSE(buildOrderAttrib(rig.scratch.orderAttrib, "name", backbones, cross, rig.scratch.crossList));
    EXPECT_FALSE(rig.scratch.orderAttrib.found);
    EXPECT_FALSE(
        buildOrderAttrib(rig.scratch.orderAttrib, "missing", backbones, cross, rig.scratch.crossList));
    // Vertex attributes come before point attributes of the same name.
    backbones.addAttribute(AttributeOwner::Point, "pick", Storage::Float, 1, 0, nullptr);
    Attribute* pick = backbones.addAttribute(AttributeOwner::Vertex, "pick", Storage::Float, 1, 0, nullptr);
    // Vertex 1 gets a fraction to show that the value is cut, not rounded: 1.75 picks section 1,
    // while rounding would give 2, past the end of two sections. Vertex 0 keeps the default 0. The
    // point attribute of the same name stays at its default, so reading it by mistake would show.
    pick->setFromDouble(1, 0, 1.75);
    ASSERT_TRUE(buildOrderAttrib(rig.scratch.orderAttrib, "pick", backbones, cross, rig.scratch.crossList));
    EXPECT_EQ(rig.scratch.orderAttrib.owner, static_cast<int32_t>(AttributeOwner::Vertex));
    EXPECT_EQ(rig.scratch.orderAttrib.lookup(0, nullptr, 2), 0);
    EXPECT_EQ(rig.scratch.orderAttrib.lookup(1, nullptr, 2), 1);
    // The group has room for two primitives and holds just the first. Vertex 1 still asks for
    // section 1, but since that is outside the group the answer is -1, not a substitute from
    // inside it.
    ElementGroup onlyZero(nullptr, "", AttributeOwner::Primitive, 2, false, false);
    onlyZero.add(0);
    EXPECT_EQ(rig.scratch.orderAttrib.lookup(1, &onlyZero, 2), -1);
}

// Outputs past the element limit, in every way of pairing: two backbones of
// 10,000 points carry closed sections of 40,000 points, so that two pieces
// pass it; without backbones one section of 40,000 points among 59,999 of
// one point does.
TEST_F(SweepPlanningTest, OutputsPastTheLimitAreRefused) {
    // The three sections share the same 40,000 points, which keeps the input small while the
    // planned output is huge: one backbone of 10,000 points with one section already means 400
    // million points.
    std::vector<std::vector<int64_t>> wide = {run(0, 40000), run(0, 40000), run(0, 40000)};
    setCurves(backbones, 20000, {run(0, 10000), run(10000, 10000)});
    const struct {
        const char* what;
        bool implicit;
        int32_t copyOrder;
    } cases[] = {
        {"each", false, kOrderEach},
        {"all", false, kOrderAll},
        {"cyclevtx", false, kOrderCycleVertex},
        {"cyclepr", false, kOrderCyclePrimitive},
        {"implicit", true, kOrderCycleVertex},
    };
    for (const auto& c : cases) {
        if (c.implicit) {
            // One section sets the width for the others, so 60,000 rings of 40,000 points would
            // make 2.4 billion points out of 99,999 input vertices. The remainder keeps the
            // one-point sections on points that exist.
            std::vector<std::vector<int64_t>> sections = {run(0, 40000)};
            for (int64_t k = 1; k < 60000; ++k) {
                sections.push_back({k % 40000});
            }
            setCurves(cross, 40000, sections);
        } else {
            setCurves(cross, 40000, wide, {true, true, true});
        }
        rig.select(c.implicit ? nullptr : &backbones, &cross);
        rig.settings.copyOrder = c.copyOrder;
        try {
            plan();
            ADD_FAILURE() << c.what << " planned";
        } catch (const CookError& error) {
            EXPECT_STREQ(error.message, "Too many elements.") << c.what;
        }
        // Refused before any list holds a piece of the plan.
        EXPECT_TRUE(pieces().empty()) << c.what;
        EXPECT_TRUE(rig.scratch.grids.empty()) << c.what;
        EXPECT_TRUE(rig.scratch.rowSections.empty()) << c.what;
    }
}

// The stop is looked at by the work of the pieces: between runs of short
// ones (two sections on each of 3,000 backbones), along the sections of one
// long piece (two cycled along a backbone of 200,000 points; 3,000 at each
// point of a backbone of 100; 200,000 picked by its points) and along its
// rows (one section, rows). A stop fails the planning; one never requested
// plans the same pieces.
TEST_F(SweepPlanningTest, StopsByTheWorkOfPieces) {
    std::vector<std::vector<int64_t>> lines;
    for (int64_t b = 0; b < 3000; ++b) {
        lines.push_back(run(3 * b, 3));
    }
    std::vector<std::vector<int64_t>> many;
    for (int64_t k = 0; k < 3000; ++k) {
        many.push_back(run(0, 4));
    }
    // The cases aim at different loops of the planning, so a stop checked in one of them does not
    // cover the others. In numbers they are 6,000 pieces, 200,000 cycled entries, 3,000 sections
    // at 100 points or 300,000 entries, 200,000 picked entries, and 200,000 points under one
    // section, where the flat list is not used and the rows carry the work.
    const struct {
        const char* what;
        std::vector<std::vector<int64_t>> backbones;
        int64_t backbonePoints;
        std::vector<std::vector<int64_t>> sections;
        int32_t copyOrder;
        Connectivity connectivity;
    } cases[] = {
        {"short pieces", lines, 9000, {run(0, 4), run(4, 4)}, kOrderEach, Connectivity::Quads},
        {"cycled sections",
         {run(0, 200000)},
         200000,
         {run(0, 4), run(4, 4)},
         kOrderCycleVertex,
         Connectivity::Quads},
        {"every section at every point", {run(0, 100)}, 100, many, kOrderAll, Connectivity::Quads},
        {"sections picked by point",
         {run(0, 200000)},
         200000,
         {run(0, 4), run(4, 4)},
         kOrderAttrib,
         Connectivity::Quads},
        {"rows of one section", {run(0, 200000)}, 200000, {run(0, 4)}, kOrderEach, Connectivity::Rows},
    };
    for (const auto& c : cases) {
        setCurves(backbones, c.backbonePoints, c.backbones);
        setCurves(cross, 8, c.sections);
        rig.select(&backbones, &cross);
        rig.settings.copyOrder = c.copyOrder;
        rig.settings.connectivity = c.connectivity;
        if (c.copyOrder == kOrderAttrib) {
            Attribute* pick =
                backbones.addAttribute(AttributeOwner::Point, "pick", Storage::Int, 1, 0, nullptr);
            for (int64_t p = 0; p < c.backbonePoints; ++p) {
                // Neighbouring points alternate between sections 0 and 1, so the piece cannot be
                // reduced to a single section and needs its full list of entries.
                pick->setFromDouble(p, 0, static_cast<double>(p % 2));
            }
            ASSERT_TRUE(
                buildOrderAttrib(rig.scratch.orderAttrib, "pick", backbones, cross, rig.scratch.crossList));
        }
        // The reference plan runs with an empty stop, replacing the one left by the case before.
        // Its totals are copied because later plannings write to the same object.
        rig.settings.stop = {};
        plan();
        const size_t count = pieces().size();
        const size_t flat = rig.scratch.rowSections.size();
        const Totals planned = totals;
        // A stop that is there from the start would be caught by one look at the beginning. The
        // larger counts need a planning that keeps looking while it works on the case.
        for (const int64_t polls : {0, 1, 4}) {
            const zv::test::StopAfterPolls asked(polls);
            rig.settings.stop = asked.stop();
            EXPECT_TRUE(zv::test::stopsInterrupted([&] { plan(); })) << c.what << " " << polls;
        }
        // This count is far beyond the looks a planning takes, so the stop is present but does not
        // fire. Because the plan follows three interrupted ones, equal sizes and totals also show
        // that nothing from those is left behind or added twice.
        const zv::test::StopAfterPolls never(1 << 30);
        rig.settings.stop = never.stop();
        plan();
        EXPECT_EQ(pieces().size(), count) << c.what;
        EXPECT_EQ(rig.scratch.rowSections.size(), flat) << c.what;
        EXPECT_EQ(totals.points, planned.points) << c.what;
        EXPECT_EQ(totals.vertices, planned.vertices) << c.what;
        EXPECT_EQ(totals.primitives, planned.primitives) << c.what;
    }
}

}  // namespace
}  // namespace zv::geo::sweep
