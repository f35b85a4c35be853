#pragma once

#include <QJsonObject>
#include <QPointF>
#include <QUndoCommand>

namespace nodegraph {

class BasicGraphicsScene;

// Inserts the clipboard's nodes with fresh ids, their mean position on the paste position;
// obsolete when the clipboard holds no nodes or nothing could be inserted.
class PasteCommand : public QUndoCommand {
public:
    PasteCommand(BasicGraphicsScene* scene, QPointF const& mouseScenePos);

    void undo() override;
    void redo() override;

    // The scene JSON on the clipboard, or an empty object.
    static QJsonObject takeSceneJsonFromClipboard();

    // A copy with node ids drawn from the scene's model; connections to nodes outside the
    // copy are dropped.
    QJsonObject makeNewNodeIdsInScene(QJsonObject const& sceneJson);

private:
    BasicGraphicsScene* const scene_;
    QPointF mouseScenePos_;
    QJsonObject newSceneJson_;
};

}  // namespace nodegraph
