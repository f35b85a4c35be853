// The assistant's view of the nodes of one network, read from the engine's graph document.
#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include "engine/engine_interface.h"

namespace graphassistant {

// One entry per node directly inside networkPath, in document order, holding its "path", "type",
// "inputs", "flags" and "parms" (a member of 6,000 bytes or more of compact JSON is left out),
// then {"path", "type": "subnet input"} per input node of a subnetwork. The network's nodes that
// carry spare parameters, and the network's own node, are appended to spareTargets as
// {"path", "spare", "values"}.
QJsonArray networkNodes(IEngine& engine, const QString& networkPath, QJsonArray& spareTargets);

// True when the compact JSON text of a one-element array holding value is below 6,000 bytes.
bool fitsMemberLimit(const QJsonValue& value);

}  // namespace graphassistant
