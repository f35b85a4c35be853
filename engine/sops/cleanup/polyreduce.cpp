/*
 * Declares the parameters of a polygon reduction node, reads them into one struct at the start of
 * a cook and runs the geo::cleanup stages in a fixed order. The stages share a single scratch
 * object, which the node creates on first use and keeps between cooks. A cook first triangulates
 * the selection and chooses the working positions, then adds locked points, weights and seams to
 * the scratch. Only then does the reducer run, and the output is written last. Bad patterns, a
 * missing first input and oversized geometry end the cook early, while unsuitable rest geometry
 * only causes a warning.
 */
#include "sops/cleanup/polyreduce.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/cook_error.h"
#include "core/edge_selection.h"
#include "core/group_type_selection.h"
#include "geo/cleanup/polyreduce_input.h"
#include "geo/cleanup/polyreduce_output.h"
#include "geo/cleanup/polyreduce_weights.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_access.h"
#include "nodes/params/type_codes.h"
#include "sops/parm_rows.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gc = geo::cleanup;

// The order matches the input indices used in cook: 0 is reduced, 1 gives rest positions and 2
// gives view points.
const char* const kInputLabels[] = {"Geometry to Reduce", "Rest Geometry", "View Geometry"};

constexpr int kFolderKind = 2;

// The values 0 to 3 are what readOptions passes on as the target, and its clamp relies on that
// range. The tokens in the middle column are spelled out again in the hide conditions of
// declareTarget, so both must change together.
constexpr MenuEntry kTargetMenu[] = {{0, "poly_percent", "Percentage of Input Polygon Count"},
                                     {1, "pt_percent", "Percentage of Input Point Count"},
                                     {2, "poly_count", "Output Polygon Count"},
                                     {3, "pt_count", "Output Point Count"}};

// Input indices count from zero here, so 2 is the view input, the same one cook fetches with
// inputGeo(2).
constexpr const char* kNoView = "{ hasinput(2) == 0 }";
constexpr const char* kRestWarning = "Rest geometry has a different number of points; it is ignored.";

using parm_rows::addFloat;
using parm_rows::addInlineToggle;
using parm_rows::addString;

void declareTarget(params::ParmsList& list) {
    params::addFolderParm(list, "reductiontarget", "Reduction Amount", kFolderKind);
    addMenu(list, "target", "Target", kTargetMenu, 0);
    // Each pair of braces is a condition of its own and one match is enough to hide the field. The
    // percentage therefore disappears for both count targets, and the count below disappears for
    // both percent targets.
    addFloat(list, "percentage", "Percent To Keep", 100, 0, 100, true)
        .hideWhen("{ target == poly_count } { target == pt_count }");
    // The builder takes its defaults by address together with their number, here one, so the value
    // needs a named variable.
    const int count = 1000;
    params::addIntParm(list, "finalcount", "Number To Keep", &count, 1)
        .setRange(1, 10000, 1, 0)
        .hideWhen("{ target == poly_percent } { target == pt_percent }");
    params::addToggleParm(list, "reducepassedtarget", "Continue Reducing Within Quality Tolerance", 0);
    addFloat(list, "qualitytolerance", "Tolerance", 0.00001, 0, 1, false)
        .disableWhen("{ reducepassedtarget == 0 }");
    params::addToggleParm(list, "usenormaldevthreshold", "Limit Using Normal Deviation", 0);
    addFloat(list, "normaldevthreshold", "Threshold Angle", 90, 0, 180, true)
        .disableWhen("{ usenormaldevthreshold == 0 }");
    list.endFolder();
}

void declareOutput(params::ParmsList& list) {
    params::addFolderParm(list, "outputgeo", "Output Geometry", kFolderKind);
    params::addToggleParm(list, "originalpoints", "Use Only Original Point Positions", 0);
    params::addToggleParm(list, "preservequads", "Preserve Quads", 0);
    addFloat(list, "equalizelengths", "Equalize Lengths", 1e-10, 0, 1, false);
    list.endFolder();
}

void declareStiffen(params::ParmsList& list) {
    params::addFolderParm(list, "stiffen", "Stiffen", kFolderKind);
    addFloat(list, "boundaryweight", "Boundaries", 1, 0, 100, false);
    params::addSeparatorParm(list, "sepparm3");
    // A weight of 0 switches seams off entirely: cook then skips classifySeams, which is why the
    // attribute pattern below is disabled at that value.
    addFloat(list, "vattribseamweight", "Vertex Attribute Seams", 1, 0, 100, false);
    addString(list, "seamattribs", "Attributes", "* ^N").disableWhen("{ vattribseamweight == 0 }");
    list.endFolder();
}

void declareFeatures(params::ParmsList& list) {
    params::addFolderParm(list, "features", "Preserve Features", kFolderKind);
    addString(list, "hardfeaturepoints", "Hard Points", "");
    addString(list, "hardfeatureedges", "Hard Edges", "");
    params::addSeparatorParm(list, "sepparm2");
    addString(list, "softfeaturepoints", "Soft Points", "");
    addFloat(list, "softfeaturepointweight", "Weight", 1, 0, 1000, false);
    addString(list, "softfeatureedges", "Soft Edges", "");
    addFloat(list, "softfeatureedgeweight", "Weight", 1, 0, 1000, false);
    list.endFolder();
}

void declareRetention(params::ParmsList& list) {
    params::addFolderParm(list, "retentioncontrol", "Retain Density by Attribute", kFolderKind);
    addInlineToggle(list, "useretainattrib");
    addString(list, "retainattrib", "Attribute", "retention").disableWhen("{ useretainattrib == 0 }");
    addFloat(list, "retainattribweight", "Weight", 1, 0, 100, false).disableWhen("{ useretainattrib == 0 }");
    list.endFolder();
}

void declareView(params::ParmsList& list) {
    params::addFolderParm(list, "viewbasedretentioncontrol", "Retain Density by View", kFolderKind);
    addFloat(list, "silhouetteweight", "Silhouette", 1, 0, 1000, false).disableWhen(kNoView);
    addInlineToggle(list, "usesilhouettefalloff").disableWhen(kNoView);
    // Disabled when either condition holds, so the distance can be edited only with a view input
    // connected and its falloff toggle on.
    addFloat(list, "silhouettefalloffdist", "Falloff Distance", 1, 0, 100, false)
        .disableWhen("{ hasinput(2) == 0 } { usesilhouettefalloff == 0 }");
    params::addSeparatorParm(list, "sepparm");
    addFloat(list, "frontfacingweight", "Front-Facing", 1, 0, 1000, false).disableWhen(kNoView);
    addInlineToggle(list, "usefrontfacingfalloff").disableWhen(kNoView);
    addFloat(list, "frontfacingfalloffdist", "Falloff Distance", 1, 0, 100, false)
        .disableWhen("{ hasinput(2) == 0 } { usefrontfacingfalloff == 0 }");
    list.endFolder();
}

void declareSensitivity(params::ParmsList& list) {
    params::addFolderParm(list, "decimationcontrol", "Make Reduction Sensitive To Attributes", kFolderKind);
    // Starts with no instances and numbers them from 1, which the loop in readParms depends on.
    // The # in each name stands for that number, so the second instance owns attribname2 and
    // attribweight2.
    params::beginMultiparm(list, "controlattribs", "Number", 0, 1);
    params::ParmHandle enabled = params::addToggleParm(list, "attribenabled#", "Enable", 1);
    enabled.tmpl->joinNext = true;
    enabled.tmpl->labelNone = true;
    addString(list, "attribname#", "Attribute", "").disableWhen("{ attribenabled# == 0 }");
    addFloat(list, "attribweight#", "Weight", 1, 0, 1, false).disableWhen("{ attribenabled# == 0 }");
    list.endMultiparm();
    list.endFolder();
}

void declareParms(params::ParmsList& list) {
    addString(list, "group", "Group", "");
    declareTarget(list);
    declareOutput(list);
    declareStiffen(list);
    declareFeatures(list);
    declareRetention(list);
    declareView(list);
    declareSensitivity(list);
}

// A parameter that is missing or has no components reads as 0, so a misspelt name gives 0 or false
// here instead of an error.
double readNumeric(const params::ParmsList& list, const char* name) {
    const params::Parm* p = list.findParm(name);
    return p && p->size >= 1 ? p->evalNumeric(0) : 0.0;
}

bool readBool(const params::ParmsList& list, const char* name) {
    return readNumeric(list, name) != 0;
}

// Truncated toward zero and limited to the 32-bit range.
int32_t readInt32(const params::ParmsList& list, const char* name) {
    const double v = readNumeric(list, name);
    // NaN has to be caught before the clamp, because its comparisons are all false and it would
    // come through unchanged into a cast that is undefined for it.
    if (std::isnan(v)) {
        return 0;
    }
    // A double holds both 32-bit limits exactly, so the clamped value fits the cast. For example,
    // -2.7 becomes -2 and 3000000000 becomes 2147483647.
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(std::trunc(v), kLow, kHigh));
}

// Callers copy the returned reference straight into a string of their own, so the parameters
// collected for a cook are independent of the list.
const TrackedString& readString(const params::ParmsList& list, const char* name) {
    return params::ParmAccess(list, name).evalString(0);
}

// One enabled instance of the sensitivity list, with its attribute name and weight.
struct Sensitivity {
    TrackedString name;
    double weight = 0;
};

// Everything a cook takes from the parameter list, gathered once so that the later stages work
// from one fixed set of values.
struct CookParms {
    TrackedString group;
    geo::polyreduce::Options options;
    TrackedString seamAttribs;
    TrackedString hardPoints;
    TrackedString hardEdges;
    TrackedString softPoints;
    float softPointWeight = 1;
    TrackedString softEdges;
    float softEdgeWeight = 1;
    bool useRetention = false;
    TrackedString retentionName;
    float retentionWeight = 1;
    gc::ViewRetention view;
    TrackedVector<Sensitivity> sensitivity;
};

geo::polyreduce::Options readOptions(const params::ParmsList& list) {
    geo::polyreduce::Options o;
    // Keeps the target on a row of the menu whatever the stored number is: 7 becomes 3 and -1
    // becomes 0. The other numbers are handed on without a range check here.
    o.target = std::clamp(readInt32(list, "target"), 0, 3);
    o.percentage = readNumeric(list, "percentage");
    o.finalCount = readInt32(list, "finalcount");
    o.reducePassedTarget = readBool(list, "reducepassedtarget");
    o.qualityTolerance = readNumeric(list, "qualitytolerance");
    o.useNormalDevThreshold = readBool(list, "usenormaldevthreshold");
    o.normalDevThreshold = readNumeric(list, "normaldevthreshold");
    o.originalPoints = readBool(list, "originalpoints");
    o.preserveQuads = readBool(list, "preservequads");
    o.equalizeLengths = readNumeric(list, "equalizelengths");
    o.boundaryWeight = readNumeric(list, "boundaryweight");
    o.seamWeight = readNumeric(list, "vattribseamweight");
    return o;
}

CookParms readParms(const params::ParmsList& list) {
    CookParms c;
    c.group = readString(list, "group");
    c.options = readOptions(list);
    c.seamAttribs = readString(list, "seamattribs");
    c.hardPoints = readString(list, "hardfeaturepoints");
    c.hardEdges = readString(list, "hardfeatureedges");
    c.softPoints = readString(list, "softfeaturepoints");
    c.softPointWeight = static_cast<float>(readNumeric(list, "softfeaturepointweight"));
    c.softEdges = readString(list, "softfeatureedges");
    c.softEdgeWeight = static_cast<float>(readNumeric(list, "softfeatureedgeweight"));
    c.useRetention = readBool(list, "useretainattrib");
    c.retentionName = readString(list, "retainattrib");
    c.retentionWeight = static_cast<float>(readNumeric(list, "retainattribweight"));
    c.view.silhouetteWeight = readNumeric(list, "silhouetteweight");
    c.view.frontFacingWeight = readNumeric(list, "frontfacingweight");
    // With the toggle off, the falloff keeps the default that ViewRetention gives it and the
    // distance parameter is not read. The front-facing falloff works the same way.
    if (readBool(list, "usesilhouettefalloff")) {
        c.view.silhouetteFalloff = readNumeric(list, "silhouettefalloffdist");
    }
    if (readBool(list, "usefrontfacingfalloff")) {
        c.view.frontFacingFalloff = readNumeric(list, "frontfacingfalloffdist");
    }
    const int32_t instances = readInt32(list, "controlattribs");
    for (int32_t i = 1; i <= instances; ++i) {
        // Disabled instances are left out, so the list can be shorter than the instance count.
        // With three instances and the second switched off, it holds the first and third, in that
        // order.
        if (!readBool(list, params::instanceName("attribenabled#", i).c_str())) {
            continue;
        }
        Sensitivity s;
        s.name = readString(list, params::instanceName("attribname#", i).c_str());
        s.weight = readNumeric(list, params::instanceName("attribweight#", i).c_str());
        c.sensitivity.push_back(std::move(s));
    }
    return c;
}

// False, leaving group alone, for an empty text; otherwise group holds the
// points the text selects (every point for blanks). A rejected pattern
// throws with its message in error.
bool selectPointsByParm(const geo::Detail& d, const TrackedString& text, geo::ElementGroup& group,
                        TrackedString& error, geo::PatternScratch* scratch) {
    if (text.empty()) {
        return false;
    }
    // The caller passes the same group for hard and soft points, so it is sized to this geometry
    // and emptied before each use. Otherwise members of the earlier selection could carry over.
    group.setOrdered(false);
    group.resize(d.pointCount());
    group.clear();
    bool all = true;
    if (!geo::selectElements(d, text, geo::GroupTypeParm::Points, geo::AttributeOwner::Point, group, all,
                             &error, scratch)) {
        throw CookError{error.c_str()};
    }
    // A selection of everything is reported through the flag, so the group is filled here for
    // callers that look only at its members.
    if (all) {
        group.setRange(0, d.pointCount(), true);
    }
    // True even if the pattern matched no point, unlike selectEdgesByParm, which reports an empty
    // result as false.
    return true;
}

// False for an empty text; otherwise whether the edges the text selects are
// any. A rejected pattern throws with its message in error.
bool selectEdgesByParm(const geo::Detail& d, const TrackedString& text, geo::EdgeGroup& edges,
                       TrackedString& error, geo::PatternScratch* scratch) {
    if (text.empty()) {
        return false;
    }
    if (!geo::parseEdgePattern(d, text, edges, &error, scratch)) {
        throw CookError{error.c_str()};
    }
    return edges.count() > 0;
}

}  // namespace

PolyReduce::PolyReduce(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 3, 1) {
    // The label count has to agree with the three inputs passed to the base class above.
    setInputLabels(kInputLabels, 3);
    declareParms(parms());
}

PolyReduce::~PolyReduce() = default;

void PolyReduce::releaseCookBuffers() {
    // The next cook creates the scratch again when it finds the pointer empty. Trimming comes last
    // so that it runs after both this scratch and the base class buffers have been released.
    scratch_.reset();
    SopNode::releaseCookBuffers();
    MemoryTracker::trim();
}

void PolyReduce::cook() {
    const geo::Detail* in = inputGeo(0);
    if (!in) {
        // The code below dereferences the input without another test, so it relies on failCook not
        // returning.
        failCook("Not enough sources specified.");
    }
    // Counted before the size and pattern checks, so a cook that fails on those still counts,
    // while one without a first input does not.
    countCook();
    if (!scratch_) {
        scratch_ = makeTracked<gc::PolyReduceScratch>();
    }
    // The two limits differ at the edge: exactly 1073741823 points are accepted, but exactly
    // 536870912 vertices are refused.
    if (in->pointCount() > 1073741823 || in->vertexCount() >= 536870912) {
        failCook("Too much geometry.");
    }
    if (!patternScratch()) {
        patternScratch() = makeTracked<geo::PatternScratch>();
    }
    gc::PolyReduceScratch& s = *scratch_;
    geo::PatternScratch* patterns = patternScratch().get();
    const CookParms c = readParms(parms());

    geo::ElementGroup selection(nullptr, {}, geo::AttributeOwner::Primitive, in->primitiveCount(), false,
                                false);
    bool all = true;
    if (!geo::selectElements(*in, c.group, geo::GroupTypeParm::Prims, geo::AttributeOwner::Primitive,
                             selection, all, &errorText(), patterns)) {
        failCook(errorText().c_str());
    }
    // A null selection stands for every primitive, so the group's own contents are not consulted
    // when the flag is set.
    gc::triangulateSelection(*in, all ? nullptr : &selection, s);

    const geo::Detail* rest = inputGeo(1);
    // Rest positions can stand in for the input's only if both have the same number of points.
    // Clearing the pointer on a mismatch makes the input supply the positions below and also tells
    // the final write that there is no rest geometry.
    if (rest && rest->pointCount() != in->pointCount()) {
        addNodeMessage(*this, kMessageWarning, kRestWarning);
        rest = nullptr;
    }
    gc::setWorkingPositions(rest ? *rest : *in, s);

    // Runs whatever the parameters say; the hard points and hard edges below are locked in
    // addition.
    gc::lockPassThroughPoints(*in, s);
    // Created with size 0 because selectPointsByParm resizes it to the point count before each
    // selection.
    geo::ElementGroup points(nullptr, {}, geo::AttributeOwner::Point, 0, false, false);
    geo::EdgeGroup edges(nullptr, {}, false);
    if (selectPointsByParm(*in, c.hardPoints, points, errorText(), patterns)) {
        gc::lockGroupPoints(points, s);
    }
    if (selectEdgesByParm(*in, c.hardEdges, edges, errorText(), patterns)) {
        gc::lockEdgePoints(edges, s);
    }

    // Soft features reuse the two groups from the hard ones but go to the weighting stages, so
    // they influence the reduction instead of fixing points.
    if (selectPointsByParm(*in, c.softPoints, points, errorText(), patterns)) {
        gc::weightGroupPoints(points, c.softPointWeight, s);
    }
    if (selectEdgesByParm(*in, c.softEdges, edges, errorText(), patterns)) {
        gc::weightEdgePoints(edges, c.softEdgeWeight, s);
    }
    if (c.useRetention) {
        gc::weightByRetention(*in, c.retentionName, c.retentionWeight, s);
    }
    // Applied in instance order, with the disabled instances already dropped by readParms.
    for (const Sensitivity& a : c.sensitivity) {
        gc::weightBySensitivity(*in, a.name, a.weight, s);
    }
    // Without a third input the view weights and falloffs have been read but are not used.
    if (const geo::Detail* view = inputGeo(2)) {
        gc::weightByView(*view, c.view, s);
    }
    if (c.options.seamWeight > 0) {
        gc::classifySeams(*in, c.seamAttribs, s);
    }

    // The reducer is given only the prepared input and the options, so every lock, weight and seam
    // has to be in the scratch before this call.
    s.reducer.run(s.input, c.options);
    // Swapping with an empty temporary gives the storage back at once, whereas clear would keep
    // the capacity. This lowers memory use while the output is built, and nothing after this point
    // may expect these two arrays to be filled.
    TrackedVector<int32_t>().swap(s.ptCornerOff);
    TrackedVector<int32_t>().swap(s.ptCorners);

    // The output is requested only here, so a failure in an earlier step ends the cook before this
    // function has touched it.
    gc::writeReducedGeometry(*in, rest != nullptr, s, writableOutput());
}

TrackedPtr<NodeBase> makePolyReduce(const NodeArgs& args) {
    return makeSopNode<PolyReduce>(args);
}

}  // namespace zv
