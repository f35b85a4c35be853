/*
 * Turns the clipboard's scene JSON into an undoable insertion. The constructor does what must
 * happen once: it reads the clipboard, swaps in fresh node ids and moves the group to the paste
 * position. redo() then inserts the stored JSON and trims it to what was kept, and undo() removes
 * what is stored, so both work on the same ids however often they alternate.
 */
#include "nodeeditor/paste_command.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <unordered_map>

#include "nodeeditor/basic_graphics_scene.h"
#include "nodeeditor/connection_json.h"
#include "nodeeditor/copy_command.h"
#include "nodeeditor/node_graphics_object.h"
#include "nodeeditor/scene_json.h"

namespace nodegraph {

PasteCommand::PasteCommand(BasicGraphicsScene* scene, QPointF const& mouseScenePos)
    : scene_(scene), mouseScenePos_(mouseScenePos) {
    QJsonObject const clipboardJson = takeSceneJsonFromClipboard();
    QJsonArray const clipboardNodes = clipboardJson.value("nodes").toArray();
    if (clipboardNodes.isEmpty()) {
        // QUndoStack discards an obsolete command. Returning here also guarantees a node count
        // above zero for the division below.
        setObsolete(true);
        return;
    }
    newSceneJson_ = makeNewNodeIdsInScene(clipboardJson);

    QPointF sum(0, 0);
    QJsonArray const nodes = newSceneJson_.value("nodes").toArray();
    for (QJsonValue const node : nodes) {
        QJsonObject const position = node.toObject().value("position").toObject();
        sum += QPointF(position.value("x").toDouble(), position.value("y").toDouble());
    }
    // Nodes at (0, 0) and (100, 40) have the mean (50, 20); pasting at (200, 120) shifts both by
    // (150, 100), to (150, 100) and (250, 140).
    QPointF const mean = sum / nodes.size();
    offsetNodeGroup(newSceneJson_, mouseScenePos_ - mean);
}

QJsonObject PasteCommand::takeSceneJsonFromClipboard() {
    QMimeData const* const mimeData = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!mimeData) {
        return {};
    }
    QByteArray bytes;
    // The editor's own format wins over plain text. Bytes that do not parse to a JSON object, or
    // no bytes at all, come out as an empty object.
    if (mimeData->hasFormat(kNodeGraphMimeType)) {
        bytes = mimeData->data(kNodeGraphMimeType);
    } else if (mimeData->hasText()) {
        bytes = mimeData->text().toUtf8();
    }
    return QJsonDocument::fromJson(bytes).object();
}

QJsonObject PasteCommand::makeNewNodeIdsInScene(QJsonObject const& sceneJson) {
    AbstractGraphModel& model = scene_->graphModel();
    std::unordered_map<NodeId, NodeId> mapping;
    QJsonArray nodes;
    // Nodes go first, because the id mapping must be complete before a connection can look up both
    // its ends.
    for (QJsonValue const node : sceneJson.value("nodes").toArray()) {
        QJsonObject entry = node.toObject();
        NodeId const oldId = static_cast<NodeId>(entry.value("id").toInt());
        NodeId const newId = model.newNodeId();
        mapping[oldId] = newId;
        entry["id"] = static_cast<qint64>(newId);
        nodes.append(entry);
    }
    QJsonArray connections;
    for (QJsonValue const connection : sceneJson.value("connections").toArray()) {
        ConnectionId c = connectionFromJson(connection.toObject());
        auto const out = mapping.find(c.outNodeId);
        auto const in = mapping.find(c.inNodeId);
        if (out == mapping.end() || in == mapping.end()) {
            continue;
        }
        c.outNodeId = out->second;
        c.inNodeId = in->second;
        connections.append(connectionToJson(c));
    }
    QJsonObject result;
    result["nodes"] = nodes;
    result["connections"] = connections;
    return result;
}

void PasteCommand::undo() {
    removeSceneItems(newSceneJson_, scene_->graphModel());
}

void PasteCommand::redo() {
    // With the old selection gone, the nodes selected afterwards are those restoreSceneItems
    // loaded, which is how the failure branch finds them.
    scene_->clearSelection();
    try {
        // Keeping the trimmed result stops undo() from asking the model to delete nodes it
        // refused.
        newSceneJson_ = restoreSceneItems(newSceneJson_, *scene_);
    } catch (...) {
        for (QGraphicsItem* const item : scene_->selectedItems()) {
            if (item->type() == NodeGraphicsObject::Type) {
                scene_->graphModel().deleteNode(static_cast<NodeGraphicsObject*>(item)->nodeId());
            }
        }
        setObsolete(true);
        return;
    }
    if (newSceneJson_.value("nodes").toArray().isEmpty()) {
        setObsolete(true);
    }
}

}  // namespace nodegraph
