/*
 * Builds the path deform operator's parameter interface by appending parameters and folders to one
 * ParmsList in display order. declareParms runs the three tab builders in turn, these call the
 * section builders, and small helpers lay out the recurring rows of value, switch and attribute
 * name. The list carries the state between them: a parameter lands in the folder that is open, so
 * each addFolderParm needs its endFolder. Disable and hide conditions are text that names other
 * parameters and menu tokens, so a renamed parameter or token has to be changed in that text too.
 */
#include "sops/deform/path_deform_parms.h"

#include <span>

#include "core/memory_tracker.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/shared_menus.h"
#include "nodes/params/type_codes.h"
#include "sops/deform/curve_deform_menus.h"

namespace zv::sops::deform {

namespace {

// Shared by the mapping controls to grey them out while deformation is off. The name is spelled
// out in the text, so it has to keep matching kEnableDeformations.
constexpr const char* kDeformOff = "{ enabledeformations == 0 }";

// An entry is value, token and label. The settings reader stores the value, with kRigidByGroup and
// kRigidByPieceAttribute naming 0 and 2, while the conditions in declareRigidity test the token,
// as in "rigid_method != attribute". Renumbering an entry therefore affects the reader, and
// renaming a token affects the conditions.
constexpr MenuEntry kRigidMethodMenu[] = {{0, "rigidgroup", "By Rigid Group"},
                                          {1, "attribute", "By Geometry Fraction Attribute"},
                                          {2, "pieceattrib", "By Piece Attribute"}};
constexpr MenuEntry kRigidGroupTypeMenu[] = {
    {0, "prims", "Primitives"}, {1, "points", "Points"}, {2, "edges", "Edges"}, {3, "vertices", "Vertices"}};
// readSettings takes value 1 as a custom origin, and declareCapture tests both tokens to choose
// which origin control to show.
constexpr MenuEntry kOriginMenu[] = {{0, "relativebbox", "Relative to Bounding Box"},
                                     {1, "custom", "Custom"}};
// Value 1 makes readRangeSettings set captureInDistance; with 0 the flag stays false.
constexpr MenuEntry kCaptureUnitMenu[] = {{0, "fractiongeolength", "Fraction of Geometry Length"},
                                          {1, "worlddist", "Distance"}};

// A base value, its attribute-scale menu and the attribute's name; returns the name's handle.
params::ParmHandle addScaledValue(params::ParmsList& list, params::ParmHandle value, const char* menu,
                                  const char* menuLabel, std::span<const MenuEntry> entries,
                                  const char* attrib, const char* attribLabel, const char* attribDefault,
                                  const char* attribHide) {
    // joinNext puts the next declared parameter on the same row, so value must be the last one
    // added to the list when this runs. Callers ensure that by adding it in the argument itself or
    // just before the call.
    value.joinNext();
    params::ParmHandle m = addMenu(list, menu, menuLabel, entries, 0);
    m.hideLabel();
    params::ParmHandle a = params::addStringParm(list, attrib, attribLabel, attribDefault);
    a.hideWhen(attribHide);
    // Only the name field is returned, so a condition chained by the caller, as for
    // uniformscaleattrib, lands on that field and not on the value or the menu.
    return a;
}

// A position with its override toggle and the attribute that overrides it.
void addOverridable(params::ParmsList& list, params::ParmHandle value, const char* toggle, const char* attrib,
                    const char* attribLabel, const char* attribDefault, const char* valueDisable,
                    const char* toggleDisable, const char* attribHide) {
    // The three conditions give the parts of the row different states. For the end position, with
    // deformation enabled and curve_posendoverride at 1, the value is greyed out, the toggle stays
    // usable and the attribute name is shown; back at 0, the value is editable and the name is
    // hidden.
    value.joinNext().hideLabel().disableWhen(valueDisable);
    params::addToggleParm(list, toggle, "Override", 0).disableWhen(toggleDisable);
    params::ParmHandle a = params::addStringParm(list, attrib, attribLabel, attribDefault);
    a.disableWhen(toggleDisable);
    a.hideWhen(attribHide);
}

// Closes the folder it opens, so the caller's tab is the open folder again afterwards. The enable
// toggle has no condition of its own because it is the switch that kDeformOff tests.
void declareMapping(params::ParmsList& list) {
    params::addFolderParm(list, "mapping", "Mappings", params::kFolderCollapsible);
    params::addToggleParm(list, kEnableDeformations, "Enable Deformation", 1);
    // The unit menu joins the row of the value it measures, so it has to be declared directly
    // before that value. The position offset below follows the same order.
    params::ParmHandle endUnit = addMenu(list, "curve_endunit", "Map Length Using", kEndUnitMenu, 1);
    endUnit.joinNext().disableWhen(kDeformOff);
    addOverridable(list,
                   params::addFloatParm(list, "curve_posend", "End Position Offset", 1).setRange(0, 1, 0, 0),
                   "curve_posendoverride", "curve_posendattrib", "Pos End Attribute", "endpos",
                   "{ enabledeformations == 0 } { curve_posendoverride == 1 }", kDeformOff,
                   "{ curve_posendoverride == 0 }");
    params::ParmHandle offsetUnit =
        addMenu(list, "curve_posoffsetunit", "Offset Position Using", kOffsetUnitMenu, 0);
    offsetUnit.joinNext().disableWhen(kDeformOff);
    addOverridable(list,
                   params::addFloatParm(list, "curve_posoffset", "Position Offset", 0).setRange(0, 1, 0, 0),
                   "curve_posoffsetoverride", "curve_posoffsetattrib", "Pos Offset Attribute", "posoffset",
                   "{ enabledeformations == 0 } { curve_posoffsetoverride == 1 }", kDeformOff,
                   "{ curve_posoffsetoverride == 0 }");
    // Held in a handle so that its own condition can be set before addScaledValue joins the menu
    // and the attribute name to it.
    params::ParmHandle scale =
        params::addFloatParm(list, "uniformscale", "Uniform Scale", 1).setRange(0, 10, 0, 0);
    scale.disableWhen(kDeformOff);
    addScaledValue(list, scale, "uniformscaleoverride", "Enable Attribute Scale", kAttribScaleMenu,
                   "uniformscaleattrib", "Uniform Scale Attribute", "uniformscale",
                   "{ uniformscaleoverride == off }")
        .disableWhen(kDeformOff);
    params::addToggleParm(list, "preservevolume", "Preserve Volume", 0).disableWhen(kDeformOff);
    params::addSeparatorParm(list, "sepparm2");
    addMenu(list, "startbehavior", "Start Behavior", kBehaviorMenu, 0).disableWhen(kDeformOff);
    addMenu(list, "endbehavior", "End Behavior", kBehaviorMenu, 0).disableWhen(kDeformOff);
    list.endFolder();
}

// Both folders are disabled as a whole by their enable toggles, so those toggles stay outside:
// rotate_enable is added between the two folders, and declareMapDeformTab adds taper_enable before
// calling this. Moved inside, a toggle would fall under the very condition it controls.
void declareTaperAndRotation(params::ParmsList& list) {
    params::addFolderParm(list, "taperfolder", "Taper", params::kFolderSimple)
        .disableWhen("{ taper_enable == 0 }");
    addScaledValue(list,
                   params::addFloatParm(list, "taper_factor", "Base Scale Factor", 1).setRange(0, 2, 0, 0),
                   "taper_attribscale", "Enable Attribute Scale", kAttribScaleMenu, "taper_curveattrib",
                   "Curve Attribute", "taper", "{ taper_attribscale == off }");
    params::addToggleParm(list, "taper_enableramp", "Enable Scale Ramp", 0);
    // Both keys have the value 1, so linear interpolation gives 1 at every position until the user
    // edits the ramp.
    const params::Ramp::Key taperKeys[] = {{0, 1, params::kRampLinear}, {1, 1, params::kRampLinear}};
    // Each brace group is a separate condition, and either one is enough to disable the ramp:
    // taper off, or its ramp switch off.
    params::addRampParm(list, "taper_ramp", "Scale Ramp", taperKeys, 2, 0, 1)
        .disableWhen("{ taper_enable == 0 } { taper_enableramp == 0 }");
    list.endFolder();

    params::addToggleParm(list, "rotate_enable", "Enable Rotation", 0);
    params::addFolderParm(list, "rotatefolder", "Rotate", params::kFolderSimple)
        .disableWhen("{ rotate_enable == 0 }");
    addScaledValue(list,
                   params::addFloatParm(list, "rotate_angle", "Base Rotation", 0).setRange(-360, 360, 0, 0),
                   "rotate_attribscale", "Enable Attribute Scale", kScaleMenu, "rotate_curveattrib",
                   "Curve Attribute", "rotate", "{ rotate_attribscale == off }");
    params::addToggleParm(list, "rotate_enableramp", "Enable Rotation Scale Ramp", 0);
    // Unlike the taper ramp this one rises from 0 to 1, so an unedited ramp gives 0.25 at a
    // quarter of its length and 1 at the end.
    const params::Ramp::Key rotateKeys[] = {{0, 0, params::kRampLinear}, {1, 1, params::kRampLinear}};
    params::addRampParm(list, "rotate_ramp", "Rotation Scale Ramp", rotateKeys, 2, 0, 1)
        .disableWhen("{ rotate_enable == 0 } { rotate_enableramp == 0 }");
    list.endFolder();
}

// As with rotation, the enable toggle stays outside the folder it disables. Inside, the fields of
// the methods not chosen are greyed out, while the softening and mask details are hidden until
// their own toggle is on. The names are literals here, but several are read through constants such
// as kRigidMethod, so both spellings must agree.
void declareRigidity(params::ParmsList& list) {
    params::addToggleParm(list, "rigid_enable", "Enable Rigidity", 0);
    params::addFolderParm(list, "rigid_folder", "Rigidity", params::kFolderSimple)
        .disableWhen("{ rigid_enable == 0 }");
    addMenu(list, "rigid_method", "Constraint Method", kRigidMethodMenu, 0);
    params::addStringParm(list, "rigid_group", "Rigid Group", "")
        .disableWhen("{ rigid_method != rigidgroup }");
    addMenu(list, "rigid_grouptype", "Rigid Group Type", kRigidGroupTypeMenu, 0)
        .disableWhen("{ rigid_method != rigidgroup }");
    // Softening is offered for the rigid group method only. readRigidSettings applies the same
    // rule when it decides whether to build the falloff ramp.
    params::addToggleParm(list, "soften_enable", "Enable Stretch Softening", 0)
        .disableWhen("{ rigid_method != rigidgroup }");
    addMenu(list, "soften_metric", "Soften Distance Metric", kSoftenMetricMenu, 0)
        .hideWhen("{ soften_enable == 0 }");
    params::addFloatParm(list, "soften_radius", "Soften Radius", 1)
        .setRange(0, 10, 0, 0)
        .hideWhen("{ soften_enable == 0 }");
    params::addToggleParm(list, "soften_enableramp", "Enable Falloff Ramp", 0)
        .hideWhen("{ soften_enable == 0 }");
    // Falls from 1 at position 0 to 0 at position 1. Monotone cubic keys ease between the two
    // without overshooting the range of 0 to 1.
    const params::Ramp::Key softenKeys[] = {{0, 1, params::kRampMonotoneCubic},
                                            {1, 0, params::kRampMonotoneCubic}};
    params::addRampParm(list, "soften_fallofframp", "Soften Falloff", softenKeys, 2, 0, 1)
        .hideWhen("{ soften_enableramp == 0 } { soften_enable == 0 }");
    params::addStringParm(list, "rigid_geofracattrib", "Geo Fraction Attribute", "geo_frac")
        .disableWhen("{ rigid_method != attribute }");
    params::addStringParm(list, "rigidpieceattrib", "Piece Attribute", "name")
        .disableWhen("{ rigid_method != pieceattrib }");
    params::addToggleParm(list, "rigid_allowstretch", "Allow Rigid Geometry to Stretch", 0);
    params::addToggleParm(list, "rigid_enablemask", "Enable Rigidity Mask", 0);
    // The base mask and its attribute menu share a row, so both carry the same hide condition. The
    // attribute name further down needs more: the mask must be on and the menu must not be off.
    params::ParmHandle mask =
        params::addFloatParm(list, "rigid_basemask", "Base Rigidity Mask", 1).setRange(0, 1, 0, 0);
    mask.hideWhen("{ rigid_enablemask == 0 }");
    mask.joinNext();
    params::ParmHandle maskMenu =
        addMenu(list, "rigid_maskattribscale", "Enable Attribute Scale", kMaskScaleMenu, 0);
    maskMenu.hideLabel().hideWhen("{ rigid_enablemask == 0 }");
    params::addStringParm(list, "rigid_maskgeoattrib", "Geometry Attribute", "rigid_mask_attrib")
        .hideWhen("{ rigid_enablemask == 0 } { rigid_maskattribscale == off }");
    list.endFolder();
}

void declareMapDeformTab(params::ParmsList& list) {
    params::addFolderParm(list, "mapdeform", "Map and Deform", params::kFolderTabs);
    declareMapping(list);
    params::addToggleParm(list, "taper_enable", "Enable Taper", 0);
    params::addFolderParm(list, "deform", "Deformations", params::kFolderCollapsible);
    declareTaperAndRotation(list);
    declareRigidity(list);
    // The two calls close the folders from the inside out, first "deform" and then "mapdeform".
    // The "mapping" folder was already closed by declareMapping, and a missing call here would
    // nest the next tab inside this one.
    list.endFolder();
    list.endFolder();
}

void declareCurveAlign(params::ParmsList& list) {
    params::addFolderParm(list, "curve_align", "Curve Alignment", params::kFolderCollapsible);
    addMenu(list, kCurveControlUp, "Curve Up Control", kCurveUpMenu, 2);
    params::addToggleParm(list, kCurveOrientPointAttribs, "Orient Using Point Attributes", 1);
    params::addToggleParm(list, kCurveConstantUp, "Make Curve Up Vector Constant", 0);
    // The constant-up toggle decides which of two options applies: this one is shown only while it
    // is on, and copying the up control to the end is usable only while it is off.
    params::addToggleParm(list, kCurveOrthoTangent, "Force Orthogonal Tangent", 0)
        .hideWhen("{ curve_constantup == 0 }");
    params::addToggleParm(list, kCurveControlAtEnd, "Copy Up Control to End", 0)
        .disableWhen("{ curve_constantup == 1 }");
    params::addFloatParm(list, kCurveUpCustom, "Curve Up Vector", {0, 1, 0})
        .setRange(-1, 1, 0, 0)
        .hideWhen("{ curve_controlup != custom }");
    params::addButtonParm(list, kInitGeoAlign, "Initialize Geometry Alignment from Curve");
    params::addSeparatorParm(list, "sepparm");
    params::addToggleParm(list, kCurveReverse, "Reverse Curve", 0);
    // The default of 1 persists while the toggle is hidden, and readCurveSettings reads it
    // whatever curve_reverse holds. A true reverseNormals therefore does not by itself mean that
    // the curve is reversed.
    params::addToggleParm(list, kCurveReverseN, "Reverse N Attribute on Curve", 1)
        .hideWhen("{ curve_reverse == 0 }");
    params::addToggleParm(list, kEnableTangentBlend, "Blend Tangents", 0);
    params::addFloatParm(list, kTangentBlendStrength, "Tangent Blend Strength", 1)
        .setRange(0, 10, 1, 0)
        .hideWhen("{ enabletangentblend == 0 }");
    // addIntParm takes its defaults as a pointer with a count, here one value, so the default
    // needs a named variable.
    const int iterations = 10;
    params::addIntParm(list, kTangentBlendIter, "Tangent Blend Iters", &iterations, 1)
        .setRange(0, 10, 0, 0)
        .hideWhen("{ enabletangentblend == 0 }");
    list.endFolder();
}

// A capture end: its value, override toggle and attribute.
void addCaptureEnd(params::ParmsList& list, const char* value, const char* label, double def,
                   const char* toggle, const char* attrib, const char* attribLabel,
                   const char* attribDefault) {
    // Both conditions are built from the toggle's name. For geo_capturestartoverride they read "{
    // geo_capturestartoverride == 1 }", which greys out the value, and "{ geo_capturestartoverride
    // == 0 }", which hides the attribute name.
    const TrackedString disable = TrackedString("{ ") + toggle + " == 1 }";
    const TrackedString hide = TrackedString("{ ") + toggle + " == 0 }";
    params::ParmHandle v = params::addFloatParm(list, value, label, def).setRange(0, 1, 0, 0);
    v.joinNext().disableWhen(disable.c_str());
    params::addToggleParm(list, toggle, "Override", 0);
    params::addStringParm(list, attrib, attribLabel, attribDefault).hideWhen(hide.c_str());
}

void declareCapture(params::ParmsList& list) {
    params::addFolderParm(list, "geo_capture", "Capture", params::kFolderCollapsible);
    addMenu(list, kGeoOrigin, "Geo Capture Origin", kOriginMenu, 0);
    // Centering and the custom offset exclude each other: the origin menu shows this toggle for
    // the bounding box choice and the offset vector for the custom choice.
    params::addToggleParm(list, "geo_centeroncurve", "Center Geometry on Curve", 1)
        .hideWhen("{ geo_origin != relativebbox }");
    params::addFloatParm(list, kGeoOriginPos, "Capture Origin Offset", {0, 0, 0})
        .setRange(-1, 1, 0, 0)
        .hideWhen("{ geo_origin != custom }");
    params::addSeparatorParm(list, "sepparm4");
    addMenu(list, "geo_offsetunit", "Capture Offsets Using", kCaptureUnitMenu, 0);
    addCaptureEnd(list, "geo_capturestart", "Geo Capture Start", 0, "geo_capturestartoverride",
                  "geo_capturestartattrib", "Capture Start Attribute", "capturestart");
    addCaptureEnd(list, "geo_captureend", "Geo Capture End", 1, "geo_captureendoverride",
                  "geo_captureendattrib", "Capture End Attribute", "captureend");
    params::addToggleParm(list, "geo_endrelativetostart", "Compute End Relative to Start", 0);
    params::addToggleParm(list, "geo_capturestartregion", "Capture Before Start Position", 0);
    params::addToggleParm(list, "geo_captureendregion", "Capture After End Position", 0);
    params::addSeparatorParm(list, "sepparm3");
    // The same row pattern as addCaptureEnd, written out because the range here is 0 to 2 where
    // that helper fixes 0 to 1.
    params::ParmHandle stretch =
        params::addFloatParm(list, "geo_uncapturedscale", "Uncaptured Geo Stretch", 1).setRange(0, 2, 0, 0);
    stretch.joinNext().disableWhen("{ geo_uncapturedscaleoverride == 1 }");
    params::addToggleParm(list, "geo_uncapturedscaleoverride", "Override", 0);
    params::addStringParm(list, "geo_uncapturedscaleattrib", "Uncaptured Stretch Attribute",
                          "uncapture_scale")
        .hideWhen("{ geo_uncapturedscaleoverride == 0 }");
    list.endFolder();
}

// The default vectors are +Z for forward and +Y for up. readSettings passes the same two vectors
// to readDirection as fallbacks, so a changed default has to be changed there as well.
void declareCaptureAlignTab(params::ParmsList& list) {
    params::addFolderParm(list, "mapdeform_1", "Capture and Align", params::kFolderTabs);
    params::addFolderParm(list, "geo_align", "Geometry Alignment", params::kFolderCollapsible);
    addMenu(list, kGeoControlAxis, "Forward Direction", kAxisMenu, 2);
    params::addFloatParm(list, kGeoAxisVector, "Forward Axis Vector", {0, 0, 1})
        .setRange(-1, 1, 0, 0)
        .hideWhen("{ geo_controlaxis != custom }");
    addMenu(list, kGeoControlUp, "Up Direction", kAxisMenu, 1);
    params::addFloatParm(list, kGeoUpVector, "Up Axis Vector", {0, 1, 0})
        .setRange(-1, 1, 0, 0)
        .hideWhen("{ geo_controlup != custom }");
    list.endFolder();
    declareCurveAlign(list);
    declareCapture(list);
    list.endFolder();
}

// A toggle sharing its row with the attribute name it enables.
void addOutput(params::ParmsList& list, const char* toggle, const char* label, const char* attrib,
               const char* attribLabel, const char* attribDefault, const char* disable) {
    // The toggle starts off, and the caller passes the condition that tests it. With outputupos at
    // 0, the name "curvepos" is kept but cannot be edited.
    params::ParmHandle t = params::addToggleParm(list, toggle, label, 0);
    t.joinNext().hideLabel();
    params::addStringParm(list, attrib, attribLabel, attribDefault).disableWhen(disable);
}

void declareAttributesTab(params::ParmsList& list) {
    params::addFolderParm(list, "mapdeform_2", "Attributes", params::kFolderTabs);
    params::addStringParm(list, "attribs", "Attributes to Transform", "*");
    params::addToggleParm(list, "recomputeN", "Recompute Affected Normals", 0);
    params::addToggleParm(list, "preserveNlength", "Preserve Normal Length", 1);
    addOutput(list, "outputupos", "Output Position Along Curve", "uposattrib", "Curve U Attribute",
              "curvepos", "{ outputupos == 0 }");
    addOutput(list, "outputcurvenum", "Output Curve Num", "curvenumattrib", "Curve Num Attribute", "curvenum",
              "{ outputcurvenum == 0 }");
    list.endFolder();
}

}  // namespace

// The group and piece matching controls come first and stay outside the tabs. The three tab
// folders then follow one another directly, each closed before the next opens, which keeps them
// siblings in one row of tabs; a parameter added between them would break that sequence.
void declareParms(params::ParmsList& list) {
    params::addStringParm(list, kGroup, "Group", "");
    addMenu(list, kGroupType, "Group Type", params::kElementClass, 1);
    params::addStringParm(list, kCurveGroup, "Curves", "");
    params::ParmHandle usePiece =
        params::addToggleParm(list, kUsePiece, "Match Geometry to Curves using Piece Attribute", 0);
    usePiece.joinNext().hideLabel();
    params::addStringParm(list, kPieceAttrib, "Piece Attribute", "name").disableWhen("{ usepiece == 0 }");
    declareMapDeformTab(list);
    declareCaptureAlignTab(list);
    declareAttributesTab(list);
}

}  // namespace zv::sops::deform
