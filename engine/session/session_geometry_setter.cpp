#include "nodes/sop_node.h"
#include "session/session.h"

namespace zv {

SopNode* Session::geometrySetterNode(int32_t id, int* code) {
    NodeBase* node = nullptr;
    {
        std::lock_guard lock(nodeTableMutex_);
        node = getNodeLocked(id);
    }
    if (!node) {
        *code = ZV_RESULT_INVALID_NODE;
        return nullptr;
    }
    auto* sop = dynamic_cast<SopNode*>(node);
    if (!sop || sop->isSubnetInput() || dynamic_cast<SopSubnet*>(sop)) {
        setLastApiMessage("Geometry can be set only on a SOP (not a SOP subnet).");
        *code = ZV_RESULT_INVALID_ARGUMENT;
        return nullptr;
    }
    *code = ZV_RESULT_SUCCESS;
    return sop;
}

}  // namespace zv
