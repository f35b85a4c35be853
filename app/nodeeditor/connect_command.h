/*
 * An undoable edit for one connection, holding its id by value and the scene by plain pointer, so
 * the scene must outlive it.
 */
#pragma once

#include <QUndoCommand>

#include "nodeeditor/connection_id.h"

namespace nodegraph {

class BasicGraphicsScene;

// Adds a connection; undo removes it.
class ConnectCommand : public QUndoCommand {
public:
    ConnectCommand(BasicGraphicsScene* scene, ConnectionId const connId);

    void undo() override;
    void redo() override;

private:
    BasicGraphicsScene* const scene_;
    ConnectionId const connId_;
};

}  // namespace nodegraph
