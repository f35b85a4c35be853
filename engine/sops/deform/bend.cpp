/*
 * Deforms a copy of the input geometry by bend, twist, length scale and taper inside a capture
 * region, with the parameters as the source of all settings. A cook copies input 0, gathers the
 * parameters into one settings record whose attribute pointers refer to that copy, and hands both
 * to the geometry routine, which works on the output in place. The button handler goes the other
 * way: it fits a region to the input points and writes it back into the capture parameters, where
 * readParms finds it at the next cook.
 */
#include "sops/deform/bend.h"

#include <algorithm>
#include <cstring>

#include "core/group_type_selection.h"
#include "core/math/mat3.h"
#include "geo/deform/bend.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/ramp.h"
#include "nodes/params/shared_menus.h"
#include "nodes/params/template.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gd = geo::deform;

constexpr const char* kGroup = "group";
constexpr const char* kGroupType = "grouptype";
constexpr const char* kMask = "mask";
constexpr const char* kMaskMode = "maskmode";
constexpr const char* kDoDeform = "dodeform";
constexpr const char* kLimit = "limit_deformation";
constexpr const char* kSymmetric = "symmetricdeformation";
constexpr const char* kEnableBend = "enablebend";
constexpr const char* kBendMode = "bendmode";
constexpr const char* kBend = "bend";
constexpr const char* kBendScaleAngle = "bendscalemode_angle";
constexpr const char* kGoalDir = "goaldir";
constexpr const char* kBendScaleDir = "bendscalemode_dir";
constexpr const char* kBendAttrib = "bend_attrib";
constexpr const char* kEnableTwist = "enabletwist";
constexpr const char* kTwist = "twist";
constexpr const char* kTwistScale = "twistscalemode";
constexpr const char* kTwistAttrib = "twist_attrib";
constexpr const char* kContinuousTwist = "continuoustwist";
constexpr const char* kEnableLengthScale = "enablelengthscale";
constexpr const char* kPreserveVolume = "preservevolume";
constexpr const char* kLengthScale = "lengthscale";
constexpr const char* kLengthScaleScale = "lengthscalescalemode";
constexpr const char* kLengthScaleAttrib = "lengthscale_attrib";
constexpr const char* kEnableTaper = "enabletaper";
constexpr const char* kTaperAxes = "taperaxes";
constexpr const char* kTaperMode = "tapermode";
constexpr const char* kTaper = "taper";
constexpr const char* kTaperScale = "taperscalemode";
constexpr const char* kTaperAttrib = "taper_attrib";
constexpr const char* kSquish = "squish";
constexpr const char* kSquishScale = "squishscalemode";
constexpr const char* kSquishPivot = "squishpivot";
constexpr const char* kSquishAttrib = "squish_attrib";
constexpr const char* kEnableRamp = "enableramp";
constexpr const char* kTaperProfile = "taperprofile";
constexpr const char* kUpControl = "upvectorcontrol";
constexpr const char* kUp = "up";
constexpr const char* kUpAngle = "upangle";
constexpr const char* kSetCaptureRegion = "setcaptureregion";
constexpr const char* kOrigin = "origin";
constexpr const char* kDir = "dir";
constexpr const char* kLength = "length";
constexpr const char* kEnableOutAttrib = "enableoutattrib";
constexpr const char* kOutAttrib = "outattrib";
constexpr const char* kUseRest = "userest";
constexpr const char* kAttribs = "attribs";
constexpr const char* kUpdateNormals = "updateaffectednmls";
constexpr const char* kKeepLength = "vlength";
constexpr const char* kStepSize = "derivative_stepsize";

// Folder kinds as stored: tabs 0, the simple folders 1.
constexpr int kTabFolder = 0;
constexpr int kSimpleFolder = 1;

// The position is the input index: cook deforms input 0 and takes input 1 as the rest geometry.
const char* const kInputLabels[] = {"Geometry to Bend", "Rest Geometry"};

constexpr MenuEntry kMaskModeMenu[] = {{0, "maskoff", "Mask Off"}, {1, "maskon", "Mask On"}};
// Shared by the scale menus of bend, twist, length scale, taper and squish. readParms switches
// attribute scaling on only for the value 1, so the numbering is part of the contract.
constexpr MenuEntry kScaleMenu[] = {{0, "none", "No Scaling"}, {1, "attrib", "Scale by Attribute"}};
constexpr MenuEntry kBendModeMenu[] = {{0, "angle", "Angle"}, {1, "dir", "Direction"}};
// The values combine like bits: 1 is X, 2 is Y and 3 is both. readParms passes the number on, so
// renumbering the entries would change which axes taper.
constexpr MenuEntry kTaperAxesMenu[] = {
    {0, "none", "None"}, {1, "x", "X"}, {2, "y", "Y"}, {3, "xy", "X and Y"}};
constexpr MenuEntry kTaperModeMenu[] = {{0, "linear", "Linear"}, {1, "smooth", "Smooth"}};
// Only "custom" shows the Up Vector field. The button handler also writes this menu, because the
// up vector and the control are read together when the frame is built.
constexpr MenuEntry kUpControlMenu[] = {
    {0, "xaxis", "X Axis"}, {1, "yaxis", "Y Axis"}, {2, "zaxis", "Z Axis"}, {3, "custom", "Custom"}};

// One group per bend mode, so just the scale menu of the current mode counts. With bendmode angle
// and bendscalemode_angle none, the attribute field is hidden even if bendscalemode_dir is set to
// attrib. readParms makes the same choice when it fills byAttrib.
constexpr const char* kBendAttribCondition =
    "{ bendmode == angle bendscalemode_angle == none } { bendmode == dir bendscalemode_dir == none }";

// A scale-mode menu with its row flags.
params::ParmHandle addScaleMode(params::ParmsList& list, const char* name, const char* label) {
    return addMenu(list, name, label, kScaleMenu, 0).hideLabel();
}

// The enable toggle is declared ahead of the folder it controls; inside, it would be disabled
// along with the folder and could not be switched back on. The twist, length scale and taper
// sections follow the same pattern, but start switched off.
void declareBend(params::ParmsList& list) {
    params::addToggleParm(list, kEnableBend, "Enable", 1);
    params::addFolderParm(list, "bendfolder", "Bend", kSimpleFolder).disableWhen("{ enablebend == 0 }");
    // Both modes have their own value and scale menu, and the hide conditions leave one pair
    // visible. The hidden pair keeps its values, so switching modes back restores them.
    addMenu(list, kBendMode, "Mode", kBendModeMenu, 0);
    params::addFloatParm(list, kBend, "Bend Angle", {0})
        .setRange(-90, 90, 0, 0)
        .joinNext()
        .hideWhen("{ bendmode != angle }");
    addScaleMode(list, kBendScaleAngle, "Scale Mode").hideWhen("{ bendmode != angle }");
    params::addFloatParm(list, kGoalDir, "Goal Direction", {0, 0, 1})
        .setRange(0, 1, 0, 0)
        .joinNext()
        .hideWhen("{ bendmode != dir }");
    addScaleMode(list, kBendScaleDir, "Scale Mode2").hideWhen("{ bendmode != dir }");
    params::addStringParm(list, kBendAttrib, "Bend Attribute", "bend_attrib")
        .disableWhen(kBendAttribCondition)
        .hideWhen(kBendAttribCondition);
    list.endFolder();
}

void declareTwist(params::ParmsList& list) {
    params::addToggleParm(list, kEnableTwist, "Enable", 0);
    params::addFolderParm(list, "twistfolder", "Twist", kSimpleFolder).disableWhen("{ enabletwist == 0 }");
    params::addFloatParm(list, kTwist, "Twist", {0}).setRange(-180, 180, 0, 0).joinNext();
    addScaleMode(list, kTwistScale, "Scale Mode");
    params::addStringParm(list, kTwistAttrib, "Twist Attribute", "twist_attrib")
        .disableWhen("{ twistscalemode == none }")
        .hideWhen("{ twistscalemode == none }");
    // Shown only while deforming in both directions. Hiding does not reset the toggle, so
    // readParms passes it on together with the symmetric flag.
    params::addToggleParm(list, kContinuousTwist, "Continuous Twist in Both Directions", 0)
        .hideWhen("{ symmetricdeformation == 0 }");
    list.endFolder();
}

// Declares the length scale section, whose attribute field appears only when its scale menu is set
// to attrib. Preserve Volume is a separate flag beside the factor, so it has no effect on the
// parameter value itself.
void declareLengthScale(params::ParmsList& list) {
    params::addToggleParm(list, kEnableLengthScale, "Enable", 0);
    params::addFolderParm(list, "lengthscalefolder", "Length Scale", kSimpleFolder)
        .disableWhen("{ enablelengthscale == 0 }");
    params::addToggleParm(list, kPreserveVolume, "Preserve Volume", 0);
    params::addFloatParm(list, kLengthScale, "Length Scale", {1}).setRange(0, 2, 0, 0).joinNext();
    addScaleMode(list, kLengthScaleScale, "Scale Mode");
    params::addStringParm(list, kLengthScaleAttrib, "Length Scale Attribute", "lengthscale_attrib")
        .disableWhen("{ lengthscalescalemode == none }")
        .hideWhen("{ lengthscalescalemode == none }");
    list.endFolder();
}

// Declares two independent factors, taper and squish, each with its own scale menu and attribute
// name, under a single enable toggle. The ramp has a second toggle, and readParms requires both to
// be on before it counts.
void declareTaper(params::ParmsList& list) {
    params::addToggleParm(list, kEnableTaper, "Enable", 0);
    params::addFolderParm(list, "taperfolder", "Taper", kSimpleFolder).disableWhen("{ enabletaper == 0 }");
    addMenu(list, kTaperAxes, "Taper Along", kTaperAxesMenu, 3);
    addMenu(list, kTaperMode, "Mode", kTaperModeMenu, 0);
    params::addFloatParm(list, kTaper, "Taper", {1}).setRange(0, 2, 0, 0).joinNext();
    addScaleMode(list, kTaperScale, "Scale Mode");
    params::addStringParm(list, kTaperAttrib, "Taper Attribute", "taper_attrib")
        .disableWhen("{ enabletaper == 0 } { taperscalemode == none }")
        .hideWhen("{ taperscalemode == none }");
    params::addFloatParm(list, kSquish, "Squish", {1}).setRange(0, 2, 0, 0).joinNext();
    addScaleMode(list, kSquishScale, "Scale Mode");
    params::addFloatParm(list, kSquishPivot, "Squish Pivot", {0.5})
        .setRange(0.01, 0.99, 0, 0)
        .disableWhen("{ enabletaper == 0 }");
    params::addStringParm(list, kSquishAttrib, "Squish Attribute", "squish_attrib")
        .disableWhen("{ squishscalemode == none }")
        .hideWhen("{ squishscalemode == none }");
    params::addToggleParm(list, kEnableRamp, "Enable Ramp", 0);
    // A single key makes the default profile flat, so switching the ramp on changes nothing along
    // its length until keys are added or moved.
    const params::Ramp::Key key{0, 1, params::kRampLinear};
    params::addRampParm(list, kTaperProfile, "Profile", &key, 1, 0, 1)
        .disableWhen("{ enabletaper == 0 } { enableramp == 0 }")
        .hideWhen("{ enableramp == 0 }");
    list.endFolder();
}

// Opens the capture folder but leaves it open: declareParms closes it. Adding an endFolder here
// without removing one there would unbalance the nesting.
void declareCapture(params::ParmsList& list) {
    params::addFolderParm(list, "folder0", "Capture", kSimpleFolder);
    addMenu(list, kUpControl, "Up Vector Control", kUpControlMenu, 3);
    params::addFloatParm(list, kUp, "Up Vector", {0, 1, 0})
        .setRange(0, 1, 0, 0)
        .hideWhen("{ upvectorcontrol != custom }");
    params::addFloatParm(list, kUpAngle, "Up Vector Angle", {0}).setRange(0, 360, 0, 0);
    // pressButton compares against this same name, so the two stay linked through the constant.
    params::addButtonParm(list, kSetCaptureRegion, "Set Capture Region");
    params::addFloatParm(list, kOrigin, "Capture Origin", {0, 0, 0}).setRange(0, 1, 0, 0);
    params::addFloatParm(list, kDir, "Capture Direction", {0, 0, 1}).setRange(0, 1, 0, 0);
    params::addFloatParm(list, kLength, "Capture Length", {1}).setRange(0, 10, 0, 0);
    params::addToggleParm(list, kEnableOutAttrib, "Enable Attribute", 0).joinNext().hideLabel();
    params::addStringParm(list, kOutAttrib, "Output Attribute", "capture")
        .disableWhen("{ enableoutattrib == 0 }");
}

// Declares the whole interface; the order of calls is the order of the parameters, and folder
// calls must balance. The group and mask rows stay outside the tabs, since they come before the
// first folder.
void declareParms(params::ParmsList& list) {
    params::addStringParm(list, kGroup, "Group", "");
    addMenu(list, kGroupType, "Group Type", params::kVertexGroupType, 0);
    // Has the same default name as the bend attribute, so one point attribute can serve both as
    // mask and as bend scale without renaming.
    params::addStringParm(list, kMask, "Mask", "bend_attrib")
        .joinNext()
        .disableWhen("{ maskmode == maskoff }");
    addMenu(list, kMaskMode, "Mask Mode", kMaskModeMenu, 0).hideLabel();

    params::addFolderParm(list, "folder1", "Deformation", kTabFolder);
    params::addToggleParm(list, kDoDeform, "Enable Deformation", 1);
    params::addToggleParm(list, kLimit, "Limit Deformation to Capture Region", 1);
    params::addToggleParm(list, kSymmetric, "Deform in Both Directions", 0);
    declareBend(list);
    declareTwist(list);
    declareLengthScale(list);
    declareTaper(list);
    declareCapture(list);
    // The first call closes the capture folder left open by declareCapture, the second the
    // Deformation tab. With one call missing, the Attributes tab below would be nested inside
    // Deformation instead of standing next to it.
    list.endFolder();
    list.endFolder();

    params::addFolderParm(list, "folder1_1", "Attributes", kTabFolder);
    params::addToggleParm(list, kUseRest, "Use Rest Positions", 0);
    params::addStringParm(list, kAttribs, "Attributes to Transform", "*");
    params::addToggleParm(list, kUpdateNormals, "Recompute Affected Normals", 0);
    params::addToggleParm(list, kKeepLength, "Preserve Normal Length", 1);
    params::ParmHandle step = params::addFloatParm(list, kStepSize, "Step Size", {0.01}).setRange(0, 1, 0, 0);
    step.tmpl->invisible = true;
    list.endFolder();
}

// The point attribute of that name, or null for an empty or unknown name.
const geo::Attribute* pointAttribute(const geo::Detail& d, const TrackedString& name) {
    return name.empty() ? nullptr : d.findAttribute(geo::AttributeOwner::Point, name);
}

// The bend settings of the node's parameters; attributes name points of d.
gd::BendSettings readParms(const params::ParmsList& list, const geo::Detail& d) {
    const auto on = [&](const char* name) {
        return params::readToggle(list, name);
    };
    const auto real = [&](const char* name) {
        return params::readSingle(list, name);
    };
    // The value itself, not its integer part, must be 1.
    const auto exactlyOne = [&](const char* name) {
        const params::Parm* p = list.findParm(name);
        // A missing parameter, one without components and one of a non-integer type all count as
        // off. So does 1.5, which truncation would have turned into 1.
        return p && p->size > 0 && params::isIntegerValued(p->type) && p->evalNumeric(0) == 1.0;
    };
    // Looked up whether or not the matching scale mode is on; byAttrib tells if scaling was asked
    // for, and the pointer is null when the name is blank or unknown.
    const auto attribute = [&](const char* name) {
        return pointAttribute(d, params::readText(list, name));
    };

    gd::BendSettings s;
    s.limit = on(kLimit);
    s.symmetric = on(kSymmetric);
    s.origin = params::readVector(list, kOrigin);
    s.length = real(kLength);
    // Direction, up control, up vector and angle are resolved together into one matrix. The
    // transpose is derived from it, so it has to come second and be renewed whenever the frame
    // changes.
    s.frame = gd::captureFrame(params::readVector(list, kDir), params::readInt(list, kUpControl),
                               params::readVector(list, kUp), real(kUpAngle));
    s.frameTransposed = math::transposed(s.frame);

    s.twist.enabled = on(kEnableTwist);
    s.twist.angle = real(kTwist);
    s.twist.continuous = on(kContinuousTwist);
    s.twist.byAttrib = exactlyOne(kTwistScale);
    s.twist.attrib = attribute(kTwistAttrib);

    s.taper.enabled = on(kEnableTaper);
    s.taper.smooth = params::readInt(list, kTaperMode) == 1;
    // Values past the menu select no axis; the clamp only keeps them in range.
    s.taper.axes = static_cast<int32_t>(std::clamp<int64_t>(params::readInt(list, kTaperAxes), -1, 4));
    s.taper.taper = real(kTaper);
    s.taper.taperByAttrib = exactlyOne(kTaperScale);
    s.taper.taperAttrib = attribute(kTaperAttrib);
    s.taper.squish = real(kSquish);
    s.taper.squishByAttrib = exactlyOne(kSquishScale);
    s.taper.squishAttrib = attribute(kSquishAttrib);
    s.taper.squishPivot = real(kSquishPivot);
    // Folding the taper toggle in spares cook from building a ramp that would not be used:
    // enableramp 1 with enabletaper 0 gives false.
    s.taper.rampEnabled = s.taper.enabled && on(kEnableRamp);

    s.lengthScale.enabled = on(kEnableLengthScale);
    s.lengthScale.preserveVolume = on(kPreserveVolume);
    s.lengthScale.scale = real(kLengthScale);
    s.lengthScale.byAttrib = exactlyOne(kLengthScaleScale);
    s.lengthScale.attrib = attribute(kLengthScaleAttrib);

    s.bend.enabled = on(kEnableBend);
    // Must be set before byAttrib, which uses it to pick the scale menu to read. Any value but 0
    // means direction mode: with bendmode 1, bendscalemode_angle 1 and bendscalemode_dir 0,
    // byAttrib is false.
    s.bend.angleMode = params::readInt(list, kBendMode) == 0;
    s.bend.angle = real(kBend);
    s.bend.goal = params::readVector(list, kGoalDir);
    s.bend.byAttrib = exactlyOne(s.bend.angleMode ? kBendScaleAngle : kBendScaleDir);
    // Both bend modes share this one attribute name.
    s.bend.attrib = attribute(kBendAttrib);

    s.mask.on = exactlyOne(kMaskMode);
    s.mask.attrib = attribute(kMask);
    return s;
}

// Returns null unless the parameter exists and holds floats, which lets writeComponent skip a
// mismatch silently.
params::Parm* floatParm(NodeBase& node, const char* name) {
    params::Parm* p = node.findParm(name);
    return p && p->type == params::kTypeFloat ? p : nullptr;
}

// Does nothing if the parameter is not a float or has too few components. The caller supplies a
// non-negative component, as only the upper bound is checked.
void writeComponent(NodeBase& node, const char* name, int component, double value) {
    if (params::Parm* p = floatParm(node, name); p && component < p->size) {
        p->setNumeric(component, value);
    }
}

}  // namespace

// Takes two inputs, matching the two labels. Only the first is required by cook; the second
// matters when rest positions are switched on.
Bend::Bend(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 2, 1) {
    setInputLabels(kInputLabels, 2);
    declareParms(parms());
}

Bend::~Bend() = default;

void Bend::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void Bend::cook() {
    // The copy is made before the enable toggle is read, so a disabled node still outputs its
    // input.
    if (!copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    const params::ParmsList& list = parms();
    // Leaving early still counts as a finished cook, and no scratch is allocated for it.
    if (!params::readToggle(list, kDoDeform)) {
        countCook();
        return;
    }
    if (!scratch_) {
        scratch_ = makeTracked<gd::BendScratch>();
    }
    // Fetched before the settings are read because readParms stores pointers to attributes of this
    // very detail, which is the one being deformed.
    geo::Detail& out = writableOutput();

    gd::BendDeformSettings settings;
    settings.bend = readParms(list, out);
    // Declared outside the block on purpose: the callbacks below capture it by reference and are
    // called during bendGeometry, so it has to live until that call is over.
    params::Ramp ramp;
    if (settings.bend.taper.rampEnabled) {
        ramp = params::Ramp::fromParms(list, kTaperProfile);
        settings.bend.taper.lookup = [&ramp](double x) {
            return ramp.lookup(x);
        };
        settings.bend.taper.derivative = [&ramp](double x) {
            return ramp.derivative(x);
        };
    }
    if (params::readToggle(list, kUseRest)) {
        // A connected second input takes precedence. Only without it is the point attribute "rest"
        // looked up on the copied geometry, and a string attribute of that name is ignored. If
        // neither is found, both pointers stay null.
        settings.bend.restGeometry = inputGeo(1);
        if (!settings.bend.restGeometry) {
            const geo::Attribute* rest = out.findAttribute(geo::AttributeOwner::Point, "rest");
            settings.bend.restAttrib = rest && rest->storage != geo::Storage::String ? rest : nullptr;
        }
    }
    settings.group = params::readText(list, kGroup);
    settings.groupType = params::readInt(list, kGroupType);
    // With the toggle off, captureName keeps its initial value and the text in the name field is
    // not passed on.
    if (params::readToggle(list, kEnableOutAttrib)) {
        settings.captureName = params::readText(list, kOutAttrib);
    }
    settings.attributes = params::readText(list, kAttribs);
    settings.keepLength = params::readToggle(list, kKeepLength);
    settings.updateNormals = params::readToggle(list, kUpdateNormals);
    // A null result means success; otherwise it is the message for failCook. The deformation edits
    // the output directly, so the plain copy is gone once this call has started changing points.
    if (const char* failure = gd::bendGeometry(out, settings, *scratch_, usePatternScratch(), errorText())) {
        failCook(failure);
    }
    countCook();
}

// Handles the capture button and ignores other names. Each early return comes before the first
// write, so a failed fit leaves the capture parameters as they were instead of half updated. The
// null test has to precede strcmp, which must not be given a null pointer.
void Bend::pressButton(const char* name) {
    if (!name || std::strcmp(name, kSetCaptureRegion) != 0) {
        return;
    }
    // Fits to the input rather than to the deformed output, so pressing the button again on the
    // same input does not build on the previous bend.
    const geo::Detail* in = inputGeo(0);
    if (!in || in->pointCount() == 0) {
        return;
    }
    // Group type 4 resolves the pattern as primitives; every other value is taken as points.
    const geo::GroupTypeParm type =
        params::readInt(parms(), kGroupType) == 4 ? geo::GroupTypeParm::Prims : geo::GroupTypeParm::Points;
    // Sized by the point count even for a primitive pattern, because the region is fitted to
    // points and the selection is asked for with point ownership.
    geo::ElementGroup selected(nullptr, {}, geo::AttributeOwner::Point, in->pointCount(), false, true);
    bool all = true;
    TrackedString error;
    // A pattern that cannot be resolved ends the action quietly; the error text is local and
    // dropped here.
    if (!geo::selectElements(*in, params::readText(parms(), kGroup), type, geo::AttributeOwner::Point,
                             selected, all, &error, nullptr)) {
        return;
    }
    gd::CaptureRegion region;
    // A null group stands for all points, so the selection is passed only when the pattern
    // narrowed it.
    if (!gd::fitCaptureRegion(*in, all ? nullptr : &selected, region)) {
        return;
    }
    for (int c = 0; c < 3; ++c) {
        writeComponent(*this, kOrigin, c, region.origin[c]);
        writeComponent(*this, kDir, c, region.dir[c]);
        writeComponent(*this, kUp, c, region.up[c]);
    }
    // Set directly because writeComponent accepts float parameters only and this one is a menu. It
    // has to change along with the up vector, or the next captureFrame call would combine the new
    // vector with the old control.
    if (params::Parm* control = findParm(kUpControl)) {
        control->setNumeric(0, static_cast<double>(region.upControl));
    }
    writeComponent(*this, kLength, 0, region.length);
}

TrackedPtr<NodeBase> makeBend(const NodeArgs& args) {
    return makeSopNode<Bend>(args);
}

}  // namespace zv
