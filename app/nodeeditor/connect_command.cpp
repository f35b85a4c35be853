/*
 * Both directions edit only the graph model, whose signals update the scene's items.
 * QUndoStack::push calls redo(), which makes the connection.
 */
#include "nodeeditor/connect_command.h"

#include "nodeeditor/basic_graphics_scene.h"

namespace nodegraph {

ConnectCommand::ConnectCommand(BasicGraphicsScene* scene, ConnectionId const connId)
    : scene_(scene), connId_(connId) {}

void ConnectCommand::undo() {
    scene_->graphModel().deleteConnection(connId_);
}

void ConnectCommand::redo() {
    scene_->graphModel().addConnection(connId_);
}

}  // namespace nodegraph
