#pragma once

// A connection named by its two ends: output node and port, input node and port.
#include <QMetaType>
#include <cstddef>
#include <functional>

#include "nodeeditor/definitions.h"

namespace nodegraph {

struct ConnectionId {
    NodeId outNodeId;
    PortIndex outPortIndex;
    NodeId inNodeId;
    PortIndex inPortIndex;
};

inline bool operator==(ConnectionId const& a, ConnectionId const& b) {
    return a.outNodeId == b.outNodeId && a.outPortIndex == b.outPortIndex && a.inNodeId == b.inNodeId &&
           a.inPortIndex == b.inPortIndex;
}

inline bool operator!=(ConnectionId const& a, ConnectionId const& b) {
    return !(a == b);
}

// Node at one side of a connection; InvalidNodeId for PortType::None.
inline NodeId getNodeId(PortType side, ConnectionId const& id) {
    switch (side) {
        case PortType::Out:
            return id.outNodeId;
        case PortType::In:
            return id.inNodeId;
        default:
            return InvalidNodeId;
    }
}

// Port at one side of a connection; InvalidPortIndex for PortType::None.
inline PortIndex getPortIndex(PortType side, ConnectionId const& id) {
    switch (side) {
        case PortType::Out:
            return id.outPortIndex;
        case PortType::In:
            return id.inPortIndex;
        default:
            return InvalidPortIndex;
    }
}

// The same connection with the node and port of one side replaced.
inline ConnectionId withEnd(ConnectionId id, PortType side, NodeId node, PortIndex port) {
    if (side == PortType::Out) {
        id.outNodeId = node;
        id.outPortIndex = port;
    } else if (side == PortType::In) {
        id.inNodeId = node;
        id.inPortIndex = port;
    }
    return id;
}

// 64-bit hash combining the four fields in order.
inline uint64_t hashConnectionId(ConnectionId const& id) {
    uint64_t seed = 0;
    for (uint32_t field : {id.outNodeId, id.outPortIndex, id.inNodeId, id.inPortIndex}) {
        seed ^= uint64_t(field) + 0x9E3779B9u + (seed << 6) + (seed >> 2);
    }
    return seed;
}

}  // namespace nodegraph

template <>
struct std::hash<nodegraph::ConnectionId> {
    size_t operator()(nodegraph::ConnectionId const& id) const {
        return size_t(nodegraph::hashConnectionId(id));
    }
};

Q_DECLARE_METATYPE(nodegraph::ConnectionId)
