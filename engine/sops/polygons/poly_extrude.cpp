/*
 * Declares the parameters of the polygon extrusion operator and cooks it by sending the selected
 * primitives down one of two paths, extrudeFaces for closed polygons or cookCurves for open ones.
 * cook first turns curve input into polygons and returns a plain copy when the settings would
 * change nothing. Otherwise selectPrimitives sorts the selection into faces and curves,
 * readSpineInput loads the optional spine, and the parameters are packed into the settings of the
 * chosen path. The steps share one CookScratch, which cook must create before calling either
 * helper. The face settings also look at the spine points in it, so the spine has to be read
 * before they are built.
 */
#include "sops/polygons/poly_extrude.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <string_view>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>

#include "core/element_selection.h"
#include "core/group_type_selection.h"
#include "core/math/xform.h"
#include "geo/curve/convert_to_polygons.h"
#include "geo/curve/sample_parameters.h"
#include "geo/extrude/conversion_count.h"
#include "geo/extrude/curve_path.h"
#include "geo/extrude/face_path.h"
#include "geo/extrude/face_settings.h"
#include "geo/extrude/parallel_fill.h"
#include "geo/extrude/spine_input.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/ramp.h"
#include "nodes/params/shared_menus.h"
#include "sops/sop_factories.h"
#include "sops/transform_parms.h"

namespace zv {

namespace {

namespace ge = geo::extrude;

const char* const kInputLabels[] = {"Geometry for operation", "Spine curve"};

// Folder kinds as this operator stores them.
constexpr int kTab = 0;
constexpr int kSimple = 1;
// Each folder opened with one of these kinds needs its own endFolder, otherwise the parameters
// declared after it fall inside it.
constexpr int kCollapsible = 2;

constexpr double kPi = 3.14159265358979323846;
// This and the next constant repeat the numbers in kSpineMenu, which cook compares with the value
// of the parameter. Renumber them together.
constexpr int32_t kSpineCurved = 1;
constexpr int32_t kSpineExternal = 2;
// Used both for the size estimate and for the sampling of a curved spine in readSpineInput. The
// two must agree, or the estimate would not describe the conversion it guards.
constexpr int32_t kSpineSteps = 256;
// The tests in cook refuse a count equal to the limit, so 536870911 is the largest number of
// points, vertices or primitives that passes.
constexpr int64_t kElementLimit = int64_t{1} << 29;

constexpr MenuEntry kSplitMenu[] = {{0, "elements", "Individual Elements"},
                                    {1, "components", "Connected Components"}};
constexpr MenuEntry kPointNormalMenu[] = {
    {0, "precompute", "Precompute"}, {1, "existing", "Existing"}, {2, "attribute", "Attribute"}};
constexpr MenuEntry kSpineMenu[] = {
    {0, "straight", "Straight"}, {1, "curved", "Curved"}, {2, "external", "Curve From Second Input"}};
constexpr MenuEntry kSpaceMenu[] = {{0, "local", "Local"}, {1, "global", "Global"}};
constexpr MenuEntry kUvStyleMenu[] = {
    {0, "unitsquare", "Unit Square"}, {1, "rectangular", "Rectangular"}, {2, "proprtional", "Proportional"}};
constexpr MenuEntry kUvScalingMenu[] = {{0, "fitunitsquare", "Fit Unit Square"},
                                        {1, "match3d", "Match 3D Scale"},
                                        {2, "matchuv", "Match Incident UV Scale"}};
constexpr MenuEntry kInterpolationMenu[] = {{0, "linear", "Linear"}, {1, "rotatingframe", "Rotating Frame"}};
constexpr MenuEntry kSpacingMenu[] = {{0, "arclengthuniform", "Uniform"},
                                      {1, "curvatureadaptive", "Curvature Sensitive"}};

constexpr const char* kNoFrontXform = "{ xformfront == 0 }";
constexpr const char* kStraight = "{ spinetype == straight }";
// Two conditions, either of which is enough to disable a control: the spine shape is not external,
// or nothing is connected to the second input.
constexpr const char* kNoExternal = "{ spinetype != external } { hasinput(1) == 0 }";

// Puts the transform order and the rotate order on one row, the second without a label. A null
// hide condition becomes an empty one; the pre-transform set passes null because the folder around
// it already carries the condition.
void addTransformSet(params::ParmsList& list, const char* order, const char* orderLabel, const char* rotate,
                     const char* rotateLabel, const char* hide) {
    params::ParmHandle o = addMenu(list, order, orderLabel, params::kTransformOrder, 0);
    o.joinNext().hideWhen(hide ? hide : "");
    params::ParmHandle r = addMenu(list, rotate, rotateLabel, params::kRotateOrder, 0);
    r.tmpl->labelNone = true;
    r.hideWhen(hide ? hide : "");
}

// Distance, inset and twist start at zero, which is part of what isPlainCopy asks for, so a new
// node does not begin by reshaping its input.
void declareRoot(params::ParmsList& list) {
    params::addStringParm(list, "group", "Group", "");
    addMenu(list, "splittype", "Divide Into", kSplitMenu, 1);
    params::addRowToggle(list, "usesplitgroup", "usesplitgroup", 0)
        .disableWhen("{ splittype != components }");
    params::addStringParm(list, "splitgroup", "Split Group", "")
        .disableWhen("{ splittype != components } { usesplitgroup != 1 }");
    params::ParmHandle mode = addMenu(list, "extrusionmode", "Extrusion Mode", params::kExtrusionMode, 0);
    mode.joinNext();
    params::ParmHandle source = addMenu(list, "ptnormalsrc", "ptnormalsrc", kPointNormalMenu, 0);
    source.tmpl->labelNone = true;
    source.hideWhen("{ extrusionmode != pointnormal }");
    params::addStringParm(list, "ptnormalattrib", "Normal Attribute", "N")
        .hideWhen("{ extrusionmode != pointnormal } { ptnormalsrc != attribute }");
    params::addFloatParm(list, "dist", "Distance", 0).setRange(-1, 1, false, false);
    params::addFloatParm(list, "inset", "Inset", 0).setRange(-1, 1, false, false);
    params::addFloatParm(list, "twist", "Twist", 0).setRange(-180, 180, false, false);
    const int divs[] = {1};
    params::addIntParm(list, "divs", "Divisions", divs, 1).setRange(1, 50, 0, 0);
    addMenu(list, "spinetype", "Spine Shape", kSpineMenu, 0);
}

// The pivot and pre-transform folders carry the hide condition themselves, so the fields inside
// them do not repeat it. readParms looks at these fields just when the toggle at the top is on.
void declareFrontTransform(params::ParmsList& list) {
    params::addFolderParm(list, "xformsection", "Front Transform", kCollapsible);
    params::addToggleParm(list, "xformfront", "Transform Extruded Front", 0);
    addMenu(list, "xformspace", "Transform Space", kSpaceMenu, 0).hideWhen(kNoFrontXform);
    addTransformSet(list, "rst", "Transform Order", "xyz", "Rotate Order", kNoFrontXform);
    params::addFloatParm(list, "translate", "Translate", {0, 0, 0})
        .setRange(-1, 1, 0, 0)
        .hideWhen(kNoFrontXform);
    params::addFloatParm(list, "rotate", "Rotate", {0, 0, 0}).setRange(0, 360, 0, 0).hideWhen(kNoFrontXform);
    params::addFloatParm(list, "scale", "Scale", {1, 1, 1}).setRange(-1, 1, 0, 0).hideWhen(kNoFrontXform);
    params::addFloatParm(list, "shear", "Shear", {0, 0, 0}).setRange(0, 10, 0, 0).hideWhen(kNoFrontXform);
    params::addFolderParm(list, "pivotxformsection", "Pivot Transform", kSimple).hideWhen(kNoFrontXform);
    params::addFloatParm(list, "pivot", "Pivot Translate", {0, 0, 0}).setRange(-1, 1, 0, 0);
    params::addFloatParm(list, "pivotrotate", "Pivot Rotate", {0, 0, 0}).setRange(0, 360, 0, 0);
    list.endFolder();
    params::addFolderParm(list, "prexformsection", "Pre-Transform", kSimple).hideWhen(kNoFrontXform);
    addTransformSet(list, "prexform_rst", "Pre-Transform Order", "prexform_xyz", "Pre-Rotate Order", nullptr);
    params::addFloatParm(list, "prexform_translate", "Pre-Translate", {0, 0, 0}).setRange(-1, 1, 0, 0);
    params::addFloatParm(list, "prexform_rotate", "Pre-Rotate", {0, 0, 0}).setRange(0, 360, 0, 0);
    params::addFloatParm(list, "prexform_scale", "Pre-Scale", {1, 1, 1}).setRange(-1, 1, 0, 0);
    params::addFloatParm(list, "prexform_shear", "Pre-Shear", {0, 0, 0}).setRange(0, 10, 0, 0);
    list.endFolder();
    list.endFolder();
}

// Each group has a toggle and a name, and groupRequest looks both up by these strings. Renaming
// one here means changing it in curveSettings and in faceSettings as well, since the two paths
// read them separately.
void declareOutput(params::ParmsList& list) {
    params::addFolderParm(list, "outputsection", "Output Geometry and Groups", kCollapsible);
    params::addToggleParm(list, "outputfront", "Output Front", 1);
    params::addToggledString(list, "outputfrontgrp", "outputfrontgrp", 0, "frontgrp", "Front Group",
                             "extrudeFront");
    params::addToggleParm(list, "outputback", "Output Back", 0);
    params::addToggledString(list, "outputbackgrp", "outputbackgrp", 0, "backgrp", "Back Group",
                             "extrudeBack");
    params::addToggleParm(list, "outputside", "Output Side", 1);
    params::addToggledString(list, "outputsidegrp", "outputsidegrp", 0, "sidegrp", "Side Group",
                             "extrudeSide");
    params::addToggledString(list, "outputfrontseamgrp", "outputfrontseamgrp", 0, "frontseamgrp",
                             "Front Boundary Group", "extrudeFrontSeam");
    params::addToggledString(list, "outputbackseamgrp", "outputbackseamgrp", 0, "backseamgrp",
                             "Back Boundary Group", "extrudeBackSeam");
    params::addToggleParm(list, "preservegroups", "Preserve Groups", 1);
    params::addToggleParm(list, "copyedgegroups", "Copy Edge Groups", 0);
    list.endFolder();
}

void declareExtrusionTab(params::ParmsList& list) {
    params::addFolderParm(list, "stdswitcher", "Extrusion", kTab);
    declareFrontTransform(list);
    declareOutput(list);
    params::addFolderParm(list, "insettingsection", "Insetting", kCollapsible);
    params::addToggleParm(list, "limitinset", "Limit Insetting", 1);
    params::addToggleParm(list, "commonlimit", "Use Common Limit", 1).disableWhen("{ limitinset == 0 }");
    list.endFolder();
    params::addFolderParm(list, "normalsection", "Normals", kCollapsible);
    // The token is spelled the same in normalSettings and in the disable conditions below. The
    // places must keep matching, because a parameter is found by its exact name.
    params::addToggleParm(list, "addvertexnomrals", "Add Vertex Normals", 0);
    params::addFloatParm(list, "cuspangle", "Cusp Angle", 60)
        .setRange(0, 180, true, true)
        .disableWhen("{ addvertexnomrals == 0 }");
    params::addToggleParm(list, "cuspfront", "Cusp All Front Boundary Edges", 1)
        .disableWhen("{ addvertexnomrals == 0 }");
    params::addToggleParm(list, "cuspback", "Cusp All Back Boundary Edges", 1)
        .disableWhen("{ addvertexnomrals == 0 }");
    list.endFolder();
    params::addFolderParm(list, "uvssection", "Texture Coordinates", kCollapsible);
    params::addToggleParm(list, "genuvs", "Generate Unwrapped Texture Coordinates for Sides", 1);
    addMenu(list, "uvstyle", "Style", kUvStyleMenu, 2).disableWhen("{ genuvs == 0 }");
    addMenu(list, "uvscaling", "Scaling", kUvScalingMenu, 2).disableWhen("{ genuvs == 0 }");
    list.endFolder();
    list.endFolder();
}

void declareSpineTab(params::ParmsList& list) {
    params::addFolderParm(list, "stdswitcher_1", "Spine Control", kTab);
    params::addFolderParm(list, "shapecontrolsection", "Shape Adjustment", kCollapsible);
    params::addFloatParm(list, "frontmagnitude", "Front Magnitude", 1)
        .setRange(0.0001, 1, false, false)
        .disableWhen(kStraight);
    params::addFloatParm(list, "backmagnitude", "Back Magnitude", 1)
        .setRange(0.0001, 1, false, false)
        .disableWhen(kStraight);
    params::addFloatParm(list, "frontstiffness", "Front Stiffness", 0)
        .setRange(0, 1, true, true)
        .disableWhen(kStraight);
    params::addFloatParm(list, "backstiffness", "Back Stiffness", 0)
        .setRange(0, 1, true, true)
        .disableWhen(kStraight);
    addMenu(list, "interpolation", "Interpolation", kInterpolationMenu, 1);
    addMenu(list, "spacing", "Division Spacing", kSpacingMenu, 0);
    list.endFolder();
    params::addFolderParm(list, "externalspinesection", "External Spine", kCollapsible);
    params::addToggleParm(list, "reversespinedirection", "Reverse Direction", 0).disableWhen(kNoExternal);
    // Entered in degrees; faceSettings converts it to radians.
    params::addFloatParm(list, "axialrotation", "Axial Rotation", 0)
        .setRange(0, 360, true, true)
        .disableWhen(kNoExternal);
    params::addFloatParm(list, "frontblend", "Front Blend", 0.1)
        .setRange(0, 1, true, true)
        .disableWhen(kNoExternal);
    params::addFloatParm(list, "backblend", "Back Blend", 0.1)
        .setRange(0, 1, true, true)
        .disableWhen(kNoExternal);
    list.endFolder();
    params::addFolderParm(list, "thicknesssection", "Thickness", kCollapsible);
    params::addFloatParm(list, "thicknessscale", "Thickness Scale", 1).setRange(0, 10, false, false);
    params::addRowToggle(list, "usethicknessattrib", "usethicknessattrib", 1).disableWhen(kNoExternal);
    params::addStringParm(list, "thicknessattrib", "Thickness Attribute", "thickness")
        .disableWhen("{ spinetype != external } { hasinput(1) == 0 } { usethicknessattrib == 0 }");
    params::addRowToggle(list, "usethicknessramp", "usethicknessramp", 1);
    // Both keys at 1 make the ramp neutral, as thicknessProfile multiplies by its value.
    const params::Ramp::Key thicknessKeys[] = {{0, 1, params::kRampCatmullRom},
                                               {1, 1, params::kRampCatmullRom}};
    params::addRampParm(list, "thicknessramp", "Thickness Ramp", thicknessKeys, 2, 0, 10)
        .disableWhen("{ usethicknessramp == 0 }");
    list.endFolder();
    params::addFolderParm(list, "twistsection", "Twist", kCollapsible);
    params::addRowToggle(list, "usetwistattrib", "usetwistattrib", 1).disableWhen(kNoExternal);
    params::addStringParm(list, "twistattrib", "Twist Attribute", "twist")
        .disableWhen("{ spinetype != external } { hasinput(1) == 0 } { usetwistattrib == 0 }");
    params::addRowToggle(list, "usetwistramp", "usetwistramp", 1);
    // Both keys at 0.5 mean no twist: twistProfile takes 0.5 as the centre, with values below it
    // turning one way and values above it the other.
    const params::Ramp::Key twistKeys[] = {{0, 0.5, params::kRampCatmullRom},
                                           {1, 0.5, params::kRampCatmullRom}};
    params::addRampParm(list, "twistramp", "Local Twist Ramp", twistKeys, 2, 0, 10)
        .disableWhen("{ usetwistramp == 0 }");
    params::addFloatParm(list, "twistscale", "Range Half-Width", 180).setRange(0, 360, false, false);
    list.endFolder();
    list.endFolder();
}

// The toggles start off, so an attribute that happens to carry one of the default names has no
// effect until asked for. Tokens such as "locadivscaleattrib" and "localzattirb" must match the
// lookups in curveSettings and faceSettings letter for letter.
void declareLocalTab(params::ParmsList& list) {
    params::addFolderParm(list, "stdswitcher_2", "Local Control", kTab);
    params::addFolderParm(list, "localattribs", "Local Attributes", kCollapsible);
    params::addToggledString(list, "uselocalzscaleattrib", "uselocalzscaleattrib", 0, "localzscaleattrib",
                             "Distance Scale", "zscale");
    params::addToggledString(list, "uselocalinsetscaleattrib", "uselocalinsetscaleattrib", 0,
                             "localinsetscaleattrib", "Inset Scale", "insetscale");
    params::addToggledString(list, "uselocaltwistattrib", "uselocaltwistattrib", 0, "localtwistscaleattrib",
                             "Twist Scale", "twistscale");
    params::addToggledString(list, "uselocaldivsattrib", "uselocaldivsattrib", 0, "locadivscaleattrib",
                             "Divisions Scale", "divsscale");
    list.endFolder();
    params::addFolderParm(list, "localframeattribs", "Local Frames", kCollapsible);
    params::addToggledString(list, "uselocalxattrib", "uselocalxattrib", 0, "localxattrib", "X Direction",
                             "localx");
    params::addToggledString(list, "uselocalzattirb", "uselocalzattirb", 0, "localzattirb", "Z Direction",
                             "localz");
    params::addToggledString(list, "uselocalctrattrib", "uselocalctrattrib", 0, "localctrattrib", "Center",
                             "localctr");
    list.endFolder();
    list.endFolder();
}

void declareParms(params::ParmsList& list) {
    declareRoot(list);
    declareExtrusionTab(list);
    declareSpineTab(list);
    declareLocalTab(list);
}

// The parameters both paths need, read once per cook. The profile functions point at the two ramps
// stored here instead of copying them, so the struct must outlive the settings built from it.
struct CookParms {
    int32_t spineType = 0;
    double dist = 0.0;
    double inset = 0.0;
    double twist = 0.0;
    int32_t divisions = 1;
    bool splitComponents = false;
    int32_t extrusionMode = 0;
    int32_t pointNormalSource = 0;
    bool xformFront = false;
    bool globalSpace = false;
    bool outputFront = false;
    bool outputBack = false;
    bool outputSide = false;
    bool copyEdgeGroups = false;
    bool limitInset = false;
    bool commonLimit = false;
    bool rotatingFrame = false;
    double thicknessScale = 0.0;
    params::Ramp thicknessRamp;
    params::Ramp twistRamp;
    double twistScale = 0.0;  // radians
    math::Mat4 frontXform;
    // True when the front transform is switched on and also differs from the identity. The
    // settings of both paths receive this flag and not the bare toggle.
    bool xformActive = false;
};

// The settings table in order.
CookParms readParms(const SopNode& node, const params::ParmsList& list) {
    CookParms c;
    c.spineType = params::readInt32(list, "spinetype");
    c.dist = params::readSingle(list, "dist");
    c.inset = params::readSingle(list, "inset");
    c.twist = params::readSingle(list, "twist");
    // Zero or a negative number typed into the field counts as one division.
    c.divisions = std::max(1, params::readInt32(list, "divs"));
    c.splitComponents = params::readInt32(list, "splittype") != 0;
    c.extrusionMode = params::readInt32(list, "extrusionmode");
    c.pointNormalSource = params::readInt32(list, "ptnormalsrc");
    c.xformFront = params::readToggle(list, "xformfront");
    c.globalSpace = params::readInt32(list, "xformspace") == 1;
    c.outputFront = params::readToggle(list, "outputfront");
    c.outputBack = params::readToggle(list, "outputback");
    c.outputSide = params::readToggle(list, "outputside");
    c.copyEdgeGroups = params::readToggle(list, "copyedgegroups");
    c.limitInset = params::readToggle(list, "limitinset");
    c.commonLimit = params::readToggle(list, "commonlimit");
    c.rotatingFrame = params::readInt32(list, "interpolation") == 1;
    c.thicknessScale = params::readSingle(list, "thicknessscale");
    if (params::readToggle(list, "usethicknessramp")) {
        c.thicknessRamp = params::Ramp::fromParms(list, "thicknessramp");
    }
    if (params::readToggle(list, "usetwistramp")) {
        c.twistRamp = params::Ramp::fromParms(list, "twistramp");
    }
    // Converted once here, so twistProfile returns radians: the default half-width of 180 becomes
    // about 3.14159. The main twist, in contrast, stays in degrees.
    c.twistScale = params::readSingle(list, "twistscale") * kPi / 180;
    if (c.xformFront) {
        const math::XformParms front = readXformParms(node, "rst", "xyz", "translate", "rotate", "scale",
                                                      "shear", nullptr, "pivot", "pivotrotate");
        const math::XformParms pre =
            readXformParms(node, "prexform_rst", "prexform_xyz", "prexform_translate", "prexform_rotate",
                           "prexform_scale", "prexform_shear", nullptr, nullptr, nullptr);
        // A matrix product depends on the order of its factors, so exchanging the two would give a
        // different transform as soon as both do something.
        c.frontXform = math::buildXform(front) * math::buildXform(pre);
        // A transform that is switched on but leaves everything in place, up to 1e-12, counts as
        // none. That lets isPlainCopy still take its shortcut.
        c.xformActive = !c.frontXform.isIdentity(1e-12);
    }
    return c;
}

// True when the main settings would leave the surface where it is. The ramps and the thickness
// scale count too: a zero distance with a thickness scale of 2 is not a plain copy. With fewer
// than two divisions the twist ramp is not considered. Output toggles, output groups and normals
// play no part, so a neutral node copies its input even with Output Back on.
bool isPlainCopy(const CookParms& c) {
    const bool thicknessNeutral = c.thicknessScale == 1.0 && c.thicknessRamp.isConstant(1.0);
    const bool twistNeutral = c.twistRamp.isConstant(0.5) || c.divisions < 2;
    // Compared as floats, so a value too small for a float, such as 1e-50, counts as zero.
    return static_cast<float>(c.dist) == 0.0f && static_cast<float>(c.inset) == 0.0f &&
           static_cast<float>(c.twist) == 0.0f && !c.xformActive && thicknessNeutral && twistNeutral;
}

// An empty pattern is blank as well, and selectPrimitives then takes all primitives.
bool isBlank(std::string_view pattern) {
    for (const char ch : pattern) {
        // The cast is needed because std::isspace is undefined for negative values, which a plain
        // char can hold for bytes outside ASCII.
        if (!std::isspace(static_cast<unsigned char>(ch))) {
            return false;
        }
    }
    return true;
}

// The local attribute a toggle and a name parameter ask for.
ge::LocalAttrib localAttrib(const params::ParmsList& list, const geo::Detail& input, const char* toggle,
                            const char* name, int64_t minSize) {
    // A toggle that is off gives a default LocalAttrib without looking at the name. The minimum
    // size passed on is 1 for the scales and 3 for the axes and the centre, which need three
    // components.
    if (!params::readToggle(list, toggle)) {
        return {};
    }
    return ge::findLocalAttrib(input, params::readText(list, name), minSize);
}

// The attribute is looked up on the detail passed in, so the caller must pass the converted spine
// if there was a conversion; the pointer belongs to that detail.
const geo::Attribute* spineAttrib(const params::ParmsList& list, const geo::Detail& spine, const char* toggle,
                                  const char* name) {
    if (!params::readToggle(list, toggle)) {
        return nullptr;
    }
    return ge::findSpineAttrib(spine, params::readText(list, name));
}

// The thickness scale times the ramp at t (1 without a ramp).
ge::Profile thicknessProfile(const CookParms& c) {
    // The function captures a pointer to the ramp in c, not a copy, so it may be called just as
    // long as c lives. With a scale of 2 and a ramp value of 0.5 it returns 1.
    const params::Ramp* thickness = &c.thicknessRamp;
    const double scale = c.thicknessScale;
    return [thickness, scale](double t) {
        return scale * (thickness->keys().empty() ? 1.0 : thickness->lookup(t));
    };
}

// The twist ramp at t mapped to plus or minus the half-width (0 without a
// ramp).
ge::Profile twistProfile(const CookParms& c) {
    const params::Ramp* twist = &c.twistRamp;
    const double halfWidth = c.twistScale;
    return [twist, halfWidth](double t) {
        // Maps the ramp's 0 to 1 onto minus to plus the half-width. With a half-width of 180
        // degrees, held as pi, a ramp value of 0.75 gives 2 * 0.25 * pi, a quarter turn more than
        // 0.5, which gives 0.
        return twist->keys().empty() ? 0.0 : 2 * (twist->lookup(t) - 0.5) * halfWidth;
    };
}

// The curve path's counterpart of localAttrib. It returns null when the toggle is off.
const geo::Attribute* primitiveScale(const params::ParmsList& list, const geo::Detail& input,
                                     const char* toggle, const char* name) {
    if (!params::readToggle(list, toggle)) {
        return nullptr;
    }
    return ge::findPrimitiveScale(input, params::readText(list, name));
}

ge::GroupRequest groupRequest(const params::ParmsList& list, const char* toggle, const char* name) {
    ge::GroupRequest r;
    r.on = params::readToggle(list, toggle);
    // The name is copied while the toggle is on and otherwise left at its default, so a reader has
    // to check the on flag first.
    if (r.on) {
        r.name = TrackedString(params::readText(list, name));
    }
    return r;
}

// Does not set the refresh member; cook adds it to the settings of either path afterwards. The
// cusp angle is passed on in degrees, as entered.
ge::NormalSettings normalSettings(const params::ParmsList& list) {
    ge::NormalSettings n;
    n.addVertexNormals = params::readToggle(list, "addvertexnomrals");
    n.cuspFront = params::readToggle(list, "cuspfront");
    n.cuspBack = params::readToggle(list, "cuspback");
    n.cuspAngle = params::readSingle(list, "cuspangle");
    return n;
}

// Packs the settings for open polygons. The inset and its limits are not among them, nor are the
// local frames, the blends and the axial rotation; those go to the face path. The scales are
// looked up on the input given, which must be the converted detail when there was a conversion.
ge::CurveSettings curveSettings(const params::ParmsList& list, const geo::Detail& input, const CookParms& c) {
    ge::CurveSettings cs;
    cs.distance = c.dist;
    cs.twistDegrees = c.twist;
    cs.divisions = c.divisions;
    // Mode 1 is the point normal; any other number falls back to the primitive normal.
    cs.extrusionMode = c.extrusionMode == 1 ? ge::kPointNormal : ge::kPrimitiveNormal;
    cs.pointNormalSource = c.pointNormalSource;
    cs.pointNormalAttrib = TrackedString(params::readText(list, "ptnormalattrib"));
    cs.globalSpace = c.globalSpace;
    cs.outputFront = c.outputFront;
    cs.outputBack = c.outputBack;
    cs.outputSide = c.outputSide;
    cs.copyEdgeGroups = c.copyEdgeGroups;
    cs.rotatingFrame = c.rotatingFrame;
    cs.generateUVs = params::readToggle(list, "genuvs");
    cs.uvStyle = params::readInt32(list, "uvstyle");
    cs.uvScaling = params::readInt32(list, "uvscaling");
    cs.frontXform = c.frontXform;
    cs.xformFront = c.xformActive;
    // Both profiles point into c, so c has to stay alive until cookCurves has returned. cook keeps
    // it as a local for that reason.
    cs.thicknessProfile = thicknessProfile(c);
    cs.twistProfile = twistProfile(c);
    cs.distanceScale = primitiveScale(list, input, "uselocalzscaleattrib", "localzscaleattrib");
    cs.twistScale = primitiveScale(list, input, "uselocaltwistattrib", "localtwistscaleattrib");
    // The toggle is passed beside the attribute because a null attribute alone cannot show that
    // the toggle was off.
    cs.divisionsScaleOn = params::readToggle(list, "uselocaldivsattrib");
    cs.divisionsScale = primitiveScale(list, input, "uselocaldivsattrib", "locadivscaleattrib");
    cs.frontGroup = groupRequest(list, "outputfrontgrp", "frontgrp");
    cs.backGroup = groupRequest(list, "outputbackgrp", "backgrp");
    cs.sideGroup = groupRequest(list, "outputsidegrp", "sidegrp");
    cs.frontSeamGroup = groupRequest(list, "outputfrontseamgrp", "frontseamgrp");
    cs.backSeamGroup = groupRequest(list, "outputbackseamgrp", "backseamgrp");
    cs.normals = normalSettings(list);
    return cs;
}

// Packs the settings for closed polygons. It looks at the spine points in the scratch, so
// readSpineInput must have run in the same cook. As on the curve path, the profiles point into c,
// which must outlive the result.
ge::FaceSettings faceSettings(const params::ParmsList& list, const geo::Detail& input, const CookParms& c,
                              const ge::CookScratch& s) {
    ge::FaceSettings f;
    f.distance = c.dist;
    f.inset = c.inset;
    f.twistDegrees = c.twist;
    f.divisions = c.divisions;
    f.splitComponents = c.splitComponents;
    f.extrusionMode = c.extrusionMode;
    f.pointNormalSource = c.pointNormalSource;
    f.pointNormalAttrib = TrackedString(params::readText(list, "ptnormalattrib"));
    f.xformFront = c.xformActive;
    f.globalSpace = c.globalSpace;
    f.frontXform = c.frontXform;
    f.outputFront = c.outputFront;
    f.outputBack = c.outputBack;
    f.outputSide = c.outputSide;
    f.generateUVs = params::readToggle(list, "genuvs");
    f.uvStyle = params::readInt32(list, "uvstyle");
    f.uvScaling = params::readInt32(list, "uvscaling");
    f.limitInset = c.limitInset;
    f.commonLimit = c.commonLimit;
    f.rotatingFrame = c.rotatingFrame;
    f.thicknessScale = c.thicknessScale;
    f.twistScale = c.twistScale;
    f.thickness = thicknessProfile(c);
    f.twistAngle = twistProfile(c);
    // Evaluates the profile set two lines above, so it must stay after it. With a thickness scale
    // of 2 and a ramp ending at 0.5, the end thickness is 1.
    f.endThickness = f.thickness(1.0);
    f.locals.distanceScale = localAttrib(list, input, "uselocalzscaleattrib", "localzscaleattrib", 1);
    f.locals.insetScale = localAttrib(list, input, "uselocalinsetscaleattrib", "localinsetscaleattrib", 1);
    f.locals.twistScale = localAttrib(list, input, "uselocaltwistattrib", "localtwistscaleattrib", 1);
    f.locals.divisionsScale = localAttrib(list, input, "uselocaldivsattrib", "locadivscaleattrib", 1);
    f.locals.axisX = localAttrib(list, input, "uselocalxattrib", "localxattrib", 3);
    f.locals.axisZ = localAttrib(list, input, "uselocalzattirb", "localzattirb", 3);
    f.locals.centre = localAttrib(list, input, "uselocalctrattrib", "localctrattrib", 3);
    // The reverse toggle matters just when a spine was read. Without one the member keeps its
    // default, even if the toggle was left on from an earlier setup.
    if (!s.spinePoints.empty()) {
        f.keepsSpineOrder = !params::readToggle(list, "reversespinedirection");
    }
    // Degrees to radians: 90 becomes about 1.5708.
    f.axialRotation = params::readSingle(list, "axialrotation") * kPi / 180;
    // The cast to double gives std::clamp three arguments of one type, which its template needs. A
    // typed 1.5 is held to 1 and a negative blend to 0.
    f.frontBlend = std::clamp(static_cast<double>(params::readSingle(list, "frontblend")), 0.0, 1.0);
    f.backBlend = std::clamp(static_cast<double>(params::readSingle(list, "backblend")), 0.0, 1.0);
    f.copyEdgeGroups = c.copyEdgeGroups;
    f.frontGroup = groupRequest(list, "outputfrontgrp", "frontgrp");
    f.backGroup = groupRequest(list, "outputbackgrp", "backgrp");
    f.sideGroup = groupRequest(list, "outputsidegrp", "sidegrp");
    f.frontSeamGroup = groupRequest(list, "outputfrontseamgrp", "frontseamgrp");
    f.backSeamGroup = groupRequest(list, "outputbackseamgrp", "backseamgrp");
    f.normals = normalSettings(list);
    return f;
}

}  // namespace

PolyExtrude::PolyExtrude(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 2, 1) {
    setInputLabels(kInputLabels, 2);
    declareParms(parms());
}

PolyExtrude::~PolyExtrude() = default;

// The scratch also owns the polygon versions of the input and of the spine, so pointers to those
// end here. cook creates a new scratch when it finds none.
void PolyExtrude::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

// The checks are ordered by cost: missing input, sizes, unsupported spine, plain copy, and then
// the selection. As in the rest of this function, a failCook call is taken not to return; without
// that, the null input would be used a few lines down.
void PolyExtrude::cook() {
    const geo::Detail* in = inputGeo(0);
    if (!in) {
        writableOutput().clear();
        failCook("Not enough sources specified.");
    }
    if (!scratch_) {
        scratch_ = makeTracked<ge::CookScratch>();
    }
    ge::CookScratch& s = *scratch_;
    const geo::Detail* working = in;
    bool converted = false;
    if (in->hasCurveData()) {
        // The size is worked out from the curves before anything is converted, so an input that
        // would grow too large fails before its polygons are allocated. The 13 goes with the
        // thirteen steps per span of the conversion below.
        if (ge::exceedsElementLimit(ge::convertedCounts(*in, 13, false))) {
            failCook("Too many elements.");
        }
        // Kept in the scratch and not in a local, because the working pointer refers to it for the
        // rest of the cook.
        s.convertedInput = makeTracked<geo::Detail>(strings());
        geo::curve::convertToPolygons(*s.convertedInput, *in, geo::curve::kThirteenStepsPerSpan, false);
        working = s.convertedInput.get();
        converted = true;
    }
    // Tests the geometry that will really be extruded: the polygon version after a conversion, the
    // input itself otherwise.
    if (working->pointCount() >= kElementLimit || working->vertexCount() >= kElementLimit ||
        working->primitiveCount() >= kElementLimit) {
        failCook("Too many elements.");
    }
    const params::ParmsList& list = parms();
    if (params::readInt32(list, "spinetype") == kSpineCurved) {
        failCook("Spine Shape Curved is not supported.");
    }
    const CookParms c = readParms(*this, list);
    // Comes before the group pattern is parsed and the spine is read, so a neutral node succeeds
    // even with a pattern that would be rejected later.
    if (isPlainCopy(c)) {
        if (converted) {
            // When the input held curves, the copy is the polygon version, in keeping with what an
            // extrusion would start from.
            writableOutput() = *working;
        } else {
            copyInputGeometry(*this, 0);
        }
        countCook();
        return;
    }
    // Must run before the choice of path below, which depends on the face and curve lists it
    // fills.
    selectPrimitives(*working, params::readText(list, "group"));
    readSpineInput(c.spineType == kSpineExternal);
    // An external spine is refused just when the selection holds curves and no faces. In a mixed
    // selection the faces decide, and the cook goes on down the face path.
    if (s.facePrims.empty() && !s.curvePrims.empty()) {
        if (!s.spinePoints.empty()) {
            failCook("Spine Shape Curve From Second Input is not supported for curves.");
        }
    }
    // Faces win over curves. A selection with neither also goes to the face path, which then gets
    // an empty face list.
    const bool curves = s.facePrims.empty() && !s.curvePrims.empty();
    ge::FacePathResult result = ge::FacePathResult::Done;
    if (curves) {
        ge::CurveSettings cs = curveSettings(list, *working, c);
        cs.normals.refresh = refreshNormals_;
        cs.stop = cookStop(*this);
        result = ge::cookCurves(writableOutput(), *working, cs, s, errorText());
    } else {
        ge::FaceSettings fs = faceSettings(list, *working, c, s);
        fs.normals.refresh = refreshNormals_;
        fs.stop = cookStop(*this);
        result = ge::extrudeFaces(writableOutput(), *working, fs, s, errorText());
    }
    // The first two cases have no break because failCook does not return. For an invalid point
    // normal the path has already put its message into the error text.
    switch (result) {
        case ge::FacePathResult::InvalidPointNormal:
            failCook(errorText().c_str());
        case ge::FacePathResult::TooManyElements:
            failCook("Too many elements.");
        case ge::FacePathResult::Done:
            break;
    }
    countCook();
}

// Fills the mask, the face list and the curve list for the whole input. Closed polygons need three
// vertices and open ones two; anything smaller is left out of both lists even when the pattern
// names it, for example a closed polygon of two points.
void PolyExtrude::selectPrimitives(const geo::Detail& input, std::string_view pattern) {
    ge::CookScratch& s = *scratch_;
    const int64_t prims = input.primitiveCount();
    // The mask is set to zero over its whole length because the scratch may still hold the
    // selection of an earlier cook.
    ge::assignInParallel(s.selectedMask, static_cast<size_t>(prims), uint8_t{0});
    geo::ElementGroup& selection = s.selection;
    selection.resize(prims);
    selection.clear();
    // The lists are built in ascending primitive order, so the order in which a pattern names its
    // primitives is not kept.
    selection.setOrdered(false);
    if (isBlank(pattern)) {
        selection.setRange(0, prims, true);
    } else {
        bool isEdge = false;
        // Run for the edge flag, so that an edge pattern gets its own message instead of being
        // parsed as primitives.
        geo::guessGroupClass(input, pattern, geo::AttributeOwner::Primitive, isEdge, nullptr);
        if (isEdge) {
            failCook("Edge extrusion is not supported.");
        }
        if (!geo::parseElementPattern(input, geo::AttributeOwner::Primitive, pattern, selection, &errorText(),
                                      &usePatternScratch())) {
            failCook(errorText().c_str());
        }
    }
    // Selected closed polygons are faces, selected open ones curves.
    const auto isCurve = [&](int64_t p) {
        const geo::PrimitiveInfo info = input.primitiveInfo(p);
        return selection.contains(p) && !info.closed && info.vertexCount >= 2;
    };
    // Shared by the tasks, hence atomic. Relaxed order is enough since it is a lone flag that is
    // read after parallel_for has finished. The mask needs no such care: each task writes the
    // bytes of its own range.
    std::atomic<bool> anyCurve{false};
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, prims, 4096), [&](const tbb::blocked_range<int64_t>& r) {
        for (int64_t p = r.begin(); p < r.end(); ++p) {
            if (!selection.contains(p)) {
                continue;
            }
            const geo::PrimitiveInfo info = input.primitiveInfo(p);
            if (info.closed && info.vertexCount >= 3) {
                s.selectedMask[static_cast<size_t>(p)] = 1;
            } else if (!info.closed && info.vertexCount >= 2) {
                anyCurve.store(true, std::memory_order_relaxed);
            }
        }
    });
    s.curvePrims.clear();
    // The serial pass over the primitives is skipped for the common input without open polygons.
    // When it runs, it appends in ascending order.
    if (anyCurve.load(std::memory_order_relaxed)) {
        for (int64_t p = 0; p < prims; ++p) {
            if (isCurve(p)) {
                s.curvePrims.push_back(static_cast<int32_t>(p));
            }
        }
    }
    const auto n = static_cast<size_t>(prims);
    // Gives 1 for a face and 0 for the rest, so the sum is the length of the list and a running
    // sum gives each face its place in it.
    const auto faceCount = [&](size_t p) {
        return int64_t{s.selectedMask[p]};
    };
    // The list gets its final size first, so that the tasks below can write to separate slots
    // without growing it.
    s.facePrims.resize(static_cast<size_t>(tbb::parallel_reduce(
        tbb::blocked_range<size_t>(0, n, 4096), int64_t{0},
        [&](const tbb::blocked_range<size_t>& r, int64_t sum) {
            for (size_t p = r.begin(); p < r.end(); ++p) {
                sum += faceCount(p);
            }
            return sum;
        },
        std::plus<int64_t>())));
    // The offset of a primitive is the number of faces before it. A mask of 1, 0, 1, 1 has the
    // offsets 0, 1, 1, 2 and gives the list 0, 2, 3.
    ge::runningOffsets(n, faceCount, [&](size_t p, int64_t at) {
        // A primitive that is not a face shares its offset with the next face, so writing it would
        // spoil that face's slot.
        if (s.selectedMask[p]) {
            s.facePrims[static_cast<size_t>(at)] = static_cast<int32_t>(p);
        }
    });
}

// Loads the first primitive of input 1 as the spine. The old spine is cleared before anything
// else, because the scratch outlives the cook and later code takes any spine points in it as
// current. With another spine shape, no second input or an empty one, the spine stays empty and
// the cook continues without it.
void PolyExtrude::readSpineInput(bool external) {
    ge::CookScratch& s = *scratch_;
    ge::clearSpine(s);
    const geo::Detail* spine = external ? inputGeo(1) : nullptr;
    if (!spine || spine->primitiveCount() < 1) {
        return;
    }
    bool wasCurve = false;
    if (spine->hasCurveData()) {
        // Has to be noted before the conversion, after which the spine pointer refers to polygons
        // and the original kind can no longer be read from it.
        wasCurve = spine->primitiveKind(0) != 0;
        geo::Detail first(strings());
        // Copies out the first primitive so that the size check and the conversion deal with that
        // one alone. The copy may go at the end of the block, as the converted spine lives in the
        // scratch.
        ge::firstPrimitiveOf(*spine, first);
        if (ge::exceedsElementLimit(ge::convertedCounts(first, kSpineSteps, true))) {
            failCook("Too many elements.");
        }
        s.convertedSpine = makeTracked<geo::Detail>(strings());
        geo::curve::convertToPolygons(
            *s.convertedSpine, first,
            [](const geo::curve::Basis& basis, const geo::curve::ControlPoints&,
               geo::curve::ParameterList& out) { geo::curve::sampleParameters(basis, kSpineSteps, out); },
            true);
        spine = s.convertedSpine.get();
    }
    const params::ParmsList& list = parms();
    // The attributes are searched on the detail the pointer now refers to, the converted one for
    // curves, so that their values line up with the points being read.
    ge::readSpine(*spine, wasCurve, spineAttrib(list, *spine, "usethicknessattrib", "thicknessattrib"),
                  spineAttrib(list, *spine, "usetwistattrib", "twistattrib"),
                  params::readToggle(list, "reversespinedirection"), s);
}

TrackedPtr<NodeBase> makePolyExtrude(const NodeArgs& args) {
    return makeSopNode<PolyExtrude>(args);
}

}  // namespace zv
