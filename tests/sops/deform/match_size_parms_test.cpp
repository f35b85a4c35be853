/*
 * Compares the parameter interface of a MatchSize node with a table written out by hand: order,
 * names, labels, types, defaults, folder nesting, conditions and menus. The first test walks the
 * table and the node's parameter list in step, so the position of an entry is part of what is
 * checked. The second test looks templates up by name and checks that every listed menu stores its
 * items with values counting up from 0. Nothing is cooked; the node only has to be constructed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "nodes/params/type_codes.h"
#include "sops/deform/match_size.h"
#include "sops/parm_type_names.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

// What one parameter must look like. Positions in the table matter, because parent refers to
// another entry by index.
struct DeclaredParm {
    const char* name;
    const char* label;
    int32_t type;
    // Compared in full, length included, so a vector parameter such as t needs three numbers.
    std::vector<double> defaults;
    // Set for string parameters only. A non-null text selects the string comparison and null the
    // numeric one.
    const char* text;
    // Index of the enclosing folder, -1 at the top.
    int32_t parent;
    bool joinNext;
    bool labelNone;
    const char* disableWhen;
    const char* hideWhen;
};

// Restoring a transform replaces the matching, so this condition disables most other parameters;
// longer conditions repeat it as their first group.
constexpr const char* kR = "{ restorexform == 1 }";
// Groups in braces are alternatives, and the terms inside one must hold together: justifytarget
// can't be origin and explicit at once. The target group is thus shown for input, and for auto
// when the second input is wired.
constexpr const char* kRefHide =
    "{ ninputs() < 2 justifytarget == auto } { justifytarget == origin } { justifytarget == explicit }";
// The counterpart of the condition above: the explicit target shows for explicit, and for auto
// without a second input. With auto exactly one of the two sets is visible, and with origin
// neither is.
constexpr const char* kTargetHide =
    "{ ninputs() == 2 justifytarget == auto } { justifytarget == input } { justifytarget == origin }";
// Used by the justify menus. The goal and offset of an axis add a third group, so they are also
// disabled while that axis is set to none.
constexpr const char* kTranslated = "{ restorexform == 1 } { dotranslate == 0 }";
// Hides the switches per axis unless scaling is on and not uniform. scale_axis has the opposite
// test on uniformscale, so with doscale on exactly one of the two choices is shown.
constexpr const char* kScaleHide = "{ doscale == 0 } { uniformscale == 1 }";

// Parents are indices into this table: sourcegroup has parent 6, the entry folder2, whose own
// parent 5 is folder2_folders. Inserting or removing an entry shifts the later indices, so parents
// that point past it need the same shift. Menu defaults are item values: justifytarget 3 is auto,
// justify_x 2 is center and scale_axis 3 is min. On each axis the justify menu and the goal join
// the next parameter and the offset doesn't, which ties the three together.
const DeclaredParm kParms[] = {
    {"group", "Group", kString, {}, "", -1, false, false, "", ""},
    {"grouptype", "Group Type", kMenu, {0}, nullptr, -1, false, false, "", ""},
    {"sepparm", "", kSeparator, {}, nullptr, -1, false, false, "", ""},
    {"justifytarget", "Justify With", kMenu, {3}, nullptr, -1, false, false, kR, ""},
    {"doboundgroup",
     "Use Groups to Determine Justification Bounds",
     kToggle,
     {0},
     nullptr,
     -1,
     false,
     false,
     kR,
     ""},
    {"folder2_folders", "", kFolderSet, {}, nullptr, -1, false, false, "", ""},
    {"folder2", "Bounds", kFolder, {}, nullptr, 5, false, false, "", "{ doboundgroup == 0 }"},
    {"sourcegroup", "Source Group", kString, {}, "", 6, false, false, kR, ""},
    {"sourcegrouptype", "Source Group Type", kMenu, {0}, nullptr, 6, false, false, kR, ""},
    {"refgroup", "Target Group", kString, {}, "", 6, false, false, kR, kRefHide},
    {"refgrouptype", "Target Group Type", kMenu, {0}, nullptr, 6, false, false, kR, kRefHide},
    {"folder1_folders", "", kFolderSet, {}, nullptr, -1, false, false, "", ""},
    {"folder1", "Target", kFolder, {}, nullptr, 11, false, false, "", kTargetHide},
    {"t", "Target Position", kFloat, {0, 0, 0}, nullptr, 12, false, false, kR, ""},
    {"size", "Target Size", kFloat, {1, 1, 1}, nullptr, 12, false, false, kR, ""},
    {"folder0_folders", "", kFolderSet, {}, nullptr, -1, false, false, "", ""},
    {"folder0", "Matching", kFolder, {}, nullptr, 15, false, false, "", ""},
    {"dotranslate", "Translate", kToggle, {1}, nullptr, 16, false, false, kR, ""},
    {"justify_x", "Justify X", kMenu, {2}, nullptr, 16, true, false, kTranslated, ""},
    {"goal_x",
     "to",
     kMenu,
     {0},
     nullptr,
     16,
     true,
     false,
     "{ restorexform == 1 } { dotranslate == 0 } { justify_x == none }",
     ""},
    {"offset_x",
     "Offset by",
     kFloat,
     {0},
     nullptr,
     16,
     false,
     false,
     "{ restorexform == 1 } { dotranslate == 0 } { justify_x == none }",
     ""},
    {"justify_y", "Justify Y", kMenu, {2}, nullptr, 16, true, false, kTranslated, ""},
    {"goal_y",
     "to",
     kMenu,
     {0},
     nullptr,
     16,
     true,
     false,
     "{ restorexform == 1 } { dotranslate == 0 } { justify_y == none }",
     ""},
    {"offset_y",
     "Offset by",
     kFloat,
     {0},
     nullptr,
     16,
     false,
     false,
     "{ restorexform == 1 } { dotranslate == 0 } { justify_y == none }",
     ""},
    {"justify_z", "Justify Z", kMenu, {2}, nullptr, 16, true, false, kTranslated, ""},
    {"goal_z",
     "to",
     kMenu,
     {0},
     nullptr,
     16,
     true,
     false,
     "{ restorexform == 1 } { dotranslate == 0 } { justify_z == none }",
     ""},
    {"offset_z",
     "Offset by",
     kFloat,
     {0},
     nullptr,
     16,
     false,
     false,
     "{ restorexform == 1 } { dotranslate == 0 } { justify_z == none }",
     ""},
    {"doscale", "Scale to Fit", kToggle, {0}, nullptr, 16, false, false, kR, ""},
    {"uniformscale",
     "Uniform Scale",
     kToggle,
     {1},
     nullptr,
     16,
     false,
     false,
     "{ restorexform == 1 } { doscale == 0 }",
     ""},
    {"scale_axis",
     "Scale Axis",
     kMenu,
     {3},
     nullptr,
     16,
     false,
     false,
     kR,
     "{ uniformscale == 0 } { doscale == 0 }"},
    {"scale_x", "Scale X", kToggle, {1}, nullptr, 16, false, false, kR, kScaleHide},
    {"scale_y", "Scale Y", kToggle, {1}, nullptr, 16, false, false, kR, kScaleHide},
    {"scale_z", "Scale Z", kToggle, {1}, nullptr, 16, false, false, kR, kScaleHide},
    {"restorexform", "Restore Transform", kToggle, {0}, nullptr, -1, true, true, "", ""},
    {"restoreattrib",
     "Restore Transform",
     kString,
     {},
     "xform",
     -1,
     false,
     false,
     "{ restorexform == 0 }",
     ""},
    {"stashxform", "Stash Transform", kToggle, {0}, nullptr, -1, true, true, kR, ""},
    {"stashattrib",
     "Stash Transform",
     kString,
     {},
     "xform",
     -1,
     true,
     false,
     "{ restorexform == 1 } { stashxform == 0 }",
     ""},
    {"stashmerge",
     "Stash Combine",
     kMenu,
     {0},
     nullptr,
     -1,
     false,
     true,
     "{ restorexform == 1 } { stashxform == 0 }",
     ""},
};

class MatchSizeParmsTest : public testing::Test {
protected:
    // Looks a template up by name in the node's list; callers check the result for null before
    // using it.
    const params::Template* templateOf(const char* name) const {
        return sop_test::templateNamed(node.parms(), name);
    }

    // Declared before the node, which is given its address and so must be destroyed first.
    StringsTable strings;
    MatchSize node{1, TrackedString("matchsize1"), &strings, 0};
};

TEST_F(MatchSizeParmsTest, DeclaresItsParametersInOrder) {
    const params::ParmsList& list = node.parms();
    // Asserted before the loop, because a longer list would index past the end of the table.
    ASSERT_EQ(list.count(), static_cast<int32_t>(std::size(kParms)));
    for (int32_t i = 0; i < list.count(); ++i) {
        // The template holds the declaration and the parm at the same index holds the value, which
        // is still the default on a new node.
        const DeclaredParm& e = kParms[i];
        const params::Template* t = list.templateAt(i);
        const params::Parm* p = list.parmAt(i);
        EXPECT_EQ(t->name, e.name) << i;
        EXPECT_EQ(t->label, e.label) << e.name;
        EXPECT_EQ(t->type, e.type) << e.name;
        if (e.text) {
            EXPECT_EQ(p->getString(0), e.text) << e.name;
        } else if (e.type != kFolder && e.type != kFolderSet && e.type != kSeparator) {
            // Folders, folder sets and separators are left out, as the table gives no value for
            // them. Toggles and menus are compared as doubles like the floats.
            EXPECT_EQ(std::vector<double>(p->values.begin(), p->values.end()), e.defaults) << e.name;
        }
        EXPECT_EQ(t->parent, e.parent) << e.name;
        EXPECT_EQ(t->joinNext, e.joinNext) << e.name;
        EXPECT_EQ(t->labelNone, e.labelNone) << e.name;
        EXPECT_EQ(t->disableWhen, e.disableWhen) << e.name;
        EXPECT_EQ(t->hideWhen, e.hideWhen) << e.name;
        // Folders and the sets around them have to agree on the same kind.
        if (e.type == kFolder || e.type == kFolderSet) {
            EXPECT_EQ(t->folderKind, 2) << e.name;
        }
        // Every float, Target Size and the offsets included, declares the range -1 to 1 with
        // neither end strict.
        if (e.type == kFloat) {
            EXPECT_TRUE(t->hasRange) << e.name;
            EXPECT_EQ(t->min, -1) << e.name;
            EXPECT_EQ(t->max, 1) << e.name;
            EXPECT_EQ(t->minStrict, 0) << e.name;
            EXPECT_EQ(t->maxStrict, 0) << e.name;
        }
    }
    // The hide conditions test for fewer than two inputs or exactly two, which fits a node with
    // two inputs.
    EXPECT_EQ(node.inputCount(), 2);
    EXPECT_EQ(node.outputCount(), 1);
    EXPECT_EQ(node.inputLabel(0), "Geometry to move and resize");
    EXPECT_EQ(node.inputLabel(1), "Geometry whose Bounding Box is to be matched");
}

TEST_F(MatchSizeParmsTest, MenusStoreTheirValues) {
    // The three group type menus share these lists, so a change to one of the menus alone makes
    // the test fail.
    const std::vector<std::string> groupTokens = {"guess", "breakpoints", "edges", "points", "prims"};
    const std::vector<std::string> groupLabels = {"Guess from Group", "Breakpoints", "Edges", "Points",
                                                  "Primitives"};
    const std::vector<std::string> justifyTokens = {"none", "min", "center", "max"};
    const std::vector<std::string> justifyLabels = {"None", "Min", "Center", "Max"};
    // Differs from the justify list only in its first item: same instead of none. The conditions
    // in the table above refer to none by its token, so renaming that token would affect them too.
    const std::vector<std::string> goalTokens = {"same", "min", "center", "max"};
    const std::vector<std::string> goalLabels = {"Same", "Min", "Center", "Max"};
    // One row per menu. Tokens and labels are read with the same index, so a row must give as many
    // labels as tokens.
    const struct {
        const char* name;
        std::vector<std::string> tokens;
        std::vector<std::string> labels;
    } menus[] = {
        {"grouptype", groupTokens, groupLabels},
        {"sourcegrouptype", groupTokens, groupLabels},
        {"refgrouptype", groupTokens, groupLabels},
        {"justifytarget",
         {"origin", "input", "explicit", "auto"},
         {"Origin and Unit Size", "Second Input", "Location and Size", "Input If Wired"}},
        {"justify_x", justifyTokens, justifyLabels},
        {"justify_y", justifyTokens, justifyLabels},
        {"justify_z", justifyTokens, justifyLabels},
        {"goal_x", goalTokens, goalLabels},
        {"goal_y", goalTokens, goalLabels},
        {"goal_z", goalTokens, goalLabels},
        {"scale_axis",
         {"x", "y", "z", "min", "perimeter", "area", "volume"},
         {"X", "Y", "Z", "Best Fit", "Perimeter", "Area", "Volume"}},
        {"stashmerge", {"replace", "pre", "post"}, {"Replace Existing", "Pre-Multiply", "Post-Multiply"}},
    };
    for (const auto& m : menus) {
        const params::Template* t = templateOf(m.name);
        ASSERT_NE(t, nullptr);
        // A shorter menu would be read out of bounds in the loop below, so the sizes must match
        // first.
        ASSERT_EQ(t->menu.size(), m.tokens.size()) << m.name;
        for (size_t i = 0; i < m.tokens.size(); ++i) {
            // Values equal positions, which is what lets a default such as 3 for scale_axis mean
            // its fourth item, min.
            EXPECT_EQ(t->menu[i].value, static_cast<int32_t>(i)) << m.name;
            EXPECT_EQ(t->menu[i].token, m.tokens[i].c_str()) << m.name;
            EXPECT_EQ(t->menu[i].label, m.labels[i].c_str()) << m.name;
        }
    }
}

}  // namespace
}  // namespace zv
