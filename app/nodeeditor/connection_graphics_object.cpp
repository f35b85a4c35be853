/*
 * The wire between two ports, either complete or a draft with one loose end. Both ends are stored
 * in the item's own coordinates; the control points, bounding rect and drawing are derived from
 * them. move() recomputes the attached ends from the node items, while mouse moves set the loose
 * end of a draft. On release the draft either becomes a connection through
 * NodeConnectionInteraction or is dropped by the scene.
 */
#include "nodeeditor/connection_graphics_object.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "nodeeditor/abstract_graph_model.h"
#include "nodeeditor/basic_graphics_scene.h"
#include "nodeeditor/node_connection_interaction.h"
#include "nodeeditor/node_graphics_object.h"
#include "nodeeditor/style_collection.h"

namespace nodegraph {

ConnectionGraphicsObject::ConnectionGraphicsObject(BasicGraphicsScene& scene, ConnectionId const connectionId)
    : connectionId_(connectionId), graphModel_(scene.graphModel()), connectionState_(*this) {
    // Comes before initializePosition, which reaches the geometry and the node items through
    // scene().
    scene.addItem(this);
    setFlag(QGraphicsItem::ItemIsMovable, true);
    setFlag(QGraphicsItem::ItemIsFocusable, true);
    setFlag(QGraphicsItem::ItemIsSelectable, true);
    setAcceptHoverEvents(true);
    // Puts wires beneath items at the default z value of 0.
    setZValue(-1.0);
    initializePosition();
}

// Null when the item is in no scene or in one of another class; most callers check for it.
BasicGraphicsScene* ConnectionGraphicsObject::nodeScene() const {
    return dynamic_cast<BasicGraphicsScene*>(scene());
}

void ConnectionGraphicsObject::placeEnd(PortType portType) {
    NodeId const nodeId = getNodeId(portType, connectionId_);
    // The loose end of a draft has no node and keeps the position the mouse gave it.
    if (nodeId == InvalidNodeId) {
        return;
    }
    BasicGraphicsScene* const s = nodeScene();
    NodeGraphicsObject* const ngo = s ? s->nodeGraphicsObject(nodeId) : nullptr;
    if (!ngo) {
        return;
    }
    QPointF const scenePos = s->nodeGeometry().portScenePosition(
        nodeId, portType, getPortIndex(portType, connectionId_), ngo->sceneTransform());
    // Port positions come in scene coordinates and ends are stored in the item's. With a draft
    // placed at (50, 80), a port at (70, 100) becomes (20, 20).
    setEndPoint(portType, sceneTransform().inverted().map(scenePos));
}

void ConnectionGraphicsObject::initializePosition() {
    PortType const required = connectionState_.requiredPort();
    // A draft is moved so that its origin lies on the port it was pulled from, which makes the
    // attached end (0, 0). A complete connection is not moved, so its coordinates start out equal
    // to the scene's.
    if (required != PortType::None) {
        PortType const attached = oppositePort(required);
        NodeId const nodeId = getNodeId(attached, connectionId_);
        BasicGraphicsScene* const s = nodeScene();
        if (NodeGraphicsObject* const ngo = s ? s->nodeGraphicsObject(nodeId) : nullptr) {
            setPos(s->nodeGeometry().portScenePosition(
                nodeId, attached, getPortIndex(attached, connectionId_), ngo->sceneTransform()));
        }
    }
    move();
}

void ConnectionGraphicsObject::move() {
    placeEnd(PortType::Out);
    placeEnd(PortType::In);
    prepareGeometryChange();
    update();
}

QPointF const& ConnectionGraphicsObject::endPoint(PortType portType) const {
    return portType == PortType::Out ? out_ : in_;
}

void ConnectionGraphicsObject::setEndPoint(PortType portType, QPointF const& point) {
    if (portType == PortType::In) {
        in_ = point;
    } else {
        out_ = point;
    }
}

std::pair<QPointF, QPointF> ConnectionGraphicsObject::pointsC1C2() const {
    BasicGraphicsScene* const s = nodeScene();
    Qt::Orientation const orientation = s ? s->orientation() : Qt::Horizontal;
    switch (orientation) {
        case Qt::Horizontal:
            return pointsC1C2Horizontal();
        case Qt::Vertical:
            return pointsC1C2Vertical();
    }
    throw std::logic_error("Unreachable code after switch statement");
}

// Control points for wires that run left to right. From (0, 0) to (100, 40) the offset is half of
// 100, giving (50, 0) and (50, 40).
std::pair<QPointF, QPointF> ConnectionGraphicsObject::pointsC1C2Horizontal() const {
    constexpr double kMaxOffset = 200.0;
    double const dx = in_.x() - out_.x();
    double vertical = 0.0;
    double ratio = 0.5;
    if (dx <= 0) {
        // The input is level with or left of the output, so the wire has to loop back. From (0, 0)
        // to (-100, 0), dy is 20 and the full offset of 100 is used, giving (100, 20) and (-200,
        // -20). The added 20 bends the loop even when both ends are level.
        double const dy = in_.y() - out_.y() + 20.0;
        vertical = std::copysign(std::min(std::abs(dy), kMaxOffset), dy);
        ratio = 1.0;
    }
    double const horizontal = std::min(std::abs(dx), kMaxOffset) * ratio;
    return {QPointF(out_.x() + horizontal, out_.y() + vertical),
            QPointF(in_.x() - horizontal, in_.y() - vertical)};
}

std::pair<QPointF, QPointF> ConnectionGraphicsObject::pointsC1C2Vertical() const {
    // Half the height difference, kept within 40 to 150: 20 gives 40, 200 gives 100 and 400 gives
    // 150. The wire leaves the output downwards and enters the input from above.
    double const d = std::clamp(std::abs(in_.y() - out_.y()) * 0.5, 40.0, 150.0);
    return {QPointF(out_.x(), out_.y() + d), QPointF(in_.x(), in_.y() - d)};
}

QRectF ConnectionGraphicsObject::boundingRect() const {
    auto const points = pointsC1C2();
    // A cubic curve stays within the hull of its ends and control points, so the two rects
    // together hold it. They are normalized because the input may lie left of or above the output.
    QRectF const basic = QRectF(out_, in_).normalized();
    QRectF const c1c2 = QRectF(points.first, points.second).normalized();
    double const diam = StyleCollection::connectionStyle().pointDiameter();
    QRectF const common = basic.united(c1c2);
    QPointF const cornerOffset(diam, diam);
    // The margin is one point diameter at the left and top and two at the right and bottom.
    return QRectF(common.topLeft() - cornerOffset, common.bottomRight() + 2 * cornerOffset);
}

QPainterPath ConnectionGraphicsObject::shape() const {
    BasicGraphicsScene* const s = nodeScene();
    // Qt uses this path for hit tests, so outside a scene the empty path cannot be hit.
    return s ? s->connectionPainter().getPainterStroke(*this) : QPainterPath();
}

void ConnectionGraphicsObject::paint(QPainter* painter, QStyleOptionGraphicsItem const* option, QWidget*) {
    BasicGraphicsScene* const s = nodeScene();
    if (!s) {
        return;
    }
    painter->setClipRect(option->exposedRect);
    s->connectionPainter().paint(painter, *this);
}

void ConnectionGraphicsObject::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    QGraphicsItem::mousePressEvent(event);
}

// The viewport's parent is the view, whose transform Qt needs to find items that ignore
// transformations. Without a view the identity is used.
NodeGraphicsObject* ConnectionGraphicsObject::nodeUnder(QGraphicsSceneMouseEvent* event) const {
    QTransform transform;
    if (QWidget* const viewport = event->widget()) {
        if (auto* const view = qobject_cast<QGraphicsView*>(viewport->parentWidget())) {
            transform = view->transform();
        }
    }
    return locateNodeAt(event->scenePos(), *scene(), transform);
}

void ConnectionGraphicsObject::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    // The ends determine boundingRect, so Qt must be told before one changes, or pieces of the old
    // wire stay on screen.
    prepareGeometryChange();
    if (NodeGraphicsObject* const ngo = nodeUnder(event)) {
        ngo->reactToConnection(this);
        connectionState_.setLastHoveredNode(ngo->nodeId());
    } else {
        connectionState_.resetLastHoveredNode();
    }
    PortType const required = connectionState_.requiredPort();
    if (required != PortType::None) {
        // Only a draft has a loose end to follow the mouse. The base handler is not called, so
        // dragging a complete wire does not shift it, although it is flagged movable.
        setEndPoint(required, event->pos());
    }
    update();
    event->accept();
}

void ConnectionGraphicsObject::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    QGraphicsItem::mouseReleaseEvent(event);
    ungrabMouse();
    event->accept();
    BasicGraphicsScene* const s = nodeScene();
    if (NodeGraphicsObject* const ngo = nodeUnder(event)) {
        NodeConnectionInteraction interaction(*ngo, *this, *s);
        if (interaction.tryConnect()) {
            // Returns without touching the item again, since it may not have outlived the
            // connecting.
            return;
        }
    }
    // Destroys this very item when it is the draft, so it has to be the last statement; the event
    // was accepted and the scene pointer fetched beforehand.
    s->resetDraftConnection();
}

void ConnectionGraphicsObject::hoverEnterEvent(QGraphicsSceneHoverEvent* event) {
    connectionState_.setHovered(true);
    update();
    Q_EMIT nodeScene()->connectionHovered(connectionId_, event->screenPos());
    event->accept();
}

void ConnectionGraphicsObject::hoverLeaveEvent(QGraphicsSceneHoverEvent* event) {
    connectionState_.setHovered(false);
    update();
    Q_EMIT nodeScene()->connectionHoverLeft(connectionId_);
    event->accept();
}

void ConnectionGraphicsObject::addGraphicsEffect() {
    auto* const effect = new QGraphicsBlurEffect;
    effect->setBlurRadius(5);
    // The item takes ownership of the effect and deletes any earlier one.
    setGraphicsEffect(effect);
}

}  // namespace nodegraph
