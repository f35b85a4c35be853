/*
 * Declares the parameters of the join node, reads them into settings and runs the join in stages
 * over one shared scratch. The selection comes first, then the candidates found in it, the chains
 * built from them, the records planned for each chain and at last the output. Every stage reads
 * what the earlier ones left in the scratch, so none can be moved or left out. Differing curve
 * orders are detected while planning, before the output is built.
 */
#include "sops/curves/join.h"

#include <algorithm>
#include <cstdint>

#include "core/element_group.h"
#include "geo/curve/join_chain.h"
#include "geo/curve/join_chains.h"
#include "geo/curve/join_output.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/shared_menus.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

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

void declareParms(params::ParmsList& list) {
    list.add(params::Template(params::kTypeString, 1, kGroup, "Group", TrackedString()));
    params::addToggleParm(list, kBlend, "Blend", 1);
    params::addFloatParm(list, kTolerance, "Tolerance", 1.0).setRange(0, 1, 1, 1);
    params::addFloatParm(list, kBias, "Bias", 0.5).setRange(0, 1, 1, 1).disableWhen("{ blend == 0 }");
    params::addToggleParm(list, kKnotMultiplicity, "Multiplicity", 0);
    params::addToggleParm(list, kProximity, "Connect Closest Ends", 1);
    addMenu(list, kDirection, "Direction", kDirectionMenu, 0);
    addMenu(list, kJoinOp, "Join", params::kPrimitiveSets, 0);
    // This default is handed over by address together with a size of 1, so the variable only has
    // to live until the call returns.
    const int two = 2;
    params::ParmHandle inc = params::addIntParm(list, kInc, "N", &two, 1);
    if (inc.tmpl) {
        inc.setRange(1, 20, 1, 0);
    }
    // N has no meaning when everything is joined into one, hence the condition on the "all" token
    // of the shared menu.
    inc.disableWhen("{ joinop == all }");
    params::addToggleParm(list, kLoop, "Wrap Last to First", 0);
    params::addToggleParm(list, kKeepPrimitives, "Keep Primitives", 0);
    params::addToggleParm(list, kOnlyConnected, "Only Connected", 0);
}

geo::curve::JoinSettings readParms(const params::ParmsList& list) {
    geo::curve::JoinSettings s;
    s.blend = params::readToggle(list, kBlend);
    s.tolerance = params::readSingleIn(list, kTolerance, 0, 1);
    s.bias = params::readSingleIn(list, kBias, 0, 1);
    s.knotMultiplicity = params::readToggle(list, kKnotMultiplicity);
    s.proximity = params::readToggle(list, kProximity);
    s.joinOp = static_cast<int32_t>(params::readMenu(list, kJoinOp, 0, 2));
    const int64_t inc = params::readInt(list, kInc);
    // Anything below 2 gives 1, and the upper limit is applied before the cast to 32 bits. So -3
    // and 0 give 1, 5 stays 5, and 3000000000 becomes 2147483647 instead of a negative number.
    s.inc = inc < 2 ? 1 : static_cast<int32_t>(std::min<int64_t>(inc, INT32_MAX));
    s.loop = params::readToggle(list, kLoop);
    s.keepPrimitives = params::readToggle(list, kKeepPrimitives);
    s.onlyConnected = params::readToggle(list, kOnlyConnected);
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
    // Dropping the scratch loses no settings or results: cook() makes it anew when it is null and
    // fills it from the input.
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void Join::cook() {
    if (!inputGeo(0) || !copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    // All stages read the input, not the copy in the output, so they keep seeing unchanged
    // primitives while the output is rebuilt.
    const geo::Detail& in = *inputGeo(0);
    if (!scratch_) {
        scratch_ = makeTracked<geo::curve::JoinScratch>();
    }
    geo::curve::JoinScratch& s = *scratch_;

    // Fills the selection in the scratch, which may still hold that of the last cook, so this has
    // to run before the candidates are searched.
    selectPrimitivesOrAll(in, params::readText(parms(), kGroup), s.selection);

    const geo::curve::JoinSettings settings = readParms(parms());
    geo::curve::findJoinCandidates(in, s);
    geo::curve::buildJoinChains(in, settings, s);
    // False means that a chain would join curves of different orders. At this point the output
    // still holds the copied input.
    if (!geo::curve::planJoinRecords(in, settings, s)) {
        failCook("Joining curves of different orders is not supported.");
    }
    geo::curve::buildJoinOutput(writableOutput(), in, s);
    // Reached only by a cook that built its output; the failures above leave the count as it was.
    countCook();
}

TrackedPtr<NodeBase> makeJoin(const NodeArgs& args) {
    return makeSopNode<Join>(args);
}

}  // namespace zv
