/*
 * Copies the geometry of its single input to its output on each cook; there are no parms to read.
 */
#include "sops/network/null.h"

#include "sops/sop_factories.h"

namespace zv {

Null::Null(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {}

void Null::cook() {
    copyInputGeometry(*this, 0);
    countCook();
}

TrackedPtr<NodeBase> makeNull(const NodeArgs& args) {
    return makeSopNode<Null>(args);
}

}  // namespace zv
