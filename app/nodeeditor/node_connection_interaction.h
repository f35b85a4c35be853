#pragma once

// Attaching the free end of a dragged wire to a node's port, and pulling a wire off a port,
// through undo commands.
#include <QPointF>

#include "nodeeditor/connection_id.h"
#include "nodeeditor/definitions.h"

namespace nodegraph {

class BasicGraphicsScene;
class ConnectionGraphicsObject;
class NodeGraphicsObject;

class NodeConnectionInteraction {
public:
    NodeConnectionInteraction(NodeGraphicsObject& ngo, ConnectionGraphicsObject& cgo,
                              BasicGraphicsScene& scene);

    // Whether the free end lies on a port of the node that may take it; the port is
    // written to portIndex when one is hit.
    bool canConnect(PortIndex* portIndex) const;

    // Attaches the free end (replacing the wire at an occupied input); false when it cannot.
    bool tryConnect() const;

    // Removes the connection and turns it into a draft hanging from its other end.
    bool disconnect(PortType portToDisconnect) const;

    PortType connectionRequiredPort() const;
    QPointF nodePortScenePosition(PortType portType, PortIndex portIndex) const;
    PortIndex nodePortIndexUnderScenePoint(PortType portType, QPointF const& p) const;

private:
    ConnectionId candidate(PortIndex portIndex) const;

    NodeGraphicsObject& ngo_;
    ConnectionGraphicsObject& cgo_;
    BasicGraphicsScene& scene_;
};

}  // namespace nodegraph
