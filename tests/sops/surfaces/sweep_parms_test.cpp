#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/strings_table.h"
#include "nodes/params/ramp.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_test_support.h"
#include "sops/surfaces/sweep.h"

namespace zv {
namespace {

using sop_test::setParm;

constexpr int32_t S = params::kTypeString;
constexpr int32_t T = params::kTypeToggle;
constexpr int32_t FL = params::kTypeFloat;
constexpr int32_t M = params::kTypeMenu;
constexpr int32_t I = params::kTypeInt;
constexpr int32_t F = params::kTypeFolder;
constexpr int32_t SET = params::kTypeFolderSet;
constexpr int32_t SEP = params::kTypeSeparator;
constexpr int32_t R = params::kTypeMultiparm;

constexpr int kJoin = 1;
constexpr int kNoLabel = 2;

struct Range {
    bool ranged = false;
    double min = 0;
    double max = 0;
    int32_t minStrict = 0;
};

struct Row {
    const char* name;
    const char* label;
    int32_t type;
    std::vector<double> defaults;
    const char* text;
    Range range;
    int layout;
    const char* disable;
    const char* hide;
    const char* folder;
};

// Every declared template in order, folder sets included.
const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"curvegroup", "Backbone Curve Group", S, {}, "", {}, 0, "", "", ""},
        {"crosssectiongroup", "Cross Section Group", S, {}, "", {}, 0, "", "", ""},
        {"sepparm", "", SEP, {}, "", {}, 0, "", "", ""},
        {"surface_folder_folders", "", SET, {}, "", {}, 0, "", "", ""},
        {"surface_folder", "Surface", F, {}, "", {}, 0, "", "", ""},
        {"surfaceshape", "Surface Shape", M, {0}, "", {}, 0, "", "", "surface_folder"},
        {"surfacetype", "Surface Type", M, {5}, "", {}, 0, "", "", "surface_folder"},
        {"scale",
         "Scale Cross Sections",
         FL,
         {1},
         "",
         {true, 0, 4, 0},
         0,
         "{ surfaceshape != input }",
         "{ surfaceshape != input }",
         "surface_folder"},
        {"cols",
         "Columns",
         I,
         {8},
         "",
         {true, 1, 24, 1},
         0,
         "{ surfaceshape == input }",
         "{ surfaceshape == input }",
         "surface_folder"},
        {"radius",
         "Radius",
         FL,
         {0.1},
         "",
         {true, 0, 1, 0},
         0,
         "{ surfaceshape != tube }",
         "{ surfaceshape != tube }",
         "surface_folder"},
        {"width",
         "Width",
         FL,
         {0.2},
         "",
         {true, 0, 1, 0},
         0,
         "{ surfaceshape != ribbon surfaceshape != square }",
         "{ surfaceshape != ribbon surfaceshape != square }",
         "surface_folder"},
        {"reversecrosssections", "Reverse Cross Sections", T, {0}, "", {}, 0, "", "", "surface_folder"},
        {"stretcharoundturns", "Stretch Around Turns", T, {1}, "", {}, 0, "", "", "surface_folder"},
        {"maxstretcharoundturns",
         "Max Stretch",
         FL,
         {10},
         "",
         {true, 1, 100, 1},
         0,
         "{ stretcharoundturns == 0 }",
         "",
         "surface_folder"},
        {"endcaps_folder_folders", "", SET, {}, "", {}, 0, "", "", "surface_folder"},
        {"endcaps_folder", "End Caps", F, {}, "", {}, 0, "", "", "surface_folder"},
        {"endcaptype", "End Cap Type", M, {0}, "", {}, 0, "", "", "endcaps_folder"},
        {"capdivs",
         "Cap Divisions",
         I,
         {3},
         "",
         {true, 1, 10, 1},
         kJoin,
         "{ endcaptype == none } { endcaptype == single } { endcaptype == sidesingle }",
         "{ endcaptype == none } { endcaptype == single } { endcaptype == sidesingle }",
         "endcaps_folder"},
        {"triangularpoles",
         "Triangular Poles",
         T,
         {0},
         "",
         {},
         0,
         "{ endcaptype == none } { endcaptype == single } { endcaptype == sidesingle }",
         "{ endcaptype == none } { endcaptype == single } { endcaptype == sidesingle }",
         "endcaps_folder"},
        {"capscale",
         "End Cap Scale",
         FL,
         {1},
         "",
         {true, 0, 1, 0},
         0,
         "{ endcaptype == none } { endcaptype == single } { endcaptype == sidesingle }",
         "{ endcaptype == none } { endcaptype == single } { endcaptype == sidesingle }",
         "endcaps_folder"},
        {"caproundness",
         "End Cap Roundness",
         FL,
         {1},
         "",
         {true, 0, 1, 0},
         0,
         "{ endcaptype == none } { endcaptype == single } { endcaptype == sidesingle }",
         "{ endcaptype == none } { endcaptype == single } { endcaptype == sidesingle }",
         "endcaps_folder"},
        {"addendcapsgroup", "Add End Caps Group", T, {0}, "", {}, kJoin | kNoLabel, "", "", "endcaps_folder"},
        {"endcapsgroup",
         "End Caps Group",
         S,
         {},
         "endcaps",
         {},
         0,
         "{ addendcapsgroup == 0 }",
         "",
         "endcaps_folder"},
        {"scale_folder_folders", "", SET, {}, "", {}, 0, "", "", "surface_folder"},
        {"scale_folder", "Scale", F, {}, "", {}, 0, "", "", "surface_folder"},
        {"applyscale", "Apply Scale Along Curve", T, {0}, "", {}, 0, "", "", "scale_folder"},
        {"scaleramp", "Scale Ramp", R, {}, "", {}, 0, "{ applyscale == 0 }", "", "scale_folder"},
        {"rotation_folder_folders", "", SET, {}, "", {}, 0, "", "", "surface_folder"},
        {"rotation_folder", "Rotation", F, {}, "", {}, 0, "", "", "surface_folder"},
        {"rOrd", "Rotate Order", M, {0}, "", {}, 0, "", "", "rotation_folder"},
        {"applyroll", "Apply Roll or Twist", T, {1}, "", {}, 0, "", "", "rotation_folder"},
        {"roll", "Roll", FL, {0}, "", {true, -180, 180, 0}, 0, "", "{ applyroll == 0 }", "rotation_folder"},
        {"fulltwists",
         "Full Twists",
         I,
         {0},
         "",
         {true, -10, 10, 0},
         0,
         "",
         "{ applyroll == 0 }",
         "rotation_folder"},
        {"incroll",
         "Partial Twist",
         FL,
         {0},
         "",
         {true, -180, 180, 0},
         kJoin,
         "",
         "{ applyroll == 0 }",
         "rotation_folder"},
        {"rollper", "Twist Per", M, {4}, "", {}, 0, "", "{ applyroll == 0 }", "rotation_folder"},
        {"rollattrib",
         "Twist Ramp Attribute",
         S,
         {},
         "roll",
         {},
         0,
         "{ applyroll == 0 } { applyroll == 1 rollper != attrib }",
         "{ applyroll == 0 } { applyroll == 1 rollper != attrib }",
         "rotation_folder"},
        {"sepparmroll", "", SEP, {}, "", {}, 0, "", "{ applyroll == 0 }", "rotation_folder"},
        {"applyyaw", "Apply Yaw", T, {0}, "", {}, 0, "", "", "rotation_folder"},
        {"yaw", "Yaw", FL, {0}, "", {true, -180, 180, 0}, 0, "", "{ applyyaw == 0 }", "rotation_folder"},
        {"incyaw",
         "Incremental Yaw",
         FL,
         {0},
         "",
         {true, -180, 180, 0},
         kJoin,
         "",
         "{ applyyaw == 0 }",
         "rotation_folder"},
        {"yawper", "Yaw Per", M, {4}, "", {}, 0, "", "{ applyyaw == 0 }", "rotation_folder"},
        {"yawattrib",
         "Yaw Ramp Attribute",
         S,
         {},
         "yaw",
         {},
         0,
         "{ applyyaw == 0 } { applyyaw == 1 yawper != attrib }",
         "{ applyyaw == 0 } { applyyaw == 1 yawper != attrib }",
         "rotation_folder"},
        {"sepparmyaw", "", SEP, {}, "", {}, 0, "", "{ applyyaw == 0 }", "rotation_folder"},
        {"applypitch", "Apply Pitch", T, {0}, "", {}, 0, "", "", "rotation_folder"},
        {"pitch",
         "Pitch",
         FL,
         {0},
         "",
         {true, -180, 180, 0},
         0,
         "",
         "{ applypitch == 0 }",
         "rotation_folder"},
        {"incpitch",
         "Incremental Pitch",
         FL,
         {0},
         "",
         {true, -180, 180, 0},
         kJoin,
         "",
         "{ applypitch == 0 }",
         "rotation_folder"},
        {"pitchper", "Pitch Per", M, {4}, "", {}, 0, "", "{ applypitch == 0 }", "rotation_folder"},
        {"pitchattrib",
         "Pitch Ramp Attribute",
         S,
         {},
         "pitch",
         {},
         0,
         "{ applypitch == 0 } { applypitch == 1 pitchper != attrib }",
         "{ applypitch == 0 } { applypitch == 1 pitchper != attrib }",
         "rotation_folder"},
        {"surface_folder_1", "Construction", F, {}, "", {}, 0, "", "", ""},
        {"cross_sections_folder_folders", "", SET, {}, "", {}, 0, "", "", "surface_folder_1"},
        {"cross_sections_folder", "Cross Sections", F, {}, "", {}, 0, "", "", "surface_folder_1"},
        {"copyorder",
         "Cross Section Order",
         M,
         {1},
         "",
         {},
         0,
         "{ surfaceshape != input }",
         "",
         "cross_sections_folder"},
        {"crosssectionattrib",
         "Cross Section Attribute",
         S,
         {},
         "variant",
         {},
         0,
         "{ surfaceshape != input } { copyorder != attrib }",
         "{ surfaceshape != input } { copyorder != attrib }",
         "cross_sections_folder"},
        {"primtype",
         "Primitive Type",
         M,
         {0},
         "",
         {},
         0,
         "{ surfacetype == points }",
         "",
         "cross_sections_folder"},
        {"unrollclosedrowcol",
         "Ensure Unique Seam Vertices",
         T,
         {0},
         "",
         {},
         0,
         "{ surfacetype == points }",
         "",
         "cross_sections_folder"},
        {"swaprowcol", "Swap Rows and Columns", T, {0}, "", {}, 0, "", "", "cross_sections_folder"},
        {"closeifnocurveinput",
         "Close Implicit Backbone Curve if No Curve Input",
         T,
         {0},
         "",
         {},
         0,
         "{ surfacetype == points } { surfacetype == rows } { hasinput(0) != 0 }",
         "",
         "cross_sections_folder"},
        {"up_folder_folders", "", SET, {}, "", {}, 0, "", "", "surface_folder_1"},
        {"up_folder", "Up Vectors", F, {}, "", {}, 0, "", "", "surface_folder_1"},
        {"upvectortype", "Target Up Vector", M, {0}, "", {}, 0, "{ tangenttype == none }", "", "up_folder"},
        {"upvectoratstart",
         "Target Up Vector at Start (else Average)",
         T,
         {1},
         "",
         {},
         0,
         "{ tangenttype == none }",
         "",
         "up_folder"},
        {"useendupvector",
         "Use Target End Up Vector",
         T,
         {0},
         "",
         {},
         0,
         "{ tangenttype == none } { upvectoratstart == 0 }",
         "",
         "up_folder"},
        {"upvectorattrib",
         "Start Up Attribute",
         S,
         {},
         "start_up",
         {},
         0,
         "{ tangenttype == none } { upvectortype != attrib }",
         "{ tangenttype == none } { upvectortype != attrib }",
         "up_folder"},
        {"endupvectorattrib",
         "End Up Attribute",
         S,
         {},
         "end_up",
         {},
         0,
         "{ tangenttype == none } { upvectortype != attrib } { useendupvector == 0 } { upvectoratstart == 0 "
         "}",
         "{ tangenttype == none } { upvectortype != attrib } { useendupvector == 0 } { upvectoratstart == 0 "
         "}",
         "up_folder"},
        {"upvector",
         "Start Up Vector",
         FL,
         {0, 1, 0},
         "",
         {true, 0, 10, 0},
         0,
         "{ tangenttype == none } { upvectortype != custom }",
         "{ tangenttype == none } { upvectortype != custom }",
         "up_folder"},
        {"endupvector",
         "End Up Vector",
         FL,
         {0, 1, 0},
         "",
         {true, 0, 10, 0},
         0,
         "{ tangenttype == none } { upvectortype != custom } { useendupvector == 0 } { upvectoratstart == 0 "
         "}",
         "{ tangenttype == none } { upvectortype != custom } { useendupvector == 0 } { upvectoratstart == 0 "
         "}",
         "up_folder"},
        {"tangents_folder_folders", "", SET, {}, "", {}, 0, "", "", "surface_folder_1"},
        {"tangents_folder", "Tangents", F, {}, "", {}, 0, "", "", "surface_folder_1"},
        {"tangenttype", "Tangent Type", M, {0}, "", {}, 0, "", "", "tangents_folder"},
        {"continuousclosed",
         "Make Closed Curve Orientations Continuous",
         T,
         {1},
         "",
         {},
         0,
         "{ tangenttype == none }",
         "",
         "tangents_folder"},
        {"extrapolateendtangents",
         "Extrapolate End Tangents",
         T,
         {0},
         "",
         {},
         0,
         "{ tangenttype == none }",
         "",
         "tangents_folder"},
        {"transformbyattribs",
         "Transform Using Curve Point Attributes",
         T,
         {1},
         "",
         {},
         0,
         "",
         "",
         "tangents_folder"},
        {"surface_folder_2", "UVs and Attributes", F, {}, "", {}, 0, "", "", ""},
        {"uv_folder_folders", "", SET, {}, "", {}, 0, "", "", "surface_folder_2"},
        {"uv_folder", "UV Coordinates", F, {}, "", {}, 0, "", "", "surface_folder_2"},
        {"computeuvs", "Compute UVs", T, {0}, "", {}, 0, "", "", "uv_folder"},
        {"overrideexistinguvs",
         "Override Any Existing UVs",
         T,
         {0},
         "",
         {},
         0,
         "{ computeuvs == 0 }",
         "",
         "uv_folder"},
        {"lengthweighteduvs",
         "Length-Weighted UVs",
         T,
         {1},
         "",
         {},
         0,
         "{ computeuvs == 0 }",
         "",
         "uv_folder"},
        {"normalizeu",
         "Normalize Computed Us",
         T,
         {1},
         "",
         {},
         0,
         "{ computeuvs == 0 } { lengthweighteduvs == 0 }",
         "",
         "uv_folder"},
        {"normalizev",
         "Normalize Computed Vs",
         T,
         {0},
         "",
         {},
         0,
         "{ computeuvs == 0 } { lengthweighteduvs == 0 }",
         "",
         "uv_folder"},
        {"flipu", "Flip Computed Us", T, {1}, "", {}, 0, "{ computeuvs == 0 }", "", "uv_folder"},
        {"uvscale_folder_folders", "", SET, {}, "", {}, 0, "", "", "uv_folder"},
        {"uvscale_folder", "UV Scale", F, {}, "", {}, 0, "", "", "uv_folder"},
        {"uvscale",
         "UV Scale",
         FL,
         {1, 1},
         "",
         {true, 0, 10, 0},
         0,
         "{ computeuvs == 0 }",
         "",
         "uvscale_folder"},
        {"usemeshedgelengths",
         "Use Mesh Edge Lengths Instead of Curve Edge Lengths",
         T,
         {1},
         "",
         {},
         0,
         "{ computeuvs == 0 } { lengthweighteduvs == 0 }",
         "",
         "uvscale_folder"},
        {"propscalepercurve",
         "Use Max Cross Section Length per Curve for Proportional Scale",
         T,
         {1},
         "",
         {},
         0,
         "{ computeuvs == 0 } { lengthweighteduvs == 0 } { normalizeu != 1 } { normalizev != 0 }",
         "",
         "uvscale_folder"},
        {"uvseams_folder_folders", "", SET, {}, "", {}, 0, "", "", "uv_folder"},
        {"uvseams_folder", "UV Seams", F, {}, "", {}, 0, "", "", "uv_folder"},
        {"wrapu",
         "Snap U to Nearest Tile Boundary",
         T,
         {1},
         "",
         {},
         0,
         "{ computeuvs == 0 } { lengthweighteduvs == 0 } { normalizeu == 1 }",
         "",
         "uvseams_folder"},
        {"wrapv",
         "Snap V to Nearest Tile Boundary",
         T,
         {1},
         "",
         {},
         0,
         "{ computeuvs == 0 } { lengthweighteduvs == 0 } { normalizev == 1 }",
         "",
         "uvseams_folder"},
        {"attributes_folder_folders", "", SET, {}, "", {}, 0, "", "", "surface_folder_2"},
        {"attributes_folder", "Attributes", F, {}, "", {}, 0, "", "", "surface_folder_2"},
        {"input_folder_folders", "", SET, {}, "", {}, 0, "", "", "attributes_folder"},
        {"input_folder", "Input", F, {}, "", {}, 0, "", "", "attributes_folder"},
        {"attribsfrombackbone",
         "From Backbone Curves",
         S,
         {},
         "* ^P ^N ^up ^pscale ^scale ^orient ^rot ^pivot ^trans ^transform",
         {},
         0,
         "",
         "",
         "input_folder"},
        {"attribsfromcrosssection", "From Cross Sections", S, {}, "*", {}, 0, "", "", "input_folder"},
        {"output_folder_folders", "", SET, {}, "", {}, 0, "", "", "attributes_folder"},
        {"output_folder", "Output", F, {}, "", {}, 0, "", "", "attributes_folder"},
        {"addptrow", "Add Point Row Attribute", T, {0}, "", {}, kJoin | kNoLabel, "", "", "output_folder"},
        {"ptrowattrib",
         "Point Row Attribute",
         S,
         {},
         "ptrow",
         {},
         0,
         "{ addptrow == 0 }",
         "",
         "output_folder"},
        {"addptcol", "Add Point Col Attribute", T, {0}, "", {}, kJoin | kNoLabel, "", "", "output_folder"},
        {"ptcolattrib",
         "Point Col Attribute",
         S,
         {},
         "ptcol",
         {},
         0,
         "{ addptcol == 0 }",
         "",
         "output_folder"},
        {"addprimrow", "Add Prim Row Attribute", T, {0}, "", {}, kJoin | kNoLabel, "", "", "output_folder"},
        {"primrowattrib",
         "Prim Row Attribute",
         S,
         {},
         "primrow",
         {},
         0,
         "{ addprimrow == 0 }",
         "",
         "output_folder"},
        {"addprimcol", "Add Prim Col Attribute", T, {0}, "", {}, kJoin | kNoLabel, "", "", "output_folder"},
        {"primcolattrib",
         "Prim Col Attribute",
         S,
         {},
         "primcol",
         {},
         0,
         "{ addprimcol == 0 }",
         "",
         "output_folder"},
        {"addcrosssectionnum",
         "Add Cross Section Num Attribute",
         T,
         {0},
         "",
         {},
         kJoin | kNoLabel,
         "",
         "",
         "output_folder"},
        {"crosssectionnumattrib",
         "Cross Section Num Attribute",
         S,
         {},
         "crossnum",
         {},
         0,
         "{ addcrosssectionnum == 0 }",
         "",
         "output_folder"},
        {"addcurvenum", "Add Curve Num Attribute", T, {0}, "", {}, kJoin | kNoLabel, "", "", "output_folder"},
        {"curvenumattrib",
         "Curve Num Attribute",
         S,
         {},
         "curvenum",
         {},
         0,
         "{ addcurvenum == 0 }",
         "",
         "output_folder"},
    };
    return table;
}

class SweepParmsTest : public testing::Test {
protected:
    // The declared templates in order, without ramp instances.
    std::vector<int32_t> declared() const {
        std::vector<int32_t> out;
        const params::ParmsList& list = node.parms();
        for (int32_t i = 0; i < list.count(); ++i) {
            if (!list.templateAt(i)->isInstance) {
                out.push_back(i);
            }
        }
        return out;
    }
    // The folder that holds template i, skipping folder sets; "" at the top.
    std::string enclosingFolder(int32_t i) const {
        int32_t parent = node.parms().templateAt(i)->parent;
        while (parent >= 0 && node.parms().templateAt(parent)->type != params::kTypeFolder) {
            parent = node.parms().templateAt(parent)->parent;
        }
        return parent < 0 ? "" : std::string(node.parms().templateAt(parent)->name);
    }
    const params::Template* templateOf(const char* name) const {
        return sop_test::templateNamed(node.parms(), name);
    }
    double value(const char* name) const { return node.findParm(name)->values[0]; }

    StringsTable strings;
    Sweep node{1, TrackedString("sweep1"), &strings, 0};
};

TEST_F(SweepParmsTest, DeclaresTheTableInOrderWithItsFolders) {
    const std::vector<int32_t> order = declared();
    ASSERT_EQ(order.size(), 110u);
    ASSERT_EQ(rows().size(), 110u);
    for (size_t k = 0; k < order.size(); ++k) {
        const Row& row = rows()[k];
        const params::Template* t = node.parms().templateAt(order[k]);
        const params::Parm* p = node.parms().parmAt(order[k]);
        ASSERT_EQ(t->name, row.name) << k;
        EXPECT_EQ(t->type, row.type) << row.name;
        EXPECT_EQ(enclosingFolder(order[k]), row.folder) << row.name;
        if (row.type == SET) {
            continue;
        }
        EXPECT_EQ(t->label, row.label) << row.name;
        if (row.type == S) {
            ASSERT_EQ(p->size, 1) << row.name;
            EXPECT_EQ(p->getString(0), row.text) << row.name;
        } else if (row.type != F && row.type != SEP && row.type != R) {
            EXPECT_EQ(std::vector<double>(p->values.begin(), p->values.end()), row.defaults) << row.name;
        }
        EXPECT_EQ(t->hasRange, row.range.ranged) << row.name;
        if (row.range.ranged) {
            EXPECT_EQ(t->min, row.range.min) << row.name;
            EXPECT_EQ(t->max, row.range.max) << row.name;
            EXPECT_EQ(t->minStrict, row.range.minStrict) << row.name;
            EXPECT_EQ(t->maxStrict, 0) << row.name;
        }
        EXPECT_EQ(t->joinNext, (row.layout & kJoin) != 0) << row.name;
        EXPECT_EQ(t->labelNone, (row.layout & kNoLabel) != 0) << row.name;
        EXPECT_EQ(t->disableWhen, row.disable) << row.name;
        EXPECT_EQ(t->hideWhen, row.hide) << row.name;
    }
}

TEST_F(SweepParmsTest, FoldersTakeTheirKindsAndTheTabsShareOneSet) {
    const struct {
        const char* name;
        int32_t kind;
    } folders[] = {
        {"surface_folder", params::kFolderTabs},
        {"surface_folder_1", params::kFolderTabs},
        {"surface_folder_2", params::kFolderTabs},
        {"endcaps_folder", params::kFolderCollapsible},
        {"scale_folder", params::kFolderCollapsible},
        {"rotation_folder", params::kFolderCollapsible},
        {"cross_sections_folder", params::kFolderCollapsible},
        {"up_folder", params::kFolderCollapsible},
        {"tangents_folder", params::kFolderCollapsible},
        {"uv_folder", params::kFolderCollapsible},
        {"uvscale_folder", params::kFolderSimple},
        {"uvseams_folder", params::kFolderSimple},
        {"attributes_folder", params::kFolderSimple},
        {"input_folder", params::kFolderCollapsible},
        {"output_folder", params::kFolderCollapsible},
    };
    for (const auto& f : folders) {
        const params::Template* t = templateOf(f.name);
        ASSERT_NE(t, nullptr) << f.name;
        EXPECT_EQ(t->folderKind, f.kind) << f.name;
    }
    const int32_t tabSet = templateOf("surface_folder")->parent;
    ASSERT_GE(tabSet, 0);
    EXPECT_EQ(node.parms().templateAt(tabSet)->name, "surface_folder_folders");
    EXPECT_EQ(templateOf("surface_folder_1")->parent, tabSet);
    EXPECT_EQ(templateOf("surface_folder_2")->parent, tabSet);
}

TEST_F(SweepParmsTest, OnlyTheStrictEndsClamp) {
    const struct {
        const char* name;
        double set;
        double stored;
    } cases[] = {
        {"cols", 0, 1},
        {"cols", 50, 50},
        {"cols", -7, 1},
        {"capdivs", 0, 1},
        {"capdivs", 40, 40},
        {"maxstretcharoundturns", 0.5, 1},
        {"maxstretcharoundturns", 500, 500},
        {"scale", -2, -2},
        {"scale", 9, 9},
        {"radius", 3, 3},
        {"width", -1, -1},
        {"roll", 400, 400},
        {"fulltwists", 30, 30},
        {"capscale", 2, 2},
    };
    for (const auto& c : cases) {
        setParm(node, c.name, 0, c.set);
        EXPECT_EQ(value(c.name), c.stored) << c.name << " " << c.set;
    }
}

TEST_F(SweepParmsTest, MenusListTheirEntries) {
    using Entries = std::vector<std::pair<std::string, std::string>>;
    const Entries per = {{"edge", "Per Edge"},
                         {"distance", "Per Unit Distance"},
                         {"attrib", "Scale By Attribute"},
                         {"fulledges", "Per Full Curve by Edges"},
                         {"fulldistance", "Per Full Curve by Distance"}};
    Entries twistPer = per;
    twistPer[2].second = "Scale by Attribute";
    const std::vector<std::pair<const char*, Entries>> menus = {
        {"surfaceshape",
         {{"input", "Second Input Cross Sections"},
          {"tube", "Round Tube"},
          {"square", "Square Tube"},
          {"ribbon", "Ribbon"}}},
        {"surfacetype",
         {{"points", "Points"},
          {"rows", "Rows"},
          {"cols", "Columns"},
          {"rowcol", "Rows and Columns"},
          {"tris", "Triangles"},
          {"quads", "Quadrilaterals"},
          {"alttris", "Alternating Triangles"},
          {"revtris", "Reverse Triangles"}}},
        {"endcaptype",
         {{"none", "None"},
          {"single", "Single Polygon"},
          {"grid", "Grid"},
          {"sidesingle", "Side Single Polygon"}}},
        {"rOrd",
         {{"xyz", "Pitch, Yaw, Roll"},
          {"xzy", "Pitch, Roll, Yaw"},
          {"yxz", "Yaw, Pitch, Roll"},
          {"yzx", "Yaw, Roll, Pitch"},
          {"zxy", "Roll, Pitch, Yaw"},
          {"zyx", "Roll, Yaw, Pitch"}}},
        {"rollper", twistPer},
        {"yawper", per},
        {"pitchper", per},
        {"copyorder",
         {{"all", "All Cross Sections At Each Curve Vertex"},
          {"each", "Each Cross Section At All Curve Vertices"},
          {"cyclevtx", "Cycle Through Cross Section Primitives per Vertex"},
          {"cyclepr", "Cycle Through Cross Section Primitives per Curve"},
          {"attrib", "Choose Cross Section Primitives by Attribute"}}},
        {"primtype",
         {{"auto", "Automatic"},
          {"poly", "Polygons"},
          {"mesh", "Bilinear Mesh"},
          {"nurbs", "NURBS Surface"},
          {"bezier", "Bezier Surface"},
          {"polysoup", "Polygon Soup"}}},
        {"upvectortype",
         {{"normal", "Curve Normal"},
          {"x", "X Axis"},
          {"y", "Y Axis"},
          {"z", "Z Axis"},
          {"attrib", "Attribute"},
          {"custom", "Custom"}}},
        {"tangenttype",
         {{"avgdir", "Average of Edge Directions"},
          {"diff", "Central Difference"},
          {"prev", "Previous Edge"},
          {"next", "Next Edge"},
          {"none", "Z Axis (Ignore Curve)"}}},
    };
    for (const auto& [name, entries] : menus) {
        const params::Template* t = templateOf(name);
        ASSERT_NE(t, nullptr) << name;
        ASSERT_EQ(t->menu.size(), entries.size()) << name;
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(t->menu[i].value, static_cast<int32_t>(i)) << name;
            EXPECT_EQ(t->menu[i].token, entries[i].first.c_str()) << name;
            EXPECT_EQ(t->menu[i].label, entries[i].second.c_str()) << name;
        }
    }
}

TEST_F(SweepParmsTest, ScaleRampHoldsItsDefaultKeys) {
    const params::Ramp ramp = params::Ramp::fromParms(node.parms(), "scaleramp");
    ASSERT_EQ(ramp.keys().size(), 2u);
    EXPECT_EQ(ramp.keys()[0].pos, 0);
    EXPECT_EQ(ramp.keys()[0].value, 1);
    EXPECT_EQ(ramp.keys()[0].interp, params::kRampLinear);
    EXPECT_EQ(ramp.keys()[1].pos, 1);
    EXPECT_EQ(ramp.keys()[1].value, 1);
    EXPECT_EQ(ramp.keys()[1].interp, params::kRampLinear);
    EXPECT_EQ(templateOf("scaleramp")->rampKind, 0);
}

TEST_F(SweepParmsTest, InputsAndLabels) {
    EXPECT_EQ(node.inputCount(), 2);
    EXPECT_EQ(node.outputCount(), 1);
    EXPECT_EQ(node.inputLabel(0), "Backbone Curves");
    EXPECT_EQ(node.inputLabel(1), "Cross Section(s)");
}

TEST_F(SweepParmsTest, ReleasingBuffersOfANodeThatNeverCookedChangesNothing) {
    node.releaseCookBuffers();
    node.releaseCookBuffers();
    EXPECT_EQ(node.cookScratch(), nullptr);
    EXPECT_EQ(node.cookCount(), 0);
}

}  // namespace
}  // namespace zv
