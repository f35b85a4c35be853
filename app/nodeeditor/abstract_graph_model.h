#pragma once

// The interface through which scene, items, commands and the window read and change the node graph.
#include <QJsonObject>
#include <QObject>
#include <QVariant>
#include <unordered_set>
#include <vector>

#include "nodeeditor/connection_id.h"
#include "nodeeditor/definitions.h"

namespace nodegraph {

class AbstractGraphModel : public QObject {
    Q_OBJECT

public:
    AbstractGraphModel();

    virtual NodeId newNodeId() = 0;

    virtual std::unordered_set<NodeId> allNodeIds() const = 0;

    // Every connection with the node at either side.
    virtual std::unordered_set<ConnectionId> allConnectionIds(NodeId nodeId) const = 0;

    // The connections whose node and port at the given side are the given ones.
    virtual std::unordered_set<ConnectionId> connections(NodeId nodeId, PortType portType,
                                                         PortIndex index) const = 0;

    virtual bool connectionExists(ConnectionId connectionId) const = 0;

    // A node of the given type, or InvalidNodeId when none can be made.
    virtual NodeId addNode(QString const nodeType = QString()) = 0;

    virtual bool connectionPossible(ConnectionId connectionId) const = 0;

    // As connectionPossible, for a connection that will replace the one at its input.
    virtual bool connectionPossibleReplacingInput(ConnectionId connectionId) const;

    // Whether the user may pull the connection off its input port.
    virtual bool connectionDetachable(ConnectionId) const { return true; }

    virtual void addConnection(ConnectionId const connectionId) = 0;

    virtual bool nodeExists(NodeId const nodeId) const = 0;

    virtual QVariant nodeData(NodeId nodeId, NodeRole role) const = 0;

    virtual NodeFlags nodeFlags(NodeId) const { return NodeFlag::NoFlags; }

    virtual bool setNodeData(NodeId nodeId, NodeRole role, QVariant value) = 0;

    virtual QVariant portData(NodeId nodeId, PortType portType, PortIndex index, PortRole role) const = 0;

    virtual bool setPortData(NodeId nodeId, PortType portType, PortIndex index, QVariant const& value,
                             PortRole role = PortRole::Data) = 0;

    // True when the connection existed.
    virtual bool deleteConnection(ConnectionId const connectionId) = 0;

    // Removes the node and all its connections.
    virtual bool deleteNode(NodeId const nodeId) = 0;

    virtual QJsonObject saveNode(NodeId const) const { return {}; }

    virtual void loadNode(QJsonObject const&) {}

    virtual bool cyclesAllowed() const { return true; }

    // Port protocol: keeps connections on the right ports while a node inserts or removes
    // ports in the middle of a side. Each announcement is confirmed by its matching call.
    void portsAboutToBeDeleted(NodeId const nodeId, PortType const portType, PortIndex const first,
                               PortIndex const last);
    void portsDeleted();
    void portsAboutToBeInserted(NodeId const nodeId, PortType const portType, PortIndex const first,
                                PortIndex const last);
    void portsInserted();

Q_SIGNALS:
    void connectionCreated(ConnectionId const connectionId);
    void connectionDeleted(ConnectionId const connectionId);
    void nodeCreated(NodeId const nodeId);
    void nodeDeleted(NodeId const nodeId);
    void nodeUpdated(NodeId const nodeId);
    void nodeFlagsUpdated(NodeId const nodeId);
    void nodePositionUpdated(NodeId const nodeId);
    void modelReset();

private:
    unsigned int portCount(NodeId nodeId, PortType portType) const;

    // Connections re-keyed by the port protocol, held until the confirming call.
    std::vector<ConnectionId> shiftedConnections;
};

}  // namespace nodegraph
