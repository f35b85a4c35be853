/*
 * Either splits bridged polygons apart or finds polygons lying inside others and bridges them in,
 * depending on the "break" toggle. A cook checks the input, turns the group text into a primitive
 * selection, and then builds the output directly or by way of detectHoles, whose results
 * buildBridgedOutput picks up from the shared scratch. That scratch outlives the cook, so its
 * selection and plan are reset each time.
 */
#include "sops/cleanup/hole.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/group_type_selection.h"
#include "geo/cleanup/hole_detect.h"
#include "geo/cleanup/hole_output.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gc = geo::cleanup;

constexpr const char* kBreakOn = "{ break == 1 }";

void declareParms(params::ParmsList& list) {
    list.add(params::Template(params::kTypeString, 1, "group", "Group", TrackedString()));
    params::addToggleParm(list, "break", "Un-bridge Holes", 0);
    const double dist[] = {0.001};
    params::addFloatParm(list, "dist", "Distance Tolerance", dist, 1)
        .setRange(0, 0.1, 1, 0)
        .disableWhen(kBreakOn);
    const double angle[] = {1};
    params::addFloatParm(list, "angle", "Angle Tolerance", angle, 1)
        .setRange(0, 90, 1, 0)
        .disableWhen(kBreakOn);
    params::addToggleParm(list, "snap", "Snap holes to outlines", 0).disableWhen(kBreakOn);
    params::addToggleParm(list, "removeunusedpoints", "Remove Unused Points", 0).disableWhen(kBreakOn);
}

}  // namespace

Hole::Hole(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    declareParms(parms());
}

Hole::~Hole() = default;

void Hole::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void Hole::cook() {
    const geo::Detail* in = inputGeo(0);
    // failCook must not return: the lines after it use in without another test.
    if (!in) {
        failCook("Not enough sources specified.");
    }
    countCook();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    if (in->pointCount() > kMax || in->vertexCount() > 1073741823 || in->primitiveCount() > kMax) {
        failCook("Too many elements.");
    }
    if (!scratch_) {
        scratch_ = makeTracked<gc::HoleScratch>();
    }
    gc::HoleScratch& s = *scratch_;
    const params::ParmsList& list = parms();
    geo::ElementGroup& selection = s.selection;
    selection.resize(in->primitiveCount());
    selection.clear();
    selection.setOrdered(false);
    bool all = false;
    // When the text covers everything, all is set and a null selection is passed on instead of the
    // group, so the set's contents matter only when all is false.
    if (!geo::selectElements(*in, params::readText(list, "group"), geo::GroupTypeParm::Prims,
                             geo::AttributeOwner::Primitive, selection, all, &errorText(),
                             &usePatternScratch())) {
        failCook(errorText().c_str());
    }
    s.plan.clear();
    const geo::ElementGroup* selected = all ? nullptr : &selection;
    geo::Detail& out = writableOutput();
    // Leaves before the tolerances are read, which is why their controls are disabled in this
    // mode.
    if (params::readToggle(list, "break")) {
        gc::buildUnbridgedOutput(out, *in, selected, s);
        return;
    }
    const double dist = params::readFloat(list, "dist");
    const double angle = params::readFloat(list, "angle");
    constexpr double kDegree = 0.017453292519943295;
    const CookStop stop = cookStop(*this);
    // Negative distances become 0. The angle becomes a cosine, so a wider tolerance is a smaller
    // number: 0 degrees or less gives 1, 90 about 0, and 180 or more gives -1.
    gc::detectHoles(*in, selected, dist > 0 ? dist : 0.0,
                    angle < 0 ? 1.0 : std::cos(std::min(angle, 180.0) * kDegree), s, stop);
    gc::HoleOutputFlags flags;
    flags.snap = params::readToggle(list, "snap");
    flags.removeUnusedPoints = params::readToggle(list, "removeunusedpoints");
    // A nonzero count adds a warning but does not fail the cook; the output is already built.
    if (const int64_t dropped = gc::buildBridgedOutput(out, *in, s, flags, stop)) {
        const std::string text = "Dropped " + std::to_string(dropped) + (dropped == 1 ? " hole" : " holes") +
                                 " with non-finite positions.";
        addNodeMessage(*this, kMessageWarning, text);
    }
}

TrackedPtr<NodeBase> makeHole(const NodeArgs& args) {
    return makeSopNode<Hole>(args);
}

}  // namespace zv
