#pragma once

// A connection as {"outNodeId", "outPortIndex", "inNodeId", "inPortIndex"}.
#include <QJsonObject>

#include "nodeeditor/connection_id.h"

namespace nodegraph {

QJsonObject connectionToJson(ConnectionId const& connectionId);

// Missing or unreadable fields become InvalidNodeId / InvalidPortIndex; "intNodeId" is
// accepted for a missing "inNodeId".
ConnectionId connectionFromJson(QJsonObject const& connJson);

}  // namespace nodegraph
