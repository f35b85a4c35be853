/*
 * Copies its single input to its output on each cook and declares one whole-number parm, the
 * output index.
 */
#include "sops/network/output.h"

#include "nodes/params/builders.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

constexpr const char* kOutputIndex = "outputidx";

void declareParms(params::ParmsList& list) {
    const int zero[] = {0};
    params::addIntParm(list, kOutputIndex, "Output Index", zero, 1).setRange(0, 10, 0, 0);
}

}  // namespace

Output::Output(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    declareParms(parms());
}

// The copy is the same whatever the output index is set to, as the index is not read here.
void Output::cook() {
    copyInputGeometry(*this, 0);
    countCook();
}

TrackedPtr<NodeBase> makeOutput(const NodeArgs& args) {
    return makeSopNode<Output>(args);
}

}  // namespace zv
