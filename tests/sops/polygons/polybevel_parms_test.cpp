/*
 * Pins down the parameter interface of the bevel node: names, labels, types, defaults, folders,
 * ranges and the conditions that disable or hide a parameter. A table lists the expected
 * parameters in order, and one test walks the node's templates beside it row by row. Separate
 * tests cover what the table does not hold: the menu items, the keys of the default ramp, and
 * whether a value outside a range is clamped when set. Nothing is cooked, so no geometry is
 * needed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "nodes/params/ramp.h"
#include "nodes/params/type_codes.h"
#include "sops/parm_type_names.h"
#include "sops/polygons/polybevel.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

// The strict flags say whether an end of the range is a hard limit. With a flag of 0 the end is
// still declared but does not hold back a value that is set, as the clamping test shows.
struct Range {
    double min, max;
    int32_t minStrict, maxStrict;
};

// One expected parameter. The members from text on have defaults, so a row can stop after its last
// unusual value, but a row that needs a late member such as hide must spell out those before it.
struct DeclaredParm {
    const char* name;
    const char* label;
    int32_t type;
    // For a menu this is the number of the chosen item, so 3 for grouptype means "guess" and 4 for
    // filletshape means "round". For the ramp it is the number of keys, 2. For folders it is not
    // compared.
    double value;  // numeric default; strings: see text
    const char* text = "";
    const char* folder = "";  // the enclosing folder, "" at the root
    // An empty optional is an expectation too: the parameter must then declare no range at all.
    std::optional<Range> range = std::nullopt;
    bool joinNext = false;
    bool labelNone = false;
    // The two conditions are compared as written and never evaluated here, so a change of spacing
    // or order in the node has to be repeated in the table.
    const char* disable = "";
    const char* hide = "";
};

// Shared by the profile folder and several parameters inside it. The ramp has a condition of its
// own, which hides it for every profile source but "ramp", and so does the sampling menu outside
// the folder.
constexpr const char* kProfileHide =
    "{ grouptype == points } { filletshape != round } { profilesource == basic }";
// The folder's name as its members refer to it. It must stay equal to the name in the row that
// declares the folder.
constexpr const char* kOutputs = "outputgroupssection";

// The order of the rows is part of what is tested, because row k is compared with the k-th
// declared template. A folder's row comes before the rows of its contents, and a nested folder
// such as collisionsandlimits names its own enclosing folder. A parameter added to the node needs
// a row at the same place here, or the count check fails.
const DeclaredParm kParms[] = {
    {"group", "Group", kString, 0},
    {"grouptype", "Group Type", kMenu, 3},
    {"ignoregroup", "Exclusions", kFolder, 0},
    {"ignorebridgededges",
     "Ignore Polygon Bridge Edges",
     kToggle,
     1,
     "",
     "ignoregroup",
     {},
     false,
     false,
     "",
     "{ grouptype != prims }"},
    {"ignoresharededges",
     "Ignore Edges Shared Between Group Polygons",
     kToggle,
     0,
     "",
     "ignoregroup",
     {},
     false,
     false,
     "",
     "{ grouptype != prims }"},
    {"ignoreflatedges",
     "Ignore Flat Edges (Coplanar Incident Polygons)",
     kToggle,
     0,
     "",
     "ignoregroup",
     {},
     false,
     false,
     "",
     "{ grouptype == points }"},
    {"ignoreflatpoints",
     "Ignore Flat Points (Coplanar Incident Polygon)",
     kToggle,
     0,
     "",
     "ignoregroup",
     {},
     false,
     false,
     "",
     "{ grouptype != points }"},
    {"ignoreinlinepoints",
     "Ignore Inline Points (Incident Polygons on Two Planes)",
     kToggle,
     0,
     "",
     "ignoregroup",
     {},
     false,
     false,
     "",
     "{ grouptype != points }"},
    {"flatangle", "Maximum Normal Angle", kFloat, 2, "", "ignoregroup", Range{0, 180, 1, 1}, false, false,
     "{ ignoreflatedges == 0 ignoreflatpoints == 0 ignoreinlinepoints == 0 }"},
    {"offsettingsection", "Offsetting", kFolder, 0},
    {"offset", "Distance", kFloat, 0, "", "offsettingsection", Range{0, 1, 0, 0}, true},
    {"useoffsetscale", "useoffsetscale", kMenu, 0, "", "offsettingsection", {}, false, true},
    {"pointscaleattr",
     "Point Offset Scale",
     kString,
     0,
     "pscale",
     "offsettingsection",
     {},
     false,
     false,
     "",
     "{ useoffsetscale == unscaled }"},
    {"sliding", "Slide on Ring Edges", kMenu, 0, "", "offsettingsection"},
    {"asymtol", "Asymmetry Tolerance", kFloat, 0.5, "", "offsettingsection", Range{0, 1, 1, 1}, false, false,
     "", "{ sliding != auto } { grouptype == points }"},
    {"slideedges",
     "Always Slide On",
     kString,
     0,
     "",
     "offsettingsection",
     {},
     false,
     false,
     "{ sliding == always }"},
    {"collisionsandlimits", "Collisions and Limits", kFolder, 0, "", "offsettingsection"},
    {"detectcollisions", "Detect Collisions", kToggle, 1, "", "collisionsandlimits"},
    {"restrictslides", "Restrict Sliding to Ring Edges", kToggle, 1, "", "collisionsandlimits"},
    {"limit", "Stop Loops", kMenu, 1, "", "collisionsandlimits"},
    {"stopatslideend",
     "When a Point Reaches End of Its Slide",
     kToggle,
     1,
     "",
     "collisionsandlimits",
     {},
     false,
     false,
     "{ limit == never } { restrictslides == 0 }"},
    {"stopatpinches",
     "When the Offset Front Pinches",
     kToggle,
     1,
     "",
     "collisionsandlimits",
     {},
     false,
     false,
     "{ limit == never } { detectcollisions == 0 }"},
    {"pinchangle", "Pinch Angle", kFloat, 0, "", "collisionsandlimits", Range{0, 45, 0, 0}, false, false,
     "{ stopatpinches == 0 }"},
    {"stopatcollisions",
     "When the Offset Front Collides with Itself",
     kToggle,
     1,
     "",
     "collisionsandlimits",
     {},
     false,
     false,
     "{ stopatpinches == 0 }"},
    {"filletsection", "Fillet", kFolder, 0},
    {"filletshape", "Shape", kMenu, 4, "", "filletsection"},
    {"divisions", "Divisions", kInt, 1, "", "filletsection", Range{1, 20, 0, 0}, true, false,
     "{ filletshape == none } { profilesampling == controlpoints }"},
    {"profilesampling",
     "profilesampling",
     kMenu,
     0,
     "",
     "filletsection",
     {},
     false,
     true,
     "{ grouptype == points } { filletshape != round } { profilesource == basic }"},
    {"convexity", "Convexity", kFloat, 1, "", "filletsection", Range{-1, 1, 1, 1}, false, false, "",
     "{ filletshape != round } { grouptype == points }"},
    {"profilesource",
     "Profile",
     kMenu,
     0,
     "",
     "filletsection",
     {},
     false,
     false,
     "",
     "{ grouptype == points } { filletshape != round }"},
    {"profilegroup", "Profile Control", kFolder, 0, "", "filletsection", {}, false, false, "", kProfileHide},
    {"profilescale", "Scale", kFloat, 1, "", "profilegroup", Range{-1, 1, 0, 0}, false, false, "",
     kProfileHide},
    {"reverseprofile", "Reverse", kToggle, 0, "", "profilegroup", {}, false, false, "", kProfileHide},
    {"symmetrizeprofile", "Symmetrize", kToggle, 1, "", "profilegroup", {}, false, false, "", kProfileHide},
    {"profiledirection",
     "Direction Overrides",
     kString,
     0,
     "",
     "profilegroup",
     {},
     false,
     false,
     "{ symmetrizeprofile == 1 }"},
    {"profileramp",
     "Profile Ramp",
     kRamp,
     2,
     "",
     "profilegroup",
     {},
     false,
     false,
     "",
     "{ grouptype == points } { filletshape != round } { profilesource != ramp }"},
    {"flatboost", "Flat Edge Profile Boost", kFloat, 30, "", "profilegroup", Range{0, 90, 1, 1}},
    {"outputgroupssection", "Output Groups", kFolder, 0},
    {"useptfilletgroup", "useptfilletgroup", kToggle, 0, "", kOutputs, {}, true, true},
    {"ptfilletgroup",
     "Point Fillet Polygons",
     kString,
     0,
     "pointfilletpolys",
     kOutputs,
     {},
     false,
     false,
     "{ useptfilletgroup == 0 }"},
    {"useptfilletedges", "useptfilletedges", kToggle, 0, "", kOutputs, {}, true, true},
    {"ptfilletedges",
     "Point Fillet Edges",
     kString,
     0,
     "pointfilletedges",
     kOutputs,
     {},
     false,
     false,
     "{ useptfilletedges == 0 }"},
    {"useedgefilletgroup",
     "useedgefilletgroup",
     kToggle,
     0,
     "",
     kOutputs,
     {},
     true,
     true,
     "",
     "{ grouptype == points }"},
    {"edgeprims",
     "Edge Fillet Polygons",
     kString,
     0,
     "edgefilletpolys",
     kOutputs,
     {},
     false,
     false,
     "{ useedgefilletgroup == 0 }",
     "{ grouptype == points }"},
    {"useoffsetedges", "useoffsetedges", kToggle, 0, "", kOutputs, {}, true, true},
    {"offsetedges",
     "Offset Edges",
     kString,
     0,
     "offsetedges",
     kOutputs,
     {},
     false,
     false,
     "{ useoffsetedges == 0 }"},
    {"useoffsetpoints", "useoffsetpoints", kToggle, 0, "", kOutputs, {}, true, true},
    {"offsetpoints",
     "Offset Points",
     kString,
     0,
     "offsetpoints",
     kOutputs,
     {},
     false,
     false,
     "{ useoffsetpoints == 0 }"},
    {"usemergedpoints", "usemergedpoints", kToggle, 0, "", kOutputs, {}, true, true},
    {"mergedpoints",
     "Merged Points",
     kString,
     0,
     "mergedpoints",
     kOutputs,
     {},
     false,
     false,
     "{ usemergedpoints == 0 }"},
};

// Gives each test a freshly constructed node with default parameters, so values set by one test
// cannot reach another.
class PolyBevelParmsTest : public testing::Test {
protected:
    // The folder that holds template i, through the folder set around a folder.
    std::string folderOf(int32_t i) const {
        const params::ParmsList& list = bevel.parms();
        int32_t parent = list.templateAt(i)->parent;
        // Folders sit inside a folder set, which has no row in the table. Stepping over it gives
        // the folder outside: for collisionsandlimits the result is offsettingsection. One step is
        // enough as long as a set is not placed directly in another set.
        if (parent >= 0 && list.templateAt(parent)->type == params::kTypeFolderSet) {
            parent = list.templateAt(parent)->parent;
        }
        // A negative parent marks the root, which the table writes as an empty string.
        return parent < 0 ? "" : list.templateAt(parent)->name.c_str();
    }

    // Declared before the node, which is handed its address. Members are built in order and
    // destroyed in reverse, so the table exists for the node's whole life.
    StringsTable strings;
    PolyBevel bevel{1, TrackedString("polybevel1"), &strings, 0};
};

TEST_F(PolyBevelParmsTest, DeclaresTheTemplatesAndFoldersInOrder) {
    const params::ParmsList& list = bevel.parms();
    std::vector<int32_t> declared;
    for (int32_t i = 0; i < list.count(); ++i) {
        const params::Template* t = list.templateAt(i);
        // Folder sets and templates marked as instances have no row in the table, so they are left
        // out before the counts are compared. The indices are kept because the parent links and
        // parmAt use positions in the full list.
        if (t->type != params::kTypeFolderSet && !t->isInstance) {
            declared.push_back(i);
        }
    }
    // Fatal, because the loop below indexes the table with positions from the declared list.
    ASSERT_EQ(declared.size(), std::size(kParms));
    for (size_t k = 0; k < declared.size(); ++k) {
        const DeclaredParm& e = kParms[k];
        const params::Template* t = list.templateAt(declared[k]);
        const params::Parm* p = list.parmAt(declared[k]);
        // Also fatal: once a name is out of step, every later row would be compared with the wrong
        // parameter and bury the first real difference.
        ASSERT_EQ(t->name, e.name) << k;
        EXPECT_EQ(t->label, e.label) << e.name;
        EXPECT_EQ(t->type, e.type) << e.name;
        EXPECT_EQ(folderOf(declared[k]), e.folder) << e.name;
        // Strings are read as text and the other types through their first number, while a folder
        // has no value to compare. The size is checked as fatal before values[0] is read.
        if (e.type == kString) {
            EXPECT_EQ(p->size, 1) << e.name;
            EXPECT_EQ(p->getString(0), e.text) << e.name;
        } else if (e.type != kFolder) {
            ASSERT_EQ(p->size, 1) << e.name;
            EXPECT_EQ(p->values[0], e.value) << e.name;
        }
        // Checked in both directions, so a range that the node declares and the table lacks is
        // reported as well.
        EXPECT_EQ(t->hasRange, e.range.has_value()) << e.name;
        if (e.range) {
            EXPECT_EQ(t->min, e.range->min) << e.name;
            EXPECT_EQ(t->max, e.range->max) << e.name;
            EXPECT_EQ(t->minStrict, e.range->minStrict) << e.name;
            EXPECT_EQ(t->maxStrict, e.range->maxStrict) << e.name;
        }
        EXPECT_EQ(t->joinNext, e.joinNext) << e.name;
        EXPECT_EQ(t->labelNone, e.labelNone) << e.name;
        EXPECT_EQ(t->disableWhen, e.disable) << e.name;
        EXPECT_EQ(t->hideWhen, e.hide) << e.name;
    }
    // The kinds of all six folders in the table. Their names were found in the loop above, which
    // is why the lookup result is used without a null check.
    for (const auto& [name, kind] : {std::pair{"ignoregroup", params::kFolderCollapsible},
                                     {"offsettingsection", params::kFolderSimple},
                                     {"collisionsandlimits", params::kFolderCollapsible},
                                     {"filletsection", params::kFolderSimple},
                                     {"profilegroup", params::kFolderCollapsible},
                                     {"outputgroupssection", params::kFolderSimple}}) {
        EXPECT_EQ(sop_test::templateNamed(list, name)->folderKind, kind) << name;
    }
    // The second input is the curve that can serve as the cross-section; the order of the labels
    // fixes which input is which.
    EXPECT_EQ(bevel.inputCount(), 2);
    EXPECT_EQ(bevel.outputCount(), 1);
    EXPECT_EQ(bevel.inputLabel(0), "Polygons to Bevel");
    EXPECT_EQ(bevel.inputLabel(1), "Cross-section Curve");
}

// A menu's stored number must equal the position of its item, because the defaults in the table
// are such numbers. Moving an item would silently change what a default means: limit is 1, which
// is "individually" only while that item stays second.
TEST_F(PolyBevelParmsTest, MenusStoreTheirItemNumbers) {
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> items;
    } menus[] = {
        {"grouptype",
         {{"prims", "Primitives"}, {"points", "Points"}, {"edges", "Edges"}, {"guess", "Guess from Group"}}},
        {"useoffsetscale", {{"unscaled", "No Scaling"}, {"byattrib", "Scale By Attribute"}}},
        {"sliding", {{"auto", "Auto"}, {"always", "Always"}, {"never", "Never"}}},
        {"limit",
         {{"never", "Never"}, {"individually", "Individually"}, {"simultaneously", "Simultaneously"}}},
        {"filletshape",
         {{"none", "None"},
          {"solid", "Solid"},
          {"crease", "Crease"},
          {"chamfer", "Chamfer"},
          {"round", "Round"}}},
        {"profilesampling",
         {{"uniform", "Uniformly Sampled"},
          {"adaptive", "Adaptively Sampled"},
          {"controlpoints", "Use Control Points"}}},
        {"profilesource", {{"basic", "None"}, {"ramp", "Ramp"}, {"external", "Curve"}}},
    };
    for (const auto& m : menus) {
        const params::Template* t = sop_test::templateNamed(bevel.parms(), m.name);
        // Stops the test before the menu of a missing parameter is read.
        ASSERT_NE(t, nullptr);
        // The equal sizes make the indexing below valid and also catch an item added at the end.
        ASSERT_EQ(t->menu.size(), m.items.size()) << m.name;
        for (size_t i = 0; i < m.items.size(); ++i) {
            EXPECT_EQ(t->menu[i].value, static_cast<int32_t>(i)) << m.name;
            EXPECT_EQ(t->menu[i].token, m.items[i].first) << m.name;
            EXPECT_EQ(t->menu[i].label, m.items[i].second) << m.name;
        }
    }
}

// Reads the ramp back from the node's parameters, so it checks the default keys as a user of the
// ramp receives them.
TEST_F(PolyBevelParmsTest, TheProfileRampHasTwoCatmullRomKeysAtAHalf) {
    const params::Ramp ramp = params::Ramp::fromParms(bevel.parms(), "profileramp");
    ASSERT_EQ(ramp.keys().size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        // The key number doubles as the expected position: key 0 at 0 and key 1 at 1. With 0.5 at
        // both ends the default profile is level.
        EXPECT_EQ(ramp.keys()[k].pos, static_cast<double>(k));
        EXPECT_EQ(ramp.keys()[k].value, 0.5);
        EXPECT_EQ(ramp.keys()[k].interp, params::kRampCatmullRom);
    }
}

// Strict ends pull a value back to the limit: 200 for flatangle becomes 180 and -3 becomes 0. Ends
// that are not strict let it through, so offset keeps 3 although its range ends at 1, and
// divisions keeps 0 although its range starts at 1. Code that reads those two therefore cannot
// count on the declared range.
TEST_F(PolyBevelParmsTest, StrictRangesClamp) {
    const struct {
        const char* name;
        double set;
        double stored;
    } cases[] = {{"flatangle", 200, 180}, {"flatangle", -3, 0}, {"asymtol", 7, 1},  {"convexity", -2, -1},
                 {"flatboost", 95, 90},   {"offset", 3, 3},     {"divisions", 0, 0}};
    for (const auto& c : cases) {
        sop_test::setParm(bevel, c.name, 0, c.set);
        // The stored number is read straight from the parameter, so the clamping must already have
        // happened when the value was set.
        EXPECT_EQ(bevel.parms().findParm(c.name)->values[0], c.stored) << c.name << " " << c.set;
    }
}

}  // namespace
}  // namespace zv
