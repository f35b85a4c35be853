#include "nodeeditor/create_command.h"

#include <QJsonArray>

#include "nodeeditor/basic_graphics_scene.h"
#include "nodeeditor/node_graphics_object.h"
#include "nodeeditor/scene_json.h"

namespace nodegraph {

CreateCommand::CreateCommand(BasicGraphicsScene* scene, QString const name, QPointF const& mouseScenePos)
    : scene_(scene), nodeId_(scene->graphModel().addNode(name)) {
    if (nodeId_ == InvalidNodeId) {
        setObsolete(true);
        return;
    }
    scene_->graphModel().setNodeData(nodeId_, NodeRole::Position, mouseScenePos);
    // The new node becomes the selection, so that its parameters show and keys act on it.
    scene_->clearSelection();
    if (NodeGraphicsObject* const item = scene_->nodeGraphicsObject(nodeId_)) {
        item->setSelected(true);
    }
}

void CreateCommand::undo() {
    QJsonArray nodes;
    nodes.append(scene_->graphModel().saveNode(nodeId_));
    sceneJson_["nodes"] = nodes;
    scene_->graphModel().deleteNode(nodeId_);
}

void CreateCommand::redo() {
    if (sceneJson_.value("nodes").toArray().isEmpty()) {
        return;
    }
    sceneJson_ = restoreSceneItems(sceneJson_, *scene_);
    if (sceneJson_.value("nodes").toArray().isEmpty()) {
        setObsolete(true);
    }
}

}  // namespace nodegraph
