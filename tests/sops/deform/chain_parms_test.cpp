#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/ramp.h"
#include "nodes/params/type_codes.h"
#include "sops/deform/chain.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

constexpr int32_t kString = params::kTypeString;
constexpr int32_t kToggle = params::kTypeToggle;
constexpr int32_t kFloat = params::kTypeFloat;
constexpr int32_t kInt = params::kTypeInt;
constexpr int32_t kMenu = params::kTypeMenu;
constexpr int32_t kButton = params::kTypeButton;
constexpr int32_t kSeparator = params::kTypeSeparator;
constexpr int32_t kFolder = params::kTypeFolder;
constexpr int32_t kSet = params::kTypeFolderSet;
constexpr int32_t kMulti = params::kTypeMultiparm;

constexpr const char* kPre = "{ globalmode == predeform }";
constexpr const char* kNoDef = "{ enabledeformation == 0 }";
constexpr const char* kSoften = "{ soften_enable == 0 } { rigidmethod != rigidgroup }";

struct Row {
    const char* name;
    const char* label;
    int32_t type;
    // The enclosing folder or set; "" at the root.
    const char* parent;
    // Numbers, or the text of a string; for folders and sets the kind.
    std::vector<double> values;
    const char* text = "";
    // "j" joins the next parameter, "n" hides the label.
    const char* flags = "";
    const char* disable = "";
    const char* hide = "";
    double min = 0;
    double max = 0;
    int32_t minStrict = 0;
};

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"group", "Geometry Group", kString, "", {}},
        {"curvegroup", "Curve Group", kString, "", {}},
        {"globalmode", "Mode", kMenu, "", {0}},
        {"folder0_folders", "", kSet, "", {0}},
        {"folder0", "Chain Pattern", kFolder, "folder0_folders", {0}},
        {"geoclassmethod", "Find Pieces", kMenu, "folder0", {0}, "", "j"},
        {"classattrib",
         "Piece Attribute",
         kString,
         "folder0",
         {},
         "class",
         "n",
         "",
         "{ geoclassmethod != attrib }"},
        {"numrepeatsmethod", "Number of Pieces", kMenu, "folder0", {0}, "", "j"},
        {"numrepeats",
         "Num Pieces",
         kInt,
         "folder0",
         {5},
         "",
         "n",
         "",
         "{ numrepeatsmethod != explicit }",
         0,
         10},
        {"curvelengthfrac",
         "Fraction of Curve",
         kFloat,
         "folder0",
         {1},
         "",
         "",
         "",
         "{ numrepeatsmethod != auto }",
         0,
         1},
        {"exactpatternlen",
         "Only Repeat Full Pattern",
         kToggle,
         "folder0",
         {0},
         "",
         "",
         "",
         "{ numrepeatsmethod != auto }"},
        {"uniformscale", "Uniform Piece Scale", kFloat, "folder0", {1}, "", "j", "", "", 0, 10, 1},
        {"uniformscaleoverride", "Enable Attribute Scale", kMenu, "folder0", {0}, "", "n"},
        {"uniformscaleattrib",
         "Uniform Scale Attribute",
         kString,
         "folder0",
         {},
         "uniformscale",
         "",
         "",
         "{ uniformscaleoverride == off }"},
        {"sepparm", "", kSeparator, "folder0", {}},
        {"enabledeformation", "Enable Deformation", kToggle, "folder0", {1}},
        {"maplengthunit", "Map Length Using", kMenu, "folder0", {1}, "", "j", kNoDef},
        {"endpos", "Map Length", kFloat, "folder0", {1}, "", "jn", kNoDef, "", 0, 1},
        {"endposoverride", "Override", kToggle, "folder0", {0}, "", "", kNoDef},
        {"endposattrib",
         "Pos End Attrib",
         kString,
         "folder0",
         {},
         "endpos",
         "",
         kNoDef,
         "{ endposoverride == 0 }"},
        {"posoffsetunit", "Offset Position Using", kMenu, "folder0", {0}, "", "j", kNoDef},
        {"posoffset", "Position Offset", kFloat, "folder0", {0}, "", "jn", kNoDef, "", 0, 1},
        {"posoffsetoverride", "Override", kToggle, "folder0", {0}, "", "", kNoDef},
        {"posoffsetattrib",
         "Pos Offset Attrib",
         kString,
         "folder0",
         {},
         "posoffset",
         "",
         kNoDef,
         "{ posoffsetoverride == 0 }"},
        {"sepparm8", "", kSeparator, "folder0", {}, "", "", "", kPre},
        {"startbehavior", "Start Behavior", kMenu, "folder0", {0}, "", "", kNoDef, kPre},
        {"endbehavior", "End Behavior", kMenu, "folder0", {0}, "", "", kNoDef, kPre},
        {"sepparm6", "", kSeparator, "folder0", {}},
        {"folder2_folders", "", kSet, "folder0", {1}},
        {"folder2", "Pattern", kFolder, "folder2_folders", {1}},
        {"repeatpatterntype", "Repeat Pattern", kMenu, "folder2", {0}},
        {"classpattern",
         "Class Pattern",
         kString,
         "folder2",
         {},
         "",
         "",
         "",
         "{ repeatpatterntype != classes }"},
        {"seed",
         "Seed",
         kInt,
         "folder2",
         {0},
         "",
         "",
         "",
         "{ repeatpatterntype != random repeatpatterntype != randweight repeatpatterntype != randattrib }",
         0,
         10},
        {"weightattrib",
         "Weight Attrib",
         kString,
         "folder2",
         {},
         "weight",
         "",
         "",
         "{ repeatpatterntype != randattrib }"},
        {"patternoffset",
         "Offset",
         kInt,
         "folder2",
         {0},
         "",
         "",
         "",
         "{ repeatpatterntype != cycle repeatpatterntype != classes }",
         -5,
         5},
        {"initpieceweights",
         "Initialize Weights",
         kButton,
         "folder2",
         {0},
         "",
         "",
         "",
         "{ repeatpatterntype != randweight }"},
        {"numweights",
         "Number of Pieces",
         kMulti,
         "folder2",
         {0},
         "",
         "",
         "",
         "{ repeatpatterntype != randweight }"},
        {"folder1_folders", "", kSet, "folder2", {2}},
        {"folder1", "Ends", kFolder, "folder1_folders", {2}},
        {"usestartcap", "Use Start Cap", kToggle, "folder1", {0}, "", "jn"},
        {"startcapclass", "Start Cap Piece", kString, "folder1", {}, "0", "", "{ usestartcap == 0 }"},
        {"useendcap", "Use End Cap", kToggle, "folder1", {0}, "", "jn"},
        {"endcapclass", "End Cap Piece", kString, "folder1", {}, "0", "", "{ useendcap == 0 }"},
        {"ignorestartend",
         "Exclude End Pieces from Pattern",
         kToggle,
         "folder1",
         {1},
         "",
         "",
         "{ usestartcap == 0 useendcap == 0 }"},
        {"excludeendscapture",
         "Do Not Deform End Pieces",
         kToggle,
         "folder1",
         {0},
         "",
         "",
         "{ usestartcap == 0 useendcap == 0 }",
         kPre},
        {"fuserepeats", "Enable Fusing", kToggle, "folder0", {1}},
        {"folder2_2_folders", "", kSet, "folder0", {1}},
        {"folder2_2",
         "Fusing Repeated Geometry",
         kFolder,
         "folder2_2_folders",
         {1},
         "",
         "",
         "{ fuserepeats == 0 }"},
        {"tol3d", "Snap Distance", kFloat, "folder2_2", {0.001}, "", "", "", "", 0.001, 10},
        {"fusemethod", "Fuse Method", kMenu, "folder2_2", {2}},
        {"fusegroup", "Fuse Group", kString, "folder2_2", {}, "", "", "", "{ fusemethod != bygroup }"},
        {"fusestartgroup",
         "Fuse Start Group",
         kString,
         "folder2_2",
         {},
         "",
         "",
         "",
         "{ fusemethod != startendgroups }"},
        {"fuseendgroup",
         "Fuse End Group",
         kString,
         "folder2_2",
         {},
         "",
         "",
         "",
         "{ fusemethod != startendgroups }"},
        {"sepparm5", "", kSeparator, "folder0", {}},
        {"folder2_1_folders", "", kSet, "folder0", {2}},
        {"folder2_1", "Deformations", kFolder, "folder2_1_folders", {2}},
        {"taper_enable", "Enable Taper", kToggle, "folder2_1", {0}},
        {"taperfolder_folders", "", kSet, "folder2_1", {1}},
        {"taperfolder", "Taper", kFolder, "taperfolder_folders", {1}, "", "", "{ taper_enable == 0 }"},
        {"taper_factor", "Base Scale Factor", kFloat, "taperfolder", {1}, "", "j", "", "", 0, 2},
        {"taper_attribscale", "Enable Attribute Scale", kMenu, "taperfolder", {0}, "", "n"},
        {"taper_curveattrib",
         "Curve Attribute",
         kString,
         "taperfolder",
         {},
         "taper_attrib",
         "",
         "",
         "{ taper_attribscale == off }"},
        {"taper_enableramp", "Enable Scale Ramp", kToggle, "taperfolder", {0}},
        {"taper_ramp",
         "Scale Ramp",
         kMulti,
         "taperfolder",
         {2},
         "",
         "",
         "{ taper_enable == 0 } { taper_enableramp == 0 }"},
        {"rotate_enable", "Enable Rotation", kToggle, "folder2_1", {0}},
        {"rotatefolder_folders", "", kSet, "folder2_1", {1}},
        {"rotatefolder", "Rotate", kFolder, "rotatefolder_folders", {1}, "", "", "{ rotate_enable == 0 }"},
        {"rotate_angle", "Base Rotation", kFloat, "rotatefolder", {0}, "", "j", "", "", -360, 360},
        {"rotate_attribscale", "Enable Attribute Scale", kMenu, "rotatefolder", {0}, "", "n"},
        {"rotate_curveattrib",
         "Curve Attribute",
         kString,
         "rotatefolder",
         {},
         "rotate_attrib",
         "",
         "",
         "{ rotate_attribscale == off }"},
        {"rotate_enableramp", "Enable Rotation Scale Ramp", kToggle, "rotatefolder", {0}},
        {"rotate_ramp",
         "Rotation Scale Ramp",
         kMulti,
         "rotatefolder",
         {2},
         "",
         "",
         "{ rotate_enable == 0 } { rotate_enableramp == 0 }"},
        {"enablerigidity", "Enable Rigidity", kToggle, "folder2_1", {0}},
        {"folder3_folders", "", kSet, "folder2_1", {1}},
        {"folder3", "Rigidity", kFolder, "folder3_folders", {1}, "", "", "{ enablerigidity == 0 }", kPre},
        {"rigidmethod", "Constraint Method", kMenu, "folder3", {0}},
        {"rigidprims", "Rigid Prims", kString, "folder3", {}, "", "", "", "{ rigidmethod != rigidgroup }"},
        {"rigidpieceattrib",
         "Piece Attribute",
         kString,
         "folder3",
         {},
         "name",
         "",
         "",
         "{ rigidmethod != pieceattrib }"},
        {"sepparm3", "", kSeparator, "folder3", {}, "", "", "", "{ rigidmethod != rigidgroup }"},
        {"soften_enable",
         "Enable Stretch Softening",
         kToggle,
         "folder3",
         {0},
         "",
         "",
         "",
         "{ rigidmethod != rigidgroup }"},
        {"soften_metric", "Soften Distance Metric", kMenu, "folder3", {0}, "", "", "", kSoften},
        {"soften_radius", "Soften Radius", kFloat, "folder3", {1}, "", "", "", kSoften, 0, 10},
        {"soften_enableramp", "Enable Falloff Ramp", kToggle, "folder3", {0}, "", "", "", kSoften},
        {"soften_fallofframp",
         "Soften Falloff",
         kMulti,
         "folder3",
         {2},
         "",
         "",
         "{ enablerigidity == 0 }",
         "{ soften_enableramp == 0 } { soften_enable == 0 } { rigidmethod != rigidgroup }"},
        {"sepparm2", "", kSeparator, "folder3", {}},
        {"rigid_allowstretch", "Allow Rigid Geometry to Stretch", kToggle, "folder3", {1}},
        {"rigid_enablemask", "Enable Rigidity Mask", kToggle, "folder3", {0}},
        {"rigid_basemask",
         "Base Rigidity Mask",
         kFloat,
         "folder3",
         {1},
         "",
         "j",
         "",
         "{ rigid_enablemask == 0 }",
         0,
         1},
        {"rigid_maskattribscale",
         "Enable Attribute Scale",
         kMenu,
         "folder3",
         {0},
         "",
         "n",
         "",
         "{ rigid_enablemask == 0 }"},
        {"rigid_maskgeoattrib",
         "Geometry Attribute",
         kString,
         "folder3",
         {},
         "rigid_mask_attrib",
         "",
         "",
         "{ rigid_enablemask == 0 } { rigid_maskattribscale == off }"},
        {"folder0_1", "Alignment", kFolder, "folder0_folders", {0}},
        {"geo_align2_folders", "", kSet, "folder0_1", {2}},
        {"geo_align2", "Geometry Alignment", kFolder, "geo_align2_folders", {2}},
        {"geo_controlaxis", "Forward Direction", kMenu, "geo_align2", {2}},
        {"geo_axisvector",
         "Forward Axis Vector",
         kFloat,
         "geo_align2",
         {0, 0, 1},
         "",
         "",
         "",
         "{ geo_controlaxis != custom }",
         -1,
         1},
        {"geo_controlup", "Up Direction", kMenu, "geo_align2", {1}},
        {"geo_upvector",
         "Up Axis Vector",
         kFloat,
         "geo_align2",
         {0, 1, 0},
         "",
         "",
         "",
         "{ geo_controlup != custom }",
         -1,
         1},
        {"geo_centeroncurve", "Center Geometry on Curve", kToggle, "geo_align2", {1}, "", "", "", kPre},
        {"sepparm7", "", kSeparator, "geo_align2", {}},
        {"boundsgroup", "Bounds Group", kString, "geo_align2", {}},
        {"piecespacing", "Piece Spacing", kFloat, "geo_align2", {0}, "", "", "", "", -1, 1},
        {"piecerotation", "Piece Rotation", kFloat, "geo_align2", {0}, "", "", "", "", 0, 10},
        {"curve_align2_folders", "", kSet, "folder0_1", {2}},
        {"curve_align2", "Curve Alignment", kFolder, "curve_align2_folders", {2}},
        {"curve_controlup", "Curve Up Control", kMenu, "curve_align2", {2}},
        {"curve_upcustom",
         "Curve Up Vector",
         kFloat,
         "curve_align2",
         {0, 1, 0},
         "",
         "",
         "",
         "{ curve_controlup != custom }",
         -1,
         1},
        {"curve_orientpointattribs", "Orient Using Point Attributes", kToggle, "curve_align2", {1}},
        {"folder0_2", "Attributes", kFolder, "folder0_folders", {0}},
        {"attribs", "Attributes to Transform", kString, "folder0_2", {}, "*"},
        {"recomputeN", "Recompute Affected Normals", kToggle, "folder0_2", {0}},
        {"preserveNlength", "Preserve Normal Length", kToggle, "folder0_2", {1}},
        {"outputupos", "Output Position Along Curve", kToggle, "folder0_2", {0}, "", "jn"},
        {"uposattrib",
         "Position Along Curve Attribute",
         kString,
         "folder0_2",
         {},
         "curvepos",
         "",
         "{ outputupos == 0 }"},
        {"outputspotidx", "Output Index Along Curve", kToggle, "folder0_2", {0}, "", "jn"},
        {"spotidx",
         "Index Along Curve Attrib",
         kString,
         "folder0_2",
         {},
         "index",
         "",
         "{ outputspotidx == 0 }"},
        {"outputcurvenum", "Output Curve Number", kToggle, "folder0_2", {0}, "", "jn"},
        {"curvenumattrib",
         "Curve Number Attribute",
         kString,
         "folder0_2",
         {},
         "curvenum",
         "",
         "{ outputcurvenum == 0 }"},
    };
    return table;
}

class ChainParmsTest : public testing::Test {
protected:
    const params::Template* templateOf(const char* name) const {
        return sop_test::templateNamed(node.parms(), name);
    }

    StringsTable strings;
    Chain node{1, TrackedString("chain1"), &strings, 0};
};

TEST_F(ChainParmsTest, DeclaresItsParametersInOrder) {
    const params::ParmsList& list = node.parms();
    std::vector<int32_t> declared;
    for (int32_t i = 0; i < list.count(); ++i) {
        if (!list.templateAt(i)->isInstance) {
            declared.push_back(i);
        }
    }
    ASSERT_EQ(declared.size(), rows().size());
    for (size_t k = 0; k < rows().size(); ++k) {
        const Row& e = rows()[k];
        const params::Template* t = list.templateAt(declared[k]);
        const params::Parm* p = list.parmAt(declared[k]);
        ASSERT_EQ(t->name, e.name) << k;
        EXPECT_EQ(t->label, e.label) << e.name;
        EXPECT_EQ(t->type, e.type) << e.name;
        EXPECT_EQ(t->parent < 0 ? std::string() : std::string(list.templateAt(t->parent)->name), e.parent)
            << e.name;
        if (e.type == kFolder || e.type == kSet) {
            EXPECT_EQ(t->folderKind, e.values[0]) << e.name;
        } else if (e.type == kString) {
            EXPECT_EQ(p->getString(0), e.text) << e.name;
        } else if (e.type != kSeparator) {
            ASSERT_EQ(p->values.size(), e.values.size()) << e.name;
            for (size_t c = 0; c < e.values.size(); ++c) {
                EXPECT_FLOAT_EQ(static_cast<float>(p->values[c]), static_cast<float>(e.values[c])) << e.name;
            }
        }
        const std::string flags = e.flags;
        EXPECT_EQ(t->joinNext, flags.find('j') != std::string::npos) << e.name;
        EXPECT_EQ(t->labelNone, flags.find('n') != std::string::npos) << e.name;
        EXPECT_EQ(t->disableWhen, e.disable) << e.name;
        EXPECT_EQ(t->hideWhen, e.hide) << e.name;
        const bool ranged = e.type == kFloat || e.type == kInt;
        EXPECT_EQ(t->hasRange, ranged) << e.name;
        if (ranged) {
            EXPECT_FLOAT_EQ(static_cast<float>(t->min), static_cast<float>(e.min)) << e.name;
            EXPECT_FLOAT_EQ(static_cast<float>(t->max), static_cast<float>(e.max)) << e.name;
            EXPECT_EQ(t->minStrict, e.minStrict) << e.name;
            EXPECT_EQ(t->maxStrict, 0) << e.name;
        }
    }
}

TEST_F(ChainParmsTest, InputsAndOutputAreLabelled) {
    EXPECT_EQ(node.inputCount(), 2);
    EXPECT_EQ(node.outputCount(), 1);
    EXPECT_EQ(node.inputLabel(0), "Geometry to Repeat");
    EXPECT_EQ(node.inputLabel(1), "Curves");
    EXPECT_EQ(node.outputLabel(0), "Chained Geometry");
}

TEST_F(ChainParmsTest, MenusListTheirEntries) {
    const std::vector<std::string> axes = {"x", "y", "z", "custom"};
    const std::vector<std::string> axisLabels = {"X", "Y", "Z", "Custom"};
    const std::vector<std::string> units = {"fractioncurvelength", "fractiongeolength", "worlddist"};
    const std::vector<std::string> behaviours = {"extend", "clamp", "clip"};
    const std::vector<std::string> behaviourLabels = {"Extend", "Clamp", "Clip"};
    const std::vector<std::string> offOn = {"off", "byattribute"};
    const struct {
        const char* name;
        std::vector<std::string> tokens;
        std::vector<std::string> labels;
    } menus[] = {
        {"globalmode", {"postdeform", "predeform"}, {"Deform Along curve", "Deform Between Pivots"}},
        {"geoclassmethod", {"connectivity", "attrib"}, {"By Connectivity", "By Piece Attribute"}},
        {"numrepeatsmethod", {"auto", "explicit"}, {"Fit Pieces Along Curve", "Explicit Number"}},
        {"uniformscaleoverride", offOn, {"No Attrib Scaling", "Scale by Attribute"}},
        {"maplengthunit", units, {"Fraction of Curve Length", "Fraction of Geo Length", "Distance"}},
        {"posoffsetunit", units, {"Curve U Position", "Fraction of Geo Length", "Distance"}},
        {"startbehavior", behaviours, behaviourLabels},
        {"endbehavior", behaviours, behaviourLabels},
        {"repeatpatterntype",
         {"cycle", "classes", "random", "randweight", "randattrib"},
         {"Cycle", "Explicit Pattern", "Random", "Weighted Random", "Weighted Random from Attribute"}},
        {"fusemethod",
         {"bygroup", "startendgroups", "unsharededge"},
         {"By Group", "By Start and End Groups", "Along Unshared Edges"}},
        {"taper_attribscale", offOn, {"No Attrib Scaling", "Scale by Attribute"}},
        {"rotate_attribscale", offOn, {"No Scaling", "Scale by Attribute"}},
        {"rigidmethod", {"rigidgroup", "pieceattrib"}, {"By Rigidity Group", "By Piece Attribute"}},
        {"soften_metric", {"edge", "surface"}, {"Edge", "Surface"}},
        {"rigid_maskattribscale", offOn, {"No Scaling", "Scale By Attribute"}},
        {"geo_controlaxis", axes, axisLabels},
        {"geo_controlup", axes, axisLabels},
        {"curve_controlup",
         {"curvenormal", "xaxis", "yaxis", "zaxis", "custom"},
         {"Curve Normal", "X Axis", "Y Axis", "Z Axis", "Custom"}},
    };
    for (const auto& m : menus) {
        const params::Template* t = templateOf(m.name);
        ASSERT_NE(t, nullptr) << m.name;
        ASSERT_EQ(t->menu.size(), m.tokens.size()) << m.name;
        for (size_t i = 0; i < m.tokens.size(); ++i) {
            EXPECT_EQ(t->menu[i].value, static_cast<int32_t>(i)) << m.name;
            EXPECT_EQ(t->menu[i].token, m.tokens[i].c_str()) << m.name;
            EXPECT_EQ(t->menu[i].label, m.labels[i].c_str()) << m.name;
        }
    }
}

TEST_F(ChainParmsTest, RampsHoldTheirDefaultKeys) {
    const struct {
        const char* name;
        double first;
        double last;
        int32_t interp;
    } ramps[] = {
        {"taper_ramp", 1, 1, params::kRampLinear},
        {"rotate_ramp", 0, 1, params::kRampLinear},
        {"soften_fallofframp", 1, 0, params::kRampMonotoneCubic},
    };
    for (const auto& r : ramps) {
        const params::Ramp ramp = params::Ramp::fromParms(node.parms(), r.name);
        ASSERT_EQ(ramp.keys().size(), 2u) << r.name;
        EXPECT_EQ(ramp.keys()[0].pos, 0) << r.name;
        EXPECT_EQ(ramp.keys()[0].value, r.first) << r.name;
        EXPECT_EQ(ramp.keys()[1].pos, 1) << r.name;
        EXPECT_EQ(ramp.keys()[1].value, r.last) << r.name;
        EXPECT_EQ(ramp.keys()[0].interp, r.interp) << r.name;
        EXPECT_EQ(ramp.keys()[1].interp, r.interp) << r.name;
    }
}

TEST_F(ChainParmsTest, WeightInstancesAreNumberedFromOne) {
    params::ParmsList& list = node.parms();
    int32_t index = -1;
    for (int32_t i = 0; i < list.count(); ++i) {
        if (list.templateAt(i)->name == "numweights") {
            index = i;
        }
    }
    ASSERT_GE(index, 0);
    EXPECT_EQ(list.findParm("piece1"), nullptr);
    ASSERT_TRUE(list.setInstanceCount(index, 2));
    for (int32_t n = 1; n <= 2; ++n) {
        const std::string suffix = std::to_string(n);
        const params::Parm* piece = list.findParm(("piece" + suffix).c_str());
        const params::Parm* weight = list.findParm(("weight" + suffix).c_str());
        ASSERT_NE(piece, nullptr) << n;
        ASSERT_NE(weight, nullptr) << n;
        EXPECT_EQ(piece->getString(0), suffix.c_str());
        EXPECT_EQ(params::readFloat(weight), 1.0);
    }
}

TEST_F(ChainParmsTest, UniformScaleIsClampedAtZeroOnly) {
    params::ParmsList& list = node.parms();
    list.findParm("uniformscale")->setNumeric(0, -2);
    list.findParm("numrepeats")->setNumeric(0, 50);
    EXPECT_EQ(params::readFloat(list, "uniformscale"), 0.0);
    EXPECT_EQ(params::readInt(list, "numrepeats"), 50);
}

}  // namespace
}  // namespace zv
