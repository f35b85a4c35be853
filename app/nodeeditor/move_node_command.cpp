/*
 * Shifts a set of nodes by an offset through the graph model's Position role, as an undoable step.
 * The node ids are taken from the scene's selection at construction, so later selection changes
 * don't affect undo or redo.
 */
#include "nodeeditor/move_node_command.h"

#include <typeindex>

#include "nodeeditor/basic_graphics_scene.h"
#include "nodeeditor/node_graphics_object.h"

namespace nodegraph {

MoveNodeCommand::MoveNodeCommand(BasicGraphicsScene* scene, QPointF const& diff)
    : scene_(scene), diff_(diff) {
    for (QGraphicsItem* const item : scene_->selectedItems()) {
        if (item->type() == NodeGraphicsObject::Type) {
            selectedNodes_.insert(static_cast<NodeGraphicsObject*>(item)->nodeId());
        }
    }
}

void MoveNodeCommand::moveBy(QPointF const& diff) {
    AbstractGraphModel& model = scene_->graphModel();
    for (NodeId const nodeId : selectedNodes_) {
        QPointF const pos = model.nodeData(nodeId, NodeRole::Position).toPointF();
        model.setNodeData(nodeId, NodeRole::Position, pos + diff);
    }
}

void MoveNodeCommand::undo() {
    moveBy(-diff_);
}

void MoveNodeCommand::redo() {
    moveBy(diff_);
}

int MoveNodeCommand::id() const {
    // Non-negative, so it never reads as QUndoCommand's "no merging" -1.
    static int const commandId =
        static_cast<int>(std::hash<std::type_index>()(typeid(MoveNodeCommand)) & 0x7FFFFFFF);
    return commandId;
}

bool MoveNodeCommand::mergeWith(QUndoCommand const* c) {
    // QUndoStack offers only commands with an equal id(), which makes the cast valid. Offsets add
    // up: (3,0) then (2,1) leaves (5,1), and one undo moves by (-5,-1).
    auto const* const other = static_cast<MoveNodeCommand const*>(c);
    if (selectedNodes_ != other->selectedNodes_) {
        return false;
    }
    diff_ += other->diff_;
    return true;
}

}  // namespace nodegraph
