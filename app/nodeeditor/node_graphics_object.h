#pragma once

// The graphics item of one node: measured by the scene's node geometry, drawn by its node
// painter; turns gestures on the node into edits.
#include <QColor>
#include <QGraphicsObject>
#include <QString>
#include <memory>

#include "nodeeditor/definitions.h"
#include "nodeeditor/node_state.h"

class QGraphicsProxyWidget;
class QGraphicsScene;
class QTransform;

namespace nodegraph {

class AbstractGraphModel;
class BasicGraphicsScene;
class ConnectionGraphicsObject;

class NodeGraphicsObject : public QGraphicsObject {
    Q_OBJECT

public:
    enum { Type = UserType + 1 };

    NodeGraphicsObject(BasicGraphicsScene& scene, NodeId node);
    ~NodeGraphicsObject() override;

    int type() const override { return Type; }

    NodeId nodeId() { return nodeId_; }
    NodeId nodeId() const { return nodeId_; }

    AbstractGraphModel& graphModel() const { return graphModel_; }
    BasicGraphicsScene* nodeScene() const;

    NodeState& nodeState() { return nodeState_; }
    NodeState const& nodeState() const { return nodeState_; }

    QRectF boundingRect() const override;

    void setGeometryChanged();

    // Places every wire of the node at its ports again.
    void moveConnections() const;

    // Shows or hides the node and its wires.
    void changeVisible(bool visible);

    void reactToConnection(ConnectionGraphicsObject* cgo);

    void setLockedState();

    // Repaints the node and the layer beneath it.
    void updateWithUnderlay();

    void embedQWidget();
    void updateQWidgetEmbedPos();

    void updateToolTip(QPointF const& itemPos, QPoint const& screenPos);

protected:
    void paint(QPainter* painter, QStyleOptionGraphicsItem const* option, QWidget* widget = nullptr) override;
    QVariant itemChange(GraphicsItemChange change, QVariant const& value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    // What the item takes from the node's style when it is made.
    struct NodeLook {
        bool shadowEnabled;
        QColor shadowColor;
        float opacity;
    };

    NodeLook nodeLook() const;
    bool displayFlagAreaContains(QPointF const& itemPos) const;

    NodeId nodeId_;
    AbstractGraphModel& graphModel_;
    NodeState nodeState_;
    QGraphicsProxyWidget* proxyWidget_ = nullptr;
    std::unique_ptr<QGraphicsItem> underlay_;
    QString nodeToolTip_;
    bool portToolTipShown_ = false;
};

// The topmost node item at a scene point, or null.
NodeGraphicsObject* locateNodeAt(QPointF scenePoint, QGraphicsScene& scene, QTransform const& viewTransform);

}  // namespace nodegraph
