#pragma once

#include <QJsonObject>
#include <QUndoCommand>

namespace nodegraph {

class BasicGraphicsScene;

// Deletes the selected nodes (those their models let go) and connections; undo brings
// them back with their ids, positions and saved state.
class DeleteCommand : public QUndoCommand {
public:
    explicit DeleteCommand(BasicGraphicsScene* scene);

    void undo() override;
    void redo() override;

private:
    BasicGraphicsScene* const scene_;
    QJsonObject sceneJson_;
};

}  // namespace nodegraph
