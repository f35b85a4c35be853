#include "sops/curves/join.h"

#include <algorithm>
#include <cstdint>

#include "core/element_group.h"
#include "geo/curve/join_chain.h"
#include "geo/curve/join_chains.h"
#include "geo/curve/join_output.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_access.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gc = geo::curve;

constexpr const char* kGroup = "group";
constexpr const char* kBlend = "blend";
constexpr const char* kTolerance = "tolerance";
constexpr const char* kBias = "bias";
constexpr const char* kKnotMultiplicity = "knotmult";
constexpr const char* kProximity = "proximity";
constexpr const char* kDirection = "dir";
constexpr const char* kJoinOp = "joinop";
constexpr const char* kInc = "inc";
constexpr const char* kLoop = "loop";
constexpr const char* kKeepPrimitives = "prim";
constexpr const char* kOnlyConnected = "onlyconnected";

const char* const kInputLabels[] = {"Primitives to join"};

constexpr MenuEntry kDirectionMenu[] = {
    {0, "ujoin", "in U"},
    {1, "vjoin", "in V"},
};

constexpr MenuEntry kJoinOpMenu[] = {
    {0, "all", "All primitives"},
    {1, "group", "Groups of N primitives"},
    {2, "skip", "Skip every Nth primitive"},
};

params::ParmHandle addUnitFloat(params::ParmsList& list, const char* name, const char* label, double value) {
    params::ParmHandle h = params::addFloatParm(list, name, label, &value, 1);
    if (h.tmpl) {
        h.setRange(0, 1, 1, 1);
    }
    return h;
}

void declareParms(params::ParmsList& list) {
    list.add(params::Template(params::kTypeString, 1, kGroup, "Group", TrackedString()));
    params::addToggleParm(list, kBlend, "Blend", 1);
    addUnitFloat(list, kTolerance, "Tolerance", 1.0);
    addUnitFloat(list, kBias, "Bias", 0.5).disableWhen("{ blend == 0 }");
    params::addToggleParm(list, kKnotMultiplicity, "Multiplicity", 0);
    params::addToggleParm(list, kProximity, "Connect Closest Ends", 1);
    addMenu(list, kDirection, "Direction", kDirectionMenu, 0);
    addMenu(list, kJoinOp, "Join", kJoinOpMenu, 0);
    const int two = 2;
    params::ParmHandle inc = params::addIntParm(list, kInc, "N", &two, 1);
    if (inc.tmpl) {
        inc.setRange(1, 20, 1, 0);
    }
    inc.disableWhen("{ joinop == all }");
    params::addToggleParm(list, kLoop, "Wrap Last to First", 0);
    params::addToggleParm(list, kKeepPrimitives, "Keep Primitives", 0);
    params::addToggleParm(list, kOnlyConnected, "Only Connected", 0);
}

bool readBool(const params::ParmsList& list, const char* name) {
    return params::ParmAccess(list, name).evalBool(0);
}

// In single precision within [0, 1], NaN giving 0.
double readUnit(const params::ParmsList& list, const char* name) {
    const auto value = static_cast<double>(static_cast<float>(params::ParmAccess(list, name).evalFloat(0)));
    return value > 0.0 ? std::min(value, 1.0) : 0.0;
}

gc::JoinSettings readParms(const params::ParmsList& list) {
    gc::JoinSettings s;
    s.blend = readBool(list, kBlend);
    s.tolerance = readUnit(list, kTolerance);
    s.bias = readUnit(list, kBias);
    s.knotMultiplicity = readBool(list, kKnotMultiplicity);
    s.proximity = readBool(list, kProximity);
    s.joinOp = static_cast<int32_t>(std::clamp<int64_t>(params::ParmAccess(list, kJoinOp).evalInt(0), 0, 2));
    const int64_t inc = params::ParmAccess(list, kInc).evalInt(0);
    s.inc = inc < 2 ? 1 : static_cast<int32_t>(std::min<int64_t>(inc, INT32_MAX));
    s.loop = readBool(list, kLoop);
    s.keepPrimitives = readBool(list, kKeepPrimitives);
    s.onlyConnected = readBool(list, kOnlyConnected);
    return s;
}

}  // namespace

Join::Join(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    setInputLabels(kInputLabels, 1);
    declareParms(parms());
}

Join::~Join() = default;

void Join::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void Join::cook() {
    if (!inputGeo(0) || !copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    const geo::Detail& in = *inputGeo(0);
    if (!scratch_) {
        scratch_ = makeTracked<gc::JoinScratch>();
    }
    gc::JoinScratch& s = *scratch_;

    selectPrimitivesOrAll(in, params::ParmAccess(parms(), kGroup).evalString(0), s.selection);

    const gc::JoinSettings settings = readParms(parms());
    gc::findJoinCandidates(in, s);
    gc::buildJoinChains(in, settings, s);
    if (!gc::planJoinRecords(in, settings, s)) {
        failCook("Joining curves of different orders is not supported.");
    }
    gc::buildJoinOutput(writableOutput(), in, s);
    countCook();
}

TrackedPtr<NodeBase> makeJoin(const NodeArgs& args) {
    return makeSopNode<Join>(args);
}

}  // namespace zv
