/*
 * Cooks MatchSize nodes on small inputs and compares the resulting points, the stored "xform"
 * matrix or the failure text with values worked out by hand. A table of cases covers placing and
 * scaling, with a fresh node for each case, while separate tests cover stashing, combining and
 * restoring the matrix and moving only a group. Order matters when an input is prepared: its
 * parameters are set first, then it is cooked, and extra attributes are added to its output before
 * the node under test cooks. Sources local to a test are disconnected before they go out of scope,
 * because the nodes are linked to them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/strings_table.h"
#include "sops/deform/match_size.h"
#include "sops/generators/box.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::cookFailure;
using sop_test::pointBounds;
using sop_test::setParm;
using sop_test::setText;
using V3 = std::array<double, 3>;

// One numeric parameter to set. The names "boxsize" and "default" never reach the node: the test
// loop takes them out and uses them to shape the source box.
struct NumberSetting {
    const char* name;
    int component;
    double value;
};

struct TextSetting {
    const char* name;
    const char* text;
};

// The source box spans (1.5, 2, 2) to (2.5, 4, 6) unless a case resizes it;
// the second input holds a triangle spanning (-1, -1, -1) to (3, 1, 5).
struct MatchCase {
    const char* name;
    // Parameters that are not listed keep the node's defaults, so a case names only what it
    // changes.
    std::vector<NumberSetting> numbers;
    std::vector<TextSetting> texts;
    bool second;
    // Expected bounds of the cooked points, not looked at when failure is set.
    V3 min;
    V3 max;
    // Exact text the cook has to fail with, or null when it has to succeed.
    const char* failure = nullptr;
};

// Uniform factor of a default box scaled by area to the triangle's area.
const double kTriangleAreaFactor = std::sqrt(std::sqrt(654.0) / 2 / 6);

// Without a second input the default target is a box of size 1 about the origin.
// BestFitSkipsAFlatAxis has a source of size (0, 2, 4): x gives no ratio, min(1/2, 1/4) = 1/4 is
// used, and the result is 0.5 wide in y and 1 in z. PerAxisScaleKeepsAFlatAxis instead fits y and
// z to 1 separately. VolumeAgainstANegativeSize sets 1 * -1 * 1 = -1 against 1 * 2 * 4 = 8, so the
// ratio is negative. BoundsOfATargetGroup sees point 0 alone, so the box is centred on (-1, -1,
// -1).
const MatchCase kCases[] = {
    {"BothStepsOffKeepTheInput", {{"dotranslate", 0, 0}}, {}, true, {1.5, 2, 2}, {2.5, 4, 6}},
    {"AutoWithoutSecondInputIsExplicit", {}, {}, false, {-0.5, -1, -2}, {0.5, 1, 2}},
    {"AutoWithSecondInputIsInput", {}, {}, true, {0.5, -1, 0}, {1.5, 1, 4}},
    {"InputWithoutSecondInputIsTheZeroBox",
     {{"justifytarget", 0, 1}, {"doscale", 0, 1}},
     {},
     false,
     {0, 0, 0},
     {0, 0, 0}},
    {"OriginMinToSame", {{"justifytarget", 0, 0}, {"justify_x", 0, 1}}, {}, false, {0, -1, -2}, {1, 1, 2}},
    {"OriginMinToMax",
     {{"justifytarget", 0, 0}, {"justify_x", 0, 1}, {"goal_x", 0, 3}},
     {},
     false,
     {1, -1, -2},
     {2, 1, 2}},
    {"OriginMinToMaxWithOffset",
     {{"justifytarget", 0, 0}, {"justify_x", 0, 1}, {"goal_x", 0, 3}, {"offset_x", 0, 0.5}},
     {},
     false,
     {1.5, -1, -2},
     {2.5, 1, 2}},
    {"OriginMaxToSame", {{"justifytarget", 0, 0}, {"justify_x", 0, 3}}, {}, false, {-1, -1, -2}, {0, 1, 2}},
    {"OriginMaxWithOffset",
     {{"justifytarget", 0, 0}, {"justify_x", 0, 3}, {"offset_x", 0, 0.5}},
     {},
     false,
     {-0.5, -1, -2},
     {0.5, 1, 2}},
    {"JustifyNoneKeepsTheAxis",
     {{"justify_x", 0, 0}, {"goal_x", 0, 3}, {"offset_x", 0, 0.3}},
     {},
     false,
     {1.5, -1, -2},
     {2.5, 1, 2}},
    {"UniformScaleByAFlatAxisCollapses",
     {{"boxsize", 0, 0}, {"doscale", 0, 1}, {"scale_axis", 0, 0}},
     {},
     false,
     {0, 0, 0},
     {0, 0, 0}},
    {"PerAxisScaleKeepsAFlatAxis",
     {{"boxsize", 0, 0}, {"doscale", 0, 1}, {"uniformscale", 0, 0}},
     {},
     false,
     {0, -0.5, -0.5},
     {0, 0.5, 0.5}},
    {"BestFitSkipsAFlatAxis",
     {{"boxsize", 0, 0}, {"doscale", 0, 1}},
     {},
     false,
     {0, -0.25, -0.5},
     {0, 0.25, 0.5}},
    {"BestFitWithTheTargetFlatToo",
     {{"boxsize", 0, 0}, {"doscale", 0, 1}, {"size", 0, 0}},
     {},
     false,
     {0, 0, 0},
     {0, 0, 0}},
    {"DefaultBoxByPerimeter",
     {{"default", 0, 1}, {"justifytarget", 0, 0}, {"doscale", 0, 1}, {"scale_axis", 0, 4}},
     {},
     false,
     {-1.0 / 6, -1.0 / 6, -1.0 / 6},
     {1.0 / 6, 1.0 / 6, 1.0 / 6}},
    {"DefaultBoxByArea",
     {{"default", 0, 1}, {"justifytarget", 0, 0}, {"doscale", 0, 1}, {"scale_axis", 0, 5}},
     {},
     false,
     {-0.5, -0.5, -0.5},
     {0.5, 0.5, 0.5}},
    {"VolumeAgainstANegativeSize",
     {{"justifytarget", 0, 2}, {"size", 1, -1}, {"doscale", 0, 1}, {"scale_axis", 0, 6}},
     {},
     false,
     {},
     {},
     "Unable to evaluate the scale: the measure ratio is negative."},
    {"MeasureOfSecondInputInOriginMode",
     {{"default", 0, 1}, {"justifytarget", 0, 0}, {"doscale", 0, 1}, {"scale_axis", 0, 5}},
     {},
     true,
     {-0.5 * kTriangleAreaFactor, -0.5 * kTriangleAreaFactor, -0.5 * kTriangleAreaFactor},
     {0.5 * kTriangleAreaFactor, 0.5 * kTriangleAreaFactor, 0.5 * kTriangleAreaFactor}},
    {"MeasureOfSecondInputInExplicitMode",
     {{"default", 0, 1},
      {"justifytarget", 0, 2},
      {"t", 0, 1},
      {"t", 1, 1},
      {"t", 2, 1},
      {"doscale", 0, 1},
      {"scale_axis", 0, 5}},
     {},
     true,
     {1 - 0.5 * kTriangleAreaFactor, 1 - 0.5 * kTriangleAreaFactor, 1 - 0.5 * kTriangleAreaFactor},
     {1 + 0.5 * kTriangleAreaFactor, 1 + 0.5 * kTriangleAreaFactor, 1 + 0.5 * kTriangleAreaFactor}},
    {"StashNameStartingWithADigit",
     {{"stashxform", 0, 1}},
     {{"stashattrib", "2x"}},
     false,
     {},
     {},
     "Invalid attribute name."},
    {"StashNameWithAHyphen",
     {{"stashxform", 0, 1}},
     {{"stashattrib", "a-b"}},
     false,
     {},
     {},
     "Invalid attribute name."},
    {"BoundsOfATargetGroup",
     {{"doboundgroup", 0, 1}, {"refgrouptype", 0, 3}},
     {{"refgroup", "0"}},
     true,
     {-1.5, -2, -3},
     {-0.5, 0, 1}},
};

// Wires node to box; a test that relies on the box's shape has to set and cook it before node
// cooks. The string table is declared first because the nodes are given its address, and members
// are destroyed in reverse order, so it outlives them.
class MatchSizeTest : public testing::Test {
protected:
    void SetUp() override {
        // Two edges from the first point are (4, 2, 1) and (1, 1, 6). Their cross product is (11,
        // -23, 2), with squared length 121 + 529 + 4 = 654, so the area is sqrt(654) / 2.
        // kTriangleAreaFactor divides that by 6, the area of a unit box, and takes the root once
        // more to turn an area ratio into a length factor. Changing these points means changing
        // that constant and the bounds in the table.
        second.setPoints({{-1, -1, -1}, {3, 1, 0}, {0, 0, 5}});
        ASSERT_TRUE(node.connect(0, &box, 0));
    }
    void TearDown() override {
        node.disconnect(0);
        node.disconnect(1);
        restore.disconnect(0);
    }
    // With sizeX = 1 the box reaches 0.5, 1 and 2 to either side of its centre (2, 3, 4). Only
    // parameters change here, so callers run box.cook() afterwards.
    void shapeBox(double sizeX) {
        const V3 size = {sizeX, 2, 4};
        const V3 centre = {2, 3, 4};
        for (int k = 0; k < 3; ++k) {
            box.findParm("size")->setNumeric(k, size[k]);
            box.findParm("t")->setNumeric(k, centre[k]);
        }
    }
    // The 16 values of the detail attribute "xform".
    std::vector<double> stashed() const {
        const geo::Attribute* a = node.outputGeo(0)->findAttribute(geo::AttributeOwner::Detail, "xform");
        std::vector<double> values;
        // The null check sits in the loop condition, so a missing attribute gives an empty vector
        // and the caller's comparison fails without a null access.
        for (int64_t j = 0; a && j < a->tupleSize; ++j) {
            values.push_back(a->getAsDouble(0, j));
        }
        return values;
    }

    StringsTable strings;
    Box box{2, TrackedString("box1"), &strings, 0};
    sop_test::SourceSop second{&strings, 3};
    MatchSize node{1, TrackedString("matchsize1"), &strings, 0};
    MatchSize restore{4, TrackedString("matchsize2"), &strings, 0};
};

// Runs each row of kCases as its own small network: settings to the node, source box cooked,
// inputs connected, then either the failure text or the bounds compared.
TEST_F(MatchSizeTest, FitsTheTargetBoxInEveryCase) {
    for (const MatchCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new node for each case keeps parameters set by one row from leaking into the next.
        MatchSize fresh{1, TrackedString("matchsize1"), &strings, 0};
        double sizeX = 1;
        bool defaultBox = false;
        for (const NumberSetting& s : c.numbers) {
            if (std::string(s.name) == "boxsize") {
                sizeX = s.value;
            } else if (std::string(s.name) == "default") {
                // The presence of the entry is enough; its value is not read. The box then keeps
                // its own defaults, and a "boxsize" in the same row would have no effect.
                defaultBox = true;
            } else {
                setParm(fresh, s.name, s.component, s.value);
            }
        }
        for (const TextSetting& t : c.texts) {
            setText(fresh, t.name, t.text);
        }
        Box source{2, TrackedString("box1"), &strings, 0};
        if (!defaultBox) {
            const V3 size = {sizeX, 2, 4};
            const V3 centre = {2, 3, 4};
            for (int k = 0; k < 3; ++k) {
                source.findParm("size")->setNumeric(k, size[k]);
                source.findParm("t")->setNumeric(k, centre[k]);
            }
        }
        // Cooking comes after the size and centre are set, so that the output has the shape the
        // expected bounds were worked out for.
        source.cook();
        ASSERT_TRUE(fresh.connect(0, &source, 0));
        // Whether input 1 is connected is itself under test: by default the node then matches the
        // triangle's bounds, centred on (1, 0, 2), and otherwise the explicit box.
        if (c.second) {
            ASSERT_TRUE(fresh.connect(1, &second, 0));
        }
        const std::string failure = cookFailure(fresh);
        if (c.failure) {
            EXPECT_EQ(failure, c.failure);
        } else {
            // cookFailure gives this text when the cook succeeds. The check is fatal because the
            // output is read right after it.
            ASSERT_EQ(failure, "no failure");
            const sop_test::PointBounds b = pointBounds(*fresh.outputGeo(0));
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(b.min[k], c.min[k], 1e-5) << k;
                EXPECT_NEAR(b.max[k], c.max[k], 1e-5) << k;
            }
        }
        // source is declared after fresh and so is destroyed before it; the link has to be cut
        // while both still exist.
        fresh.disconnect(0);
        fresh.disconnect(1);
    }
}

// Both steps are off, so the node's own matrix is the identity and the points stay put. Without an
// incoming "xform" the identity is stored in all three modes. With one, mode 0 replaces it by the
// identity, while modes 1 and 2 multiply by the identity and so keep it unchanged.
TEST_F(MatchSizeTest, StashModesWithBothStepsOff) {
    const std::vector<double> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The matrices are laid out for row vectors: the translation (5, 6, 7) is in elements 12 to
    // 14.
    const std::vector<double> stored = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1};
    sop_test::SourceSop source(&strings, 5);
    // SetUp has already connected box to input 0, so that link is removed before the local source
    // takes its place.
    node.disconnect(0);
    ASSERT_TRUE(node.connect(0, &source, 0));
    setParm(node, "dotranslate", 0, 0);
    setParm(node, "stashxform", 0, 1);
    for (const int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        setParm(node, "stashmerge", 0, mode);
        // The second half of the previous round left an "xform" on the source. Setting the points
        // again has to clear it, since the identity is expected below.
        source.setPoints({{1, 2, 3}, {4, 5, 6}});
        ASSERT_EQ(cookFailure(node), "no failure");
        EXPECT_EQ(stashed(), identity);
        sop_test::expectNear(sop_test::position(*node.outputGeo(0), 1), {4, 5, 6}, 0);

        geo::Attribute* a = source.output()
                                ->attributes(geo::AttributeOwner::Detail)
                                .create("xform", geo::Storage::Float, 16, 0, nullptr);
        for (int j = 0; j < 16; ++j) {
            a->setFromDouble(0, j, stored[j]);
        }
        // The same node cooks a second time and has to notice the attribute just added to its
        // input.
        ASSERT_EQ(cookFailure(node), "no failure");
        EXPECT_EQ(stashed(), mode == 0 ? identity : stored);
    }
    // source is a local and is gone before TearDown runs, so the link is cut here.
    node.disconnect(0);
}

TEST_F(MatchSizeTest, PreAndPostMultiplyStoreTheSameMatrix) {
    shapeBox(1);
    box.cook();
    // The attribute is put on the output that box has already cooked, hence after shapeBox() and
    // cook().
    geo::Attribute* a = box.output()
                            ->attributes(geo::AttributeOwner::Detail)
                            .create("xform", geo::Storage::Double, 16, 0, nullptr);
    // A quarter turn about z followed by a move of (1, 2, 3). It does not commute with the node's
    // own matrix: in the opposite order element 12 would be 0.75 + 1 = 1.75 instead of -0.25, so
    // the expected values below pin the order.
    const double rotation[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    for (int j = 0; j < 16; ++j) {
        a->setFromDouble(0, j, rotation[j]);
    }
    setParm(node, "doscale", 0, 1);
    setParm(node, "stashxform", 0, 1);
    std::vector<std::vector<double>> results;
    for (const int mode : {1, 2}) {
        setParm(node, "stashmerge", 0, mode);
        ASSERT_EQ(cookFailure(node), "no failure");
        results.push_back(stashed());
    }
    // Fatal, because a missing attribute gives an empty vector and the elements are indexed below.
    ASSERT_EQ(results[0].size(), 16u);
    EXPECT_EQ(results[0], results[1]);
    // E, then the scale by 1/4 about (2, 3, 4), then the move of (2, 3, 4) to 0.
    EXPECT_NEAR(results[0][0], 0, 1e-12);
    // The factor is the best fit of (1, 2, 4) into the unit box, min(1, 1/2, 1/4) = 1/4, applied
    // to the rotation's entry of 1.
    EXPECT_NEAR(results[0][1], 0.25, 1e-12);
    EXPECT_NEAR(results[0][12], (1 - 2) * 0.25, 1e-12);
    EXPECT_NEAR(results[0][13], (2 - 3) * 0.25, 1e-12);
    EXPECT_NEAR(results[0][14], (3 - 4) * 0.25, 1e-12);
}

// Covers a 16 value matrix with a translation and a 9 value matrix without one. For the first, (4,
// 6, 8) less (1, 2, 3), halved, gives (1.5, 2, 2.5); for the second, division by 2, 4 and 8 gives
// (2, 1.5, 1).
TEST_F(MatchSizeTest, RestoreUndoesTheStoredMatrixAndRemovesIt) {
    const struct {
        int components;
        std::vector<double> values;
        V3 expected;
    } cases[] = {
        {16, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1}, {(4 - 1) / 2.0, (6 - 2) / 2.0, (8 - 3) / 2.0}},
        {9, {2, 0, 0, 0, 4, 0, 0, 0, 8}, {4 / 2.0, 6 / 4.0, 8 / 8.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.components);
        sop_test::SourceSop source(&strings, 5);
        source.setPoints({{4, 6, 8}});
        geo::Attribute* a = source.output()
                                ->attributes(geo::AttributeOwner::Detail)
                                .create("xform", geo::Storage::Double, c.components, 0, nullptr);
        for (int j = 0; j < c.components; ++j) {
            a->setFromDouble(0, j, c.values[j]);
        }
        MatchSize first{6, TrackedString("restore1"), &strings, 0};
        setParm(first, "restorexform", 0, 1);
        ASSERT_TRUE(first.connect(0, &source, 0));
        ASSERT_EQ(cookFailure(first), "no failure");
        sop_test::expectNear(sop_test::position(*first.outputGeo(0), 0),
                             {c.expected[0], c.expected[1], c.expected[2]}, 1e-6);
        EXPECT_EQ(first.outputGeo(0)->findAttribute(geo::AttributeOwner::Detail, "xform"), nullptr);

        // A second restore finds no matrix, since the first one removed it. It has to succeed and
        // leave the points where they are, not undo the transform twice.
        MatchSize again{7, TrackedString("restore2"), &strings, 0};
        setParm(again, "restorexform", 0, 1);
        ASSERT_TRUE(again.connect(0, &first, 0));
        ASSERT_EQ(cookFailure(again), "no failure");
        sop_test::expectNear(sop_test::position(*again.outputGeo(0), 0),
                             {c.expected[0], c.expected[1], c.expected[2]}, 1e-6);
        again.disconnect(0);
        first.disconnect(0);
    }
}

// Round trip through two nodes. The turned box, the different factor on each axis, the mixed
// justification and the offset mean that scale and move both have to be inverted, and in the right
// order, for the points to come back.
TEST_F(MatchSizeTest, StashThenRestoreReturnsEveryPoint) {
    shapeBox(1);
    box.findParm("r")->setNumeric(1, 30);
    box.cook();
    setParm(node, "justifytarget", 0, 0);
    setParm(node, "justify_y", 0, 1);
    setParm(node, "goal_z", 0, 3);
    setParm(node, "offset_z", 0, 0.25);
    setParm(node, "doscale", 0, 1);
    setParm(node, "uniformscale", 0, 0);
    setParm(node, "stashxform", 0, 1);
    ASSERT_EQ(cookFailure(node), "no failure");
    setParm(restore, "restorexform", 0, 1);
    ASSERT_TRUE(restore.connect(0, &node, 0));
    ASSERT_EQ(cookFailure(restore), "no failure");
    const geo::Detail& in = *box.outputGeo(0);
    const geo::Detail& out = *restore.outputGeo(0);
    // Fatal, so that the loop does not read points the restored geometry lacks.
    ASSERT_EQ(out.pointCount(), in.pointCount());
    for (int64_t p = 0; p < in.pointCount(); ++p) {
        const math::Vec3<float> e = sop_test::position(in, p);
        sop_test::expectNear(sop_test::position(out, p), {e.x, e.y, e.z}, 1e-6);
    }
    EXPECT_EQ(out.findAttribute(geo::AttributeOwner::Detail, "xform"), nullptr);
}

// Only points 0 and 1 move, but by the offset worked out from all four. Bounds of the group alone
// would have the centre (2, 0, 0) and put point 0 at (-2, 0, 0).
TEST_F(MatchSizeTest, AGroupIsPlacedByTheBoundsOfTheWhole) {
    sop_test::SourceSop source(&strings, 5);
    source.setPoints({{0, 0, 0}, {4, 0, 0}, {0, 2, 0}, {4, 2, 2}});
    MatchSize part{6, TrackedString("part"), &strings, 0};
    setText(part, "group", "0 1");
    setParm(part, "grouptype", 0, 3);
    ASSERT_TRUE(part.connect(0, &source, 0));
    ASSERT_EQ(cookFailure(part), "no failure");
    const geo::Detail& out = *part.outputGeo(0);
    // The whole spans (0, 0, 0) to (4, 2, 2): its centre (2, 1, 1) goes to 0.
    sop_test::expectNear(sop_test::position(out, 0), {-2, -1, -1}, 1e-6);
    sop_test::expectNear(sop_test::position(out, 1), {2, -1, -1}, 1e-6);
    // Points 2 and 3 count towards the bounds but are outside the group, so they keep their input
    // positions.
    sop_test::expectNear(sop_test::position(out, 2), {0, 2, 0}, 1e-6);
    sop_test::expectNear(sop_test::position(out, 3), {4, 2, 2}, 1e-6);
    part.disconnect(0);
}

// An unconnected first input is a cook failure with a fixed text, not an empty result.
TEST_F(MatchSizeTest, FailsWithoutInput) {
    MatchSize alone{6, TrackedString("alone"), &strings, 0};
    EXPECT_EQ(cookFailure(alone), "Not enough sources specified.");
}

}  // namespace
}  // namespace zv
