/*
 * Notes an object's world transform on construction and restores it in finish, so it must be
 * constructed before the connection changes.
 */
#include "nodes/keep_position_edit.h"

#include "nodes/keep_world_transform.h"
#include "nodes/object_node.h"

namespace zv {

KeepPositionEdit::KeepPositionEdit(NodeBase* node) : node_(dynamic_cast<ObjectNode*>(node)) {
    if (node_) {
        worldBefore_ = objectWorldTransform(node_);
    }
}

void KeepPositionEdit::finish() {
    if (node_ && node_->switchOn("keeppos")) {
        keepWorldTransform(node_, worldBefore_);
    }
}

}  // namespace zv
