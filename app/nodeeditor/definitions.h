/*
 * Gives nodes and ports plain 32-bit ids, and names with fixed numbers to what can be asked of
 * them. The enums are registered with Qt's meta-object system, so their names can be looked up at
 * run time.
 */
#pragma once

// Identifiers, roles and flags shared by the node editor's model, scene and items.
#include <QFlags>
#include <QObject>
#include <cstdint>

namespace nodegraph {
// Q_ENUM_NS and Q_FLAG_NS need this, and moc must process the header.
Q_NAMESPACE

using NodeId = uint32_t;
using PortIndex = uint32_t;

// The largest 32-bit value is reserved, so no real node may use it as its id.
inline constexpr NodeId InvalidNodeId = 0xFFFFFFFFu;
inline constexpr PortIndex InvalidPortIndex = 0xFFFFFFFFu;

enum class NodeRole {
    Type = 0,
    Position = 1,
    Size = 2,
    CaptionVisible = 3,
    Caption = 4,
    Style = 5,
    InternalData = 6,
    InPortCount = 7,
    // The numbers skip 8, so one count's role cannot be derived from the other by adding one.
    OutPortCount = 9,
    Widget = 10,
    ValidationState = 11,
    ProcessingStatus = 12,
};
Q_ENUM_NS(NodeRole)

enum NodeFlag {
    NoFlags = 0x0,
    Resizable = 0x1,
    Locked = 0x2,
};
// Each flag has its own bit, so they combine: Resizable with Locked is 0x3.
Q_DECLARE_FLAGS(NodeFlags, NodeFlag)
Q_FLAG_NS(NodeFlags)
Q_DECLARE_OPERATORS_FOR_FLAGS(NodeFlags)

enum class PortRole {
    Data = 0,
    DataType = 1,
    ConnectionPolicyRole = 2,
    CaptionVisible = 3,
    Caption = 4,
};
Q_ENUM_NS(PortRole)

enum class ConnectionPolicy {
    One = 0,
    Many = 1,
};
Q_ENUM_NS(ConnectionPolicy)

enum class PortType {
    In = 0,
    Out = 1,
    None = 2,
};
Q_ENUM_NS(PortType)

// The other side of a connection end; None stays None.
inline PortType oppositePort(PortType port) {
    switch (port) {
        case PortType::In:
            return PortType::Out;
        case PortType::Out:
            return PortType::In;
        default:
            return PortType::None;
    }
}

}  // namespace nodegraph
