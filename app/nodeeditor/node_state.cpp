/*
 * Stores the dragged wire through a QPointer, which owns nothing and needs the wire's full class
 * here, hence the include.
 */
#include "nodeeditor/node_state.h"

#include "nodeeditor/connection_graphics_object.h"

namespace nodegraph {

ConnectionGraphicsObject const* NodeState::connectionForReaction() const {
    return connectionForReaction_.data();
}

void NodeState::storeConnectionForReaction(ConnectionGraphicsObject* cgo) {
    connectionForReaction_ = cgo;
}

void NodeState::resetConnectionForReaction() {
    connectionForReaction_.clear();
}

}  // namespace nodegraph
