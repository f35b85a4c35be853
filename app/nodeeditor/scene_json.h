#pragma once

// The scene JSON that deletion, copy and paste record and replay:
// {"nodes": [node objects], "connections": [connection objects]}.
#include <QJsonObject>
#include <QPointF>

#include "nodeeditor/definitions.h"

namespace nodegraph {

class AbstractGraphModel;
class BasicGraphicsScene;

// Loads the nodes (as one load batch), then adds the connections whose nodes exist, and
// selects what it added, all in one change batch. Answers the JSON without the nodes the
// model refused or dropped and without connections that lost a node.
QJsonObject restoreSceneItems(QJsonObject const& sceneJson, BasicGraphicsScene& scene);

// Deletes the connections, then the nodes, in one change batch.
void removeSceneItems(QJsonObject const& sceneJson, AbstractGraphModel& graphModel);

// Moves every node of the JSON by the offset.
void offsetNodeGroup(QJsonObject& sceneJson, QPointF const& offset);

// Whether a node takes part in deletion and copying (its model may forbid it).
bool nodeIsEditable(AbstractGraphModel const& graphModel, NodeId nodeId);

bool sceneJsonIsEmpty(QJsonObject const& sceneJson);

}  // namespace nodegraph
