/*
 * Runs the evaluation of a node's group parameters against a tiny geometry and checks which points
 * it selects. A test declares the parameters with the types it wants, sets a type and a pattern,
 * and passes the node to the evaluation, which fills a point group and reports separately whether
 * everything is selected. The fixture's string table serves both node and group. The pattern
 * scratch stays with the node between evaluations until its cook buffers are released.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/element_group.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/group_selection.h"
#include "nodes/params/builders.h"
#include "nodes/params/type_codes.h"
#include "nodes/sop_node.h"

namespace zv {
namespace {

// An operator whose "group" and "grouptype" parameters the test declares.
class GroupNode : public SopNode {
public:
    // A negative groupTypeCode declares no "grouptype".
    GroupNode(StringsTable* strings, int32_t groupTypeCode, int32_t groupCode)
        : SopNode(1, TrackedString("node"), strings, 0, 0, 1) {
        // Numeric parameters take their default as a list of numbers, here a single 0, while a
        // string parameter takes a text.
        const double zero[] = {0};
        if (groupTypeCode >= 0) {
            parms().add(params::Template(groupTypeCode, 1, "grouptype", "Group Type",
                                         TrackedVector<double>(zero, zero + 1)));
        }
        if (groupCode == params::kTypeString) {
            parms().add(params::Template(params::kTypeString, 1, "group", "Group", TrackedString()));
        } else {
            parms().add(
                params::Template(groupCode, 1, "group", "Group", TrackedVector<double>(zero, zero + 1)));
        }
        // Vertex v sits on point v, primitive 0 takes vertices 0 and 1, and primitive 1 takes 2
        // and 3. The pattern "1" thus means points 2 and 3 as a primitive but point 1 as a point,
        // which lets the result reveal how it was read.
        geo::Detail& d = *output();
        d.setPointCount(4);
        d.setVertexAndPrimitiveCounts(4, 2);
        for (int64_t v = 0; v < 4; ++v) {
            d.setVertexPoint(v, v);
        }
        d.setPrimitive(0, 0, 2, false);
        d.setPrimitive(1, 2, 2, false);
    }

    // Does nothing when the node declares no "grouptype", so one test body can serve the case with
    // code -1 too.
    void setType(double value) {
        if (params::Parm* parm = parms().findParm("grouptype")) {
            // Written straight into the value slot, so that 7, -2 and 3.9 reach the evaluation as
            // given.
            parm->values[0] = value;
        }
    }
    void setPattern(const char* text) { parms().findParm("group")->setString(0, TrackedString(text)); }
};

std::vector<int64_t> members(const geo::ElementGroup& g) {
    std::vector<int64_t> out;
    for (int64_t i = 0; i < g.bits.size(); ++i) {
        if (g.contains(i)) {
            out.push_back(i);
        }
    }
    return out;
}

class GroupSelectionTest : public testing::Test {
protected:
    // Evaluates into a new point group and returns its members. all is reset first, so a true seen
    // by the caller was set by this evaluation and not by an earlier one.
    std::vector<int64_t> select(GroupNode& node, bool& all) {
        geo::ElementGroup out(&strings, "out", geo::AttributeOwner::Point, 0, false, false);
        all = false;
        EXPECT_TRUE(evalGroupSelection(node, geo::AttributeOwner::Point, out, all, nullptr));
        return members(out);
    }

    StringsTable strings;
};

// A value of 3 means points when the parameter is a menu or an integer, and 3.9 loses its fraction
// and counts as 3. The values 7 and -2 are clamped and end at points 2 and 3. A float parameter is
// ignored even with the value 3, just like a missing one, and the pattern is then guessed to name
// a primitive.
TEST_F(GroupSelectionTest, GroupTypeIsReadClampedAndFallsBackToGuess) {
    struct Case {
        int32_t code;
        double value;
        std::vector<int64_t> expected;
    };
    // "1" names primitive 1 (points 2, 3) as primitives or by guess, point 1
    // as points.
    const Case cases[] = {
        {params::kTypeMenu, 3, {1}},     {params::kTypeMenu, 7, {2, 3}}, {params::kTypeMenu, -2, {2, 3}},
        {params::kTypeFloat, 3, {2, 3}}, {params::kTypeInt, 3.9, {1}},   {-1, 3, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " value " << c.value);
        GroupNode node(&strings, c.code, params::kTypeString);
        node.setType(c.value);
        node.setPattern("1");
        bool all = true;
        EXPECT_EQ(select(node, all), c.expected);
        EXPECT_FALSE(all);
    }
}

TEST_F(GroupSelectionTest, BlankOrNonStringPatternSelectsEverything) {
    GroupNode blank(&strings, params::kTypeMenu, params::kTypeString);
    blank.setPattern("  \t");
    bool all = false;
    select(blank, all);
    EXPECT_TRUE(all);
    // With an integer "group" there is no pattern text to read, which counts as no restriction
    // rather than as an error.
    GroupNode numeric(&strings, params::kTypeMenu, params::kTypeInt);
    select(numeric, all);
    EXPECT_TRUE(all);
}

// The evaluation returns false and writes a message that quotes the pattern. The message pointer
// is optional, as select passes null.
TEST_F(GroupSelectionTest, FailureLeavesTheReason) {
    GroupNode node(&strings, params::kTypeMenu, params::kTypeString);
    node.setType(3);
    node.setPattern("@x");
    geo::ElementGroup out(&strings, "out", geo::AttributeOwner::Point, 0, false, false);
    bool all = true;
    TrackedString error;
    EXPECT_FALSE(evalGroupSelection(node, geo::AttributeOwner::Point, out, all, &error));
    EXPECT_EQ(std::string_view(error), "Unsupported group pattern: @x");
}

// The scratch appears with the first evaluation, not with the node, and later evaluations reuse
// the same object.
TEST_F(GroupSelectionTest, ScratchIsMadeOnceAndAgainAfterRelease) {
    GroupNode node(&strings, params::kTypeMenu, params::kTypeString);
    node.setPattern("0");
    bool all = false;
    EXPECT_EQ(node.patternScratch(), nullptr);
    select(node, all);
    const geo::PatternScratch* first = node.patternScratch();
    ASSERT_NE(first, nullptr);
    select(node, all);
    EXPECT_EQ(node.patternScratch(), first);
    node.releaseCookBuffers();
    EXPECT_EQ(node.patternScratch(), nullptr);
    select(node, all);
    // Compared with null and not with first, because a new allocation may land on the old address.
    EXPECT_NE(node.patternScratch(), nullptr);
}

}  // namespace
}  // namespace zv
