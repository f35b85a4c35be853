/*
 * Carries a node's check result and run status as plain values, both declared as Qt metatypes so a
 * QVariant can hold them.
 */
#pragma once

// A node's validation state and its processing status.
#include <QMetaType>
#include <QString>

namespace nodegraph {

struct NodeValidationState {
    enum State {
        Valid = 0,
        Warning = 1,
        Error = 2,
    };

    // A plain int, so compare it with the State values.
    int state = Valid;
    QString message = QStringLiteral("");
};

enum class NodeProcessingStatus : int {
    NoStatus = 0,
    Updated = 1,
    Processing = 2,
    Pending = 3,
    Empty = 4,
    Failed = 5,
    Partial = 6,
};

}  // namespace nodegraph

Q_DECLARE_METATYPE(nodegraph::NodeValidationState)
Q_DECLARE_METATYPE(nodegraph::NodeProcessingStatus)
