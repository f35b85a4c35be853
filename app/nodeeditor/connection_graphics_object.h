#pragma once

// The graphics item of one wire: a model connection, or the draft being dragged.
#include <QGraphicsObject>
#include <QPointF>
#include <utility>

#include "nodeeditor/connection_id.h"
#include "nodeeditor/connection_state.h"

namespace nodegraph {

class AbstractGraphModel;
class BasicGraphicsScene;
class NodeGraphicsObject;

class ConnectionGraphicsObject : public QGraphicsObject {
    Q_OBJECT

public:
    enum { Type = UserType + 2 };

    ConnectionGraphicsObject(BasicGraphicsScene& scene, ConnectionId const connectionId);

    int type() const override { return Type; }

    AbstractGraphModel& graphModel() const { return graphModel_; }
    BasicGraphicsScene* nodeScene() const;
    ConnectionId const& connectionId() const { return connectionId_; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;

    QPointF const& endPoint(PortType portType) const;
    QPointF out() const { return out_; }
    QPointF in() const { return in_; }
    void setEndPoint(PortType portType, QPointF const& point);

    // Places both ends at their ports again.
    void move();

    // Control points of the cubic wire for the scene's orientation.
    std::pair<QPointF, QPointF> pointsC1C2() const;
    std::pair<QPointF, QPointF> pointsC1C2Horizontal() const;
    std::pair<QPointF, QPointF> pointsC1C2Vertical() const;

    ConnectionState const& connectionState() const { return connectionState_; }
    ConnectionState& connectionState() { return connectionState_; }

    void addGraphicsEffect();

protected:
    void paint(QPainter* painter, QStyleOptionGraphicsItem const* option, QWidget* widget = nullptr) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    void initializePosition();
    void placeEnd(PortType portType);
    NodeGraphicsObject* nodeUnder(QGraphicsSceneMouseEvent* event) const;

    ConnectionId connectionId_;
    AbstractGraphModel& graphModel_;
    ConnectionState connectionState_;
    QPointF out_;
    QPointF in_;
};

}  // namespace nodegraph
