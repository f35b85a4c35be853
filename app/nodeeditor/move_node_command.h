#pragma once

#include <QPointF>
#include <QUndoCommand>
#include <unordered_set>

#include "nodeeditor/definitions.h"

namespace nodegraph {

class BasicGraphicsScene;

// Moves the selected nodes; consecutive moves of the same set merge into one step.
class MoveNodeCommand : public QUndoCommand {
public:
    MoveNodeCommand(BasicGraphicsScene* scene, QPointF const& diff);

    void undo() override;
    void redo() override;

    int id() const override;
    bool mergeWith(QUndoCommand const* c) override;

private:
    void moveBy(QPointF const& diff);

    BasicGraphicsScene* const scene_;
    std::unordered_set<NodeId> selectedNodes_;
    QPointF diff_;
};

}  // namespace nodegraph
