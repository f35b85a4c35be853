/*
 * Replays recorded scene JSON on a graph model and edits such JSON in place. Restoring loads nodes
 * first, checks which of them the model really holds, and only then adds the connections between
 * existing nodes; removing runs the other way round. Both open a change batch when the model is a
 * DataFlowGraphModel, and work without one on other models. The trimmed JSON that restoring
 * answers is what a later removal should be given.
 */
#include "nodeeditor/scene_json.h"

#include <QJsonArray>
#include <optional>

#include "engine/common_data_model.h"
#include "nodeeditor/basic_graphics_scene.h"
#include "nodeeditor/connection_graphics_object.h"
#include "nodeeditor/connection_json.h"
#include "nodeeditor/data_flow_graph_model.h"
#include "nodeeditor/node_graphics_object.h"

namespace nodegraph {

namespace {

NodeId entryId(QJsonValue const& entry) {
    // A missing id, or one that is not a whole number in int range, reads as 0.
    return static_cast<NodeId>(entry.toObject().value("id").toInt());
}

}  // namespace

QJsonObject restoreSceneItems(QJsonObject const& sceneJson, BasicGraphicsScene& scene) {
    AbstractGraphModel& model = scene.graphModel();
    auto* const dataFlow = dynamic_cast<DataFlowGraphModel*>(&model);
    // The optional makes the batch conditional while its destructor still closes it on every way
    // out, exceptions included. Being declared first, it outlasts the load batch.
    std::optional<DataFlowGraphModel::ChangeBatch> changes;
    if (dataFlow) {
        changes.emplace(*dataFlow);
    }
    QJsonArray const nodes = sceneJson.value("nodes").toArray();
    {
        // This inner scope ends the load batch before the code below asks which nodes exist.
        std::optional<DataFlowGraphModel::LoadBatch> batch;
        if (dataFlow) {
            batch.emplace(*dataFlow);
        }
        for (QJsonValue const node : nodes) {
            model.loadNode(node.toObject());
            // The item can be null, so a node without one is loaded but neither raised nor
            // selected.
            if (NodeGraphicsObject* const item = scene.nodeGraphicsObject(entryId(node))) {
                item->setZValue(1.0);
                item->setSelected(true);
            }
        }
    }
    QJsonArray keptNodes;
    // Asks the model again after loading instead of trusting the request, since a node may have
    // been refused or dropped.
    for (QJsonValue const node : nodes) {
        if (model.nodeExists(entryId(node))) {
            keptNodes.append(node);
        }
    }
    QJsonArray keptConnections;
    for (QJsonValue const connection : sceneJson.value("connections").toArray()) {
        ConnectionId const c = connectionFromJson(connection.toObject());
        if (!model.nodeExists(c.outNodeId) || !model.nodeExists(c.inNodeId)) {
            continue;
        }
        // A connection the model already holds is not added twice, yet it is still recorded and
        // selected.
        if (!model.connectionExists(c)) {
            model.addConnection(c);
        }
        keptConnections.append(connection);
        if (ConnectionGraphicsObject* const item = scene.connectionGraphicsObject(c)) {
            item->setSelected(true);
        }
    }
    QJsonObject result;
    result["nodes"] = keptNodes;
    result["connections"] = keptConnections;
    return result;
}

void removeSceneItems(QJsonObject const& sceneJson, AbstractGraphModel& graphModel) {
    std::optional<DataFlowGraphModel::ChangeBatch> changes;
    if (auto* const dataFlow = dynamic_cast<DataFlowGraphModel*>(&graphModel)) {
        changes.emplace(*dataFlow);
    }
    // Connections go while both of their nodes still exist.
    for (QJsonValue const connection : sceneJson.value("connections").toArray()) {
        graphModel.deleteConnection(connectionFromJson(connection.toObject()));
    }
    for (QJsonValue const node : sceneJson.value("nodes").toArray()) {
        graphModel.deleteNode(entryId(node));
    }
}

void offsetNodeGroup(QJsonObject& sceneJson, QPointF const& offset) {
    // QJsonArray hands out copies, so the entries are rebuilt in a new array that replaces the old
    // one. A missing position counts as (0, 0): with an offset of (5, -3), (10, 20) becomes (15,
    // 17) and a missing one (5, -3).
    QJsonArray moved;
    for (QJsonValue const node : sceneJson.value("nodes").toArray()) {
        QJsonObject entry = node.toObject();
        QJsonObject const position = entry.value("position").toObject();
        QJsonObject shifted;
        shifted["x"] = position.value("x").toDouble() + offset.x();
        shifted["y"] = position.value("y").toDouble() + offset.y();
        entry["position"] = shifted;
        moved.append(entry);
    }
    sceneJson["nodes"] = moved;
}

bool nodeIsEditable(AbstractGraphModel const& graphModel, NodeId nodeId) {
    auto const* const dataFlow = dynamic_cast<DataFlowGraphModel const*>(&graphModel);
    if (!dataFlow) {
        return true;
    }
    CommonDataModel* const model = dataFlow->modelOf<CommonDataModel>(nodeId);
    // A node without a CommonDataModel has nothing to forbid the edit, so it counts as editable.
    return !model || model->isNodeDeletable();
}

bool sceneJsonIsEmpty(QJsonObject const& sceneJson) {
    return sceneJson.value("nodes").toArray().isEmpty() && sceneJson.value("connections").toArray().isEmpty();
}

}  // namespace nodegraph
