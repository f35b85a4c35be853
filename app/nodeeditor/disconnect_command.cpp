/*
 * Keeps just the connection's id and replays it on the scene's model, so undo restores exactly the
 * connection that redo deleted.
 */
#include "nodeeditor/disconnect_command.h"

#include "nodeeditor/basic_graphics_scene.h"

namespace nodegraph {

DisconnectCommand::DisconnectCommand(BasicGraphicsScene* scene, ConnectionId const connId)
    : scene_(scene), connId_(connId) {}

void DisconnectCommand::undo() {
    scene_->graphModel().addConnection(connId_);
}

void DisconnectCommand::redo() {
    scene_->graphModel().deleteConnection(connId_);
}

}  // namespace nodegraph
