#include "nodeeditor/connection_json.h"

#include <QJsonValue>

namespace nodegraph {

namespace {

uint32_t readField(QJsonValue const& value) {
    return static_cast<uint32_t>(value.toInt(-1));
}

}  // namespace

QJsonObject connectionToJson(ConnectionId const& connectionId) {
    QJsonObject json;
    json["outNodeId"] = static_cast<qint64>(connectionId.outNodeId);
    json["outPortIndex"] = static_cast<qint64>(connectionId.outPortIndex);
    json["inNodeId"] = static_cast<qint64>(connectionId.inNodeId);
    json["inPortIndex"] = static_cast<qint64>(connectionId.inPortIndex);
    return json;
}

ConnectionId connectionFromJson(QJsonObject const& connJson) {
    QJsonValue inNode(-1);
    if (connJson.contains("inNodeId")) {
        inNode = connJson.value("inNodeId");
    } else if (connJson.contains("intNodeId")) {
        inNode = connJson.value("intNodeId");
    }
    return ConnectionId{readField(connJson.value("outNodeId")), readField(connJson.value("outPortIndex")),
                        readField(inNode), readField(connJson.value("inPortIndex"))};
}

}  // namespace nodegraph
