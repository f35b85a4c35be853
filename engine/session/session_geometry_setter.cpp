#include "nodes/sop_node.h"
#include "session/session.h"

namespace zv {

SopNode* Session::geometrySetterNode(int32_t id, Result& code) {
    NodeBase* node = nullptr;
    {
        std::lock_guard lock(nodeTableMutex_);
        node = getNodeLocked(id);
    }
    if (!node) {
        code = Result::InvalidNode;
        return nullptr;
    }
    auto* sop = dynamic_cast<SopNode*>(node);
    if (!sop || sop->isSubnetInput() || dynamic_cast<SopSubnet*>(sop)) {
        setLastApiMessage("Geometry can be set only on a SOP (not a SOP subnet).");
        code = Result::InvalidArgument;
        return nullptr;
    }
    code = Result::Success;
    return sop;
}

}  // namespace zv
