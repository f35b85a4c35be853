// Writing and reading the data-flow graph model as JSON.
#include <QJsonArray>
#include <QJsonValue>
#include <QScopedValueRollback>
#include <stdexcept>

#include "nodeeditor/connection_json.h"
#include "nodeeditor/data_flow_graph_model.h"

namespace nodegraph {

// A node without a model still gets its id and position, and "internal-data" is then left out. Of
// the placement only the position is written, not the size.
QJsonObject DataFlowGraphModel::saveNode(NodeId const nodeId) const {
    QJsonObject nodeJson;
    nodeJson["id"] = static_cast<qint64>(nodeId);
    if (NodeDelegateModel* const model = delegateModel(nodeId)) {
        nodeJson["internal-data"] = model->save();
    }
    QPointF const pos = placement(nodeId).pos;
    QJsonObject position;
    position["x"] = pos.x();
    position["y"] = pos.y();
    nodeJson["position"] = position;
    return nodeJson;
}

void DataFlowGraphModel::loadNode(QJsonObject const& nodeJson) {
    NodeId const id = static_cast<NodeId>(nodeJson.value("id").toInt(0));
    // Keeps nextNodeId above the loaded id, so newNodeId cannot hand it out again: with nextNodeId
    // at 3, loading id 7 moves it to 8, while id 1 leaves it at 3. A missing id reads as 0.
    if (id + 1 >= nextNodeId) {
        nextNodeId = id + 1;
    }
    QJsonObject const internal = nodeJson.value("internal-data").toObject();
    QJsonValue const modelName = internal.value("model-name");
    QString const name = modelName.isString() ? modelName.toString() : internal.value("name").toString();

    std::unique_ptr<NodeDelegateModel> model;
    {
        QScopedValueRollback<bool> const loading(loadingNode_, true);
        model = registry_->create(name);
    }
    if (!model) {
        throw std::logic_error(std::string("No registered model with name ") +
                               name.toLocal8Bit().toStdString());
    }
    // Opened only after the throw above, so an unknown name opens no batch here. When loadNode is
    // called alone this is the outermost batch, and a refused node is already gone on return;
    // inside load it merely nests.
    LoadBatch const batch(*this);
    // Taken before the move empties model, because load needs the object at the end.
    NodeDelegateModel& stored = *model;
    connectModel(id, stored);
    storeModel(id, std::move(model));
    batchLoaded_.push_back(id);
    Q_EMIT nodeCreated(id);

    QJsonObject const position = nodeJson.value("position").toObject();
    setNodeData(id, NodeRole::Position,
                QPointF(position.value("x").toDouble(), position.value("y").toDouble()));
    stored.load(internal);
}

QJsonObject DataFlowGraphModel::save() const {
    SaveBatch const batch(*this);
    QJsonArray nodes;
    for (auto const& entry : models_) {
        nodes.append(saveNode(entry.first));
    }
    QJsonArray connections;
    for (ConnectionId const& c : connectivity_) {
        connections.append(connectionToJson(c));
    }
    QJsonObject json;
    json["nodes"] = nodes;
    json["connections"] = connections;
    return json;
}

void DataFlowGraphModel::load(QJsonObject const& json) {
    {
        // This scope ends before the first connection is added, so unless a caller holds an outer
        // batch, nodeLoadsFinished has been emitted by then. A throw from loadNode also closes the
        // batch and skips the connections.
        LoadBatch const batch(*this);
        for (QJsonValue const node : json.value("nodes").toArray()) {
            loadNode(node.toObject());
        }
    }
    for (QJsonValue const connection : json.value("connections").toArray()) {
        addConnection(connectionFromJson(connection.toObject()));
    }
}

void DataFlowGraphModel::beginNodeLoads() {
    if (loadDepth_++ == 0) {
        Q_EMIT nodeLoadsStarted();
    }
}

void DataFlowGraphModel::endNodeLoads() {
    if (--loadDepth_ > 0) {
        return;
    }
    // The signal goes first because models may finish deferred work in it; creationRefused is
    // asked only afterwards.
    Q_EMIT nodeLoadsFinished();
    dropRefusedLoads();
}

void DataFlowGraphModel::beginNodeSaves() const {
    if (saveDepth_++ == 0) {
        Q_EMIT nodeSavesStarted();
    }
}

void DataFlowGraphModel::endNodeSaves() const {
    if (--saveDepth_ == 0) {
        Q_EMIT nodeSavesFinished();
    }
}

void DataFlowGraphModel::beginChanges() {
    if (changeDepth_++ == 0) {
        Q_EMIT changesStarted();
    }
}

void DataFlowGraphModel::endChanges() {
    if (--changeDepth_ == 0) {
        Q_EMIT changesFinished();
    }
}

void DataFlowGraphModel::dropRefusedLoads() {
    // Taken over into a local, so nodes loaded by listeners during the deletions go into
    // batchLoaded_ without disturbing this loop.
    std::vector<NodeId> const loaded = std::move(batchLoaded_);
    batchLoaded_.clear();
    for (NodeId const id : loaded) {
        NodeDelegateModel* const model = delegateModel(id);
        if (model && model->creationRefused()) {
            // Read before deleteNode, after which the model pointer must not be used.
            QString const name = model->name();
            deleteNode(id);
            Q_EMIT nodeCreationRefused(name);
        }
    }
}

}  // namespace nodegraph
