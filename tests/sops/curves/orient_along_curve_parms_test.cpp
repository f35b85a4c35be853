#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "nodes/params/type_codes.h"
#include "sops/curves/orient_along_curve.h"
#include "sops/parm_type_names.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::setParm;

// Where flags: joins the next row, label not shown.
constexpr int kJoin = 1;
constexpr int kNoLabel = 2;

struct DeclaredParm {
    const char* name;
    const char* label;
    int32_t type;
    std::vector<double> defaults;
    const char* stringDefault = "";
    int flags = 0;
    const char* disableWhen = "";
    const char* hideWhen = "";
};

constexpr const char* kNone = "{ tangenttype == none }";
constexpr const char* kUpAttrib = "{ tangenttype == none } { upvectortype != attrib }";
constexpr const char* kEndUpAttrib =
    "{ tangenttype == none } { upvectortype != attrib } { useendupvector == 0 } { upvectoratstart == 0 }";
constexpr const char* kUpCustom = "{ tangenttype == none } { upvectortype != custom }";
constexpr const char* kEndUpCustom =
    "{ tangenttype == none } { upvectortype != custom } { useendupvector == 0 } { upvectoratstart == 0 }";
constexpr const char* kNoAdjust = "{ adjustupcurvature == 0 }";
constexpr const char* kNoRoll = "{ applyroll == 0 }";
constexpr const char* kNoYaw = "{ applyyaw == 0 }";
constexpr const char* kNoPitch = "{ applypitch == 0 }";
constexpr const char* kRollAttrib = "{ applyroll == 0 } { applyroll == 1 rollper != attrib }";
constexpr const char* kYawAttrib = "{ applyyaw == 0 } { applyyaw == 1 yawper != attrib }";
constexpr const char* kPitchAttrib = "{ applypitch == 0 } { applypitch == 1 pitchper != attrib }";

// The declared rows in order, without the folder sets that open folders.
const DeclaredParm kRows[] = {
    {"group", "Curve Group", kString, {}},
    {"frame_folder", "Frame", kFolder, {}},
    {"tangenttype", "Tangent Type", kMenu, {0}},
    {"continuousclosed", "Make Closed Curve Orientations Continuous", kToggle, {1}, "", 0, kNone},
    {"extrapolateendtangents", "Extrapolate End Tangents", kToggle, {0}, "", 0, kNone},
    {"transformbyattribs", "Transform Using Point Attributes", kToggle, {0}},
    {"sepparm", "", kSeparator, {}},
    {"upvectortype", "Target Up Vector", kMenu, {0}, "", 0, kNone},
    {"upvectoratstart", "Target Up Vector at Start (else Average)", kToggle, {1}, "", 0, kNone},
    {"useendupvector",
     "Use Target End Up Vector",
     kToggle,
     {0},
     "",
     0,
     "{ tangenttype == none } { upvectoratstart == 0 }"},
    {"upvectorattrib", "Start Up Attribute", kString, {}, "target_up", 0, kUpAttrib, kUpAttrib},
    {"endupvectorattrib", "End Up Attribute", kString, {}, "target_up_end", 0, kEndUpAttrib, kEndUpAttrib},
    {"upvector", "Start Up Vector", kFloat, {0, 1, 0}, "", 0, kUpCustom, kUpCustom},
    {"endupvector", "End Up Vector", kFloat, {0, 1, 0}, "", 0, kEndUpCustom, kEndUpCustom},
    {"adjustupcurvature", "Adjust Up Vectors by Curvature", kToggle, {0}},
    {"curvaturescale", "Curvature Scale", kFloat, {1}, "", kJoin, "", kNoAdjust},
    {"enablecurvaturescaleattrib", "Enable Curvature Scale Attrib", kMenu, {0}, "", kNoLabel, "", kNoAdjust},
    {"curvaturescaleattrib",
     "Curvature Scale Attrib",
     kString,
     {},
     "speed",
     0,
     "",
     "{ adjustupcurvature == 0 } { enablecurvaturescaleattrib == noscaling }"},
    {"enablecurvatureattrib", "Enable Curvature Attrib", kToggle, {0}, "", kJoin | kNoLabel, "", kNoAdjust},
    {"curvatureattrib",
     "Curvature Attrib",
     kString,
     {},
     "curvature",
     0,
     "{ enablecurvatureattrib == 0 }",
     kNoAdjust},
    {"rotation_folder", "Additional Rotations", kFolder, {}},
    {"rOrd", "Rotate Order", kMenu, {0}},
    {"applyroll", "Apply Roll or Twist", kToggle, {0}},
    {"roll", "Roll", kFloat, {0}, "", 0, "", kNoRoll},
    {"rollper", "Twist Per", kMenu, {4}, "", 0, "", kNoRoll},
    {"fulltwists", "Full Twists", kInt, {0}, "", 0, "", kNoRoll},
    {"incroll", "Partial Twist", kFloat, {0}, "", 0, "", kNoRoll},
    {"rollattrib", "Twist Ramp Attribute", kString, {}, "roll", 0, kRollAttrib, kRollAttrib},
    {"sepparmroll", "", kSeparator, {}, "", 0, "", kNoRoll},
    {"applyyaw", "Apply Yaw", kToggle, {0}},
    {"yaw", "Yaw", kFloat, {0}, "", 0, "", kNoYaw},
    {"yawper", "Yaw Per", kMenu, {4}, "", 0, "", kNoYaw},
    {"incyaw", "Incremental Yaw", kFloat, {0}, "", 0, "", kNoYaw},
    {"yawattrib", "Yaw Ramp Attribute", kString, {}, "yaw", 0, kYawAttrib, kYawAttrib},
    {"sepparmyaw", "", kSeparator, {}, "", 0, "", kNoYaw},
    {"applypitch", "Apply Pitch", kToggle, {0}},
    {"pitch", "Pitch", kFloat, {0}, "", 0, "", kNoPitch},
    {"pitchper", "Pitch Per", kMenu, {4}, "", 0, "", kNoPitch},
    {"incpitch", "Incremental Pitch", kFloat, {0}, "", 0, "", kNoPitch},
    {"pitchattrib", "Pitch Ramp Attribute", kString, {}, "pitch", 0, kPitchAttrib, kPitchAttrib},
    {"scales_folder", "Scales and Shears", kFolder, {}},
    {"normalize", "Normalize Scales", kToggle, {1}},
    {"scale", "Uniform Scale", kFloat, {1}},
    {"stretcharoundturns", "Stretch Around Turns", kToggle, {0}},
    {"maxstretcharoundturns", "Max Stretch", kFloat, {10}, "", 0, "{ stretcharoundturns == 0 }"},
    {"output_folder", "Output Attributes", kFolder, {}},
    {"class", "Class", kMenu, {0}},
    {"outputxaxis", "Output X Axis", kToggle, {0}, "", kJoin | kNoLabel},
    {"xaxisname", "X Axis", kString, {}, "out", 0, "{ outputxaxis == 0 }"},
    {"outputyaxis", "Output Y Axis", kToggle, {1}, "", kJoin | kNoLabel},
    {"yaxisname", "Y Axis", kString, {}, "up", 0, "{ outputyaxis == 0 }"},
    {"outputzaxis", "Output Z Axis", kToggle, {1}, "", kJoin | kNoLabel},
    {"zaxisname", "Tangent (Z Axis)", kString, {}, "N", 0, "{ outputzaxis == 0 }"},
    {"sepparmattrib", "", kSeparator, {}},
    {"outputtranslation", "Output Translation", kToggle, {0}, "", kJoin | kNoLabel},
    {"translationname", "Translation", kString, {}, "P", 0, "{ outputtranslation == 0 }"},
    {"outputquaternion", "Output Quaternion", kToggle, {0}, "", kJoin | kNoLabel},
    {"quaternionname", "Quaternion", kString, {}, "orient", 0, "{ outputquaternion == 0 }"},
    {"outputtransform3", "Output 3x3 Transform", kToggle, {0}, "", kJoin | kNoLabel},
    {"transform3name", "3x3 Transform", kString, {}, "transform", 0, "{ outputtransform3 == 0 }"},
    {"outputtransform4", "Output 4x4 Transform", kToggle, {0}, "", kJoin | kNoLabel},
    {"transform4name", "4x4 Transform", kString, {}, "transform", 0, "{ outputtransform4 == 0 }"},
};

class OrientAlongCurveParmsTest : public testing::Test {
protected:
    const params::Template* templateOf(const char* name) const {
        return sop_test::templateNamed(node.parms(), name);
    }
    int32_t indexOf(const char* name) const {
        for (int32_t i = 0; i < node.parms().count(); ++i) {
            if (node.parms().templateAt(i)->name == name) {
                return i;
            }
        }
        return -1;
    }
    double value(const char* name) const { return node.parms().findParm(name)->values[0]; }

    StringsTable strings;
    OrientAlongCurve node{1, TrackedString("orient1"), &strings, 0};
};

TEST_F(OrientAlongCurveParmsTest, DeclaresItsRowsInOrder) {
    const params::ParmsList& list = node.parms();
    std::vector<int32_t> rows;
    for (int32_t i = 0; i < list.count(); ++i) {
        if (list.templateAt(i)->type != params::kTypeFolderSet) {
            rows.push_back(i);
        }
    }
    ASSERT_EQ(rows.size(), std::size(kRows));
    EXPECT_EQ(list.count(), 66);
    for (size_t r = 0; r < rows.size(); ++r) {
        const DeclaredParm& e = kRows[r];
        const params::Template* t = list.templateAt(rows[r]);
        const params::Parm* p = list.parmAt(rows[r]);
        EXPECT_EQ(t->name, e.name) << r;
        EXPECT_EQ(t->label, e.label) << e.name;
        EXPECT_EQ(t->type, e.type) << e.name;
        if (e.type == kString) {
            EXPECT_EQ(p->getString(0), e.stringDefault) << e.name;
        } else {
            EXPECT_EQ(std::vector<double>(p->values.begin(), p->values.end()), e.defaults) << e.name;
        }
        EXPECT_EQ(t->joinNext, (e.flags & kJoin) != 0) << e.name;
        EXPECT_EQ(t->labelNone, (e.flags & kNoLabel) != 0) << e.name;
        EXPECT_EQ(t->disableWhen, e.disableWhen) << e.name;
        EXPECT_EQ(t->hideWhen, e.hideWhen) << e.name;
    }
    EXPECT_EQ(node.inputCount(), 1);
    EXPECT_EQ(node.outputCount(), 1);
    EXPECT_EQ(node.inputLabel(0), "Curves");
}

TEST_F(OrientAlongCurveParmsTest, FoldersHoldTheirRows) {
    const struct {
        const char* folder;
        int32_t kind;
        const char* first;
        const char* last;
    } folders[] = {
        {"frame_folder", params::kFolderCollapsible, "tangenttype", "curvatureattrib"},
        {"rotation_folder", params::kFolderSimple, "rOrd", "pitchattrib"},
        {"scales_folder", params::kFolderSimple, "normalize", "maxstretcharoundturns"},
        {"output_folder", params::kFolderSimple, "class", "transform4name"},
    };
    const params::ParmsList& list = node.parms();
    for (const auto& f : folders) {
        const int32_t folder = indexOf(f.folder);
        ASSERT_GE(folder, 1) << f.folder;
        EXPECT_EQ(list.templateAt(folder)->folderKind, f.kind) << f.folder;
        EXPECT_EQ(list.templateAt(folder - 1)->type, params::kTypeFolderSet) << f.folder;
        EXPECT_EQ(list.templateAt(folder - 1)->parent, -1) << f.folder;
        for (int32_t i = indexOf(f.first); i <= indexOf(f.last); ++i) {
            EXPECT_EQ(list.templateAt(i)->parent, folder) << list.templateAt(i)->name;
        }
    }
    EXPECT_EQ(list.templateAt(indexOf("group"))->parent, -1);
}

TEST_F(OrientAlongCurveParmsTest, RangesMatchTheRows) {
    const struct {
        const char* name;
        double min, max;
        int32_t minStrict;
    } ranges[] = {
        {"upvector", 0, 10, 0},     {"endupvector", 0, 10, 0},  {"curvaturescale", 0, 10, 0},
        {"roll", -180, 180, 0},     {"fulltwists", -10, 10, 0}, {"incroll", -180, 180, 0},
        {"yaw", -180, 180, 0},      {"incyaw", -180, 180, 0},   {"pitch", -180, 180, 0},
        {"incpitch", -180, 180, 0}, {"scale", 0, 4, 0},         {"maxstretcharoundturns", 1, 100, 1},
    };
    for (const auto& r : ranges) {
        const params::Template* t = templateOf(r.name);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->hasRange) << r.name;
        EXPECT_EQ(t->min, r.min) << r.name;
        EXPECT_EQ(t->max, r.max) << r.name;
        EXPECT_EQ(t->minStrict, r.minStrict) << r.name;
        EXPECT_EQ(t->maxStrict, 0) << r.name;
    }
    const struct {
        const char* name;
        double set;
        double stored;
    } clamps[] = {
        {"maxstretcharoundturns", 0.5, 1},
        {"maxstretcharoundturns", 500, 500},
        {"scale", -2, -2},
        {"roll", 400, 400},
    };
    for (const auto& c : clamps) {
        setParm(node, c.name, 0, c.set);
        EXPECT_EQ(value(c.name), c.stored) << c.name << " " << c.set;
    }
}

TEST_F(OrientAlongCurveParmsTest, MenusStoreTheirValues) {
    const std::vector<std::string> perTokens = {"edge", "distance", "attrib", "fulledges", "fulldistance"};
    const std::vector<std::string> twistLabels = {"Per Edge", "Per Unit Distance", "Scale by Attribute",
                                                  "Per Full Curve by Edges", "Per Full Curve by Distance"};
    std::vector<std::string> angleLabels = twistLabels;
    angleLabels[2] = "Scale By Attribute";
    const struct {
        const char* name;
        std::vector<std::string> tokens;
        std::vector<std::string> labels;
    } menus[] = {
        {"tangenttype",
         {"avgdir", "diff", "prev", "next", "none"},
         {"Average of Edge Directions", "Central Difference", "Previous Edge", "Next Edge",
          "Z Axis (Ignore Curve)"}},
        {"upvectortype",
         {"normal", "x", "y", "z", "attrib", "custom"},
         {"Curve Normal", "X Axis", "Y Axis", "Z Axis", "Attribute", "Custom"}},
        {"enablecurvaturescaleattrib", {"noscaling", "byattrib"}, {"No Scaling", "Scale by Attrib"}},
        {"rOrd",
         {"xyz", "xzy", "yxz", "yzx", "zxy", "zyx"},
         {"Pitch, Yaw, Roll", "Pitch, Roll, Yaw", "Yaw, Pitch, Roll", "Yaw, Roll, Pitch", "Roll, Pitch, Yaw",
          "Roll, Yaw, Pitch"}},
        {"rollper", perTokens, twistLabels},
        {"yawper", perTokens, angleLabels},
        {"pitchper", perTokens, angleLabels},
        {"class", {"point", "vertex"}, {"Point", "Vertex"}},
    };
    for (const auto& m : menus) {
        const params::Template* t = templateOf(m.name);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->menu.size(), m.tokens.size()) << m.name;
        for (size_t i = 0; i < m.tokens.size(); ++i) {
            EXPECT_EQ(t->menu[i].value, static_cast<int32_t>(i)) << m.name;
            EXPECT_EQ(t->menu[i].token, m.tokens[i].c_str()) << m.name;
            EXPECT_EQ(t->menu[i].label, m.labels[i].c_str()) << m.name;
        }
    }
}

TEST_F(OrientAlongCurveParmsTest, ConditionsFollowTheirParameters) {
    const params::ParmsList& list = node.parms();
    auto hidden = [&](const char* name) {
        return list.evalCondition(templateOf(name)->hideWhen);
    };
    auto disabled = [&](const char* name) {
        return list.evalCondition(templateOf(name)->disableWhen);
    };
    EXPECT_TRUE(hidden("upvector"));
    setParm(node, "upvectortype", 0, 5);
    EXPECT_FALSE(hidden("upvector"));
    EXPECT_TRUE(hidden("endupvector"));
    setParm(node, "useendupvector", 0, 1);
    EXPECT_FALSE(hidden("endupvector"));
    setParm(node, "tangenttype", 0, 4);
    EXPECT_TRUE(hidden("upvector"));
    EXPECT_TRUE(disabled("continuousclosed"));
    EXPECT_TRUE(hidden("rollattrib"));
    setParm(node, "applyroll", 0, 1);
    EXPECT_TRUE(hidden("rollattrib"));
    EXPECT_FALSE(hidden("roll"));
    setParm(node, "rollper", 0, 2);
    EXPECT_FALSE(hidden("rollattrib"));
    EXPECT_TRUE(disabled("xaxisname"));
    setParm(node, "outputxaxis", 0, 1);
    EXPECT_FALSE(disabled("xaxisname"));
    EXPECT_TRUE(hidden("curvaturescaleattrib"));
    setParm(node, "adjustupcurvature", 0, 1);
    EXPECT_TRUE(hidden("curvaturescaleattrib"));
    setParm(node, "enablecurvaturescaleattrib", 0, 1);
    EXPECT_FALSE(hidden("curvaturescaleattrib"));
}

}  // namespace
}  // namespace zv
