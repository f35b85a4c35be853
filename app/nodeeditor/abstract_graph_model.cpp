/*
 * Keeps wires on the right ports while a node gains or loses ports, working only through the
 * model's own virtual calls. The announcing call must run while the node still has its old ports:
 * it takes the affected connections off and stores the shifted ones under their new index. The
 * confirming call puts those back once the ports have changed. Both pairs share one list, so each
 * change must be confirmed before the next is announced.
 */
#include "nodeeditor/abstract_graph_model.h"

#include "nodeeditor/meta_types.h"

namespace nodegraph {

AbstractGraphModel::AbstractGraphModel() {
    registerMetaTypes();
}

bool AbstractGraphModel::connectionPossibleReplacingInput(ConnectionId connectionId) const {
    return connectionPossible(connectionId);
}

unsigned int AbstractGraphModel::portCount(NodeId nodeId, PortType portType) const {
    NodeRole const role = portType == PortType::In ? NodeRole::InPortCount : NodeRole::OutPortCount;
    return nodeData(nodeId, role).toUInt();
}

void AbstractGraphModel::portsAboutToBeDeleted(NodeId const nodeId, PortType const portType,
                                               PortIndex const first, PortIndex last) {
    shiftedConnections.clear();
    unsigned int const n = portCount(nodeId, portType);
    if (first > last || (n > 0 && first >= n)) {
        return;
    }
    // With 4 ports, a request for 2 to 9 becomes 2 to 3; a count of zero leaves the range as
    // given.
    if (n > 0 && last > n - 1) {
        last = n - 1;
    }
    for (PortIndex i = first; i <= last; ++i) {
        for (ConnectionId const& c : connections(nodeId, portType, i)) {
            deleteConnection(c);
        }
    }
    // Removing ports 1 and 2 of 5 gives removed = 2, so wires on ports 3 and 4 return on 1 and 2.
    PortIndex const removed = last - first + 1;
    for (PortIndex i = last + 1; i < n; ++i) {
        for (ConnectionId const& c : connections(nodeId, portType, i)) {
            shiftedConnections.push_back(withEnd(c, portType, nodeId, i - removed));
            deleteConnection(c);
        }
    }
}

void AbstractGraphModel::portsDeleted() {
    // The list is emptied before the loop, so a port change started from within addConnection
    // cannot disturb the iteration.
    std::vector<ConnectionId> const shifted = std::move(shiftedConnections);
    shiftedConnections.clear();
    for (ConnectionId const& c : shifted) {
        addConnection(c);
    }
}

void AbstractGraphModel::portsAboutToBeInserted(NodeId const nodeId, PortType const portType,
                                                PortIndex const first, PortIndex const last) {
    shiftedConnections.clear();
    unsigned int const n = portCount(nodeId, portType);
    // Ports appended at the end shift nothing, so no connection is touched.
    if (first > last || first >= n) {
        return;
    }
    // Inserting ports 1 to 2 into a side of 3 moves wires from ports 1 and 2 to 3 and 4.
    PortIndex const inserted = last - first + 1;
    for (PortIndex i = first; i < n; ++i) {
        for (ConnectionId const& c : connections(nodeId, portType, i)) {
            shiftedConnections.push_back(withEnd(c, portType, nodeId, i + inserted));
            deleteConnection(c);
        }
    }
}

void AbstractGraphModel::portsInserted() {
    std::vector<ConnectionId> const shifted = std::move(shiftedConnections);
    shiftedConnections.clear();
    for (ConnectionId const& c : shifted) {
        addConnection(c);
    }
}

}  // namespace nodegraph
