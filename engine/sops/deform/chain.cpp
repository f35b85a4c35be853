/*
 * Builds chains of repeated pieces along curves. A cook turns the first input into aligned,
 * classified pieces, plans a sequence of classes and its placement on the curves of the second
 * input, and copies a piece library onto template points. With deformation on, the first mode
 * bends the copied chains afterwards, while the predeform mode bends a guide first and sets the
 * template points down on it. ChainStages runs the steps that need private nodes or path
 * deformation, and they communicate through attributes and groups whose names start with two
 * underscores, which are removed just before output. The steps must keep their order, because each
 * reads names or plan data left by an earlier one.
 */
#include "sops/deform/chain.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/container_to_string.h"
#include "core/element_selection.h"
#include "geo/deform/chain_classes.h"
#include "geo/deform/chain_copies.h"
#include "geo/deform/chain_curves.h"
#include "geo/deform/chain_library.h"
#include "geo/deform/chain_outputs.h"
#include "geo/deform/chain_pattern.h"
#include "geo/deform/chain_pieces.h"
#include "geo/deform/chain_pivots.h"
#include "geo/pathdeform/path_deform.h"
#include "geo/pathdeform/path_deform_setup.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/type_codes.h"
#include "nodes/stop_lookup.h"
#include "sops/attributes/attrib_promote.h"
#include "sops/cleanup/fuse.h"
#include "sops/copy/copy_to_points.h"
#include "sops/deform/chain_deform_settings.h"
#include "sops/deform/curve_deform_menus.h"
#include "sops/deform/path_deform_curves.h"
#include "sops/groups/group_create.h"
#include "sops/internal_node.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gd = geo::deform;
namespace pd = geo::pathdeform;
using sops::deform::ChainDeformRamps;
using sops::deform::chainDeformSettings;
using sops::deform::preparePathCurves;

// The names held as constants are those used both in the declarations and in later reads. The
// other parameters are spelled out as literals in both places, so a renamed parameter has to be
// changed in its declaration, in its reads and in the hide and disable conditions that mention it.
constexpr const char* kGeoClassMethod = "geoclassmethod";
constexpr const char* kClassAttrib = "classattrib";
constexpr const char* kNumWeights = "numweights";
// The "#" stands for the instance number: instanceName turns it into "piece1" for instance 1.
constexpr const char* kPiece = "piece#";
constexpr const char* kInitPieceWeights = "initpieceweights";
// Template point attributes that every copy takes over; Alpha and v follow
// in rows of their own.
constexpr const char* kCopiedAttribs =
    "*,^v,^Alpha,^N,^up,^pscale,^scale,^orient,^rot,^pivot,^trans,^transform";
// Compared with the raw values of "startbehavior" and "endbehavior", so it has to stay equal to
// the clip entry of kBehaviorMenu, which is declared elsewhere.
constexpr int64_t kClip = 2;

// Folder kinds as this operator stores them.
constexpr int kTab = 0;
constexpr int kSimple = 1;
constexpr int kCollapsible = 2;

// The condition holds in predeform mode. Given to hideWhen, it therefore leaves a parameter
// visible only while the pieces themselves are deformed along the curve.
constexpr const char* kNotPredeform = "{ globalmode == predeform }";
// Holds while deformation is off; it is given to disableWhen, so the mapping parameters stay
// visible but greyed out.
constexpr const char* kNoDeformation = "{ enabledeformation == 0 }";

// The constructor passes the lengths of both label arrays as plain numbers, 2 and 1, so an added
// label needs that number changed too.
const char* const kInputLabels[] = {"Geometry to Repeat", "Curves"};
const char* const kOutputLabels[] = {"Chained Geometry"};

// The numbers are what the cook tests, while the tokens are what the hide conditions compare.
// readModes takes any value above 0 as predeform.
constexpr MenuEntry kModeMenu[] = {{0, "postdeform", "Deform Along curve"},
                                   {1, "predeform", "Deform Between Pivots"}};
// Both the cook and the weight button treat any nonzero value as "attrib".
constexpr MenuEntry kClassMethodMenu[] = {{0, "connectivity", "By Connectivity"},
                                          {1, "attrib", "By Piece Attribute"}};
// readPatternSettings compares with 1 for the explicit count; any other value means fitting pieces
// to the curve.
constexpr MenuEntry kRepeatsMenu[] = {{0, "auto", "Fit Pieces Along Curve"},
                                      {1, "explicit", "Explicit Number"}};
// The value goes unchanged into ChainPatternSettings::repeat, and readModes passes 0 and 4 as its
// bounds, so a new entry needs the upper bound raised and support in planPattern.
constexpr MenuEntry kPatternMenu[] = {{0, "cycle", "Cycle"},
                                      {1, "classes", "Explicit Pattern"},
                                      {2, "random", "Random"},
                                      {3, "randweight", "Weighted Random"},
                                      {4, "randattrib", "Weighted Random from Attribute"}};
// ChainStages branches on these numbers: 2 has the seam group built from unshared edges, and 1 and
// 2 each choose a different match attribute in fuse().
constexpr MenuEntry kFuseMethodMenu[] = {{0, "bygroup", "By Group"},
                                         {1, "startendgroups", "By Start and End Groups"},
                                         {2, "unsharededge", "Along Unshared Edges"}};
constexpr MenuEntry kRigidMethodMenu[] = {{0, "rigidgroup", "By Rigidity Group"},
                                          {1, "pieceattrib", "By Piece Attribute"}};

// Makes a ramp of two keys, one at position 0 and one at position 1, both with the same
// interpolation. With first 0, last 1 and linear keys, the value at 0.25 is 0.25.
params::ParmHandle addRamp(params::ParmsList& list, const char* name, const char* label, double first,
                           double last, int32_t interp) {
    const params::Ramp::Key keys[] = {{0, first, interp}, {1, last, interp}};
    return params::addRampParm(list, name, label, keys, 2, 0, 1);
}

// These parameters are declared before a folder is opened, so they stay above the tabs.
void declareRoot(params::ParmsList& list) {
    params::addStringParm(list, "group", "Geometry Group", "");
    params::addStringParm(list, "curvegroup", "Curve Group", "");
    addMenu(list, "globalmode", "Mode", kModeMenu, 0);
}

// Adds its parameters to whichever folder is open, here the "Chain Pattern" tab, and opens none
// itself. Each joinNext puts the following parameter on the same row, so moving a declaration can
// break a row apart.
void declareMapping(params::ParmsList& list) {
    addMenu(list, kGeoClassMethod, "Find Pieces", kClassMethodMenu, 0).joinNext();
    params::addStringParm(list, kClassAttrib, "Piece Attribute", "class")
        .hideWhen("{ geoclassmethod != attrib }")
        .hideLabel();
    // The count and the fitting controls exclude each other: "numrepeats" shows only for the
    // explicit method, "curvelengthfrac" and "exactpatternlen" only for the automatic one.
    addMenu(list, "numrepeatsmethod", "Number of Pieces", kRepeatsMenu, 0).joinNext();
    params::addIntParm(list, "numrepeats", "Num Pieces", 5)
        .setRange(0, 10, 0, 0)
        .hideWhen("{ numrepeatsmethod != explicit }")
        .hideLabel();
    params::addFloatParm(list, "curvelengthfrac", "Fraction of Curve", 1)
        .setRange(0, 1, 0, 0)
        .hideWhen("{ numrepeatsmethod != auto }");
    params::addToggleParm(list, "exactpatternlen", "Only Repeat Full Pattern", 0)
        .hideWhen("{ numrepeatsmethod != auto }");
    const double one = 1;
    params::addFloatParm(list, "uniformscale", "Uniform Piece Scale", &one, 1)
        .setRange(0, 10, 1, 0)
        .joinNext();
    // readPatternSettings hands the attribute name on whenever this menu is nonzero, without
    // telling the entries apart.
    addMenu(list, "uniformscaleoverride", "Enable Attribute Scale", sops::deform::kAttribScaleMenu, 0)
        .hideLabel();
    params::addStringParm(list, "uniformscaleattrib", "Uniform Scale Attribute", "uniformscale")
        .hideWhen("{ uniformscaleoverride == off }");
    params::addSeparatorParm(list, "sepparm");
    // Off means different things in the two modes: the copied chains are left unbent, or the pivot
    // guide is used as built, without being bent first.
    params::addToggleParm(list, "enabledeformation", "Enable Deformation", 1);
    addMenu(list, "maplengthunit", "Map Length Using", sops::deform::kEndUnitMenu, 1)
        .disableWhen(kNoDeformation)
        .joinNext();
    params::addFloatParm(list, "endpos", "Map Length", 1)
        .setRange(0, 1, 0, 0)
        .disableWhen(kNoDeformation)
        .joinNext()
        .hideLabel();
    params::addToggleParm(list, "endposoverride", "Override", 0).disableWhen(kNoDeformation);
    params::addStringParm(list, "endposattrib", "Pos End Attrib", "endpos")
        .disableWhen(kNoDeformation)
        .hideWhen("{ endposoverride == 0 }");
    addMenu(list, "posoffsetunit", "Offset Position Using", sops::deform::kOffsetUnitMenu, 0)
        .disableWhen(kNoDeformation)
        .joinNext();
    params::addFloatParm(list, "posoffset", "Position Offset", 0)
        .setRange(0, 1, 0, 0)
        .disableWhen(kNoDeformation)
        .joinNext()
        .hideLabel();
    params::addToggleParm(list, "posoffsetoverride", "Override", 0).disableWhen(kNoDeformation);
    params::addStringParm(list, "posoffsetattrib", "Pos Offset Attrib", "posoffset")
        .disableWhen(kNoDeformation)
        .hideWhen("{ posoffsetoverride == 0 }");
    // Only deformAlongCurves reads the two end behaviours, and predeform mode never calls it, so
    // they are hidden there.
    params::addSeparatorParm(list, "sepparm8").hideWhen(kNotPredeform);
    addMenu(list, "startbehavior", "Start Behavior", sops::deform::kBehaviorMenu, 0)
        .disableWhen(kNoDeformation)
        .hideWhen(kNotPredeform);
    addMenu(list, "endbehavior", "End Behavior", sops::deform::kBehaviorMenu, 0)
        .disableWhen(kNoDeformation)
        .hideWhen(kNotPredeform);
    params::addSeparatorParm(list, "sepparm6");
}

// Opens "folder2" with "folder1" nested inside it and closes both at the end, so the caller's
// folder is the open one again on return.
void declarePattern(params::ParmsList& list) {
    params::addFolderParm(list, "folder2", "Pattern", kSimple);
    addMenu(list, "repeatpatterntype", "Repeat Pattern", kPatternMenu, 0);
    params::addStringParm(list, "classpattern", "Class Pattern", "")
        .hideWhen("{ repeatpatterntype != classes }");
    // Tests inside one pair of braces have to hold together. The seed is hidden only when the type
    // is none of the three random ones; if one test were enough, it would always be hidden, since
    // a value can't equal all three tokens.
    params::addIntParm(list, "seed", "Seed", 0)
        .setRange(0, 10, 0, 0)
        .hideWhen(
            "{ repeatpatterntype != random repeatpatterntype != randweight repeatpatterntype != randattrib "
            "}");
    params::addStringParm(list, "weightattrib", "Weight Attrib", "weight")
        .hideWhen("{ repeatpatterntype != randattrib }");
    params::addIntParm(list, "patternoffset", "Offset", 0)
        .setRange(-5, 5, 0, 0)
        .hideWhen("{ repeatpatterntype != cycle repeatpatterntype != classes }");
    params::addButtonParm(list, kInitPieceWeights, "Initialize Weights")
        .hideWhen("{ repeatpatterntype != randweight }");
    // Each instance holds a class name and its weight. readPatternSettings reads them back by
    // number starting at 1, and the button above sets the instance count and the names.
    params::beginMultiparm(list, kNumWeights, "Number of Pieces", 0, 1)
        .hideWhen("{ repeatpatterntype != randweight }");
    params::addStringParm(list, "piece#", "Piece", "#").joinNext();
    params::addFloatParm(list, "weight#", "Weight", 1).setRange(0, 2, 0, 0);
    list.endMultiparm();
    params::addFolderParm(list, "folder1", "Ends", kCollapsible);
    params::addToggleParm(list, "usestartcap", "Use Start Cap", 0).joinNext().hideLabel();
    params::addStringParm(list, "startcapclass", "Start Cap Piece", "0").disableWhen("{ usestartcap == 0 }");
    params::addToggleParm(list, "useendcap", "Use End Cap", 0).joinNext().hideLabel();
    params::addStringParm(list, "endcapclass", "End Cap Piece", "0").disableWhen("{ useendcap == 0 }");
    // Both tests share one pair of braces, so this is disabled only when neither cap is in use.
    params::addToggleParm(list, "ignorestartend", "Exclude End Pieces from Pattern", 1)
        .disableWhen("{ usestartcap == 0 useendcap == 0 }");
    params::addToggleParm(list, "excludeendscapture", "Do Not Deform End Pieces", 0)
        .disableWhen("{ usestartcap == 0 useendcap == 0 }")
        .hideWhen(kNotPredeform);
    list.endFolder();
    list.endFolder();
}

// The toggle sits outside the folder it disables, so it can still be switched back on.
void declareFusing(params::ParmsList& list) {
    params::addToggleParm(list, "fuserepeats", "Enable Fusing", 1);
    params::addFolderParm(list, "folder2_2", "Fusing Repeated Geometry", kSimple)
        .disableWhen("{ fuserepeats == 0 }");
    params::addFloatParm(list, "tol3d", "Snap Distance", 0.001).setRange(0.001, 10, 0, 0);
    // The default, 2, needs no group names from the user, because unsharedEdgeGroup works out the
    // seam points from the geometry.
    addMenu(list, "fusemethod", "Fuse Method", kFuseMethodMenu, 2);
    params::addStringParm(list, "fusegroup", "Fuse Group", "").hideWhen("{ fusemethod != bygroup }");
    params::addStringParm(list, "fusestartgroup", "Fuse Start Group", "")
        .hideWhen("{ fusemethod != startendgroups }");
    params::addStringParm(list, "fuseendgroup", "Fuse End Group", "")
        .hideWhen("{ fusemethod != startendgroups }");
    list.endFolder();
}

void declareTaperAndRotate(params::ParmsList& list) {
    params::addToggleParm(list, "taper_enable", "Enable Taper", 0);
    params::addFolderParm(list, "taperfolder", "Taper", kSimple).disableWhen("{ taper_enable == 0 }");
    params::addFloatParm(list, "taper_factor", "Base Scale Factor", 1).setRange(0, 2, 0, 0).joinNext();
    addMenu(list, "taper_attribscale", "Enable Attribute Scale", sops::deform::kAttribScaleMenu, 0)
        .hideLabel();
    params::addStringParm(list, "taper_curveattrib", "Curve Attribute", "taper_attrib")
        .hideWhen("{ taper_attribscale == off }");
    params::addToggleParm(list, "taper_enableramp", "Enable Scale Ramp", 0);
    // Both keys hold 1, so switching the ramp on starts from a constant curve. The ramp has its
    // own test of the folder's toggle next to the test of its own switch.
    addRamp(list, "taper_ramp", "Scale Ramp", 1, 1, params::kRampLinear)
        .disableWhen("{ taper_enable == 0 } { taper_enableramp == 0 }");
    list.endFolder();
    params::addToggleParm(list, "rotate_enable", "Enable Rotation", 0);
    params::addFolderParm(list, "rotatefolder", "Rotate", kSimple).disableWhen("{ rotate_enable == 0 }");
    params::addFloatParm(list, "rotate_angle", "Base Rotation", 0).setRange(-360, 360, 0, 0).joinNext();
    addMenu(list, "rotate_attribscale", "Enable Attribute Scale", sops::deform::kScaleMenu, 0).hideLabel();
    params::addStringParm(list, "rotate_curveattrib", "Curve Attribute", "rotate_attrib")
        .hideWhen("{ rotate_attribscale == off }");
    params::addToggleParm(list, "rotate_enableramp", "Enable Rotation Scale Ramp", 0);
    // Starts as a straight rise from 0 at the beginning to 1 at the end, unlike the constant taper
    // ramp.
    addRamp(list, "rotate_ramp", "Rotation Scale Ramp", 0, 1, params::kRampLinear)
        .disableWhen("{ rotate_enable == 0 } { rotate_enableramp == 0 }");
    list.endFolder();
}

// Leaves "folder3" open on return; declareChainPattern closes it. Hiding the folder in predeform
// mode changes the interface only, since readModes reads "enablerigidity" in both modes.
void declareRigidity(params::ParmsList& list) {
    // Separate pairs of braces are alternatives: the softening details disappear when softening is
    // off or when the method is not the rigidity group.
    constexpr const char* kSoftenHidden = "{ soften_enable == 0 } { rigidmethod != rigidgroup }";
    params::addToggleParm(list, "enablerigidity", "Enable Rigidity", 0);
    params::addFolderParm(list, "folder3", "Rigidity", kSimple)
        .hideWhen(kNotPredeform)
        .disableWhen("{ enablerigidity == 0 }");
    addMenu(list, "rigidmethod", "Constraint Method", kRigidMethodMenu, 0);
    params::addStringParm(list, "rigidprims", "Rigid Prims", "").hideWhen("{ rigidmethod != rigidgroup }");
    params::addStringParm(list, "rigidpieceattrib", "Piece Attribute", "name")
        .hideWhen("{ rigidmethod != pieceattrib }");
    params::addSeparatorParm(list, "sepparm3").hideWhen("{ rigidmethod != rigidgroup }");
    params::addToggleParm(list, "soften_enable", "Enable Stretch Softening", 0)
        .hideWhen("{ rigidmethod != rigidgroup }");
    addMenu(list, "soften_metric", "Soften Distance Metric", sops::deform::kSoftenMetricMenu, 0)
        .hideWhen(kSoftenHidden);
    params::addFloatParm(list, "soften_radius", "Soften Radius", 1)
        .setRange(0, 10, 0, 0)
        .hideWhen(kSoftenHidden);
    params::addToggleParm(list, "soften_enableramp", "Enable Falloff Ramp", 0).hideWhen(kSoftenHidden);
    // Falls from 1 at position 0 to 0 at position 1. It repeats the soften conditions in full
    // because it needs one more alternative, the ramp's own switch.
    addRamp(list, "soften_fallofframp", "Soften Falloff", 1, 0, params::kRampMonotoneCubic)
        .disableWhen("{ enablerigidity == 0 }")
        .hideWhen("{ soften_enableramp == 0 } { soften_enable == 0 } { rigidmethod != rigidgroup }");
    params::addSeparatorParm(list, "sepparm2");
    params::addToggleParm(list, "rigid_allowstretch", "Allow Rigid Geometry to Stretch", 1);
    params::addToggleParm(list, "rigid_enablemask", "Enable Rigidity Mask", 0);
    params::addFloatParm(list, "rigid_basemask", "Base Rigidity Mask", 1)
        .setRange(0, 1, 0, 0)
        .hideWhen("{ rigid_enablemask == 0 }")
        .joinNext();
    addMenu(list, "rigid_maskattribscale", "Enable Attribute Scale", sops::deform::kMaskScaleMenu, 0)
        .hideWhen("{ rigid_enablemask == 0 }")
        .hideLabel();
    params::addStringParm(list, "rigid_maskgeoattrib", "Geometry Attribute", "rigid_mask_attrib")
        .hideWhen("{ rigid_enablemask == 0 } { rigid_maskattribscale == off }");
}

// Calls the section functions in the order the parameters are to appear, and owns the tab and the
// "Deformations" folder around them.
void declareChainPattern(params::ParmsList& list) {
    params::addFolderParm(list, "folder0", "Chain Pattern", kTab);
    declareMapping(list);
    declarePattern(list);
    declareFusing(list);
    params::addSeparatorParm(list, "sepparm5");
    params::addFolderParm(list, "folder2_1", "Deformations", kCollapsible);
    declareTaperAndRotate(list);
    declareRigidity(list);
    // Three closings match two openings here: the first ends "folder3", left open by
    // declareRigidity, the second "folder2_1" and the third the tab "folder0". If declareRigidity
    // is made to close its own folder, one of these has to go.
    list.endFolder();
    list.endFolder();
    list.endFolder();
}

void declareAlignment(params::ParmsList& list) {
    params::addFolderParm(list, "folder0_1", "Alignment", kTab);
    params::addFolderParm(list, "geo_align2", "Geometry Alignment", kCollapsible);
    // The defaults of the two axis menus, 2 here and 1 for the up direction, are repeated as the
    // fallbacks given to readAxisParm in ChainStages::pieces; keep them in step.
    addMenu(list, "geo_controlaxis", "Forward Direction", sops::deform::kAxisMenu, 2);
    params::addFloatParm(list, "geo_axisvector", "Forward Axis Vector", {0, 0, 1})
        .setRange(-1, 1, 0, 0)
        .hideWhen("{ geo_controlaxis != custom }");
    addMenu(list, "geo_controlup", "Up Direction", sops::deform::kAxisMenu, 1);
    params::addFloatParm(list, "geo_upvector", "Up Axis Vector", {0, 1, 0})
        .setRange(-1, 1, 0, 0)
        .hideWhen("{ geo_controlup != custom }");
    // Hidden in predeform mode because pivotTemplatePoints switches centering off whatever is set
    // here.
    params::addToggleParm(list, "geo_centeroncurve", "Center Geometry on Curve", 1).hideWhen(kNotPredeform);
    params::addSeparatorParm(list, "sepparm7");
    params::addStringParm(list, "boundsgroup", "Bounds Group", "");
    params::addFloatParm(list, "piecespacing", "Piece Spacing", 0).setRange(-1, 1, 0, 0);
    params::addFloatParm(list, "piecerotation", "Piece Rotation", 0).setRange(0, 10, 0, 0);
    list.endFolder();
    params::addFolderParm(list, "curve_align2", "Curve Alignment", kCollapsible);
    addMenu(list, "curve_controlup", "Curve Up Control", sops::deform::kCurveUpMenu, 2);
    params::addFloatParm(list, "curve_upcustom", "Curve Up Vector", {0, 1, 0})
        .setRange(-1, 1, 0, 0)
        .hideWhen("{ curve_controlup != custom }");
    params::addToggleParm(list, "curve_orientpointattribs", "Orient Using Point Attributes", 1);
    list.endFolder();
    list.endFolder();
}

// Each of the three optional outputs is a toggle paired with the attribute name it writes; the
// name is read only when its toggle is on.
void declareAttributes(params::ParmsList& list) {
    params::addFolderParm(list, "folder0_2", "Attributes", kTab);
    params::addStringParm(list, "attribs", "Attributes to Transform", "*");
    params::addToggleParm(list, "recomputeN", "Recompute Affected Normals", 0);
    params::addToggleParm(list, "preserveNlength", "Preserve Normal Length", 1);
    params::addToggleParm(list, "outputupos", "Output Position Along Curve", 0).joinNext().hideLabel();
    params::addStringParm(list, "uposattrib", "Position Along Curve Attribute", "curvepos")
        .disableWhen("{ outputupos == 0 }");
    params::addToggleParm(list, "outputspotidx", "Output Index Along Curve", 0).joinNext().hideLabel();
    params::addStringParm(list, "spotidx", "Index Along Curve Attrib", "index")
        .disableWhen("{ outputspotidx == 0 }");
    params::addToggleParm(list, "outputcurvenum", "Output Curve Number", 0).joinNext().hideLabel();
    params::addStringParm(list, "curvenumattrib", "Curve Number Attribute", "curvenum")
        .disableWhen("{ outputcurvenum == 0 }");
    list.endFolder();
}

// The order of the calls is the order in which the parameters are declared, and so the order of
// the three tabs.
void declareParms(params::ParmsList& list) {
    declareRoot(list);
    declareChainPattern(list);
    declareAlignment(list);
    declareAttributes(list);
}

// The texts of component 0 of every element of the class attribute, in
// order and once each: a point attribute before a primitive one.
void namesByAttribute(const geo::Detail& geo, const TrackedString& name,
                      TrackedVector<TrackedString>& names) {
    // Points are tried first, the same order as in ChainStages::classes, so the button lists names
    // from the attribute that the cook will classify by. The count has to change together with the
    // owner.
    const geo::Attribute* attribute = geo.findAttribute(geo::AttributeOwner::Point, name);
    int64_t count = geo.pointCount();
    if (!attribute) {
        attribute = geo.findAttribute(geo::AttributeOwner::Primitive, name);
        count = geo.primitiveCount();
    }
    // With no such attribute the list stays empty, and pressButton then asks for zero weight
    // instances.
    if (!attribute) {
        return;
    }
    names.reserve(static_cast<size_t>(count));
    for (int64_t e = 0; e < count; ++e) {
        names.push_back(gd::attributeValueText(*geo.strings(), *attribute, e));
    }
    // Strings sort as text, which puts "10" before "9".
    if (attribute->storage == geo::Storage::String) {
        std::sort(names.begin(), names.end());
    } else {
        // Numbers are held as text here, so they are converted back for the comparison; this puts
        // "9" before "10".
        std::stable_sort(names.begin(), names.end(), [](const TrackedString& a, const TrackedString& b) {
            return std::strtoll(a.c_str(), nullptr, 10) < std::strtoll(b.c_str(), nullptr, 10);
        });
    }
    // unique drops only equal neighbours, which is why the sort has to come first: "1", "0", "1"
    // becomes "0", "1", "1" and then "0", "1".
    names.erase(std::unique(names.begin(), names.end()), names.end());
}

// Turns connectivity class numbers into the texts "0" up to the highest class. Classes 0, 0, 1, 2
// give "0", "1", "2"; with no classes at all, last is -1 and the loop adds nothing.
void namesByConnectivity(const geo::Detail& geo, TrackedVector<TrackedString>& names) {
    TrackedVector<int32_t> classes;
    gd::connectivityClasses(geo, classes);
    const int32_t last = classes.empty() ? -1 : *std::max_element(classes.begin(), classes.end());
    for (int32_t k = 0; k <= last; ++k) {
        names.push_back(toString(k));
    }
}

// The switches and menus that choose how the cook runs: the global mode
// (deforming the template points instead of the pieces), pattern repetition,
// fusing, rigidity and deformation.
struct ChainModes {
    bool predeform = false;
    // A value of kPatternMenu, 0 to 4.
    int32_t repeat = 0;
    // A value of kFuseMethodMenu, 0 to 2. It matters before fusing too, since it decides how the
    // seam groups are made.
    int32_t fuseMethod = 0;
    bool rigidity = false;
    // True when the constraint method is the piece attribute. The rigid piece names are written
    // and made unique only if rigidity is on as well.
    bool pieceAttribute = false;
    bool deformation = false;
};

// Reads the switches once at the start of a cook, so that every stage works from the same values.
// The bounds given to readMenu are the first and last values of the two menus.
ChainModes readModes(const params::ParmsList& list) {
    ChainModes m;
    m.predeform = params::readInt(list, "globalmode") > 0;
    m.repeat = static_cast<int32_t>(params::readMenu(list, "repeatpatterntype", 0, 4));
    m.fuseMethod = static_cast<int32_t>(params::readMenu(list, "fusemethod", 0, 2));
    m.rigidity = params::readToggle(list, "enablerigidity");
    m.pieceAttribute = params::readInt(list, "rigidmethod") > 0;
    m.deformation = params::readToggle(list, "enabledeformation");
    return m;
}

math::Vec3<float> readAxisParm(const params::ParmsList& list, const char* menu, const char* vector,
                               int32_t fallback) {
    const params::Parm* parm = list.findParm(menu);
    // A menu parameter that is missing, empty or not integer-valued gives the X axis; the fallback
    // argument plays a part only in axisOfMenu.
    if (!parm || parm->size < 1 || !params::isIntegerValued(parm->type)) {
        return {1, 0, 0};
    }
    const params::Parm* v = list.findParm(vector);
    const math::Vec3<float> custom{params::readSingle(v), params::readSingle(v, 1), params::readSingle(v, 2)};
    return gd::axisOfMenu(params::readInt(parm), custom, fallback);
}

// The working stages of one cook; false leaves the failure text in `error`.
class ChainStages {
public:
    // Keeps references to the parameter list, the error text and the stop, and plain pointers to
    // the strings and the scratch, so all of them have to outlive this object. In cook the error
    // text is the node's own, which is why a failed stage can be reported with errorText().
    ChainStages(uint32_t id, StringsTable* strings, const params::ParmsList& list,
                geo::PatternScratch* scratch, TrackedString& error, const CookStop& stop)
        : id_(id),
          strings_(strings),
          list_(list),
          scratch_(scratch),
          error_(error),
          stop_(stop),
          lookup_(stop) {}

    // Resolves all group patterns at once on a copy of the input, before primitives are removed.
    // The patterns therefore refer to the user's geometry, and the resulting groups travel with
    // the pieces through extraction. A rejected pattern returns false with its message in error_.
    bool workingGroups(geo::Detail& copy, const ChainModes& m) {
        gd::ChainGroupPatterns patterns;
        patterns.rigid = params::readText(list_, "rigidprims");
        patterns.pieces = params::readText(list_, "group");
        patterns.bounds = params::readText(list_, "boundsgroup");
        patterns.fuse = params::readText(list_, "fusegroup");
        patterns.fuseStart = params::readText(list_, "fusestartgroup");
        patterns.fuseEnd = params::readText(list_, "fuseendgroup");
        return gd::addWorkingGroups(copy, patterns, m.fuseMethod, m.rigidity, scratch_, error_);
    }

    // Collects the boundary edges of the extracted pieces in "__fuse_group", the same group name
    // that fuse() queries. Running it after extraction matters: an edge shared with a primitive
    // that was left out counts as unshared here, though it was shared in the input.
    bool unsharedEdgeGroup(geo::Detail& pieces) {
        InternalNode<GroupCreate> inner(id_, strings_, 1);
        inner.node.setNodeLookup(&lookup_);
        inner.setInput(0, pieces);
        inner.setString("groupname", 0, "__fuse_group");
        inner.setInt("grouptype", 0, 1);
        inner.setToggle("groupbase", 0, false);
        // The base group is off and edges are on, so unshared edges alone decide membership.
        inner.setToggle("groupedges", 0, true);
        inner.setToggle("unshared", 0, true);
        return inner.cookInto(pieces, error_);
    }

    // Moves an attribute between element classes with a private node, replacing the geometry it is
    // given. In the class codes used by the callers, 1 is primitive and 2 is point.
    bool promote(geo::Detail& pieces, const char* name, int32_t from, int32_t to, int32_t method) {
        InternalNode<AttribPromote> inner(id_, strings_, 1);
        inner.node.setNodeLookup(&lookup_);
        inner.setInput(0, pieces);
        inner.setString("inname", 0, name);
        inner.setInt("inclass", 0, from);
        inner.setInt("outclass", 0, to);
        // A negative method leaves the node's default in force.
        if (method >= 0) {
            inner.setInt("method", 0, method);
        }
        return inner.cookInto(pieces, error_);
    }

    // Primitive names are promoted to the points.
    bool rigidNames(geo::Detail& pieces) {
        const TrackedString& name = params::readText(list_, "rigidpieceattrib");
        // Names found on points are already where they are wanted, so the short circuit skips the
        // promotion. Otherwise they go from primitives to points, and a failure there becomes the
        // result.
        return gd::writeRigidPieceNames(pieces, name, stop_) == geo::AttributeOwner::Point ||
               promote(pieces, "__rigid_piece", 1, 2, 8);
    }

    // Gives each primitive an integer "__class", which later selects the piece to copy. The class
    // comes either from connectivity or from the user's attribute; map is handed on only in the
    // attribute case, and byAttribute tells the planner which of the two happened.
    bool classes(geo::Detail& pieces, gd::ChainClassMap& map, bool& byAttribute) {
        using geo::AttributeOwner;
        gd::findOrCreateIntAttribute(pieces, AttributeOwner::Primitive, "__class");
        byAttribute = params::readInt(list_, kGeoClassMethod) != 0;
        if (!byAttribute) {
            gd::classesByConnectivity(pieces, stop_);
            return true;
        }
        const TrackedString& name = params::readText(list_, kClassAttrib);
        // A point attribute wins over a primitive one of the same name, as in namesByAttribute.
        if (const geo::Attribute* a = pieces.findAttribute(AttributeOwner::Point, name)) {
            gd::classesByAttribute(pieces, AttributeOwner::Point, a, map, stop_);
            // Classes read from points were written to points, but they are needed on primitives,
            // so the class and its raw counterpart are both promoted. The second promotion is
            // skipped if the first one fails.
            return promote(pieces, "__class", 2, 1, -1) && promote(pieces, "__class_raw", 2, 1, -1);
        }
        gd::classesByAttribute(pieces, AttributeOwner::Primitive,
                               pieces.findAttribute(AttributeOwner::Primitive, name), map, stop_);
        return true;
    }

    // Turns the input into the pieces the planner works on: selected primitives only, turned into
    // the chain's frame, and classified. The working groups come first because extraction reads
    // one of them, and the classes come last so that connectivity is judged on the extracted
    // primitives alone.
    bool pieces(const geo::Detail& input, const ChainModes& m, geo::Detail& pieces, gd::ChainClassMap& map,
                bool& byAttribute) {
        {
            // The full copy lives only in this block, so its memory is released before the
            // remaining stages run.
            geo::Detail copy(strings_);
            copy = input;
            if (!workingGroups(copy, m)) {
                return false;
            }
            stop_.check();
            // Relies on workingGroups having made "__tmp_group" whenever it returns true; the
            // result of find is dereferenced without a test.
            gd::extractPrimitiveGroup(pieces, copy, *copy.groupTables[2].find("__tmp_group"), stop_);
        }
        stop_.check();
        if (m.fuseMethod == 2 && !unsharedEdgeGroup(pieces)) {
            return false;
        }
        stop_.check();
        const math::Vec3<float> forward = readAxisParm(list_, "geo_controlaxis", "geo_axisvector", 2);
        const math::Vec3<float> up = readAxisParm(list_, "geo_controlup", "geo_upvector", 1);
        // The pieces are turned before they are planned and copied, so everything downstream can
        // assume chains that run straight along Z. Attributes matching "attribs" are handed over
        // to follow the turn.
        gd::applyPieceFrame(
            pieces, gd::pieceFrame(forward, up), std::string(params::readText(list_, "attribs")),
            params::readToggle(list_, "preserveNlength"), params::readToggle(list_, "recomputeN"), stop_);
        // Rigid names are needed only for the piece attribute method; the other method uses the
        // group made in workingGroups.
        if (m.rigidity && m.pieceAttribute && !rigidNames(pieces)) {
            return false;
        }
        stop_.check();
        return classes(pieces, map, byAttribute);
    }

    // The library's pieces copied onto the template points, each point
    // taking the piece of its own "__class".
    bool copies(const geo::Detail& library, const geo::Detail& points, geo::Detail& result) {
        // Input 0 is what gets copied and input 1 is where the copies go. Matching on "__class" is
        // what turns a library of different pieces into the planned sequence: a point with class 2
        // receives the piece of class 2.
        InternalNode<CopyToPoints> inner(id_, strings_, 2);
        inner.node.setNodeLookup(&lookup_);
        inner.setInput(0, library);
        inner.setInput(1, points);
        inner.setToggle("useidattrib", 0, true);
        inner.setString("idattrib", 0, "__class");
        // The three rows have to exist before their numbered fields can be set. The first row
        // keeps its default method and excludes Alpha and v by pattern, so those two are handled
        // only by rows 2 and 3, each with its own method.
        inner.setInstanceCount("targetattribs", 3);
        inner.setString("applyattribs1", 0, kCopiedAttribs);
        inner.setNumeric("applymethod2", 0, 2);
        inner.setString("applyattribs2", 0, "Alpha");
        inner.setNumeric("applymethod3", 0, 3);
        inner.setString("applyattribs3", 0, "v");
        return inner.cookInto(result, error_);
    }

    // The straight chains along Z bent onto their curves, each mapped over
    // its capture range; regrouped by curve when an end clips.
    bool deformAlongCurves(geo::Detail& result, const geo::Detail& curves, const gd::ChainPlan& plan,
                           const ChainModes& m) {
        using geo::AttributeOwner;
        // The deformation gets a copy without "__class", while result still carries the attribute
        // when writeCaptureRanges is called below.
        geo::Detail input(strings_);
        input = result;
        input.attributes(AttributeOwner::Point).remove("__class");
        input.attributes(AttributeOwner::Primitive).remove("__class");
        // The curves are const and are needed unchanged by the caller, so the capture ranges are
        // worked out on a private copy, which is then the one to bend along.
        geo::Detail capture(strings_);
        capture = curves;
        gd::writeCaptureRanges(result, capture, plan, params::readToggle(list_, "excludeendscapture"));
        ChainDeformRamps ramps;
        // Starts from the settings both modes share and then adds those that apply only to bending
        // whole chains.
        pd::PathDeformSettings settings = chainDeformSettings(list_, m.pieceAttribute, ramps);
        settings.startBehavior = params::readInt(list_, "startbehavior");
        settings.endBehavior = params::readInt(list_, "endbehavior");
        settings.rigid.enable = m.rigidity;
        // The working names, not the user's attribute: cook has made them differ between copies by
        // now, so that two copies of one piece are not held together as a single rigid piece.
        settings.rigid.pieceAttrib = "__rigid_piece";
        settings.origin.centerOnCurve = params::readToggle(list_, "geo_centeroncurve");
        // The capture ranges are distances along the straight chain, taken from the two working
        // attributes named below, so each curve can capture a chain of its own length.
        settings.ranges.captureInDistance = true;
        settings.ranges.captureStart = {0, true, "__capture_start"};
        settings.ranges.captureEnd = {0, true, "__capture_end"};
        settings.attribs = params::readText(list_, "attribs");
        settings.recomputeNormals = params::readToggle(list_, "recomputeN");
        settings.preserveNormalLength = params::readToggle(list_, "preserveNlength");
        settings.outputUpos = params::readToggle(list_, "outputupos");
        settings.uposAttrib = params::readText(list_, "uposattrib");
        if (!bend(result, input, capture, settings)) {
            return false;
        }
        if (params::readInt(list_, "startbehavior") == kClip ||
            params::readInt(list_, "endbehavior") == kClip) {
            gd::regroupByCurve(result);
        }
        return true;
    }

    // The seams of "__fuse_group" fused within tol3d; with start and end
    // groups only an end fuses with a start, along unshared edges only points
    // of copies at different indices.
    bool fuse(geo::Detail& result, const ChainModes& m) {
        // Runs on the finished chain, so "tol3d" is a distance in the final, bent shape.
        InternalNode<Fuse> inner(id_, strings_, 1);
        inner.node.setNodeLookup(&lookup_);
        inner.setInput(0, result);
        inner.setString("querygroup", 0, "__fuse_group");
        inner.setFloat("tol3d", 0, params::readSingle(list_, "tol3d"));
        if (m.fuseMethod == 2) {
            inner.setNumeric("algorithm", 0, 1);
        }
        // Fusing by group uses no match attribute, so any two points of the group within the
        // distance may fuse.
        if (m.fuseMethod != 0) {
            inner.setToggle("usematchattrib", 0, true);
            // For unshared edges the copy index is compared: points of copies 3 and 4 may join at
            // their seam, but two points of copy 3 may not, so a small piece does not collapse
            // into itself.
            inner.setString("matchattrib", 0, m.fuseMethod == 1 ? "__fuse_match_attrib" : "__index");
            inner.setNumeric("matchtype", 0, 1);
        }
        return inner.cookInto(result, error_);
    }

    // The template points set down between the pivots of the guide, bent
    // along the curves when deformation is on.
    bool pivotTemplatePoints(const gd::ChainPlan& plan, const geo::Detail& curves, const ChainModes& m,
                             geo::Detail& points) {
        // The guide is geometry that carries the pivots of the planned chain. Bending it instead
        // of the pieces gives template points that follow the curve while the copies placed on
        // them keep their own shape.
        geo::Detail guide(strings_);
        gd::ChainPivots pivots;
        gd::buildPivotGuide(plan, guide, pivots);
        if (m.deformation) {
            ChainDeformRamps ramps;
            pd::PathDeformSettings settings = chainDeformSettings(list_, m.pieceAttribute, ramps);
            // These values replace whatever the shared settings hold: pivots have to land on the
            // curve itself, and the position along the curve is always recorded in a working
            // attribute for buildPivotTemplatePoints.
            settings.origin.centerOnCurve = false;
            settings.preserveNormalLength = false;
            settings.outputUpos = true;
            settings.uposAttrib = "__curveu";
            // The guide is both input and result; that works because bend assigns the result only
            // after the deformation has finished.
            if (!bend(guide, guide, curves, settings)) {
                return false;
            }
        }
        // There is a position along the curve only when the guide was bent, so the user's
        // attribute name is passed on only then.
        const bool upos = m.deformation && params::readToggle(list_, "outputupos");
        gd::buildPivotTemplatePoints(
            plan, pivots, guide, m.deformation,
            upos ? std::string_view(params::readText(list_, "uposattrib")) : std::string_view(), points);
        return true;
    }

private:
    // input bent along the curves into result; false leaves the
    // deformation's message in error.
    bool bend(geo::Detail& result, const geo::Detail& input, const geo::Detail& curves,
              const pd::PathDeformSettings& settings) {
        // The size test comes first, before scratch memory is filled or curves are prepared.
        if (pd::tooManyElements(input.pointCount(), input.vertexCount())) {
            error_ = "Too many elements.";
            return false;
        }
        // preparePathCurves fills this scratch from the curves and deformAlongCurves reads it, so
        // the two calls have to share it and keep this order.
        pd::PathDeformScratch scratch(strings_);
        if (!preparePathCurves(scratch, curves, settings.curves, &error_, scratch_, id_, strings_, stop_)) {
            return false;
        }
        // Working into a separate detail lets a caller pass the same geometry as input and result,
        // and leaves result untouched when the deformation fails.
        geo::Detail deformed(strings_);
        if (!pd::deformAlongCurves(deformed, input, scratch, settings, scratch_, error_, stop_)) {
            return false;
        }
        result = deformed;
        return true;
    }

    uint32_t id_;
    StringsTable* strings_;
    const params::ParmsList& list_;
    geo::PatternScratch* scratch_;
    TrackedString& error_;
    const CookStop& stop_;
    // The private nodes' lookup: they see the cook's stop.
    StopLookup lookup_;
};

// Copies the pattern, cap, spacing and scale parameters into the one structure that both planning
// steps read. The class map is kept as a pointer, so the map has to outlive the settings; in cook
// it is declared before them.
gd::ChainPatternSettings readPatternSettings(const params::ParmsList& list, const ChainModes& m,
                                             bool byAttribute, const gd::ChainClassMap* map) {
    gd::ChainPatternSettings s;
    s.repeat = m.repeat;
    s.byAttribute = byAttribute;
    s.classMap = map;
    s.weightAttrib = params::readText(list, "weightattrib");
    s.classPattern = params::readText(list, "classpattern");
    // A negative count is treated as zero.
    const int64_t weights = std::max<int64_t>(params::readInt(list, kNumWeights), 0);
    // Instances are numbered from 1, so a count of 2 reads "piece1" with "weight1" and "piece2"
    // with "weight2", in that order.
    for (int64_t i = 1; i <= weights; ++i) {
        const int32_t n = static_cast<int32_t>(i);
        s.weights.push_back({params::readText(list, params::instanceName(kPiece, n).c_str()),
                             params::readSingle(list, params::instanceName("weight#", n).c_str())});
    }
    s.pieceSpacing = params::readSingle(list, "piecespacing");
    s.useStartCap = params::readToggle(list, "usestartcap");
    s.useEndCap = params::readToggle(list, "useendcap");
    s.ignoreStartEnd = params::readToggle(list, "ignorestartend");
    s.startCapClass = params::readText(list, "startcapclass");
    s.endCapClass = params::readText(list, "endcapclass");
    s.explicitCount = params::readInt(list, "numrepeatsmethod") == 1;
    s.numRepeats = params::readInt(list, "numrepeats");
    s.exactPatternLength = params::readToggle(list, "exactpatternlen");
    s.patternOffset = params::readInt(list, "patternoffset");
    s.curveLengthFraction = params::readSingle(list, "curvelengthfrac");
    // The attribute name stays unset when the menu is off; the base scale is passed on either way.
    if (params::readInt(list, "uniformscaleoverride") != 0) {
        s.scaleAttrib = params::readText(list, "uniformscaleattrib");
    }
    s.uniformScale = params::readSingle(list, "uniformscale");
    s.seed = params::readInt(list, "seed");
    s.pieceRotation = params::readSingle(list, "piecerotation");
    return s;
}

}  // namespace

// The two inputs are the geometry to repeat and the curves; the number of labels has to match the
// number of inputs and outputs given to SopNode.
Chain::Chain(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 2, 1) {
    setInputLabels(kInputLabels, 2);
    setOutputLabels(kOutputLabels, 1);
    declareParms(parms());
}

Chain::~Chain() = default;

// Runs the stages in order and gives up at the first failure. Intermediate geometry stays in
// locals, and the output is assigned only at the end, so a failed cook never gets as far as
// replacing it.
void Chain::cook() {
    const geo::Detail* shapes = inputGeo(0);
    const geo::Detail* paths = inputGeo(1);
    if (!shapes || !paths) {
        // failCook has to leave the function, since the code after each failure test goes on as if
        // the step had succeeded; here both inputs are dereferenced further down.
        failCook("Not enough sources specified.");
    }
    const params::ParmsList& list = parms();
    const ChainModes modes = readModes(list);
    const CookStop stop = cookStop(*this);
    ChainStages stages(id(), strings(), list, &usePatternScratch(), errorText(), stop);
    geo::Detail pieces(strings());
    gd::ChainClassMap classMap;
    bool byAttribute = false;
    if (!stages.pieces(*shapes, modes, pieces, classMap, byAttribute)) {
        failCook(errorText().c_str());
    }
    gd::ChainPatternSettings settings = readPatternSettings(list, modes, byAttribute, &classMap);
    // The planner is given the same stop as the stages, so a long planning step can be interrupted
    // too.
    settings.stop = stop;
    gd::ChainPlan plan;
    // Planning is split in two: the pattern needs only the pieces, and the placements, planned
    // further down into the same plan, need the curves as well. A null result means success;
    // otherwise it is the message to fail with.
    if (const char* failure = gd::planPattern(pieces, settings, plan)) {
        failCook(failure);
    }
    geo::Detail curves(strings());
    TrackedVector<int64_t> curveNumbers;
    // Fills curveNumbers alongside the curves; they are kept until the end for the optional curve
    // number attribute.
    if (!gd::extractChainCurves(curves, *paths, params::readText(list, "curvegroup"), curveNumbers,
                                &usePatternScratch(), errorText(), stop)) {
        failCook(errorText().c_str());
    }
    if (const char* failure = gd::planPlacements(curves, settings, plan)) {
        failCook(failure);
    }
    geo::Detail library(strings());
    // Built from the finished plan, so it has to follow both planning steps.
    if (!gd::buildPieceLibrary(pieces, plan, library, errorText(), usePatternScratch(), stop)) {
        failCook(errorText().c_str());
    }
    const bool fusing = params::readToggle(list, "fuserepeats");
    // Working groups that no later stage will read are dropped before copying, so they are not
    // multiplied over all the copies. The two flags say whether the chains will be bent and
    // whether they will be fused.
    gd::removeUnreadWorkingGroups(library, !modes.predeform && modes.deformation, fusing);
    geo::Detail points(strings());
    // In the first mode the template points form straight chains that are bent after copying; in
    // predeform mode they already sit at their final places, so no bending follows.
    if (!modes.predeform) {
        gd::buildTemplatePoints(plan, points);
    } else if (!stages.pivotTemplatePoints(plan, curves, modes, points)) {
        failCook(errorText().c_str());
    }
    geo::Detail result(strings());
    stop.check();
    if (!stages.copies(library, points, result)) {
        failCook(errorText().c_str());
    }
    if (modes.rigidity && modes.pieceAttribute) {
        // Copies of one piece arrive with equal rigid names. They have to be told apart before
        // deformAlongCurves uses the names.
        gd::makeRigidNamesUnique(result);
    }
    stop.check();
    if (!modes.predeform && modes.deformation && !stages.deformAlongCurves(result, curves, plan, modes)) {
        failCook(errorText().c_str());
    }
    stop.check();
    // Fusing follows bending, because seams are matched by distance and by the groups and indices
    // the copies still carry.
    if (fusing && !stages.fuse(result, modes)) {
        failCook(errorText().c_str());
    }
    if (params::readToggle(list, "outputcurvenum")) {
        gd::writeCurveNumbers(result, std::string_view(params::readText(list, "curvenumattrib")),
                              curveNumbers);
    }
    if (params::readToggle(list, "outputspotidx")) {
        gd::writeSpotIndices(result, std::string_view(params::readText(list, "spotidx")));
    }
    // Comes after fusing and the optional outputs, since the working names are still in use up to
    // there; removing them keeps them out of the output.
    gd::removeWorkingNames(result);
    writableOutput() = result;
    countCook();
}

// Refills the weight list with one entry for each class found on input 0. A null name, another
// button's name or a missing input leaves everything as it is.
void Chain::pressButton(const char* name) {
    if (!name || std::strcmp(name, kInitPieceWeights) != 0) {
        return;
    }
    const geo::Detail* geo = inputGeo(0);
    if (!geo) {
        return;
    }
    params::ParmsList& list = parms();
    TrackedVector<TrackedString> names;
    if (params::readInt(list, kGeoClassMethod) != 0) {
        namesByAttribute(*geo, params::readText(list, kClassAttrib), names);
    } else {
        namesByConnectivity(*geo, names);
    }
    // setInstanceCount takes a position in the list and not a name, so the multiparm is searched
    // for first; -1 means not found, and the search ends at the first match.
    int32_t index = -1;
    for (int32_t i = 0; i < list.count() && index < 0; ++i) {
        const params::Parm* parm = list.parmAt(i);
        if (parm && parm->name == kNumWeights) {
            index = i;
        }
    }
    // The instances have to exist before they can be named, so the names are written only if
    // resizing succeeded.
    if (index < 0 || !list.setInstanceCount(index, static_cast<int32_t>(names.size()))) {
        return;
    }
    // Only the names are written; the weight fields are not touched. Names "0", "1", "2" give
    // three instances, with "piece1" holding "0" because instances count from 1 and the vector
    // from 0.
    for (size_t n = 1; n <= names.size(); ++n) {
        if (params::Parm* piece =
                list.findParm(params::instanceName(kPiece, static_cast<int32_t>(n)).c_str())) {
            piece->setString(0, names[n - 1]);
        }
    }
}

// The entry point through which the node is created from its arguments.
TrackedPtr<NodeBase> makeChain(const NodeArgs& args) {
    return makeSopNode<Chain>(args);
}

}  // namespace zv
