/*
 * Reorders the vertices of selected primitives, reversing them or shifting them by an offset. The
 * constructor declares the parameters, and each cook reads them into a CookParms whose reduced
 * mode picks the path: copy the input, permute the vertex slots, or build the output from a full
 * plan when the input has curve data. Both reordering paths fill the same plan_, which stays
 * allocated between cooks until releaseCookBuffers drops it.
 */
#include "sops/polygons/reverse.h"

#include <limits>

#include "core/build_subset.h"
#include "core/element_group.h"
#include "core/group_type_selection.h"
#include "geo/topology/reverse_plan.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gt = geo::topology;

const char* const kInputLabels[] = {"Source Geometry"};

constexpr MenuEntry kVertexMenu[] = {{0, "samevertex", "No change"}, {1, "reverse", "Reverse"},
                                     {2, "reverseu", "Reverse U"},   {3, "reversev", "Reverse V"},
                                     {4, "swapuv", "Swap U and V"},  {5, "shift", "Shift"}};

constexpr int64_t kSwapUV = 4;
constexpr int64_t kShift = 5;
// Tests the menu's token rather than its number, so the word here must match the "shift" entry of
// kVertexMenu.
constexpr const char* kNotShift = "{ vtxsort != shift }";

struct CookParms {
    int64_t mode = 0;
    TrackedString group;
    int64_t offset = 0;
};

void declareParms(params::ParmsList& list) {
    list.add(params::Template(params::kTypeString, 1, "group", "Source Group", TrackedString()));
    addMenu(list, "vtxsort", "Vertex", kVertexMenu, 2);
    const int zero[] = {0};
    params::addIntParm(list, "vtxuoff", "U Offset", zero, 1).setRange(0, 50, 0, 0).disableWhen(kNotShift);
    params::addIntParm(list, "vtxvoff", "V Offset", zero, 1).setRange(0, 50, 0, 0).disableWhen(kNotShift);
}

// The effective mode: 0 for no change, 1 to 3 reverse, 5 shift.
int64_t effectiveMode(int64_t value) {
    // Numbers past the menu count as shift and negative ones as no change, so 7 gives 5 and -1
    // gives 0. Swapping U and V also gives 0, while 1, 2 and 3 pass through.
    if (value > kShift) {
        return kShift;
    }
    return value < 0 || value == kSwapUV ? 0 : value;
}

CookParms readParms(const params::ParmsList& list) {
    CookParms c;
    c.mode = effectiveMode(params::readInt(list, "vtxsort"));
    // With mode 0 the group and offset keep their defaults, as cook returns before using them; a
    // bad group pattern therefore can't fail a no-change cook.
    if (c.mode != 0) {
        c.group = params::readText(list, "group");
        c.offset = params::readInt(list, "vtxuoff");
    }
    return c;
}

}  // namespace

Reverse::Reverse(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    setInputLabels(kInputLabels, 1);
    declareParms(parms());
}

Reverse::~Reverse() = default;

void Reverse::releaseCookBuffers() {
    plan_.reset();
    SopNode::releaseCookBuffers();
}

void Reverse::cook() {
    const geo::Detail* in = inputGeo(0);
    if (!in) {
        failCook("Not enough sources specified.");
    }
    countCook();
    const CookParms c = readParms(parms());
    // Comes before the count limit, so an input too large to reorder can still be copied through.
    if (c.mode == 0) {
        writableOutput() = *in;
        return;
    }
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    if (in->pointCount() > kMax || in->vertexCount() > kMax || in->primitiveCount() > kMax) {
        failCook("Too many elements.");
    }
    geo::ElementGroup selection(nullptr, {}, geo::AttributeOwner::Primitive, in->primitiveCount(), false,
                                false);
    bool all = true;
    if (!geo::selectElements(*in, c.group, geo::GroupTypeParm::Prims, geo::AttributeOwner::Primitive,
                             selection, all, &errorText(), &usePatternScratch())) {
        failCook(errorText().c_str());
    }
    if (!plan_) {
        plan_ = makeTracked<geo::SubsetPlan>();
    }
    // Modes 1, 2 and 3 all become the same Reverse order.
    const gt::VertexOrder order = c.mode == kShift ? gt::VertexOrder::Shift : gt::VertexOrder::Reverse;
    // A null selection stands for every primitive, so the group matters only when all is false.
    const geo::ElementGroup* selected = all ? nullptr : &selection;
    if (!in->hasCurveData()) {
        // Points and primitive records stay: only the vertex slots move.
        gt::vertexOrderSources(*in, selected, order, c.offset, plan_->vertexSources);
        geo::permuteVertices(writableOutput(), *in, plan_->vertexSources.data());
        return;
    }
    // With curve data, moving vertex slots alone is not enough, since reversed curves also need
    // their knots mirrored.
    gt::planVertexOrder(*in, selected, order, c.offset, *plan_);
    geo::buildSubset(writableOutput(), *in, *plan_);
}

TrackedPtr<NodeBase> makeReverse(const NodeArgs& args) {
    return makeSopNode<Reverse>(args);
}

}  // namespace zv
