#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/strings_table.h"
#include "nodes/params/ramp.h"
#include "nodes/params/type_codes.h"
#include "sops/deform/path_deform.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::setParm;

constexpr int32_t S = params::kTypeString;
constexpr int32_t T = params::kTypeToggle;
constexpr int32_t M = params::kTypeMenu;
constexpr int32_t F = params::kTypeFloat;
constexpr int32_t I = params::kTypeInt;
constexpr int32_t R = params::kTypeMultiparm;
constexpr int32_t B = params::kTypeButton;
constexpr int32_t P = params::kTypeSeparator;
constexpr int32_t D = params::kTypeFolder;

// A range: min, max and whether each side is strict.
struct RangeRow {
    bool ranged = false;
    double min = 0;
    double max = 0;
    int32_t minStrict = 0;
};

constexpr RangeRow kNone{};
constexpr RangeRow kUnit{true, 0, 1, 0};
constexpr RangeRow kSigned{true, -1, 1, 0};

enum Layout : uint8_t { kPlain = 0, kJoin = 1, kNoLabel = 2, kJoinNoLabel = 3 };

struct Row {
    const char* name;
    const char* label;
    int32_t type;
    std::vector<double> defaults;
    const char* text;
    RangeRow range;
    Layout layout;
    const char* disable;
    const char* hide;
    const char* folder;  // the enclosing folder, "" at the top level
};

constexpr const char* kOff = "{ enabledeformations == 0 }";

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"group", "Group", S, {}, "", kNone, kPlain, "", "", ""},
        {"grouptype", "Group Type", M, {1}, "", kNone, kPlain, "", "", ""},
        {"curvegroup", "Curves", S, {}, "", kNone, kPlain, "", "", ""},
        {"usepiece",
         "Match Geometry to Curves using Piece Attribute",
         T,
         {0},
         "",
         kNone,
         kJoinNoLabel,
         "",
         "",
         ""},
        {"pieceattrib", "Piece Attribute", S, {}, "name", kNone, kPlain, "{ usepiece == 0 }", "", ""},
        {"mapdeform", "Map and Deform", D, {}, "", kNone, kPlain, "", "", ""},
        {"mapping", "Mappings", D, {}, "", kNone, kPlain, "", "", "mapdeform"},
        {"enabledeformations", "Enable Deformation", T, {1}, "", kNone, kPlain, "", "", "mapping"},
        {"curve_endunit", "Map Length Using", M, {1}, "", kNone, kJoin, kOff, "", "mapping"},
        {"curve_posend",
         "End Position Offset",
         F,
         {1},
         "",
         kUnit,
         kJoinNoLabel,
         "{ enabledeformations == 0 } { curve_posendoverride == 1 }",
         "",
         "mapping"},
        {"curve_posendoverride", "Override", T, {0}, "", kNone, kPlain, kOff, "", "mapping"},
        {"curve_posendattrib",
         "Pos End Attribute",
         S,
         {},
         "endpos",
         kNone,
         kPlain,
         kOff,
         "{ curve_posendoverride == 0 }",
         "mapping"},
        {"curve_posoffsetunit", "Offset Position Using", M, {0}, "", kNone, kJoin, kOff, "", "mapping"},
        {"curve_posoffset",
         "Position Offset",
         F,
         {0},
         "",
         kUnit,
         kJoinNoLabel,
         "{ enabledeformations == 0 } { curve_posoffsetoverride == 1 }",
         "",
         "mapping"},
        {"curve_posoffsetoverride", "Override", T, {0}, "", kNone, kPlain, kOff, "", "mapping"},
        {"curve_posoffsetattrib",
         "Pos Offset Attribute",
         S,
         {},
         "posoffset",
         kNone,
         kPlain,
         kOff,
         "{ curve_posoffsetoverride == 0 }",
         "mapping"},
        {"uniformscale", "Uniform Scale", F, {1}, "", {true, 0, 10, 0}, kJoin, kOff, "", "mapping"},
        {"uniformscaleoverride", "Enable Attribute Scale", M, {0}, "", kNone, kNoLabel, "", "", "mapping"},
        {"uniformscaleattrib",
         "Uniform Scale Attribute",
         S,
         {},
         "uniformscale",
         kNone,
         kPlain,
         kOff,
         "{ uniformscaleoverride == off }",
         "mapping"},
        {"preservevolume", "Preserve Volume", T, {0}, "", kNone, kPlain, kOff, "", "mapping"},
        {"sepparm2", "", P, {}, "", kNone, kPlain, "", "", "mapping"},
        {"startbehavior", "Start Behavior", M, {0}, "", kNone, kPlain, kOff, "", "mapping"},
        {"endbehavior", "End Behavior", M, {0}, "", kNone, kPlain, kOff, "", "mapping"},
        {"taper_enable", "Enable Taper", T, {0}, "", kNone, kPlain, "", "", "mapdeform"},
        {"deform", "Deformations", D, {}, "", kNone, kPlain, "", "", "mapdeform"},
        {"taperfolder", "Taper", D, {}, "", kNone, kPlain, "{ taper_enable == 0 }", "", "deform"},
        {"taper_factor", "Base Scale Factor", F, {1}, "", {true, 0, 2, 0}, kJoin, "", "", "taperfolder"},
        {"taper_attribscale", "Enable Attribute Scale", M, {0}, "", kNone, kNoLabel, "", "", "taperfolder"},
        {"taper_curveattrib",
         "Curve Attribute",
         S,
         {},
         "taper",
         kNone,
         kPlain,
         "",
         "{ taper_attribscale == off }",
         "taperfolder"},
        {"taper_enableramp", "Enable Scale Ramp", T, {0}, "", kNone, kPlain, "", "", "taperfolder"},
        {"taper_ramp",
         "Scale Ramp",
         R,
         {2},
         "",
         kNone,
         kPlain,
         "{ taper_enable == 0 } { taper_enableramp == 0 }",
         "",
         "taperfolder"},
        {"rotate_enable", "Enable Rotation", T, {0}, "", kNone, kPlain, "", "", "deform"},
        {"rotatefolder", "Rotate", D, {}, "", kNone, kPlain, "{ rotate_enable == 0 }", "", "deform"},
        {"rotate_angle", "Base Rotation", F, {0}, "", {true, -360, 360, 0}, kJoin, "", "", "rotatefolder"},
        {"rotate_attribscale", "Enable Attribute Scale", M, {0}, "", kNone, kNoLabel, "", "", "rotatefolder"},
        {"rotate_curveattrib",
         "Curve Attribute",
         S,
         {},
         "rotate",
         kNone,
         kPlain,
         "",
         "{ rotate_attribscale == off }",
         "rotatefolder"},
        {"rotate_enableramp",
         "Enable Rotation Scale Ramp",
         T,
         {0},
         "",
         kNone,
         kPlain,
         "",
         "",
         "rotatefolder"},
        {"rotate_ramp",
         "Rotation Scale Ramp",
         R,
         {2},
         "",
         kNone,
         kPlain,
         "{ rotate_enable == 0 } { rotate_enableramp == 0 }",
         "",
         "rotatefolder"},
        {"rigid_enable", "Enable Rigidity", T, {0}, "", kNone, kPlain, "", "", "deform"},
        {"rigid_folder", "Rigidity", D, {}, "", kNone, kPlain, "{ rigid_enable == 0 }", "", "deform"},
        {"rigid_method", "Constraint Method", M, {0}, "", kNone, kPlain, "", "", "rigid_folder"},
        {"rigid_group",
         "Rigid Group",
         S,
         {},
         "",
         kNone,
         kPlain,
         "{ rigid_method != rigidgroup }",
         "",
         "rigid_folder"},
        {"rigid_grouptype",
         "Rigid Group Type",
         M,
         {0},
         "",
         kNone,
         kPlain,
         "{ rigid_method != rigidgroup }",
         "",
         "rigid_folder"},
        {"soften_enable",
         "Enable Stretch Softening",
         T,
         {0},
         "",
         kNone,
         kPlain,
         "{ rigid_method != rigidgroup }",
         "",
         "rigid_folder"},
        {"soften_metric",
         "Soften Distance Metric",
         M,
         {0},
         "",
         kNone,
         kPlain,
         "",
         "{ soften_enable == 0 }",
         "rigid_folder"},
        {"soften_radius",
         "Soften Radius",
         F,
         {1},
         "",
         {true, 0, 10, 0},
         kPlain,
         "",
         "{ soften_enable == 0 }",
         "rigid_folder"},
        {"soften_enableramp",
         "Enable Falloff Ramp",
         T,
         {0},
         "",
         kNone,
         kPlain,
         "",
         "{ soften_enable == 0 }",
         "rigid_folder"},
        {"soften_fallofframp",
         "Soften Falloff",
         R,
         {2},
         "",
         kNone,
         kPlain,
         "",
         "{ soften_enableramp == 0 } { soften_enable == 0 }",
         "rigid_folder"},
        {"rigid_geofracattrib",
         "Geo Fraction Attribute",
         S,
         {},
         "geo_frac",
         kNone,
         kPlain,
         "{ rigid_method != attribute }",
         "",
         "rigid_folder"},
        {"rigidpieceattrib",
         "Piece Attribute",
         S,
         {},
         "name",
         kNone,
         kPlain,
         "{ rigid_method != pieceattrib }",
         "",
         "rigid_folder"},
        {"rigid_allowstretch",
         "Allow Rigid Geometry to Stretch",
         T,
         {0},
         "",
         kNone,
         kPlain,
         "",
         "",
         "rigid_folder"},
        {"rigid_enablemask", "Enable Rigidity Mask", T, {0}, "", kNone, kPlain, "", "", "rigid_folder"},
        {"rigid_basemask",
         "Base Rigidity Mask",
         F,
         {1},
         "",
         kUnit,
         kJoin,
         "",
         "{ rigid_enablemask == 0 }",
         "rigid_folder"},
        {"rigid_maskattribscale",
         "Enable Attribute Scale",
         M,
         {0},
         "",
         kNone,
         kNoLabel,
         "",
         "{ rigid_enablemask == 0 }",
         "rigid_folder"},
        {"rigid_maskgeoattrib",
         "Geometry Attribute",
         S,
         {},
         "rigid_mask_attrib",
         kNone,
         kPlain,
         "",
         "{ rigid_enablemask == 0 } { rigid_maskattribscale == off }",
         "rigid_folder"},
        {"mapdeform_1", "Capture and Align", D, {}, "", kNone, kPlain, "", "", ""},
        {"geo_align", "Geometry Alignment", D, {}, "", kNone, kPlain, "", "", "mapdeform_1"},
        {"geo_controlaxis", "Forward Direction", M, {2}, "", kNone, kPlain, "", "", "geo_align"},
        {"geo_axisvector",
         "Forward Axis Vector",
         F,
         {0, 0, 1},
         "",
         kSigned,
         kPlain,
         "",
         "{ geo_controlaxis != custom }",
         "geo_align"},
        {"geo_controlup", "Up Direction", M, {1}, "", kNone, kPlain, "", "", "geo_align"},
        {"geo_upvector",
         "Up Axis Vector",
         F,
         {0, 1, 0},
         "",
         kSigned,
         kPlain,
         "",
         "{ geo_controlup != custom }",
         "geo_align"},
        {"curve_align", "Curve Alignment", D, {}, "", kNone, kPlain, "", "", "mapdeform_1"},
        {"curve_controlup", "Curve Up Control", M, {2}, "", kNone, kPlain, "", "", "curve_align"},
        {"curve_orientpointattribs",
         "Orient Using Point Attributes",
         T,
         {1},
         "",
         kNone,
         kPlain,
         "",
         "",
         "curve_align"},
        {"curve_constantup",
         "Make Curve Up Vector Constant",
         T,
         {0},
         "",
         kNone,
         kPlain,
         "",
         "",
         "curve_align"},
        {"curve_orthotangent",
         "Force Orthogonal Tangent",
         T,
         {0},
         "",
         kNone,
         kPlain,
         "",
         "{ curve_constantup == 0 }",
         "curve_align"},
        {"curve_controlatend",
         "Copy Up Control to End",
         T,
         {0},
         "",
         kNone,
         kPlain,
         "{ curve_constantup == 1 }",
         "",
         "curve_align"},
        {"curve_upcustom",
         "Curve Up Vector",
         F,
         {0, 1, 0},
         "",
         kSigned,
         kPlain,
         "",
         "{ curve_controlup != custom }",
         "curve_align"},
        {"initgeoalignfromcurve",
         "Initialize Geometry Alignment from Curve",
         B,
         {0},
         "",
         kNone,
         kPlain,
         "",
         "",
         "curve_align"},
        {"sepparm", "", P, {}, "", kNone, kPlain, "", "", "curve_align"},
        {"curve_reverse", "Reverse Curve", T, {0}, "", kNone, kPlain, "", "", "curve_align"},
        {"curve_reversetangentattrib",
         "Reverse N Attribute on Curve",
         T,
         {1},
         "",
         kNone,
         kPlain,
         "",
         "{ curve_reverse == 0 }",
         "curve_align"},
        {"enabletangentblend", "Blend Tangents", T, {0}, "", kNone, kPlain, "", "", "curve_align"},
        {"tangentblendstrength",
         "Tangent Blend Strength",
         F,
         {1},
         "",
         {true, 0, 10, 1},
         kPlain,
         "",
         "{ enabletangentblend == 0 }",
         "curve_align"},
        {"tangentblenditer",
         "Tangent Blend Iters",
         I,
         {10},
         "",
         {true, 0, 10, 0},
         kPlain,
         "",
         "{ enabletangentblend == 0 }",
         "curve_align"},
        {"geo_capture", "Capture", D, {}, "", kNone, kPlain, "", "", "mapdeform_1"},
        {"geo_origin", "Geo Capture Origin", M, {0}, "", kNone, kPlain, "", "", "geo_capture"},
        {"geo_centeroncurve",
         "Center Geometry on Curve",
         T,
         {1},
         "",
         kNone,
         kPlain,
         "",
         "{ geo_origin != relativebbox }",
         "geo_capture"},
        {"geo_originpos",
         "Capture Origin Offset",
         F,
         {0, 0, 0},
         "",
         kSigned,
         kPlain,
         "",
         "{ geo_origin != custom }",
         "geo_capture"},
        {"sepparm4", "", P, {}, "", kNone, kPlain, "", "", "geo_capture"},
        {"geo_offsetunit", "Capture Offsets Using", M, {0}, "", kNone, kPlain, "", "", "geo_capture"},
        {"geo_capturestart",
         "Geo Capture Start",
         F,
         {0},
         "",
         kUnit,
         kJoin,
         "{ geo_capturestartoverride == 1 }",
         "",
         "geo_capture"},
        {"geo_capturestartoverride", "Override", T, {0}, "", kNone, kPlain, "", "", "geo_capture"},
        {"geo_capturestartattrib",
         "Capture Start Attribute",
         S,
         {},
         "capturestart",
         kNone,
         kPlain,
         "",
         "{ geo_capturestartoverride == 0 }",
         "geo_capture"},
        {"geo_captureend",
         "Geo Capture End",
         F,
         {1},
         "",
         kUnit,
         kJoin,
         "{ geo_captureendoverride == 1 }",
         "",
         "geo_capture"},
        {"geo_captureendoverride", "Override", T, {0}, "", kNone, kPlain, "", "", "geo_capture"},
        {"geo_captureendattrib",
         "Capture End Attribute",
         S,
         {},
         "captureend",
         kNone,
         kPlain,
         "",
         "{ geo_captureendoverride == 0 }",
         "geo_capture"},
        {"geo_endrelativetostart",
         "Compute End Relative to Start",
         T,
         {0},
         "",
         kNone,
         kPlain,
         "",
         "",
         "geo_capture"},
        {"geo_capturestartregion",
         "Capture Before Start Position",
         T,
         {0},
         "",
         kNone,
         kPlain,
         "",
         "",
         "geo_capture"},
        {"geo_captureendregion",
         "Capture After End Position",
         T,
         {0},
         "",
         kNone,
         kPlain,
         "",
         "",
         "geo_capture"},
        {"sepparm3", "", P, {}, "", kNone, kPlain, "", "", "geo_capture"},
        {"geo_uncapturedscale",
         "Uncaptured Geo Stretch",
         F,
         {1},
         "",
         {true, 0, 2, 0},
         kJoin,
         "{ geo_uncapturedscaleoverride == 1 }",
         "",
         "geo_capture"},
        {"geo_uncapturedscaleoverride", "Override", T, {0}, "", kNone, kPlain, "", "", "geo_capture"},
        {"geo_uncapturedscaleattrib",
         "Uncaptured Stretch Attribute",
         S,
         {},
         "uncapture_scale",
         kNone,
         kPlain,
         "",
         "{ geo_uncapturedscaleoverride == 0 }",
         "geo_capture"},
        {"mapdeform_2", "Attributes", D, {}, "", kNone, kPlain, "", "", ""},
        {"attribs", "Attributes to Transform", S, {}, "*", kNone, kPlain, "", "", "mapdeform_2"},
        {"recomputeN", "Recompute Affected Normals", T, {0}, "", kNone, kPlain, "", "", "mapdeform_2"},
        {"preserveNlength", "Preserve Normal Length", T, {1}, "", kNone, kPlain, "", "", "mapdeform_2"},
        {"outputupos", "Output Position Along Curve", T, {0}, "", kNone, kJoinNoLabel, "", "", "mapdeform_2"},
        {"uposattrib",
         "Curve U Attribute",
         S,
         {},
         "curvepos",
         kNone,
         kPlain,
         "{ outputupos == 0 }",
         "",
         "mapdeform_2"},
        {"outputcurvenum", "Output Curve Num", T, {0}, "", kNone, kJoinNoLabel, "", "", "mapdeform_2"},
        {"curvenumattrib",
         "Curve Num Attribute",
         S,
         {},
         "curvenum",
         kNone,
         kPlain,
         "{ outputcurvenum == 0 }",
         "",
         "mapdeform_2"},
    };
    return table;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

const Entries kEndUnits = {{"fractioncurvelength", "Fraction of Curve Length"},
                           {"fractiongeolength", "Fraction of Geo Length"},
                           {"worlddist", "Distance"}};
const Entries kBehaviors = {{"extend", "Extend"}, {"clamp", "Clamp"}, {"clip", "Clip"}};
const Entries kAxes = {{"x", "X"}, {"y", "Y"}, {"z", "Z"}, {"custom", "Custom"}};

const std::vector<std::pair<const char*, Entries>>& menus() {
    static const std::vector<std::pair<const char*, Entries>> table = {
        {"grouptype",
         {{"primitive", "Primitives"}, {"point", "Points"}, {"edge", "Edges"}, {"vertex", "Vertices"}}},
        {"curve_endunit", kEndUnits},
        {"curve_posoffsetunit",
         {{"fractioncurvelength", "Curve U Position"},
          {"fractiongeolength", "Fraction of Geo Length"},
          {"worlddist", "Distance"}}},
        {"uniformscaleoverride", {{"off", "No Attrib Scaling"}, {"byattribute", "Scale by Attribute"}}},
        {"startbehavior", kBehaviors},
        {"endbehavior", kBehaviors},
        {"taper_attribscale", {{"off", "No Attrib Scaling"}, {"byattribute", "Scale by Attribute"}}},
        {"rotate_attribscale", {{"off", "No Scaling"}, {"byattribute", "Scale by Attribute"}}},
        {"rigid_method",
         {{"rigidgroup", "By Rigid Group"},
          {"attribute", "By Geometry Fraction Attribute"},
          {"pieceattrib", "By Piece Attribute"}}},
        {"rigid_grouptype",
         {{"prims", "Primitives"}, {"points", "Points"}, {"edges", "Edges"}, {"vertices", "Vertices"}}},
        {"soften_metric", {{"edge", "Edge"}, {"surface", "Surface"}}},
        {"rigid_maskattribscale", {{"off", "No Scaling"}, {"byattribute", "Scale By Attribute"}}},
        {"geo_controlaxis", kAxes},
        {"geo_controlup", kAxes},
        {"curve_controlup",
         {{"curvenormal", "Curve Normal"},
          {"xaxis", "X Axis"},
          {"yaxis", "Y Axis"},
          {"zaxis", "Z Axis"},
          {"custom", "Custom"}}},
        {"geo_origin", {{"relativebbox", "Relative to Bounding Box"}, {"custom", "Custom"}}},
        {"geo_offsetunit", {{"fractiongeolength", "Fraction of Geometry Length"}, {"worlddist", "Distance"}}},
    };
    return table;
}

class PathDeformParmsTest : public testing::Test {
protected:
    // The declared templates in order, without folder sets and ramp instances.
    std::vector<int32_t> declared() const {
        std::vector<int32_t> out;
        const params::ParmsList& list = node.parms();
        for (int32_t i = 0; i < list.count(); ++i) {
            const params::Template* t = list.templateAt(i);
            if (t->type != params::kTypeFolderSet && !t->isInstance) {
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
    double value(const char* name, int32_t i = 0) const { return node.findParm(name)->values[i]; }

    StringsTable strings;
    PathDeform node{1, TrackedString("pathdeform1"), &strings, 0};
};

TEST_F(PathDeformParmsTest, DeclaresTheTableInOrderWithItsFolders) {
    const std::vector<int32_t> order = declared();
    ASSERT_EQ(order.size(), rows().size());
    for (size_t k = 0; k < order.size(); ++k) {
        const Row& row = rows()[k];
        const params::Template* t = node.parms().templateAt(order[k]);
        const params::Parm* p = node.parms().parmAt(order[k]);
        ASSERT_EQ(t->name, row.name) << k;
        EXPECT_EQ(t->label, row.label) << row.name;
        EXPECT_EQ(t->type, row.type) << row.name;
        if (row.type == S) {
            ASSERT_EQ(p->size, 1) << row.name;
            EXPECT_EQ(p->getString(0), row.text) << row.name;
        } else {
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
        EXPECT_EQ(enclosingFolder(order[k]), row.folder) << row.name;
    }
}

TEST_F(PathDeformParmsTest, FoldersTakeTheirKindsAndTheTabsShareOneSet) {
    const struct {
        const char* name;
        int32_t kind;
    } folders[] = {
        {"mapdeform", params::kFolderTabs},          {"mapdeform_1", params::kFolderTabs},
        {"mapdeform_2", params::kFolderTabs},        {"mapping", params::kFolderCollapsible},
        {"deform", params::kFolderCollapsible},      {"geo_align", params::kFolderCollapsible},
        {"curve_align", params::kFolderCollapsible}, {"geo_capture", params::kFolderCollapsible},
        {"taperfolder", params::kFolderSimple},      {"rotatefolder", params::kFolderSimple},
        {"rigid_folder", params::kFolderSimple},
    };
    for (const auto& f : folders) {
        const params::Template* t = templateOf(f.name);
        ASSERT_NE(t, nullptr) << f.name;
        EXPECT_EQ(t->folderKind, f.kind) << f.name;
    }
    const int32_t tabSet = templateOf("mapdeform")->parent;
    ASSERT_GE(tabSet, 0);
    EXPECT_EQ(node.parms().templateAt(tabSet)->type, params::kTypeFolderSet);
    EXPECT_EQ(node.parms().templateAt(tabSet)->parent, -1);
    EXPECT_EQ(templateOf("mapdeform_1")->parent, tabSet);
    EXPECT_EQ(templateOf("mapdeform_2")->parent, tabSet);
}

TEST_F(PathDeformParmsTest, MenusListTheirEntries) {
    for (const auto& [name, entries] : menus()) {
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

TEST_F(PathDeformParmsTest, RampsHoldTheirDefaultKeys) {
    using K = params::Ramp::Key;
    const struct {
        const char* name;
        std::vector<K> keys;
    } ramps[] = {
        {"taper_ramp", {{0, 1, params::kRampLinear}, {1, 1, params::kRampLinear}}},
        {"rotate_ramp", {{0, 0, params::kRampLinear}, {1, 1, params::kRampLinear}}},
        {"soften_fallofframp", {{0, 1, params::kRampMonotoneCubic}, {1, 0, params::kRampMonotoneCubic}}},
    };
    for (const auto& r : ramps) {
        const params::Template* t = templateOf(r.name);
        ASSERT_NE(t, nullptr) << r.name;
        EXPECT_EQ(t->rampKind, 0) << r.name;
        const params::Ramp ramp = params::Ramp::fromParms(node.parms(), r.name);
        ASSERT_EQ(ramp.keys().size(), r.keys.size()) << r.name;
        for (size_t k = 0; k < r.keys.size(); ++k) {
            EXPECT_EQ(ramp.keys()[k].pos, r.keys[k].pos) << r.name << k;
            EXPECT_EQ(ramp.keys()[k].value, r.keys[k].value) << r.name << k;
            EXPECT_EQ(ramp.keys()[k].interp, r.keys[k].interp) << r.name << k;
        }
        const std::string valueName = std::string(r.name) + "1value";
        params::Parm* value = node.findParm(valueName.c_str());
        ASSERT_NE(value, nullptr) << valueName;
        value->setNumeric(0, 1.5);
        EXPECT_EQ(value->values[0], 1.5) << "the value range is not strict";
    }
}

TEST_F(PathDeformParmsTest, StrictSidesClampAndOthersDoNot) {
    const struct {
        const char* name;
        double set;
        double stored;
    } cases[] = {
        {"tangentblendstrength", -1, 0}, {"tangentblendstrength", 0, 0},   {"tangentblendstrength", 25, 25},
        {"tangentblenditer", 40, 40},    {"tangentblenditer", -2, -2},     {"curve_posend", 3, 3},
        {"uniformscale", -1, -1},        {"geo_capturestart", -0.5, -0.5},
    };
    for (const auto& c : cases) {
        setParm(node, c.name, 0, c.set);
        EXPECT_EQ(value(c.name), c.stored) << c.name << " " << c.set;
    }
}

TEST_F(PathDeformParmsTest, PortsCarryTheirLabels) {
    EXPECT_EQ(node.inputCount(), 2);
    EXPECT_EQ(node.outputCount(), 1);
    EXPECT_EQ(node.inputLabel(0), "Geometry To Deform");
    EXPECT_EQ(node.inputLabel(1), "Spine Curve");
    EXPECT_EQ(node.outputLabel(0), "Deformed Geometry");
}

}  // namespace
}  // namespace zv
