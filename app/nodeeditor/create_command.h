#pragma once

#include <QJsonObject>
#include <QPointF>
#include <QString>
#include <QUndoCommand>

#include "nodeeditor/definitions.h"

namespace nodegraph {

class BasicGraphicsScene;

// Creates a node of a registered model at a scene position and makes it the selection;
// obsolete when none can be made.
class CreateCommand : public QUndoCommand {
public:
    CreateCommand(BasicGraphicsScene* scene, QString const name, QPointF const& mouseScenePos);

    void undo() override;
    void redo() override;

private:
    BasicGraphicsScene* const scene_;
    NodeId nodeId_;
    QJsonObject sceneJson_;
};

}  // namespace nodegraph
