/*
 * Turns the node's parameters into the settings of one geo::groups::blast call, which does the
 * deleting. cook checks the input and its element counts first and reads the parameters
 * afterwards, so these refusals come before writableOutput is asked for. The scratch object is
 * made by the first cook that gets that far and is kept for later ones until releaseCookBuffers
 * drops it.
 */
#include "sops/groups/blast.h"

#include <algorithm>
#include <limits>

#include "geo/groups/blast.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/shared_menus.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

constexpr const char* kInputLabels[] = {"Input geometry"};

constexpr int64_t kBreakpoints = 1;
constexpr int64_t kPoints = 3;
constexpr int64_t kMaxCount = std::numeric_limits<int32_t>::max();

void declareParms(params::ParmsList& list) {
    list.add(params::Template(params::kTypeString, 1, "group", "Group", TrackedString()));
    addMenu(list, "grouptype", "Group Type", params::kBreakpointGroupType, 0);
    params::addToggleParm(list, "computenorms", "Recompute Normals", 0);
    params::addToggleParm(list, "negate", "Delete Non Selected", 0);
    params::addToggleParm(list, "fillhole", "Fill Simple Holes", 0).disableWhen("{ grouptype != points }");
    params::addToggleParm(list, "removegrp", "Delete Unused Groups", 0);
}

}  // namespace

Blast::Blast(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    setInputLabels(kInputLabels, 1);
    declareParms(parms());
}

Blast::~Blast() = default;

void Blast::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void Blast::cook() {
    const geo::Detail* input = inputGeo(0);
    if (!input) {
        // failCook must not return, since the lines after this block dereference input without
        // another check.
        failCook("Not enough sources specified.");
    }
    countCook();
    // Counts have to fit int32_t, and primitives stop one lower: 2147483647 points pass, but
    // 2147483647 primitives fail while 2147483646 pass.
    if (input->pointCount() > kMaxCount || input->vertexCount() > kMaxCount ||
        input->primitiveCount() > kMaxCount - 1) {
        failCook("Too many elements.");
    }
    const params::ParmsList& list = parms();
    geo::groups::BlastSettings s;
    const int64_t type = params::readMenu(list, "grouptype", 0, 4);
    if (type == kBreakpoints) {
        failCook("Breakpoint groups are not supported.");
    }
    s.groupType = static_cast<int32_t>(type);
    s.pattern = params::readText(list, "group");
    s.negate = params::readToggle(list, "negate");
    // The type is tested again here, so a fillhole toggle left on under another group type, such
    // as 0, has no effect.
    s.fillHoles = type == kPoints && params::readToggle(list, "fillhole");
    s.computeNormals = params::readToggle(list, "computenorms");
    s.removeGroups = params::readToggle(list, "removegrp");
    if (!scratch_) {
        scratch_ = makeTracked<geo::groups::BlastScratch>();
    }
    if (!geo::groups::blast(writableOutput(), *input, s, *scratch_, &usePatternScratch(), errorText())) {
        failCook(errorText().c_str());
    }
}

TrackedPtr<NodeBase> makeBlast(const NodeArgs& args) {
    return makeSopNode<Blast>(args);
}

}  // namespace zv
