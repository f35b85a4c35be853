/*
 * Turns the parameters of a curve-resampling node into a settings record and runs the resampling
 * in two stages. A cook copies input 0 to the output, selects primitives into the scratch, reads
 * the settings, plans the result into that scratch and then writes the output from it. Planning
 * comes first because it can still refuse the element count while the output holds the plain copy.
 * The settings point into the input geometry, so they last for one cook, while the scratch stays
 * with the node until its buffers are released.
 */
#include "sops/curves/resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "geo/resample/resample_output.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

constexpr const char* kGroup = "group";
constexpr const char* kMaintainPrimOrder = "maintainprimorder";
constexpr const char* kLod = "lod";
constexpr const char* kEdge = "edge";
constexpr const char* kMethod = "method";
constexpr const char* kMeasure = "measure";
constexpr const char* kDoLength = "dolength";
constexpr const char* kLength = "length";
constexpr const char* kDoSegs = "dosegs";
constexpr const char* kSegs = "segs";
constexpr const char* kUseAttribs = "useattribs";
constexpr const char* kAllEqual = "allequal";
constexpr const char* kLast = "last";
constexpr const char* kRandomShift = "randomshift";
constexpr const char* kOnlyPoints = "onlypoints";
constexpr const char* kTreatPolysAs = "treatpolysas";
constexpr const char* kOutputSubdPoly = "outputsubdpoly";

// Each optional point attribute: its toggle, name parameter, label and default name.
struct OptionalParm {
    const char* toggle;
    const char* toggleLabel;
    const char* name;
    const char* nameLabel;
    const char* defaultName;
};

// The order matters: cook picks these entries by index 0 to 3 to fill OptionalAttributes, so
// moving a row would write one quantity under another's name.
constexpr OptionalParm kOptionalParms[] = {
    {"doptdistattr", "Create Segment Distance Point Attribute", "ptdistattr", "Distance Attribute", "ptdist"},
    {"dotangentattr", "Create Tangent Point Attribute", "tangentattr", "Tangent Attribute", "tangentu"},
    {"docurveuattr", "Create Curve U Point Attribute", "curveuattr", "Curve U Attribute", "curveu"},
    {"docurvenumattr", "Create Curve Number Point Attribute", "curvenumattr", "Curve Number Attribute",
     "curvenum"},
};

// readParms reads this menu with the bounds 0 and 3 and tests for 0 when it decides on equal
// segments, so a new or renumbered entry needs changes there too.
constexpr MenuEntry kMethodMenu[] = {
    {0, "dist", "Even Length Segments"},
    {1, "x", "Even X Segments"},
    {2, "y", "Even Y Segments"},
    {3, "z", "Even Z Segments"},
};

constexpr MenuEntry kMeasureMenu[] = {
    {0, "arc", "Along Arc"},
    {1, "chord", "Along Chord"},
};

constexpr MenuEntry kTreatPolysAsMenu[] = {
    {0, "straight", "Straight Edges"},
    {1, "subd", "Subdivision Curves"},
    {2, "interp", "Interpolating Curves"},
};

// Each brace group is an alternative, and the terms inside one must hold together. Apart from its
// edge term, the third group repeats the test by which readParms turns equal segments on.
constexpr const char* kShiftDisabled =
    "{ dolength == 0 } { edge == 1 } { dolength == 1 edge == 0 measure == arc method == dist allequal == 1 }";

// Declares the parameters under the names that readParms and cook look up later. With the
// defaults, dolength 1, edge 0, arc, dist and allequal 1, the third group of kShiftDisabled holds,
// so "last" and "randomshift" start out disabled.
void declareParms(params::ParmsList& list) {
    params::addStringParm(list, kGroup, "Group", "");
    params::addToggleParm(list, kMaintainPrimOrder, "Maintain Primitive Order", 0);
    params::addFloatParm(list, kLod, "Level of Detail", 1.0).setRange(0.001, 5.0, 1, 0);
    params::addToggleParm(list, kEdge, "Resample by Polygon Edge", 0);
    addMenu(list, kMethod, "Method", kMethodMenu, 0);
    addMenu(list, kMeasure, "Measure", kMeasureMenu, 0);
    params::addToggleParm(list, kDoLength, "Maximum Segment Length", 1);
    const double length = 0.1;
    params::ParmHandle len = params::addFloatParm(list, kLength, "Length", &length, 1);
    if (len.tmpl) {
        len.setRange(0.0, 5.0, 1, 0);
    }
    len.disableWhen("{ dolength == 0 }");
    params::addToggleParm(list, kDoSegs, "Maximum Segments", 0);
    const int ten = 10;
    params::ParmHandle segs = params::addIntParm(list, kSegs, "Segments", &ten, 1);
    if (segs.tmpl) {
        segs.setRange(1, 50, 1, 0);
    }
    segs.disableWhen("{ dosegs == 0 }");
    params::addToggleParm(list, kUseAttribs, "Allow Primitive Attributes to Override Parameters", 1);
    params::addToggleParm(list, kAllEqual, "Even Last Segment Same Length", 1)
        .disableWhen("{ dolength == 0 } { edge == 1 } { measure != arc } { method != dist }");
    params::addToggleParm(list, kLast, "Maintain Last Vertex", 0).disableWhen(kShiftDisabled);
    params::addToggleParm(list, kRandomShift, "Randomize First Segment Length", 0)
        .disableWhen(kShiftDisabled);
    params::addToggleParm(list, kOnlyPoints, "Create Only Points", 0);
    addMenu(list, kTreatPolysAs, "Treat Polygons As", kTreatPolysAsMenu, 0);
    params::addToggleParm(list, kOutputSubdPoly, "Output as Polygon Curves to be Subdivided Later", 0);
    // Adds a toggle and a name field per table row; the toggle drops its label because it shares
    // the line with the field that follows.
    for (const OptionalParm& o : kOptionalParms) {
        params::ParmHandle toggle = params::addToggleParm(list, o.toggle, o.toggleLabel, 0);
        if (toggle.tmpl) {
            toggle.tmpl->joinNext = true;
            toggle.tmpl->labelNone = true;
        }
        // For the first row this gives "{ doptdistattr == 0 }", which disables ptdistattr while
        // its toggle is off.
        const std::string condition = std::string("{ ") + o.toggle + " == 0 }";
        params::addStringParm(list, o.name, o.nameLabel, o.defaultName).disableWhen(condition.c_str());
    }
}

// A primitive override attribute, or null when absent or holding strings.
const geo::Attribute* overrideAttribute(const geo::Detail& in, const char* name) {
    const geo::Attribute* a = in.findAttribute(geo::AttributeOwner::Primitive, name);
    return a && a->storage != geo::Storage::String ? a : nullptr;
}

// Gathers the settings that depend on parameters and input. The result keeps pointers to the input
// detail and its attributes, so it must not outlive them; cook adds the stop handle afterwards,
// since that needs the node.
geo::resample::ResampleSettings readParms(const params::ParmsList& list, const geo::Detail& in) {
    geo::resample::ResampleSettings s;
    s.source = &in;
    s.treatPolysAs = params::readMenu(list, kTreatPolysAs, 0, 2);
    s.lengthOn = params::readToggle(list, kDoLength);
    s.segsOn = params::readToggle(list, kDoSegs);
    s.segLen = static_cast<double>(params::readSingle(list, kLength));
    // Ordered comparisons with NaN are false, so a NaN length could slip past later limit tests;
    // zero is a value they can handle.
    if (std::isnan(s.segLen)) {
        s.segLen = 0.0;
    }
    // The bounds span the whole int32 range, so no tighter limit is asked for here and zero or
    // negative counts are not ruled out.
    s.maxSegs = static_cast<int32_t>(params::readMenu(list, kSegs, INT32_MIN, INT32_MAX));
    // The lookup is skipped when overrides are off, which leaves the parameter values in force
    // even if the input carries these attributes.
    if (params::readToggle(list, kUseAttribs)) {
        s.segLenAttr = overrideAttribute(in, "segment_length");
        s.segCountAttr = overrideAttribute(in, "num_segments");
    }
    s.samplesPerSpan = geo::resample::samplesPerSpanOf(params::readFloat(list, kLod));
    s.method = params::readMenu(list, kMethod, 0, 3);
    s.byEdge = params::readToggle(list, kEdge);
    s.randomShift = params::readToggle(list, kRandomShift);
    s.chord = params::readInt(list, kMeasure) == 1;
    // Disabling a parameter in the interface does not clear its value, so the conditions are
    // tested again here. With allequal 1 but measure set to chord, the result is false.
    s.allEqual = s.lengthOn && params::readToggle(list, kAllEqual) && s.method == 0 && !s.chord;
    // Without a maximum length the last vertex is kept whatever the toggle says: dolength 0 and
    // last 0 still give true.
    s.keepLast = params::readToggle(list, kLast) || !s.lengthOn;
    s.subdPolyOutput = params::readToggle(list, kOutputSubdPoly);
    return s;
}

// The name of an optional attribute when its toggle is on, else empty.
std::string_view optionalName(const params::ParmsList& list, const OptionalParm& o) {
    // Empty stands for "do not create"; a toggle that is on with a blank name ends up the same.
    if (!params::readToggle(list, o.toggle)) {
        return {};
    }
    return params::readText(list, o.name);
}

}  // namespace

Resample::Resample(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    declareParms(parms());
}

Resample::~Resample() = default;

void Resample::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void Resample::cook() {
    // The dereference below relies on failCook not returning.
    if (!inputGeo(0) || !copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    const geo::Detail& in = *inputGeo(0);
    // Created on the first cook and reused by later ones; after releaseCookBuffers the next cook
    // makes a new one.
    if (!scratch_) {
        scratch_ = makeTracked<geo::resample::ResampleScratch>();
    }
    geo::resample::ResampleScratch& s = *scratch_;

    // Must run before planning, because planResample receives the selection only through the
    // scratch.
    selectPrimitivesOrAll(in, params::readText(parms(), kGroup), s.selection);

    const params::ParmsList& list = parms();
    geo::resample::ResampleSettings settings = readParms(list, in);
    settings.stop = cookStop(*this);
    // These options go to the planning call alone, so primitive order and points-only output have
    // to be settled in the plan that writeResample follows.
    const geo::resample::OutputOptions options{params::readToggle(list, kMaintainPrimOrder),
                                               params::readToggle(list, kOnlyPoints)};
    const geo::resample::OptionalAttributes attributes{
        optionalName(list, kOptionalParms[0]), optionalName(list, kOptionalParms[1]),
        optionalName(list, kOptionalParms[2]), optionalName(list, kOptionalParms[3])};
    // The writable output is not requested until the plan has succeeded, so a refusal here leaves
    // the copied input as it was.
    if (!geo::resample::planResample(settings, options, attributes, s)) {
        failCook("Too many elements.");
    }
    geo::resample::writeResample(writableOutput(), settings, attributes, s);
    countCook();
}

TrackedPtr<NodeBase> makeResample(const NodeArgs& args) {
    return makeSopNode<Resample>(args);
}

}  // namespace zv
