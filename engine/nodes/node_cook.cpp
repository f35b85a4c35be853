#include "nodes/node_cook.h"

#include "core/cook_error.h"
#include "nodes/sop_node.h"

namespace zv {

void runCook(NodeBase& node) {
    try {
        auto* sop = dynamic_cast<SopNode*>(&node);
        if (sop && sop->useSetGeometry()) {
            sop->cookFromSetGeometry();
        } else {
            node.cook();
        }
    } catch (const CookError& error) {
        addNodeMessage(node, kMessageError, error.message && *error.message ? error.message : "Cook error");
        throw;
    } catch (...) {
        addNodeMessage(node, kMessageError, "Cook failed");
        throw;
    }
}

}  // namespace zv
