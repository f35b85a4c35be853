#pragma once

// Interaction state of a node item: hover, resizing, and the wire dragged over it.
#include <QPointer>

namespace nodegraph {

class ConnectionGraphicsObject;
class NodeGraphicsObject;

class NodeState {
public:
    explicit NodeState(NodeGraphicsObject& ngo) : ngo_(ngo) {}

    bool hovered() const { return hovered_; }
    void setHovered(bool hovered) { hovered_ = hovered; }

    void setResizing(bool resizing) { resizing_ = resizing; }
    bool resizing() const { return resizing_; }

    // The wire last dragged over the node; null once that wire is destroyed.
    ConnectionGraphicsObject const* connectionForReaction() const;
    void storeConnectionForReaction(ConnectionGraphicsObject* cgo);
    void resetConnectionForReaction();

private:
    NodeGraphicsObject& ngo_;
    bool hovered_ = false;
    bool resizing_ = false;
    QPointer<ConnectionGraphicsObject> connectionForReaction_;
};

}  // namespace nodegraph
