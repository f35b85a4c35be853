/*
 * Records the selection as JSON when constructed and deletes nothing yet; the first redo, which
 * QUndoStack calls on push, does that. Undo and redo then work from the record and no longer from
 * the selection.
 */
#include "nodeeditor/delete_command.h"

#include <QJsonArray>
#include <optional>

#include "nodeeditor/basic_graphics_scene.h"
#include "nodeeditor/connection_graphics_object.h"
#include "nodeeditor/connection_json.h"
#include "nodeeditor/data_flow_graph_model.h"
#include "nodeeditor/node_graphics_object.h"
#include "nodeeditor/scene_json.h"

namespace nodegraph {

DeleteCommand::DeleteCommand(BasicGraphicsScene* scene) : scene_(scene) {
    AbstractGraphModel& model = scene_->graphModel();
    // Lives until the constructor ends, so that it spans every saveNode call below; it stays empty
    // for other kinds of model.
    std::optional<DataFlowGraphModel::SaveBatch> batch;
    if (auto* const dataFlow = dynamic_cast<DataFlowGraphModel*>(&model)) {
        batch.emplace(*dataFlow);
    }
    QJsonArray connections;
    QJsonArray nodes;
    for (QGraphicsItem* const item : scene_->selectedItems()) {
        if (item->type() == ConnectionGraphicsObject::Type) {
            connections.append(
                connectionToJson(static_cast<ConnectionGraphicsObject*>(item)->connectionId()));
        } else if (item->type() == NodeGraphicsObject::Type) {
            NodeId const nodeId = static_cast<NodeGraphicsObject*>(item)->nodeId();
            if (!nodeIsEditable(model, nodeId)) {
                continue;
            }
            // Attached connections are recorded even if not selected, so undo can restore them.
            // One between two selected nodes is recorded once for each.
            for (ConnectionId const& c : model.allConnectionIds(nodeId)) {
                connections.append(connectionToJson(c));
            }
            nodes.append(model.saveNode(nodeId));
        }
    }
    if (nodes.isEmpty() && connections.isEmpty()) {
        // The undo stack discards an obsolete command instead of keeping an empty step.
        setObsolete(true);
    }
    sceneJson_["nodes"] = nodes;
    sceneJson_["connections"] = connections;
}

void DeleteCommand::undo() {
    // The next redo removes what this call returned, not the first record.
    sceneJson_ = restoreSceneItems(sceneJson_, *scene_);
    if (sceneJsonIsEmpty(sceneJson_)) {
        setObsolete(true);
    }
}

void DeleteCommand::redo() {
    removeSceneItems(sceneJson_, scene_->graphModel());
}

}  // namespace nodegraph
