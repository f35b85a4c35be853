#include "nodes/node_cook.h"

#include "nodes/cook_error.h"

namespace zv {

void runCook(NodeBase& node) {
    try {
        node.cook();
    } catch (const CookError& error) {
        addNodeMessage(node, kMessageError, error.message ? error.message : "Cook error");
        throw;
    } catch (...) {
        addNodeMessage(node, kMessageError, "Cook failed");
        throw;
    }
}

}  // namespace zv
