#include "nodes/node_cook.h"

#include <new>

#include <tbb/task_arena.h>

#include "core/cook_error.h"
#include "nodes/node_cook_stop.h"
#include "nodes/sop_node.h"

namespace zv {

void runCook(NodeBase& node) {
    auto* sop = dynamic_cast<SopNode*>(&node);
    try {
        // The cook's tasks run isolated, so that no thread runs another
        // cook's task with this cook's stop current.
        const CookStopScope scope(cookStop(node));
        tbb::this_task_arena::isolate([&] {
            if (sop && sop->useSetGeometry()) {
                sop->cookFromSetGeometry();
            } else {
                node.cook();
            }
        });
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
