#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/meshbool/meshbool_fixtures.h"
#include "sops/booleans/clip.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using sop_test::cookFailure;
using sop_test::groupMembers;
using sop_test::setParm;
using sop_test::setText;

using Members = std::optional<std::vector<int64_t>>;
using Edges = std::optional<std::vector<std::pair<int64_t, int64_t>>>;

// The box from -1 to 1 cut at x = 0. Its faces in input order: z low, z
// high, y low and y high cross the plane, x high lies above, x low below.
class ClipGroupsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(clip.connect(0, &source, 0));
        test::addBox(*source.output(), {-1, -1, -1}, {1, 1, 1});
    }
    void set(const char* name, double value) { setParm(clip, name, 0, value); }
    void cook() { ASSERT_EQ(cookFailure(clip), "no failure"); }
    Members prims(const char* name) const {
        return groupMembers(*clip.outputGeo(0), AttributeOwner::Primitive, name);
    }

    StringsTable strings;
    sop_test::SourceSop source{&strings};
    Clip clip{1, TrackedString("clip1"), &strings, 0};
};

TEST_F(ClipGroupsTest, ClippedPrimitivesAreTheCutPieces) {
    set("useclipprims", 1);
    set("dofill", 1);
    cook();
    // The x high face first, the four cut faces, the fill.
    EXPECT_EQ(prims("clipped"), (std::vector<int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(prims("filled"), (std::vector<int64_t>{5}));
}

TEST_F(ClipGroupsTest, ReplaceDecidesWhetherAnInputGroupKeepsItsMembers) {
    geo::ElementGroup* input = source.output()->addGroup(AttributeOwner::Primitive, "clipped", false, false);
    input->add(4);
    input->add(5);
    set("useclipprims", 1);
    cook();
    EXPECT_EQ(prims("clipped"), (std::vector<int64_t>{1, 2, 3, 4}));
    set("replace", 0);
    cook();
    EXPECT_EQ(prims("clipped"), (std::vector<int64_t>{0, 1, 2, 3, 4}));
}

TEST_F(ClipGroupsTest, HalvesOnlyWhenKeepingBothAndFillsOnlyWhenFilling) {
    set("useaboveprims", 1);
    set("usebelowprims", 1);
    cook();
    EXPECT_EQ(prims("above"), std::nullopt);
    EXPECT_EQ(prims("below"), std::nullopt);
    EXPECT_EQ(prims("filled"), std::nullopt);

    set("clipop", 2);
    set("dofill", 1);
    cook();
    // Kept faces x high and x low; the cut faces' halves, each face's first
    // corner's side first; the fill above, then the one below.
    EXPECT_EQ(prims("above"), (std::vector<int64_t>{0, 3, 5, 7, 8, 10}));
    EXPECT_EQ(prims("below"), (std::vector<int64_t>{1, 2, 4, 6, 9, 11}));
    EXPECT_EQ(prims("filled"), (std::vector<int64_t>{10, 11}));
}

TEST_F(ClipGroupsTest, InvalidNamesMakeNoGroup) {
    set("useclipprims", 1);
    set("useclipedges", 1);
    for (const char* name : {"1bad", "has blank", ""}) {
        setText(clip, "clipprims", name);
        setText(clip, "clipedges", name);
        cook();
        EXPECT_TRUE(clip.outputGeo(0)->groupTables[2].live.empty()) << name;
        EXPECT_TRUE(clip.outputGeo(0)->edgeGroups.live.empty()) << name;
    }
}

TEST_F(ClipGroupsTest, ClippedEdgesRunAroundTheCutWithoutAFill) {
    set("useclipedges", 1);
    set("clipop", 1);
    cook();
    // Four kept corners, then the cut points 4 to 7.
    EXPECT_EQ(sop_test::edgeGroupEdges(*clip.outputGeo(0), "clippededges"),
              (Edges::value_type{{4, 5}, {4, 7}, {5, 6}, {6, 7}}));
}

TEST_F(ClipGroupsTest, ClippedEdgesOfTheUpperCopiesWhenBothSidesAreFilled) {
    source.output()->edgeGroups.create("clippededges", false)->add(0, 3);
    set("useclipedges", 1);
    set("clipop", 2);
    set("dofill", 1);
    cook();
    // Cut point c is 8 + 2c above; the input's edge on x low stays beside
    // them until replace empties it.
    EXPECT_EQ(sop_test::edgeGroupEdges(*clip.outputGeo(0), "clippededges"),
              (Edges::value_type{{8, 10}, {8, 14}, {10, 12}, {12, 14}}));
    set("replace", 0);
    cook();
    EXPECT_EQ(sop_test::edgeGroupEdges(*clip.outputGeo(0), "clippededges"),
              (Edges::value_type{{0, 3}, {8, 10}, {8, 14}, {10, 12}, {12, 14}}));
}

TEST_F(ClipGroupsTest, CutsThroughPolylinesOnlyGiveAnEmptyEdgeGroup) {
    geo::Detail& d = *source.output();
    d.clear();
    test::addPoints(d, {{-1, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    test::addPolygon(d, {0, 1, 2}, false);
    set("useclipedges", 1);
    set("dofill", 1);
    cook();
    EXPECT_EQ(sop_test::edgeGroupEdges(*clip.outputGeo(0), "clippededges"), Edges::value_type{});
    EXPECT_EQ(prims("filled"), std::vector<int64_t>{});
}

}  // namespace
}  // namespace zv
