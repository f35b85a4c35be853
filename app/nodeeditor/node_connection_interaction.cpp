/*
 * Joins a node, a connection graphic and the scene for the length of one gesture. On a drop,
 * canConnect finds the port under the wire's free end and asks the model about the resulting id,
 * and tryConnect then pushes the commands. On a pull, disconnect pushes the removal and leaves a
 * draft wire with the freed end at the port it came from. The objects are held by reference and
 * must outlive the call.
 */
#include "nodeeditor/node_connection_interaction.h"

#include <QCoreApplication>
#include <QUndoStack>

#include "nodeeditor/abstract_graph_model.h"
#include "nodeeditor/basic_graphics_scene.h"
#include "nodeeditor/connect_command.h"
#include "nodeeditor/connection_graphics_object.h"
#include "nodeeditor/disconnect_command.h"
#include "nodeeditor/node_graphics_object.h"

namespace nodegraph {

NodeConnectionInteraction::NodeConnectionInteraction(NodeGraphicsObject& ngo, ConnectionGraphicsObject& cgo,
                                                     BasicGraphicsScene& scene)
    : ngo_(ngo), cgo_(cgo), scene_(scene) {}

PortType NodeConnectionInteraction::connectionRequiredPort() const {
    return cgo_.connectionState().requiredPort();
}

QPointF NodeConnectionInteraction::nodePortScenePosition(PortType portType, PortIndex portIndex) const {
    return scene_.nodeGeometry().portScenePosition(ngo_.nodeId(), portType, portIndex, ngo_.sceneTransform());
}

PortIndex NodeConnectionInteraction::nodePortIndexUnderScenePoint(PortType portType,
                                                                  QPointF const& scenePoint) const {
    QPointF const nodePoint = ngo_.sceneTransform().inverted().map(scenePoint);
    return scene_.nodeGeometry().checkPortHit(ngo_.nodeId(), portType, nodePoint);
}

// Fills the open side of the wire with this node and port. The output side counts as open when
// outNodeId is invalid; otherwise the input side is replaced.
ConnectionId NodeConnectionInteraction::candidate(PortIndex portIndex) const {
    ConnectionId const& id = cgo_.connectionId();
    PortType const freeSide = id.outNodeId == InvalidNodeId ? PortType::Out : PortType::In;
    return withEnd(id, freeSide, ngo_.nodeId(), portIndex);
}

bool NodeConnectionInteraction::canConnect(PortIndex* portIndex) const {
    PortType const required = connectionRequiredPort();
    if (required == PortType::None) {
        return false;
    }
    // The end point is local to the wire and the hit test expects node coordinates, so it passes
    // through scene space.
    QPointF const scenePoint = cgo_.sceneTransform().map(cgo_.endPoint(required));
    QPointF const nodePoint = ngo_.sceneTransform().inverted().map(scenePoint);
    *portIndex = scene_.nodeGeometry().checkPortHit(ngo_.nodeId(), required, nodePoint);
    if (*portIndex == InvalidPortIndex) {
        return false;
    }
    return scene_.graphModel().connectionPossibleReplacingInput(candidate(*portIndex));
}

bool NodeConnectionInteraction::tryConnect() const {
    PortIndex portIndex = InvalidPortIndex;
    if (!canConnect(&portIndex)) {
        return false;
    }
    // Built before the draft is reset, because candidate() reads the id from cgo_.
    ConnectionId const newId = candidate(portIndex);
    scene_.resetDraftConnection();

    AbstractGraphModel& model = scene_.graphModel();
    std::unordered_set<ConnectionId> const existing =
        model.connections(newId.inNodeId, PortType::In, newId.inPortIndex);
    // Dropping a wire on a port it already joins counts as success and adds nothing to the undo
    // stack.
    if (existing.count(newId) != 0) {
        return true;
    }
    QUndoStack& stack = scene_.undoStack();
    if (!existing.empty()) {
        // The macro makes the swap one undo step: with one old wire, a single undo reverts both
        // the removal and the new connection.
        stack.beginMacro(QCoreApplication::translate("QObject", "Replace Connection"));
        for (ConnectionId const& old : existing) {
            stack.push(new DisconnectCommand(&scene_, old));
        }
        stack.push(new ConnectCommand(&scene_, newId));
        stack.endMacro();
    } else {
        stack.push(new ConnectCommand(&scene_, newId));
    }
    return true;
}

bool NodeConnectionInteraction::disconnect(PortType portToDisconnect) const {
    // A copy, so nothing below has to read cgo_ once the push has run the command.
    ConnectionId const connectionId = cgo_.connectionId();
    scene_.undoStack().push(new DisconnectCommand(&scene_, connectionId));

    PortIndex const portIndex = getPortIndex(portToDisconnect, connectionId);
    QPointF const scenePos = nodePortScenePosition(portToDisconnect, portIndex);

    ConnectionId const draftId = withEnd(connectionId, portToDisconnect, InvalidNodeId, InvalidPortIndex);
    auto const& draft = scene_.makeDraftConnection(draftId);
    draft->setEndPoint(portToDisconnect, draft->sceneTransform().inverted().map(scenePos));

    // The node at the far end may have no graphics object, hence the null check; both ends are
    // repainted because their port occupancy changed.
    NodeId const otherNode = getNodeId(oppositePort(portToDisconnect), connectionId);
    if (NodeGraphicsObject* const other = scene_.nodeGraphicsObject(otherNode)) {
        other->update();
    }
    ngo_.update();
    return true;
}

}  // namespace nodegraph
