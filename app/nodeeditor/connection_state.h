#pragma once

// Hover state of a wire, the node last hovered while dragging it, and which end is free.
#include "nodeeditor/definitions.h"

namespace nodegraph {

class ConnectionGraphicsObject;

class ConnectionState {
public:
    explicit ConnectionState(ConnectionGraphicsObject& cgo) : cgo_(cgo) {}

    // Out when the out node is missing, else In when the in node is missing, else None.
    PortType requiredPort() const;
    bool requiresPort() const;

    bool hovered() const { return hovered_; }
    void setHovered(bool hovered) { hovered_ = hovered; }

    void setLastHoveredNode(NodeId const nodeId) { lastHoveredNode_ = nodeId; }
    NodeId lastHoveredNode() const { return lastHoveredNode_; }
    // Repaints the remembered node, if it still has an item, and forgets it.
    void resetLastHoveredNode();

private:
    ConnectionGraphicsObject& cgo_;
    bool hovered_ = false;
    NodeId lastHoveredNode_ = InvalidNodeId;
};

}  // namespace nodegraph
