#include "nodes/node_cook.h"

#include <new>

#include "core/cook_error.h"
#include "nodes/sop_node.h"

namespace zv {

void runCook(NodeBase& node) {
    auto* sop = dynamic_cast<SopNode*>(&node);
    try {
        if (sop && sop->useSetGeometry()) {
            sop->cookFromSetGeometry();
        } else {
            node.cook();
        }
    } catch (const CookError& error) {
        addNodeMessage(node, kMessageError, error.message && *error.message ? error.message : "Cook error");
        throw;
    } catch (const std::bad_alloc&) {
        // The half-written output gives its memory back (when even its
        // empty form cannot be made, it stays as it is).
        if (sop && sop->output()) {
            try {
                sop->output()->clear();
            } catch (const std::bad_alloc&) {
            }
        }
        addNodeMessage(node, kMessageError, "Out of memory.");
        throw;
    } catch (...) {
        addNodeMessage(node, kMessageError, "Cook failed");
        throw;
    }
}

}  // namespace zv
