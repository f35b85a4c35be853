#include "sops/groups/blast.h"

#include <algorithm>
#include <limits>

#include "geo/groups/blast.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_access.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

constexpr const char* kInputLabels[] = {"Input geometry"};

constexpr MenuEntry kGroupTypeMenu[] = {{0, "guess", "Guess from Group"},
                                        {1, "breakpoints", "Breakpoints"},
                                        {2, "edges", "Edges"},
                                        {3, "points", "Points"},
                                        {4, "prims", "Primitives"}};

constexpr int64_t kBreakpoints = 1;
constexpr int64_t kPoints = 3;
constexpr int64_t kMaxCount = std::numeric_limits<int32_t>::max();

void declareParms(params::ParmsList& list) {
    list.add(params::Template(params::kTypeString, 1, "group", "Group", TrackedString()));
    addMenu(list, "grouptype", "Group Type", kGroupTypeMenu, 0);
    params::addToggleParm(list, "computenorms", "Recompute Normals", 0);
    params::addToggleParm(list, "negate", "Delete Non Selected", 0);
    params::addToggleParm(list, "fillhole", "Fill Simple Holes", 0).disableWhen("{ grouptype != points }");
    params::addToggleParm(list, "removegrp", "Delete Unused Groups", 0);
}

bool readBool(const params::ParmsList& list, const char* name) {
    return params::ParmAccess(list, name).evalInt(0) != 0;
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
        failCook("Not enough sources specified.");
    }
    countCook();
    if (input->pointCount() > kMaxCount || input->vertexCount() > kMaxCount ||
        input->primitiveCount() > kMaxCount - 1) {
        failCook("Too many elements.");
    }
    const params::ParmsList& list = parms();
    geo::groups::BlastSettings s;
    const int64_t type = std::clamp<int64_t>(params::ParmAccess(list, "grouptype").evalInt(0), 0, 4);
    if (type == kBreakpoints) {
        failCook("Breakpoint groups are not supported.");
    }
    s.groupType = static_cast<int32_t>(type);
    s.pattern = params::ParmAccess(list, "group").evalString(0);
    s.negate = readBool(list, "negate");
    s.fillHoles = type == kPoints && readBool(list, "fillhole");
    s.computeNormals = readBool(list, "computenorms");
    s.removeGroups = readBool(list, "removegrp");
    if (!scratch_) {
        scratch_ = makeTracked<geo::groups::BlastScratch>();
    }
    if (!patternScratch()) {
        patternScratch() = makeTracked<geo::PatternScratch>();
    }
    if (!geo::groups::blast(writableOutput(), *input, s, *scratch_, patternScratch().get(), errorText())) {
        failCook(errorText().c_str());
    }
}

TrackedPtr<NodeBase> makeBlast(const NodeArgs& args) {
    return makeSopNode<Blast>(args);
}

}  // namespace zv
