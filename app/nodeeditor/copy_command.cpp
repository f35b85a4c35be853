#include "nodeeditor/copy_command.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <optional>
#include <unordered_set>

#include "nodeeditor/basic_graphics_scene.h"
#include "nodeeditor/connection_graphics_object.h"
#include "nodeeditor/connection_json.h"
#include "nodeeditor/data_flow_graph_model.h"
#include "nodeeditor/node_graphics_object.h"
#include "nodeeditor/scene_json.h"

namespace nodegraph {

CopyCommand::CopyCommand(BasicGraphicsScene* scene) {
    setObsolete(true);
    AbstractGraphModel& model = scene->graphModel();
    std::optional<DataFlowGraphModel::SaveBatch> batch;
    if (auto* const dataFlow = dynamic_cast<DataFlowGraphModel*>(&model)) {
        batch.emplace(*dataFlow);
    }
    QList<QGraphicsItem*> const selected = scene->selectedItems();
    QJsonArray nodes;
    std::unordered_set<NodeId> copied;
    for (QGraphicsItem* const item : selected) {
        if (item->type() != NodeGraphicsObject::Type) {
            continue;
        }
        NodeId const nodeId = static_cast<NodeGraphicsObject*>(item)->nodeId();
        if (nodeIsEditable(model, nodeId)) {
            nodes.append(model.saveNode(nodeId));
            copied.insert(nodeId);
        }
    }
    if (nodes.isEmpty()) {
        return;
    }
    QJsonArray connections;
    for (QGraphicsItem* const item : selected) {
        if (item->type() != ConnectionGraphicsObject::Type) {
            continue;
        }
        ConnectionId const& c = static_cast<ConnectionGraphicsObject*>(item)->connectionId();
        if (copied.count(c.outNodeId) != 0 && copied.count(c.inNodeId) != 0) {
            connections.append(connectionToJson(c));
        }
    }
    QJsonObject sceneJson;
    sceneJson["nodes"] = nodes;
    sceneJson["connections"] = connections;
    QByteArray const bytes = QJsonDocument(sceneJson).toJson(QJsonDocument::Indented);

    auto* const mimeData = new QMimeData;
    mimeData->setData(kNodeGraphMimeType, bytes);
    mimeData->setText(QString::fromUtf8(bytes));
    QGuiApplication::clipboard()->setMimeData(mimeData, QClipboard::Clipboard);
}

}  // namespace nodegraph
