#pragma once

#include <QUndoCommand>

#include "nodeeditor/connection_id.h"

namespace nodegraph {

class BasicGraphicsScene;

// Removes a connection; undo adds it again.
class DisconnectCommand : public QUndoCommand {
public:
    DisconnectCommand(BasicGraphicsScene* scene, ConnectionId const connId);

    void undo() override;
    void redo() override;

private:
    BasicGraphicsScene* const scene_;
    ConnectionId const connId_;
};

}  // namespace nodegraph
