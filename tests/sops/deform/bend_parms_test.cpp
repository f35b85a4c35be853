/*
 * Pins down the parameter interface of the Bend node: names, labels, types, defaults, folders,
 * conditions, ranges, ramp keys and menu entries. Nothing is cooked or connected; the node's list
 * is read as its constructor leaves it. The tables at the top hold the expected declarations and
 * the tests walk the node's templates against them. Order counts as well as content, so adding,
 * moving or renaming a parameter needs the matching edit in the table.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "nodes/params/ramp.h"
#include "nodes/params/type_codes.h"
#include "sops/deform/bend.h"
#include "sops/parm_type_names.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

// The expected form of one parameter. Rows are filled by position, and members left out at the end
// take the defaults below, so a new member belongs at the end or every row shifts.
struct DeclaredParm {
    const char* name;
    const char* label;
    int32_t type;
    // Compared as a whole, so the number of components is checked too: "up" needs exactly 0, 1, 0.
    // Folders have no values to compare and leave this empty.
    std::vector<double> defaults;  // the text for strings
    // Read only for string parameters; on other types it is a placeholder that lets a row reach
    // the later members.
    const char* text = "";
    // Name of the nearest enclosing folder, or empty at the top level.
    const char* parent = "";
    // Conditions are compared as text, so spacing and the order of clauses matter.
    const char* disable = "";
    const char* hide = "";
    bool joinNext = false;
    bool labelNone = false;
};

// One clause for each bend mode, naming that mode's own scale menu. "bend_attrib" serves both
// modes and uses this text for disabling and for hiding.
constexpr const char* kBendCondition =
    "{ bendmode == angle bendscalemode_angle == none } { bendmode == dir bendscalemode_dir == none }";

// Row k is checked against the k-th declared parameter. Menu defaults are entry numbers: 3 is "xy"
// for "taperaxes" and "custom" for "upvectorcontrol". The ramp's default of 1 agrees with its
// single key. Each "Enable" toggle stands just before the folder it disables, and outside it, so
// it can still be switched back on while that folder is disabled.
const DeclaredParm kParms[] = {
    {"group", "Group", kString, {}},
    {"grouptype", "Group Type", kMenu, {0}},
    {"mask", "Mask", kString, {}, "bend_attrib", "", "{ maskmode == maskoff }", "", true},
    {"maskmode", "Mask Mode", kMenu, {0}, "", "", "", "", false, true},
    {"folder1", "Deformation", kFolder, {}},
    {"dodeform", "Enable Deformation", kToggle, {1}, "", "folder1"},
    {"limit_deformation", "Limit Deformation to Capture Region", kToggle, {1}, "", "folder1"},
    {"symmetricdeformation", "Deform in Both Directions", kToggle, {0}, "", "folder1"},
    {"enablebend", "Enable", kToggle, {1}, "", "folder1"},
    {"bendfolder", "Bend", kFolder, {}, "", "folder1", "{ enablebend == 0 }"},
    {"bendmode", "Mode", kMenu, {0}, "", "bendfolder"},
    {"bend", "Bend Angle", kFloat, {0}, "", "bendfolder", "", "{ bendmode != angle }", true},
    {"bendscalemode_angle",
     "Scale Mode",
     kMenu,
     {0},
     "",
     "bendfolder",
     "",
     "{ bendmode != angle }",
     false,
     true},
    {"goaldir", "Goal Direction", kFloat, {0, 0, 1}, "", "bendfolder", "", "{ bendmode != dir }", true},
    {"bendscalemode_dir",
     "Scale Mode2",
     kMenu,
     {0},
     "",
     "bendfolder",
     "",
     "{ bendmode != dir }",
     false,
     true},
    {"bend_attrib",
     "Bend Attribute",
     kString,
     {},
     "bend_attrib",
     "bendfolder",
     kBendCondition,
     kBendCondition},
    {"enabletwist", "Enable", kToggle, {0}, "", "folder1"},
    {"twistfolder", "Twist", kFolder, {}, "", "folder1", "{ enabletwist == 0 }"},
    {"twist", "Twist", kFloat, {0}, "", "twistfolder", "", "", true},
    {"twistscalemode", "Scale Mode", kMenu, {0}, "", "twistfolder", "", "", false, true},
    {"twist_attrib",
     "Twist Attribute",
     kString,
     {},
     "twist_attrib",
     "twistfolder",
     "{ twistscalemode == none }",
     "{ twistscalemode == none }"},
    {"continuoustwist",
     "Continuous Twist in Both Directions",
     kToggle,
     {0},
     "",
     "twistfolder",
     "",
     "{ symmetricdeformation == 0 }"},
    {"enablelengthscale", "Enable", kToggle, {0}, "", "folder1"},
    {"lengthscalefolder", "Length Scale", kFolder, {}, "", "folder1", "{ enablelengthscale == 0 }"},
    {"preservevolume", "Preserve Volume", kToggle, {0}, "", "lengthscalefolder"},
    {"lengthscale", "Length Scale", kFloat, {1}, "", "lengthscalefolder", "", "", true},
    {"lengthscalescalemode", "Scale Mode", kMenu, {0}, "", "lengthscalefolder", "", "", false, true},
    {"lengthscale_attrib",
     "Length Scale Attribute",
     kString,
     {},
     "lengthscale_attrib",
     "lengthscalefolder",
     "{ lengthscalescalemode == none }",
     "{ lengthscalescalemode == none }"},
    {"enabletaper", "Enable", kToggle, {0}, "", "folder1"},
    {"taperfolder", "Taper", kFolder, {}, "", "folder1", "{ enabletaper == 0 }"},
    {"taperaxes", "Taper Along", kMenu, {3}, "", "taperfolder"},
    {"tapermode", "Mode", kMenu, {0}, "", "taperfolder"},
    {"taper", "Taper", kFloat, {1}, "", "taperfolder", "", "", true},
    {"taperscalemode", "Scale Mode", kMenu, {0}, "", "taperfolder", "", "", false, true},
    {"taper_attrib",
     "Taper Attribute",
     kString,
     {},
     "taper_attrib",
     "taperfolder",
     "{ enabletaper == 0 } { taperscalemode == none }",
     "{ taperscalemode == none }"},
    {"squish", "Squish", kFloat, {1}, "", "taperfolder", "", "", true},
    {"squishscalemode", "Scale Mode", kMenu, {0}, "", "taperfolder", "", "", false, true},
    {"squishpivot", "Squish Pivot", kFloat, {0.5}, "", "taperfolder", "{ enabletaper == 0 }"},
    {"squish_attrib",
     "Squish Attribute",
     kString,
     {},
     "squish_attrib",
     "taperfolder",
     "{ squishscalemode == none }",
     "{ squishscalemode == none }"},
    {"enableramp", "Enable Ramp", kToggle, {0}, "", "taperfolder"},
    {"taperprofile",
     "Profile",
     kRamp,
     {1},
     "",
     "taperfolder",
     "{ enabletaper == 0 } { enableramp == 0 }",
     "{ enableramp == 0 }"},
    {"folder0", "Capture", kFolder, {}, "", "folder1"},
    {"upvectorcontrol", "Up Vector Control", kMenu, {3}, "", "folder0"},
    {"up", "Up Vector", kFloat, {0, 1, 0}, "", "folder0", "", "{ upvectorcontrol != custom }"},
    {"upangle", "Up Vector Angle", kFloat, {0}, "", "folder0"},
    {"setcaptureregion", "Set Capture Region", kButton, {0}, "", "folder0"},
    {"origin", "Capture Origin", kFloat, {0, 0, 0}, "", "folder0"},
    {"dir", "Capture Direction", kFloat, {0, 0, 1}, "", "folder0"},
    {"length", "Capture Length", kFloat, {1}, "", "folder0"},
    {"enableoutattrib", "Enable Attribute", kToggle, {0}, "", "folder0", "", "", true, true},
    {"outattrib", "Output Attribute", kString, {}, "capture", "folder0", "{ enableoutattrib == 0 }"},
    {"folder1_1", "Attributes", kFolder, {}},
    {"userest", "Use Rest Positions", kToggle, {0}, "", "folder1_1"},
    {"attribs", "Attributes to Transform", kString, {}, "*", "folder1_1"},
    {"updateaffectednmls", "Recompute Affected Normals", kToggle, {0}, "", "folder1_1"},
    {"vlength", "Preserve Normal Length", kToggle, {1}, "", "folder1_1"},
    {"derivative_stepsize", "Step Size", kFloat, {0.01}, "", "folder1_1"},
};

// The expected range of one numeric parameter; it is matched by name, so unlike kParms the order
// of rows is free.
struct DeclaredRange {
    const char* name;
    double min, max;
};

// Neither end of these ranges is strict, so they don't bound what may be stored: a bend of 120 or
// an origin of -1 is a usable value although it lies outside.
const DeclaredRange kRanges[] = {
    {"bend", -90, 90},
    {"goaldir", 0, 1},
    {"twist", -180, 180},
    {"lengthscale", 0, 2},
    {"taper", 0, 2},
    {"squish", 0, 2},
    {"squishpivot", 0.01, 0.99},
    {"up", 0, 1},
    {"upangle", 0, 360},
    {"origin", 0, 1},
    {"dir", 0, 1},
    {"length", 0, 10},
    {"derivative_stepsize", 0, 1},
};

class BendParmsTest : public testing::Test {
protected:
    // Looks a declaration up by name. The tests on ranges, menus and the ramp check the result for
    // null before they read it.
    const params::Template* templateOf(const char* name) const {
        return sop_test::templateNamed(bend.parms(), name);
    }

    StringsTable strings;
    Bend bend{1, TrackedString("bend1"), &strings, 0};
};

// Collects the indices of the declared parameters first, then compares them row by row with
// kParms, and last checks the folder kinds, the ranges and the node's inputs and outputs.
TEST_F(BendParmsTest, DeclaresItsParametersInOrder) {
    const params::ParmsList& list = bend.parms();
    std::vector<int32_t> declared;
    for (int32_t i = 0; i < list.count(); ++i) {
        // Instances, such as the parameters of a ramp key, and folder sets are in the list but not
        // in the table. Skipping them leaves gaps, which is why indices are collected instead of
        // using k directly.
        if (!list.templateAt(i)->isInstance && list.templateAt(i)->type != params::kTypeFolderSet) {
            declared.push_back(i);
        }
    }
    // Has to be fatal: the loop below runs over the collected indices and would read past the end
    // of kParms if there were more of them than rows.
    ASSERT_EQ(declared.size(), std::size(kParms));
    for (size_t k = 0; k < declared.size(); ++k) {
        const DeclaredParm& e = kParms[k];
        const params::Template* t = list.templateAt(declared[k]);
        const params::Parm* p = list.parmAt(declared[k]);
        EXPECT_EQ(t->name, e.name) << k;
        EXPECT_EQ(t->label, e.label) << e.name;
        EXPECT_EQ(t->type, e.type) << e.name;
        if (e.type == kString) {
            EXPECT_EQ(p->getString(0), e.text) << e.name;
        } else if (e.type != kFolder) {
            EXPECT_EQ(std::vector<double>(p->values.begin(), p->values.end()), e.defaults) << e.name;
        }
        // The enclosing folder, passing over folder sets.
        int32_t up = t->parent;
        // Starts at the parent, so a folder is never reported as its own parent. From "bend" the
        // walk ends at "bendfolder"; from "bendfolder" it goes up to "folder1". A negative index
        // means the top was reached, and the name compared is then empty.
        while (up >= 0 && list.templateAt(up)->type != kFolder) {
            up = list.templateAt(up)->parent;
        }
        EXPECT_EQ(up < 0 ? std::string() : std::string(list.templateAt(up)->name.c_str()), e.parent)
            << e.name;
        EXPECT_EQ(t->disableWhen, e.disable) << e.name;
        EXPECT_EQ(t->hideWhen, e.hide) << e.name;
        EXPECT_EQ(t->joinNext, e.joinNext) << e.name;
        EXPECT_EQ(t->labelNone, e.labelNone) << e.name;
        // True for exactly one row: the step size is declared but hidden, and the others must be
        // visible.
        EXPECT_EQ(t->invisible, std::string(e.name) == "derivative_stepsize") << e.name;
    }
    // A shared parent puts the two tabs side by side in one set. The loop above passes over sets
    // and so can't tell this apart from two separate ones.
    EXPECT_EQ(templateOf("folder1")->parent, templateOf("folder1_1")->parent);
    for (const char* tab : {"folder1", "folder1_1"}) {
        EXPECT_EQ(templateOf(tab)->folderKind, 0) << tab;
    }
    // "folder0" belongs here and not with the tabs: it is nested in "folder1" like the four stage
    // folders.
    for (const char* folder : {"bendfolder", "twistfolder", "lengthscalefolder", "taperfolder", "folder0"}) {
        EXPECT_EQ(templateOf(folder)->folderKind, 1) << folder;
    }
    for (const DeclaredRange& r : kRanges) {
        const params::Template* t = templateOf(r.name);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->hasRange) << r.name;
        EXPECT_DOUBLE_EQ(t->min, r.min) << r.name;
        EXPECT_DOUBLE_EQ(t->max, r.max) << r.name;
        // The sum is 0 only if both flags are off.
        EXPECT_EQ(t->minStrict + t->maxStrict, 0) << r.name;
    }
    // Two inputs, the second for the rest geometry, and one output.
    EXPECT_EQ(bend.inputCount(), 2);
    EXPECT_EQ(bend.outputCount(), 1);
    EXPECT_EQ(bend.inputLabel(0), "Geometry to Bend");
    EXPECT_EQ(bend.inputLabel(1), "Rest Geometry");
}

// Key parameters are named after the ramp with a number that starts at 1. With a single key at
// position 0 and value 1 there is nothing to interpolate between.
TEST_F(BendParmsTest, TheProfileHasOneLinearKey) {
    const params::Template* ramp = templateOf("taperprofile");
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp->rampKind, 0);
    const params::Parm* pos = bend.findParm("taperprofile1pos");
    const params::Parm* value = bend.findParm("taperprofile1value");
    const params::Parm* interp = bend.findParm("taperprofile1interp");
    // All three are read below, so a missing one must stop the test here.
    ASSERT_TRUE(pos && value && interp);
    EXPECT_EQ(pos->values[0], 0);
    EXPECT_EQ(value->values[0], 1);
    EXPECT_EQ(interp->values[0], params::kRampLinear);
    // Shows that one key is all there is, not just that the first one is right.
    EXPECT_EQ(bend.findParm("taperprofile2pos"), nullptr);
}

// Menus are stored as numbers, so the position of an entry is part of the interface: writing 3 to
// "grouptype" means points. A new entry placed before others would change the meaning of values
// already stored.
TEST_F(BendParmsTest, MenusStoreTheirValues) {
    // The same two tokens serve all six scale menus.
    const std::vector<std::string> scale = {"none", "attrib"};
    const struct {
        const char* name;
        std::vector<std::string> tokens;
        std::vector<std::string> labels;
    } menus[] = {
        {"grouptype",
         {"guess", "vertices", "edges", "points", "prims"},
         {"Guess from Group", "Vertices", "Edges", "Points", "Primitives"}},
        {"maskmode", {"maskoff", "maskon"}, {"Mask Off", "Mask On"}},
        {"bendmode", {"angle", "dir"}, {"Angle", "Direction"}},
        {"bendscalemode_angle", scale, {"No Scaling", "Scale by Attribute"}},
        {"bendscalemode_dir", scale, {"No Scaling", "Scale by Attribute"}},
        {"twistscalemode", scale, {"No Scaling", "Scale by Attribute"}},
        {"lengthscalescalemode", scale, {"No Scaling", "Scale by Attribute"}},
        {"taperaxes", {"none", "x", "y", "xy"}, {"None", "X", "Y", "X and Y"}},
        {"tapermode", {"linear", "smooth"}, {"Linear", "Smooth"}},
        {"taperscalemode", scale, {"No Scaling", "Scale by Attribute"}},
        {"squishscalemode", scale, {"No Scaling", "Scale by Attribute"}},
        {"upvectorcontrol", {"xaxis", "yaxis", "zaxis", "custom"}, {"X Axis", "Y Axis", "Z Axis", "Custom"}},
    };
    for (const auto& m : menus) {
        const params::Template* t = templateOf(m.name);
        ASSERT_NE(t, nullptr);
        // Fatal because the loop indexes the node's menu by the expected count.
        ASSERT_EQ(t->menu.size(), m.tokens.size()) << m.name;
        for (size_t i = 0; i < m.tokens.size(); ++i) {
            // Value equals position, starting at 0 with no gaps.
            EXPECT_EQ(t->menu[i].value, static_cast<int32_t>(i)) << m.name;
            EXPECT_EQ(t->menu[i].token, m.tokens[i].c_str()) << m.name;
            EXPECT_EQ(t->menu[i].label, m.labels[i].c_str()) << m.name;
        }
    }
}

}  // namespace
}  // namespace zv
