#include "nodeeditor/connection_state.h"

#include "nodeeditor/basic_graphics_scene.h"
#include "nodeeditor/connection_graphics_object.h"
#include "nodeeditor/node_graphics_object.h"

namespace nodegraph {

PortType ConnectionState::requiredPort() const {
    ConnectionId const& id = cgo_.connectionId();
    if (id.outNodeId == InvalidNodeId) {
        return PortType::Out;
    }
    if (id.inNodeId == InvalidNodeId) {
        return PortType::In;
    }
    return PortType::None;
}

bool ConnectionState::requiresPort() const {
    ConnectionId const& id = cgo_.connectionId();
    return id.outNodeId == InvalidNodeId || id.inNodeId == InvalidNodeId;
}

void ConnectionState::resetLastHoveredNode() {
    if (lastHoveredNode_ != InvalidNodeId) {
        if (BasicGraphicsScene* const scene = cgo_.nodeScene()) {
            if (NodeGraphicsObject* const ngo = scene->nodeGraphicsObject(lastHoveredNode_)) {
                ngo->update();
            }
        }
    }
    lastHoveredNode_ = InvalidNodeId;
}

}  // namespace nodegraph
