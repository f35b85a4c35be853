/*
 * Declares the parameters of the orient node and writes the frames along curves to point or vertex
 * attributes of a copy of the input. That copy is both what the frames are computed from and where
 * the results go, so the order of reading and writing governs cook(). Normally all frames are
 * computed into the scratch before the output attributes are prepared. Where no two curve vertices
 * share a point and the frames read only positions, they are written straight from the frame loop
 * instead, unless an output is the positions themselves. Small tables describe the outputs and
 * rotations, and the parameters are declared from them.
 */
#include "sops/curves/orient_along_curve.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <span>
#include <string_view>
#include <variant>

#include "core/element_group.h"
#include "core/element_selection.h"
#include "core/name_pattern.h"
#include "geo/frame/curve_frames.h"
#include "geo/frame/frame_outputs.h"
#include "geo/frame/frame_parms.h"
#include "geo/frame/output_attribute.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/type_codes.h"
#include "sops/frame_menus.h"
#include "sops/frame_parms_read.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

using frame::kAnglePerMenu;
using frame::kRollPerMenu;
using frame::kRotateOrderMenu;
using frame::kTangentMenu;
using frame::kUpVectorMenu;

// Names with a constant are the ones read in the code below, while conditions repeat them as plain
// text. Renaming "stretcharoundturns" here, for instance, also means changing the condition on the
// maximum stretch.
constexpr const char* kGroup = "group";
constexpr const char* kAdjustUpCurvature = "adjustupcurvature";
constexpr const char* kCurvatureScale = "curvaturescale";
constexpr const char* kEnableCurvatureScaleAttrib = "enablecurvaturescaleattrib";
constexpr const char* kCurvatureScaleAttrib = "curvaturescaleattrib";
constexpr const char* kEnableCurvatureAttrib = "enablecurvatureattrib";
constexpr const char* kCurvatureAttrib = "curvatureattrib";
constexpr const char* kNormalize = "normalize";
constexpr const char* kScale = "scale";
constexpr const char* kStretchAroundTurns = "stretcharoundturns";
constexpr const char* kMaxStretchAroundTurns = "maxstretcharoundturns";
constexpr const char* kClass = "class";

// The largest count that cook() accepts for vertices and for points is 2147483647; one more fails
// the cook.
constexpr int64_t kMaxElements = std::numeric_limits<int32_t>::max();
// This and kScaleByAttrib must equal the number of the matching entry in kClassMenu and
// kCurvatureScaleMenu.
constexpr int64_t kClassVertex = 1;
constexpr int64_t kScaleByAttrib = 1;

const char* const kInputLabels[] = {"Curves"};

// One output: its toggle and name parameters and the frame value it writes.
struct OutputControl {
    const char* toggle;
    const char* toggleLabel;
    const char* nameParm;
    const char* nameLabel;
    const char* defaultName;
    int toggleDefault;
    int32_t kind;
};

// The row order sets both the order of the parameters and the order in which prepareOutputs()
// handles the attributes. The array size is fixed by kOutputKinds, so a kind without a row would
// leave an entry of null names. Both transforms share the default name "transform", so switching
// on the two of them without renaming makes them meet in one attribute.
constexpr OutputControl kOutputs[frame::kOutputKinds] = {
    {"outputxaxis", "Output X Axis", "xaxisname", "X Axis", "out", 0, frame::kOutputXAxis},
    {"outputyaxis", "Output Y Axis", "yaxisname", "Y Axis", "up", 1, frame::kOutputYAxis},
    {"outputzaxis", "Output Z Axis", "zaxisname", "Tangent (Z Axis)", "N", 1, frame::kOutputZAxis},
    {"outputtranslation", "Output Translation", "translationname", "Translation", "P", 0,
     frame::kOutputTranslation},
    {"outputquaternion", "Output Quaternion", "quaternionname", "Quaternion", "orient", 0,
     frame::kOutputQuaternion},
    {"outputtransform3", "Output 3x3 Transform", "transform3name", "3x3 Transform", "transform", 0,
     frame::kOutputTransform3},
    {"outputtransform4", "Output 4x4 Transform", "transform4name", "4x4 Transform", "transform", 0,
     frame::kOutputTransform4},
};

constexpr MenuEntry kCurvatureScaleMenu[] = {
    {0, "noscaling", "No Scaling"},
    {1, "byattrib", "Scale by Attrib"},
};

constexpr MenuEntry kClassMenu[] = {
    {0, "point", "Point"},
    {1, "vertex", "Vertex"},
};

constexpr const char* kTangentNone = "{ tangenttype == none }";

void declareFrame(params::ParmsList& list) {
    params::addFolderParm(list, "frame_folder", "Frame", params::kFolderCollapsible);
    addMenu(list, "tangenttype", "Tangent Type", kTangentMenu, 0);
    params::addToggleParm(list, "continuousclosed", "Make Closed Curve Orientations Continuous", 1)
        .disableWhen(kTangentNone);
    params::addToggleParm(list, "extrapolateendtangents", "Extrapolate End Tangents", 0)
        .disableWhen(kTangentNone);
    params::addToggleParm(list, "transformbyattribs", "Transform Using Point Attributes", 0);
    params::addSeparatorParm(list, "sepparm");
    addMenu(list, "upvectortype", "Target Up Vector", kUpVectorMenu, 0).disableWhen(kTangentNone);
    params::addToggleParm(list, "upvectoratstart", "Target Up Vector at Start (else Average)", 1)
        .disableWhen(kTangentNone);
    params::addToggleParm(list, "useendupvector", "Use Target End Up Vector", 0)
        .disableWhen("{ tangenttype == none } { upvectoratstart == 0 }");
    // A parameter is hidden as soon as one pair of braces holds. The start attribute is therefore
    // visible only with a tangent type other than none and the up vector taken from an attribute.
    constexpr const char* kAttribUp = "{ tangenttype == none } { upvectortype != attrib }";
    // The end attribute needs two more things: the end up vector switched on, and the target
    // applied at the start and not as an average.
    constexpr const char* kAttribEndUp =
        "{ tangenttype == none } { upvectortype != attrib } { useendupvector == 0 } { upvectoratstart == 0 }";
    params::addStringParm(list, "upvectorattrib", "Start Up Attribute", "target_up")
        .disableWhen(kAttribUp)
        .hideWhen(kAttribUp);
    params::addStringParm(list, "endupvectorattrib", "End Up Attribute", "target_up_end")
        .disableWhen(kAttribEndUp)
        .hideWhen(kAttribEndUp);
    constexpr const char* kCustomUp = "{ tangenttype == none } { upvectortype != custom }";
    constexpr const char* kCustomEndUp =
        "{ tangenttype == none } { upvectortype != custom } { useendupvector == 0 } { upvectoratstart == 0 }";
    // One default, the Y axis, serves both the start and the end vector.
    const double up[3] = {0, 1, 0};
    params::addFloatParm(list, "upvector", "Start Up Vector", up, 3)
        .setRange(0, 10, 0, 0)
        .disableWhen(kCustomUp)
        .hideWhen(kCustomUp);
    params::addFloatParm(list, "endupvector", "End Up Vector", up, 3)
        .setRange(0, 10, 0, 0)
        .disableWhen(kCustomEndUp)
        .hideWhen(kCustomEndUp);
    constexpr const char* kNoAdjust = "{ adjustupcurvature == 0 }";
    params::addToggleParm(list, kAdjustUpCurvature, "Adjust Up Vectors by Curvature", 0);
    params::ParmHandle scale =
        params::addFloatParm(list, kCurvatureScale, "Curvature Scale", 1).setRange(0, 10, 0, 0);
    scale.hideWhen(kNoAdjust);
    // The template is tested before it is written to directly, since the handle may have none.
    if (scale.tmpl) {
        scale.tmpl->joinNext = true;
    }
    params::ParmHandle byAttrib =
        addMenu(list, kEnableCurvatureScaleAttrib, "Enable Curvature Scale Attrib", kCurvatureScaleMenu, 0);
    byAttrib.hideWhen(kNoAdjust);
    if (byAttrib.tmpl) {
        byAttrib.tmpl->labelNone = true;
    }
    params::addStringParm(list, kCurvatureScaleAttrib, "Curvature Scale Attrib", "speed")
        .hideWhen("{ adjustupcurvature == 0 } { enablecurvaturescaleattrib == noscaling }");
    params::ParmHandle enable =
        params::addToggleParm(list, kEnableCurvatureAttrib, "Enable Curvature Attrib", 0);
    enable.hideWhen(kNoAdjust);
    enable.joinNext().hideLabel();
    // Two different conditions apply: without the curvature adjustment the field is hidden, and
    // with it the field is shown but greyed out until its toggle is on.
    params::addStringParm(list, kCurvatureAttrib, "Curvature Attrib", "curvature")
        .disableWhen("{ enablecurvatureattrib == 0 }")
        .hideWhen(kNoAdjust);
    list.endFolder();
}

// Roll, yaw or pitch: toggle, angle, increment mode, (full twists for the
// roll), increment, ramp attribute and, but for the last, a separator.
struct RotationControl {
    // The axis is more than a label: declareRotation() builds all the parameter names of the
    // rotation from it.
    const char* axis;
    const char* applyLabel;
    const char* angleLabel;
    const char* perLabel;
    std::span<const MenuEntry> perMenu;
    const char* incLabel;
    const char* attribLabel;
};

constexpr RotationControl kRotations[] = {
    {"roll", "Apply Roll or Twist", "Roll", "Twist Per", kRollPerMenu, "Partial Twist",
     "Twist Ramp Attribute"},
    {"yaw", "Apply Yaw", "Yaw", "Yaw Per", kAnglePerMenu, "Incremental Yaw", "Yaw Ramp Attribute"},
    {"pitch", "Apply Pitch", "Pitch", "Pitch Per", kAnglePerMenu, "Incremental Pitch",
     "Pitch Ramp Attribute"},
};

// Derives names and conditions from the axis. For "yaw" the parameters are "applyyaw", "yaw",
// "yawper", "incyaw" and "yawattrib", and with a separator also "sepparmyaw". All of them but the
// toggle are hidden while "applyyaw" is 0.
void declareRotation(params::ParmsList& list, const RotationControl& r, bool separator) {
    const TrackedString axis(r.axis);
    const TrackedString apply = "apply" + axis;
    const TrackedString per = axis + "per";
    const TrackedString off = "{ " + apply + " == 0 }";
    // Two tests inside one pair of braces must both hold. For "yaw" this gives "{ applyyaw == 0 }
    // { applyyaw == 1 yawper != attrib }", so the ramp attribute shows only when the rotation is
    // on and goes by attribute.
    const TrackedString notByAttrib = off + " { " + apply + " == 1 " + per + " != attrib }";
    params::addToggleParm(list, apply.c_str(), r.applyLabel, 0);
    params::addFloatParm(list, r.axis, r.angleLabel, 0).setRange(-180, 180, 0, 0).hideWhen(off.c_str());
    addMenu(list, per.c_str(), r.perLabel, r.perMenu, frame::kPerFullDistance).hideWhen(off.c_str());
    // Only the roll can turn by whole twists, so this parameter is slipped in between its mode and
    // its partial twist.
    if (axis == "roll") {
        const int zero = 0;
        params::addIntParm(list, "fulltwists", "Full Twists", &zero, 1)
            .setRange(-10, 10, 0, 0)
            .hideWhen(off.c_str());
    }
    params::addFloatParm(list, ("inc" + axis).c_str(), r.incLabel, 0)
        .setRange(-180, 180, 0, 0)
        .hideWhen(off.c_str());
    params::addStringParm(list, (axis + "attrib").c_str(), r.attribLabel, r.axis)
        .disableWhen(notByAttrib.c_str())
        .hideWhen(notByAttrib.c_str());
    if (separator) {
        params::addSeparatorParm(list, ("sepparm" + axis).c_str()).hideWhen(off.c_str());
    }
}

void declareRotations(params::ParmsList& list) {
    params::addFolderParm(list, "rotation_folder", "Additional Rotations", params::kFolderSimple);
    addMenu(list, "rOrd", "Rotate Order", kRotateOrderMenu, 0);
    for (std::size_t i = 0; i < std::size(kRotations); ++i) {
        // With three rotations the test holds for indices 0 and 1, so roll and yaw are followed by
        // a separator and pitch is not.
        declareRotation(list, kRotations[i], i + 1 < std::size(kRotations));
    }
    list.endFolder();
}

void declareScales(params::ParmsList& list) {
    params::addFolderParm(list, "scales_folder", "Scales and Shears", params::kFolderSimple);
    params::addToggleParm(list, kNormalize, "Normalize Scales", 1);
    params::addFloatParm(list, kScale, "Uniform Scale", 1).setRange(0, 4, 0, 0);
    params::addToggleParm(list, kStretchAroundTurns, "Stretch Around Turns", 0);
    const double maxStretch = 10;
    params::addFloatParm(list, kMaxStretchAroundTurns, "Max Stretch", &maxStretch, 1)
        .setRange(1, 100, 1, 0)
        .disableWhen("{ stretcharoundturns == 0 }");
    list.endFolder();
}

void declareOutputs(params::ParmsList& list) {
    params::addFolderParm(list, "output_folder", "Output Attributes", params::kFolderSimple);
    addMenu(list, kClass, "Class", kClassMenu, 0);
    for (const OutputControl& o : kOutputs) {
        // Sets the three axis outputs apart from the translation, quaternion and transforms that
        // follow in the table.
        if (o.kind == frame::kOutputTranslation) {
            params::addSeparatorParm(list, "sepparmattrib");
        }
        params::addToggleParm(list, o.toggle, o.toggleLabel, o.toggleDefault).joinNext().hideLabel();
        // The condition is built from the row's toggle, for example "{ outputyaxis == 0 }", and
        // greys out the name beside it.
        const TrackedString off = TrackedString("{ ") + o.toggle + " == 0 }";
        params::addStringParm(list, o.nameParm, o.nameLabel, o.defaultName).disableWhen(off.c_str());
    }
    list.endFolder();
}

void declareParms(params::ParmsList& list) {
    params::addStringParm(list, kGroup, "Curve Group", "");
    declareFrame(list);
    declareRotations(list);
    declareScales(list);
    declareOutputs(list);
}

// A numeric point attribute of at least minSize components, or null.
const geo::Attribute* pointAttrib(const geo::Detail& d, const TrackedString& name, int64_t minSize) {
    // An attribute that is missing, holds strings or is too short gives null as well. The callers
    // store that as it is, so an unsuitable name does not fail the cook.
    const geo::Attribute* a = d.findAttribute(geo::AttributeOwner::Point, name);
    return a && a->storage != geo::Storage::String && a->tupleSize >= minSize ? a : nullptr;
}

// The settings the operator fills itself beside those of the frame
// parameters.
void readOwnFrameParms(const params::ParmsList& list, const geo::Detail& d, frame::FrameParms& p) {
    p.scale = params::readSingle(list, kScale);
    p.stretchAroundTurns = params::readToggle(list, kStretchAroundTurns);
    p.maxStretchAroundTurns = params::readSingle(list, kMaxStretchAroundTurns);
    p.adjustUpCurvature = params::readToggle(list, kAdjustUpCurvature);
    // Without the adjustment the curvature members keep their defaults, so names left in the
    // hidden fields have no effect.
    if (!p.adjustUpCurvature) {
        return;
    }
    p.curvatureScale = params::readSingle(list, kCurvatureScale);
    if (params::readInt(list, kEnableCurvatureScaleAttrib) == kScaleByAttrib) {
        // One component is enough for a scale, while the curvature below needs a vector of at
        // least 3. Both pointers lead into the output geometry, so they depend on its attributes
        // staying as they are while the frames are computed.
        p.curvatureScaleAttrib = pointAttrib(d, params::readText(list, kCurvatureScaleAttrib), 1);
    }
    if (params::readToggle(list, kEnableCurvatureAttrib)) {
        p.curvatureAttrib = pointAttrib(d, params::readText(list, kCurvatureAttrib), 3);
    }
}

// Prepares the attribute of every enabled output that fits and fills its
// target; returns the number of targets.
std::size_t prepareOutputs(const params::ParmsList& list, geo::Detail& out, geo::AttributeOwner owner,
                           frame::FrameOutputTarget* targets) {
    // A later output may convert the attribute of an earlier one of the same
    // name, so the stores are looked up once all are prepared.
    const TrackedString* names[frame::kOutputKinds] = {};
    std::size_t count = 0;
    // Enabled outputs are packed at the front of targets in table order. With the default toggles
    // only Y and Z are on, so targets[0] is the Y axis "up", targets[1] the Z axis "N", and the
    // count is 2.
    for (const OutputControl& o : kOutputs) {
        const TrackedString& name = params::readText(list, o.nameParm);
        // An output that is off, has an empty name or cannot be prepared is skipped silently, and
        // the others are still written.
        if (params::readToggle(list, o.toggle) && !name.empty() &&
            frame::prepareFrameOutput(out, owner, name, o.kind)) {
            names[count] = &name;
            targets[count++].kind = o.kind;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        // The lookup is not tested for null, and std::get throws for any other type, so this
        // relies on prepareFrameOutput() leaving a float attribute of that name whenever it
        // returns true. Two outputs of one name get the same store.
        targets[i].values = &std::get<geo::PageAttribute<float>>(out.findAttribute(owner, *names[i])->values);
    }
    return count;
}

// Whether a target is the point positions, which the frames read.
bool writesPositions(const geo::Detail& d, std::span<const frame::FrameOutputTarget> targets) {
    // Compares the stores by address and not by name, so it finds the positions whichever output
    // was given their name. Positions that are absent or not held as floats give false.
    const geo::Attribute* p = d.P();
    const auto* positions = p ? std::get_if<geo::PageAttribute<float>>(&p->values) : nullptr;
    return positions && std::any_of(targets.begin(), targets.end(),
                                    [&](const frame::FrameOutputTarget& t) { return t.values == positions; });
}

}  // namespace

OrientAlongCurve::OrientAlongCurve(uint32_t id, const TrackedString& name, StringsTable* strings,
                                   int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    setInputLabels(kInputLabels, 1);
    declareParms(parms());
}

OrientAlongCurve::~OrientAlongCurve() = default;

void OrientAlongCurve::releaseCookBuffers() {
    // cook() allocates the scratch again on demand, and nothing in it has to survive from one cook
    // to the next.
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void OrientAlongCurve::cook() {
    if (!inputGeo(0) || !copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    // From here on the output holds the copied input, and the group, the settings and the frames
    // are all read from it.
    geo::Detail& out = writableOutput();
    if (!scratch_) {
        scratch_ = makeTracked<frame::OrientAlongCurveScratch>();
    }
    frame::OrientAlongCurveScratch& s = *scratch_;
    if (out.vertexCount() > kMaxElements || out.pointCount() > kMaxElements) {
        failCook("Too many elements.");
    }

    // An empty group keeps All. A pattern that matches something gives Selection. One that matches
    // nothing gives None, unless patternNamesOnly() accepts it, in which case the choice stays at
    // All and every curve is oriented.
    frame::CurveChoice choice = frame::CurveChoice::All;
    const TrackedString& group = params::readText(parms(), kGroup);
    if (!group.empty()) {
        // The selection is reused between cooks, so it is fitted to the present primitive count
        // and emptied of old members before parsing.
        s.selection.resize(out.primitiveCount());
        s.selection.clear();
        if (!geo::parseElementPattern(out, geo::AttributeOwner::Primitive, group, s.selection, nullptr,
                                      &usePatternScratch())) {
            failCook("Invalid group pattern.");
        }
        if (s.selection.memberCount() > 0) {
            choice = frame::CurveChoice::Selection;
        } else if (!geo::patternNamesOnly(group)) {
            choice = frame::CurveChoice::None;
        }
    }

    // The settings are filled in two parts, the frame parameters first and then this operator's
    // own, and prepareFrameParms() runs last so that it sees both.
    frame::FrameParms settings;
    frame::readFrameParms(*this, out, settings);
    readOwnFrameParms(parms(), out, settings);
    frame::prepareFrameParms(out, settings, params::readToggle(parms(), kNormalize));
    const bool vertices = params::readInt(parms(), kClass) == kClassVertex;
    const geo::AttributeOwner owner = vertices ? geo::AttributeOwner::Vertex : geo::AttributeOwner::Point;
    // Point outputs of curves with points of their own are written from the
    // frame loop; that prepares the outputs first, so the frames must not
    // read what the preparation changes.
    const bool ownPoints =
        !vertices && frame::framesReadOnlyPositions(settings) && frame::verticesHaveOwnPoints(out);
    // The stop is looked at between the passes over the curves.
    const CookStop stop = cookStop(*this);
    // Covers vertex outputs, shared points and frames that read more than positions. The frames
    // must be complete before prepareOutputs() runs, since it may convert an attribute that they
    // read. Only point outputs need the runs, which are built from the finished frames.
    if (!ownPoints) {
        stop.check();
        frame::computeCurveFrames(out, settings, choice, !vertices, s);
        stop.check();
        if (!vertices) {
            frame::buildPointRuns(out, s);
        }
    }
    // There is room for every kind at once, and the span covers just the entries that
    // prepareOutputs() filled.
    frame::FrameOutputTarget targets[frame::kOutputKinds];
    const std::span<const frame::FrameOutputTarget> written(targets,
                                                            prepareOutputs(parms(), out, owner, targets));
    stop.check();
    // Vertex outputs and shared points take their values from the frames already in the scratch.
    // Only the last two branches still have frames to compute.
    if (vertices) {
        frame::writeVertexOutputs(s, written);
    } else if (!ownPoints) {
        frame::writePointOutputs(s, written);
    } else if (writesPositions(out, written)) {
        // Writing positions from inside the frame loop would change them for frames not yet
        // computed. So all frames go to the scratch first and are written afterwards. Switching on
        // "Output Translation" with its default name "P" leads here.
        frame::computeCurveFrames(out, settings, choice, true, s);
        frame::buildPointRuns(out, s);
        frame::writePointOutputs(s, written);
    } else {
        // Computes and writes in one pass, without the runs. With the default parameters, curves
        // that share no points end up here, provided the frames read nothing but positions.
        frame::writeOwnPointOutputs(out, settings, choice, s, written);
    }
    countCook();
}

TrackedPtr<NodeBase> makeOrientAlongCurve(const NodeArgs& args) {
    return makeSopNode<OrientAlongCurve>(args);
}

}  // namespace zv
