/*
 * Reduces the polygon or point count of a mesh by preparing weighted, triangulated data in a
 * scratch object, running a reducer on it and writing the result out. The order in cook() matters:
 * triangulation fills the scratch, working positions follow, then points are locked or weighted by
 * groups, attributes and view, and seams are classified before the reducer runs. Parameters are
 * read once into CookParms, so those steps don't touch the parameter list. Errors leave by
 * failCook or, in the free helpers, by a thrown CookError.
 */
#include "sops/cleanup/poly_reduce.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/cook_error.h"
#include "core/edge_selection.h"
#include "core/group_type_selection.h"
#include "geo/cleanup/polyreduce_input.h"
#include "geo/cleanup/polyreduce_output.h"
#include "geo/cleanup/polyreduce_weights.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gc = geo::cleanup;

const char* const kInputLabels[] = {"Geometry to Reduce", "Rest Geometry", "View Geometry"};

constexpr int kFolderKind = 2;

// Even numbers measure polygons and odd ones points; 0 and 1 take a percentage, 2 and 3 a count.
// The hide conditions below use the tokens, and readOptions clamps the number to 0..3, so a fifth
// entry needs changes in both places.
constexpr MenuEntry kTargetMenu[] = {{0, "poly_percent", "Percentage of Input Polygon Count"},
                                     {1, "pt_percent", "Percentage of Input Point Count"},
                                     {2, "poly_count", "Output Polygon Count"},
                                     {3, "pt_count", "Output Point Count"}};

// Inputs are numbered from 0, so this tests the third one, the view geometry. cook() applies the
// view weights under the same condition.
constexpr const char* kNoView = "{ hasinput(2) == 0 }";
constexpr const char* kRestWarning = "Rest geometry has a different number of points; it is ignored.";

// Percentage and count are both declared, and the target menu hides the one that does not apply.
// readOptions reads both regardless, leaving the reducer to choose by target.
void declareTarget(params::ParmsList& list) {
    params::addFolderParm(list, "reductiontarget", "Reduction Amount", kFolderKind);
    addMenu(list, "target", "Target", kTargetMenu, 0);
    params::addFloatParm(list, "percentage", "Percent To Keep", 100)
        .setRange(0, 100, 1, 1)
        .hideWhen("{ target == poly_count } { target == pt_count }");
    const int count = 1000;
    params::addIntParm(list, "finalcount", "Number To Keep", &count, 1)
        .setRange(1, 10000, 1, 0)
        .hideWhen("{ target == poly_percent } { target == pt_percent }");
    params::addToggleParm(list, "reducepassedtarget", "Continue Reducing Within Quality Tolerance", 0);
    params::addFloatParm(list, "qualitytolerance", "Tolerance", 0.00001)
        .setRange(0, 1, 1, 0)
        .disableWhen("{ reducepassedtarget == 0 }");
    params::addToggleParm(list, "usenormaldevthreshold", "Limit Using Normal Deviation", 0);
    params::addFloatParm(list, "normaldevthreshold", "Threshold Angle", 90)
        .setRange(0, 180, 1, 1)
        .disableWhen("{ usenormaldevthreshold == 0 }");
    list.endFolder();
}

void declareOutput(params::ParmsList& list) {
    params::addFolderParm(list, "outputgeo", "Output Geometry", kFolderKind);
    params::addToggleParm(list, "originalpoints", "Use Only Original Point Positions", 0);
    params::addToggleParm(list, "preservequads", "Preserve Quads", 0);
    params::addFloatParm(list, "equalizelengths", "Equalize Lengths", 1e-10).setRange(0, 1, 1, 0);
    list.endFolder();
}

void declareStiffen(params::ParmsList& list) {
    params::addFolderParm(list, "stiffen", "Stiffen", kFolderKind);
    params::addFloatParm(list, "boundaryweight", "Boundaries", 1).setRange(0, 100, 1, 0);
    params::addSeparatorParm(list, "sepparm3");
    params::addFloatParm(list, "vattribseamweight", "Vertex Attribute Seams", 1).setRange(0, 100, 1, 0);
    // The default pattern takes all vertex attributes except N, so differing normals alone do not
    // make a seam. The field is disabled at weight 0, where cook() skips the seam step.
    params::addStringParm(list, "seamattribs", "Attributes", "* ^N")
        .disableWhen("{ vattribseamweight == 0 }");
    list.endFolder();
}

void declareFeatures(params::ParmsList& list) {
    params::addFolderParm(list, "features", "Preserve Features", kFolderKind);
    params::addStringParm(list, "hardfeaturepoints", "Hard Points", "");
    params::addStringParm(list, "hardfeatureedges", "Hard Edges", "");
    params::addSeparatorParm(list, "sepparm2");
    params::addStringParm(list, "softfeaturepoints", "Soft Points", "");
    params::addFloatParm(list, "softfeaturepointweight", "Weight", 1).setRange(0, 1000, 1, 0);
    params::addStringParm(list, "softfeatureedges", "Soft Edges", "");
    params::addFloatParm(list, "softfeatureedgeweight", "Weight", 1).setRange(0, 1000, 1, 0);
    list.endFolder();
}

void declareRetention(params::ParmsList& list) {
    params::addFolderParm(list, "retentioncontrol", "Retain Density by Attribute", kFolderKind);
    params::addToggledString(list, "useretainattrib", "useretainattrib", 0, "retainattrib", "Attribute",
                             "retention");
    params::addFloatParm(list, "retainattribweight", "Weight", 1)
        .setRange(0, 100, 1, 0)
        .disableWhen("{ useretainattrib == 0 }");
    list.endFolder();
}

// Each falloff distance has its own toggle. While a toggle is off, readParms leaves the distance
// at the value ViewRetention starts with instead of reading the field.
void declareView(params::ParmsList& list) {
    params::addFolderParm(list, "viewbasedretentioncontrol", "Retain Density by View", kFolderKind);
    params::addFloatParm(list, "silhouetteweight", "Silhouette", 1)
        .setRange(0, 1000, 1, 0)
        .disableWhen(kNoView);
    params::addRowToggle(list, "usesilhouettefalloff", "usesilhouettefalloff", 0).disableWhen(kNoView);
    params::addFloatParm(list, "silhouettefalloffdist", "Falloff Distance", 1)
        .setRange(0, 100, 1, 0)
        .disableWhen("{ hasinput(2) == 0 } { usesilhouettefalloff == 0 }");
    params::addSeparatorParm(list, "sepparm");
    params::addFloatParm(list, "frontfacingweight", "Front-Facing", 1)
        .setRange(0, 1000, 1, 0)
        .disableWhen(kNoView);
    params::addRowToggle(list, "usefrontfacingfalloff", "usefrontfacingfalloff", 0).disableWhen(kNoView);
    params::addFloatParm(list, "frontfacingfalloffdist", "Falloff Distance", 1)
        .setRange(0, 100, 1, 0)
        .disableWhen("{ hasinput(2) == 0 } { usefrontfacingfalloff == 0 }");
    list.endFolder();
}

void declareSensitivity(params::ParmsList& list) {
    params::addFolderParm(list, "decimationcontrol", "Make Reduction Sensitive To Attributes", kFolderKind);
    // The '#' is replaced by the instance number, and the conditions use it too, so one instance's
    // Enable toggle governs just its own name and weight.
    params::beginMultiparm(list, "controlattribs", "Number", 0, 1);
    params::ParmHandle enabled = params::addToggleParm(list, "attribenabled#", "Enable", 1);
    enabled.tmpl->joinNext = true;
    enabled.tmpl->labelNone = true;
    params::addStringParm(list, "attribname#", "Attribute", "").disableWhen("{ attribenabled# == 0 }");
    params::addFloatParm(list, "attribweight#", "Weight", 1)
        .setRange(0, 1, 1, 0)
        .disableWhen("{ attribenabled# == 0 }");
    list.endMultiparm();
    list.endFolder();
}

void declareParms(params::ParmsList& list) {
    params::addStringParm(list, "group", "Group", "");
    declareTarget(list);
    declareOutput(list);
    declareStiffen(list);
    declareFeatures(list);
    declareRetention(list);
    declareView(list);
    declareSensitivity(list);
}

struct Sensitivity {
    TrackedString name;
    double weight = 0;
};

// Holds the parameter values of one cook. The group texts are kept as text because resolving them
// needs the input geometry; cook() does that one at a time.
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
    // A stored number outside the menu is moved to the nearest entry, so 7 becomes 3, the point
    // count. The other values are handed on as read.
    o.target = std::clamp(params::readInt32(list, "target"), 0, 3);
    o.percentage = params::readFloat(list, "percentage");
    o.finalCount = params::readInt32(list, "finalcount");
    o.reducePassedTarget = params::readToggle(list, "reducepassedtarget");
    o.qualityTolerance = params::readFloat(list, "qualitytolerance");
    o.useNormalDevThreshold = params::readToggle(list, "usenormaldevthreshold");
    o.normalDevThreshold = params::readFloat(list, "normaldevthreshold");
    o.originalPoints = params::readToggle(list, "originalpoints");
    o.preserveQuads = params::readToggle(list, "preservequads");
    o.equalizeLengths = params::readFloat(list, "equalizelengths");
    o.boundaryWeight = params::readFloat(list, "boundaryweight");
    o.seamWeight = params::readFloat(list, "vattribseamweight");
    return o;
}

CookParms readParms(const params::ParmsList& list) {
    CookParms c;
    c.group = params::readText(list, "group");
    c.options = readOptions(list);
    c.seamAttribs = params::readText(list, "seamattribs");
    c.hardPoints = params::readText(list, "hardfeaturepoints");
    c.hardEdges = params::readText(list, "hardfeatureedges");
    c.softPoints = params::readText(list, "softfeaturepoints");
    c.softPointWeight = params::readSingle(list, "softfeaturepointweight");
    c.softEdges = params::readText(list, "softfeatureedges");
    c.softEdgeWeight = params::readSingle(list, "softfeatureedgeweight");
    c.useRetention = params::readToggle(list, "useretainattrib");
    c.retentionName = params::readText(list, "retainattrib");
    c.retentionWeight = params::readSingle(list, "retainattribweight");
    c.view.silhouetteWeight = params::readFloat(list, "silhouetteweight");
    c.view.frontFacingWeight = params::readFloat(list, "frontfacingweight");
    // The distance is read only with its toggle on. Reading it regardless would apply the field's
    // default of 1 to a user who asked for no falloff.
    if (params::readToggle(list, "usesilhouettefalloff")) {
        c.view.silhouetteFalloff = params::readFloat(list, "silhouettefalloffdist");
    }
    if (params::readToggle(list, "usefrontfacingfalloff")) {
        c.view.frontFacingFalloff = params::readFloat(list, "frontfacingfalloffdist");
    }
    const int32_t instances = params::readInt32(list, "controlattribs");
    // Instances count from 1, and disabled ones are skipped, so the list can be shorter than the
    // count: with three instances and the second off, it holds the first and third in that order.
    for (int32_t i = 1; i <= instances; ++i) {
        if (!params::readToggle(list, params::instanceName("attribenabled#", i).c_str())) {
            continue;
        }
        Sensitivity s;
        s.name = params::readText(list, params::instanceName("attribname#", i).c_str());
        s.weight = params::readFloat(list, params::instanceName("attribweight#", i).c_str());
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
    // The caller reuses one group for hard and soft points, and that group starts with size 0.
    // Resizing and clearing here fits it to this geometry and stops the hard points from leaking
    // into the soft ones.
    group.setOrdered(false);
    group.resize(d.pointCount());
    group.clear();
    bool all = true;
    if (!geo::selectElements(d, text, geo::GroupTypeParm::Points, geo::AttributeOwner::Point, group, all,
                             &error, scratch)) {
        // A free function has no failCook to call, so it throws. The text belongs to the caller's
        // error string, which in cook() is the node's own, so it is still there after this frame
        // is gone.
        throw CookError{error.c_str()};
    }
    // When all stays true the group itself may not have been filled, so it is filled here. Callers
    // get no all flag and rely on the group alone.
    if (all) {
        group.setRange(0, d.pointCount(), true);
    }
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
    // A pattern that selects no edges also gives false, so the caller skips its step. The point
    // helper differs: it returns true for any non-empty text, even when the resulting group is
    // empty.
    return edges.count() > 0;
}

}  // namespace

PolyReduce::PolyReduce(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 3, 1) {
    setInputLabels(kInputLabels, 3);
    declareParms(parms());
}

PolyReduce::~PolyReduce() = default;

// The trim comes last, after both the reduction scratch and the base class's buffers are released,
// so that their memory is already free when it runs.
void PolyReduce::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
    MemoryTracker::trim();
}

// Runs the preparation steps, the reducer and the writer in sequence on the shared scratch. The
// output is not requested until the last call, so a failure or stop before that point has not
// written to it.
void PolyReduce::cook() {
    const geo::Detail* in = inputGeo(0);
    // failCook must not return here, since in is used below without another check. The cook is
    // counted right after this test, so input rejected later for its size or group still counts.
    if (!in) {
        failCook("Not enough sources specified.");
    }
    countCook();
    if (!scratch_) {
        scratch_ = makeTracked<gc::PolyReduceScratch>();
    }
    // The two tests are written differently: the point limit is itself allowed, while the vertex
    // limit is not, so 536870911 vertices is the largest accepted count. Both are checked before
    // any scratch is filled.
    if (in->pointCount() > 1073741823 || in->vertexCount() >= 536870912) {
        failCook("Too much geometry.");
    }
    gc::PolyReduceScratch& s = *scratch_;
    geo::PatternScratch* patterns = &usePatternScratch();
    CookParms c = readParms(parms());
    const CookStop stop = cookStop(*this);
    // The reducer receives its stop handle through the options, whereas the other long steps take
    // it as an argument. readOptions does not set it, so this line must come before the run.
    c.options.stop = stop;

    geo::ElementGroup selection(nullptr, {}, geo::AttributeOwner::Primitive, in->primitiveCount(), false,
                                false);
    bool all = true;
    if (!geo::selectElements(*in, c.group, geo::GroupTypeParm::Prims, geo::AttributeOwner::Primitive,
                             selection, all, &errorText(), patterns)) {
        failCook(errorText().c_str());
    }
    // Null means the whole input. This call comes first because the later steps work on the data
    // it puts into the scratch.
    gc::triangulateSelection(*in, all ? nullptr : &selection, s, stop);

    const geo::Detail* rest = inputGeo(1);
    // Rest positions are matched to the input by point count alone: with 100 input points and 98
    // rest points, a warning is added and the reduction goes on with the input's own positions.
    // Clearing the pointer also tells the writer at the end that no rest geometry was used.
    if (rest && rest->pointCount() != in->pointCount()) {
        addNodeMessage(*this, kMessageWarning, kRestWarning);
        rest = nullptr;
    }
    // The reduction measures shape on the rest positions when there are any, so a posed or
    // deformed input can be reduced as it looks at rest.
    gc::setWorkingPositions(rest ? *rest : *in, s);
    stop.check();

    gc::lockPassThroughPoints(*in, s);
    stop.check();
    // Both sets are shared by the hard and soft patterns. Each is consumed by its lock or weight
    // call before the next pattern overwrites it.
    geo::ElementGroup points(nullptr, {}, geo::AttributeOwner::Point, 0, false, false);
    geo::EdgeGroup edges(nullptr, {}, false);
    if (selectPointsByParm(*in, c.hardPoints, points, errorText(), patterns)) {
        gc::lockGroupPoints(points, s);
    }
    if (selectEdgesByParm(*in, c.hardEdges, edges, errorText(), patterns)) {
        gc::lockEdgePoints(edges, s);
    }

    // Soft features add weights where the hard ones above lock points. An empty text skips its
    // step, so the default parameters neither lock nor weight anything by group.
    if (selectPointsByParm(*in, c.softPoints, points, errorText(), patterns)) {
        gc::weightGroupPoints(points, c.softPointWeight, s);
    }
    if (selectEdgesByParm(*in, c.softEdges, edges, errorText(), patterns)) {
        gc::weightEdgePoints(edges, c.softEdgeWeight, s);
    }
    if (c.useRetention) {
        gc::weightByRetention(*in, c.retentionName, c.retentionWeight, s);
    }
    // The list already excludes disabled instances, so each entry is applied without looking at a
    // toggle, in parameter order.
    for (const Sensitivity& a : c.sensitivity) {
        gc::weightBySensitivity(*in, a.name, a.weight, s);
    }
    if (const geo::Detail* view = inputGeo(2)) {
        gc::weightByView(*view, c.view, s, stop);
    }
    // At weight 0 or below seams would have no influence, so the comparison of vertex attributes
    // is not made.
    if (c.options.seamWeight > 0) {
        gc::classifySeams(*in, c.seamAttribs, s);
    }
    stop.check();

    s.reducer.run(s.input, c.options);
    // Swapping with an empty temporary gives the storage back, where clear() would usually keep
    // the capacity. These corner tables are not needed after the run, and dropping them before the
    // output is written lowers peak memory; the writer must not depend on them.
    TrackedVector<int32_t>().swap(s.ptCornerOff);
    TrackedVector<int32_t>().swap(s.ptCorners);
    stop.check();

    // The flag tells the writer that the reduction ran on rest positions, which differ from those
    // of the input it is given.
    gc::writeReducedGeometry(*in, rest != nullptr, s, writableOutput());
}

TrackedPtr<NodeBase> makePolyReduce(const NodeArgs& args) {
    return makeSopNode<PolyReduce>(args);
}

}  // namespace zv
