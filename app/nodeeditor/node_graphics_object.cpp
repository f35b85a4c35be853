/*
 * Represents one node in the scene: it mirrors the model's position, flags and embedded widget,
 * and turns mouse and hover input into commands, draft wires and scene signals. Size, port and
 * handle positions come from the scene's geometry object, drawing from its painter. Dragging
 * pushes a move command that changes the model rather than the item, while itemChange makes wires
 * and the underlay follow when the item itself moves. Many handlers use the scene unchecked, so
 * the item must be in a BasicGraphicsScene when they run.
 */
#include "nodeeditor/node_graphics_object.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QToolTip>
#include <QUndoStack>

#include "engine/common_data_model.h"
#include "nodeeditor/abstract_graph_model.h"
#include "nodeeditor/basic_graphics_scene.h"
#include "nodeeditor/connection_graphics_object.h"
#include "nodeeditor/data_flow_graph_model.h"
#include "nodeeditor/move_node_command.h"
#include "nodeeditor/node_connection_interaction.h"
#include "nodeeditor/node_delegate_model.h"
#include "nodeeditor/node_status.h"
#include "nodeeditor/node_style.h"

namespace nodegraph {

namespace {

// The layer the node painter draws beneath a node; it sits at the node's scene position.
class NodeUnderlayItem : public QGraphicsItem {
public:
    explicit NodeUnderlayItem(NodeGraphicsObject& node) : node_(node) {}

    QRectF boundingRect() const override {
        BasicGraphicsScene* const scene = node_.nodeScene();
        // The node may be out of a scene, in which case there is no painter to ask and the layer
        // is empty.
        return scene ? scene->nodePainter().underlayRect(node_) : QRectF();
    }

    void paint(QPainter* painter, QStyleOptionGraphicsItem const*, QWidget*) override {
        if (BasicGraphicsScene* const scene = node_.nodeScene()) {
            scene->nodePainter().paintUnderlay(painter, node_);
        }
    }

private:
    // The node holds this item in underlay_, so the reference stays valid for the item's lifetime.
    NodeGraphicsObject& node_;
};

// Fraction of the node's width where the display-flag strip begins: on a node 200 wide it covers x
// from 173 to 200.
constexpr double kDisplayFlagStart = 0.865;

}  // namespace

NodeGraphicsObject::NodeLook NodeGraphicsObject::nodeLook() const {
    // The node's own style as its Style role would hand it out: colours as #rrggbb.
    if (auto const* const dataFlow = dynamic_cast<DataFlowGraphModel const*>(&graphModel_)) {
        if (NodeDelegateModel const* const model = dataFlow->delegateModel(nodeId_)) {
            // Reads the style straight from the delegate instead of converting it to a variant map
            // and back. HexRgb drops alpha, so a half-transparent shadow colour comes back opaque.
            NodeStyle const& style = model->nodeStyle();
            return {style.shadowEnabled, QColor::fromString(style.shadowColor.name(QColor::HexRgb)),
                    style.opacity};
        }
    }
    // Other graph models, or a node without a delegate, go through the Style role.
    NodeStyle const style(
        QJsonObject::fromVariantMap(graphModel_.nodeData(nodeId_, NodeRole::Style).toMap()));
    return {style.shadowEnabled, style.shadowColor, style.opacity};
}

NodeGraphicsObject::NodeGraphicsObject(BasicGraphicsScene& scene, NodeId nodeId)
    : nodeId_(nodeId), graphModel_(scene.graphModel()), nodeState_(*this) {
    // Must come first: embedQWidget reaches the geometry through nodeScene(), which is null until
    // the item is in the scene.
    scene.addItem(this);
    setFlag(QGraphicsItem::ItemDoesntPropagateOpacityToChildren, true);
    setFlag(QGraphicsItem::ItemIsFocusable, true);
    setLockedState();
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);

    const NodeLook look = nodeLook();
    if (look.shadowEnabled) {
        auto* const effect = new QGraphicsDropShadowEffect;
        effect->setOffset(4, 4);
        effect->setBlurRadius(20);
        effect->setColor(look.shadowColor);
        setGraphicsEffect(effect);
    }
    setOpacity(look.opacity);
    setAcceptHoverEvents(true);
    setZValue(0);

    embedQWidget();
    scene.nodeGeometry().recomputeSize(nodeId_);
    // The underlay doesn't exist yet, so itemChange cannot place it during this setPos; it gets
    // the same position explicitly below.
    QPointF const pos = graphModel_.nodeData(nodeId_, NodeRole::Position).toPointF();
    setPos(pos);

    underlay_ = std::make_unique<NodeUnderlayItem>(*this);
    // A separate scene item rather than a child, placed below nodes, whose z is 0 or 1. It accepts
    // no mouse buttons, so presses pass through it.
    underlay_->setZValue(-2);
    underlay_->setAcceptedMouseButtons(Qt::NoButton);
    scene.addItem(underlay_.get());
    underlay_->setPos(pos);

    // Using this as the context object ends the connection when the node is destroyed.
    connect(&graphModel_, &AbstractGraphModel::nodeFlagsUpdated, this, [this](NodeId const id) {
        if (id == nodeId_) {
            setLockedState();
        }
    });
}

NodeGraphicsObject::~NodeGraphicsObject() = default;

BasicGraphicsScene* NodeGraphicsObject::nodeScene() const {
    return dynamic_cast<BasicGraphicsScene*>(scene());
}

QRectF NodeGraphicsObject::boundingRect() const {
    BasicGraphicsScene* const s = nodeScene();
    return s ? s->nodeGeometry().boundingRect(nodeId_) : QRectF();
}

void NodeGraphicsObject::setGeometryChanged() {
    // Has to run before the bounding rectangle changes, or the scene's index keeps the old area.
    prepareGeometryChange();
}

void NodeGraphicsObject::setLockedState() {
    bool const locked = graphModel_.nodeFlags(nodeId_).testFlag(NodeFlag::Locked);
    setFlag(QGraphicsItem::ItemIsMovable, !locked);
    setFlag(QGraphicsItem::ItemIsSelectable, !locked);
    // This flag makes Qt report ItemScenePositionHasChanged, which itemChange needs to move the
    // wires and underlay.
    setFlag(QGraphicsItem::ItemSendsScenePositionChanges, !locked);
}

void NodeGraphicsObject::embedQWidget() {
    BasicGraphicsScene* const s = nodeScene();
    AbstractNodeGeometry& geometry = s->nodeGeometry();
    geometry.recomputeSize(nodeId_);
    QWidget* const widget = graphModel_.nodeData(nodeId_, NodeRole::Widget).value<QWidget*>();
    if (!widget) {
        return;
    }
    // Parented to the node, so it is deleted along with it; the proxy in turn takes ownership of
    // the widget.
    proxyWidget_ = new QGraphicsProxyWidget(this);
    proxyWidget_->setWidget(widget);
    proxyWidget_->setPreferredWidth(5);
    // Measured again now that the widget sits in its proxy, since the height and position below
    // depend on the result.
    geometry.recomputeSize(nodeId_);
    if (widget->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag) {
        // A vertically expanding widget gets the height left below the caption: a node 150 high
        // with a caption of 20 gives 130.
        int const widgetHeight =
            static_cast<int>(geometry.size(nodeId_).height() - geometry.captionRect(nodeId_).height());
        proxyWidget_->setMinimumHeight(widgetHeight);
    }
    proxyWidget_->setPos(geometry.widgetPosition(nodeId_));
    proxyWidget_->setOpacity(1.0);
    // Keeps the widget opaque when the node's style makes the node translucent.
    proxyWidget_->setFlag(QGraphicsItem::ItemIgnoresParentOpacity);
}

void NodeGraphicsObject::updateQWidgetEmbedPos() {
    if (proxyWidget_) {
        proxyWidget_->setPos(nodeScene()->nodeGeometry().widgetPosition(nodeId_));
    }
}

void NodeGraphicsObject::moveConnections() const {
    BasicGraphicsScene* const s = nodeScene();
    if (!s) {
        return;
    }
    for (ConnectionId const& connectionId : graphModel_.allConnectionIds(nodeId_)) {
        // Connections without a graphics object are skipped.
        if (ConnectionGraphicsObject* const c = s->connectionGraphicsObject(connectionId)) {
            c->move();
        }
    }
}

void NodeGraphicsObject::changeVisible(bool visible) {
    // The underlay follows through itemChange, which reacts to ItemVisibleHasChanged; the wires
    // are handled here.
    setVisible(visible);
    BasicGraphicsScene* const s = nodeScene();
    if (!s) {
        return;
    }
    for (ConnectionId const& connectionId : graphModel_.allConnectionIds(nodeId_)) {
        if (ConnectionGraphicsObject* const c = s->connectionGraphicsObject(connectionId)) {
            c->setVisible(visible);
        }
    }
}

void NodeGraphicsObject::reactToConnection(ConnectionGraphicsObject* cgo) {
    nodeState_.storeConnectionForReaction(cgo);
    update();
}

void NodeGraphicsObject::updateWithUnderlay() {
    update();
    // The underlay is an item of its own, so the node's update() does not repaint it.
    underlay_->update();
}

bool NodeGraphicsObject::displayFlagAreaContains(QPointF const& itemPos) const {
    auto* const dataFlow = dynamic_cast<DataFlowGraphModel*>(&graphModel_);
    if (!dataFlow) {
        return false;
    }
    CommonDataModel* const model = dataFlow->modelOf<CommonDataModel>(nodeId_);
    if (!model || !model->hasDisplayFlag()) {
        return false;
    }
    QSize const size = nodeScene()->nodeGeometry().size(nodeId_);
    double const w = size.width();
    double const h = size.height();
    // The strip spans the full node height, and its edges count as inside.
    return itemPos.x() >= kDisplayFlagStart * w && itemPos.x() <= w && itemPos.y() >= 0 && itemPos.y() <= h;
}

void NodeGraphicsObject::paint(QPainter* painter, QStyleOptionGraphicsItem const* option, QWidget*) {
    QVariant const validation = graphModel_.nodeData(nodeId_, NodeRole::ValidationState);
    if (validation.canConvert<NodeValidationState>() &&
        validation.value<NodeValidationState>().state != NodeValidationState::Valid) {
        nodeToolTip_ = validation.value<NodeValidationState>().message;
    } else {
        nodeToolTip_.clear();
    }
    // While a port's label is showing, the validation message is only remembered in nodeToolTip_;
    // hoverLeaveEvent puts it back.
    if (!portToolTipShown_) {
        setToolTip(nodeToolTip_);
    }
    painter->setClipRect(option->exposedRect);
    nodeScene()->nodePainter().paint(painter, *this);
}

QVariant NodeGraphicsObject::itemChange(GraphicsItemChange change, QVariant const& value) {
    // underlay_ is null for changes that arrive while the constructor is still running.
    if (change == ItemVisibleHasChanged && underlay_) {
        underlay_->setVisible(isVisible());
    } else if (change == ItemScenePositionHasChanged && scene()) {
        moveConnections();
        if (underlay_) {
            underlay_->setPos(scenePos());
        }
    }
    return QGraphicsObject::itemChange(change, value);
}

void NodeGraphicsObject::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    if (graphModel_.nodeFlags(nodeId_).testFlag(NodeFlag::Locked)) {
        return;
    }
    BasicGraphicsScene* const s = nodeScene();
    // Tested ahead of the ports, so a left press in the strip starts no wire, selection or resize.
    if (event->button() == Qt::LeftButton && displayFlagAreaContains(event->pos())) {
        Q_EMIT s->nodeDisplayFlagClicked(nodeId_);
        event->accept();
        return;
    }
    AbstractNodeGeometry const& geometry = s->nodeGeometry();
    for (PortType const portType : {PortType::In, PortType::Out}) {
        QPointF const nodeCoord = sceneTransform().inverted().map(event->scenePos());
        PortIndex const portIndex = geometry.checkPortHit(nodeId_, portType, nodeCoord);
        if (portIndex == InvalidPortIndex) {
            continue;
        }
        std::unordered_set<ConnectionId> const connected =
            graphModel_.connections(nodeId_, portType, portIndex);
        // Pressing an occupied input pulls its wire off, if the model lets it be detached, instead
        // of starting a second one.
        if (portType == PortType::In && !connected.empty()) {
            ConnectionId const first = *connected.begin();
            if (ConnectionGraphicsObject* const cgo = s->connectionGraphicsObject(first)) {
                NodeConnectionInteraction interaction(*this, *cgo, *s);
                if (graphModel_.connectionDetachable(first)) {
                    interaction.disconnect(portType);
                }
            }
        } else if (portType == PortType::Out) {
            auto const policy =
                graphModel_.portData(nodeId_, portType, portIndex, PortRole::ConnectionPolicyRole)
                    .value<ConnectionPolicy>();
            // An output limited to one connection gives up its current ones before the new draft
            // starts. The set is a local copy, so deleting while looping is fine.
            if (!connected.empty() && policy == ConnectionPolicy::One) {
                for (ConnectionId const& c : connected) {
                    graphModel_.deleteConnection(c);
                }
            }
            s->makeDraftConnection(ConnectionId{nodeId_, portIndex, InvalidNodeId, InvalidPortIndex});
        } else {
            // An empty input starts a draft whose output side is still open.
            s->makeDraftConnection(ConnectionId{InvalidNodeId, InvalidPortIndex, nodeId_, portIndex});
        }
    }
    if (graphModel_.nodeFlags(nodeId_).testFlag(NodeFlag::Resizable)) {
        QPoint const pos(static_cast<int>(event->pos().x()), static_cast<int>(event->pos().y()));
        nodeState_.setResizing(geometry.resizeHandleRect(nodeId_).contains(pos));
    }
    // The base class updates the selection, so isSelected() is meaningful only after this call.
    QGraphicsObject::mousePressEvent(event);
    if (isSelected()) {
        Q_EMIT s->nodeSelected(nodeId_);
    }
}

void NodeGraphicsObject::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    BasicGraphicsScene* const s = nodeScene();
    // The node must be selected before the push below, because MoveNodeCommand collects its nodes
    // from the selection. Holding Ctrl keeps the other selected nodes, which then move along.
    if (!isSelected()) {
        if (!(event->modifiers() & Qt::ControlModifier)) {
            s->clearSelection();
        }
        setSelected(true);
    }
    if (nodeState_.resizing()) {
        if (QWidget* const widget = graphModel_.nodeData(nodeId_, NodeRole::Widget).value<QWidget*>()) {
            prepareGeometryChange();
            QPointF const diff = event->pos() - event->lastPos();
            QSize const oldSize = widget->size();
            // Fractions are cut off toward zero, so a step of 3.7 grows the widget by 3.
            widget->resize(oldSize + QSize(static_cast<int>(diff.x()), static_cast<int>(diff.y())));
            s->nodeGeometry().recomputeSize(nodeId_);
            update();
            moveConnections();
            event->accept();
        }
    } else {
        // Pushing runs redo() at once, which applies the offset to the model. Successive events
        // with the same selection merge, so a drag need not fill the stack with tiny steps.
        s->undoStack().push(new MoveNodeCommand(s, event->pos() - event->lastPos()));
        event->accept();
    }
    // The union only ever enlarges the scene rectangle; moving a node back does not shrink it.
    QRectF const r = s->sceneRect().united(mapToScene(boundingRect()).boundingRect());
    s->setSceneRect(r);
}

void NodeGraphicsObject::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    nodeState_.setResizing(false);
    QGraphicsObject::mouseReleaseEvent(event);
    moveConnections();
    // Sent after a release that ends a drag or resize too, not just after a plain click.
    Q_EMIT nodeScene()->nodeClicked(nodeId_);
}

void NodeGraphicsObject::hoverEnterEvent(QGraphicsSceneHoverEvent* event) {
    // Raised items that overlap this one drop back to 0, so that the hovered node at 1 lies above
    // them.
    for (QGraphicsItem* const item : collidingItems()) {
        if (item->zValue() > 0.0) {
            item->setZValue(0.0);
        }
    }
    setZValue(1.0);
    nodeState_.setHovered(true);
    update();
    Q_EMIT nodeScene()->nodeHovered(nodeId_, event->screenPos());
    event->accept();
}

void NodeGraphicsObject::hoverLeaveEvent(QGraphicsSceneHoverEvent* event) {
    nodeState_.setHovered(false);
    if (portToolTipShown_) {
        portToolTipShown_ = false;
        setToolTip(nodeToolTip_);
        // Showing an empty text hides a tip that is still on screen.
        QToolTip::showText(QPoint(), QString());
    }
    setZValue(0.0);
    update();
    Q_EMIT nodeScene()->nodeHoverLeft(nodeId_);
    event->accept();
}

void NodeGraphicsObject::hoverMoveEvent(QGraphicsSceneHoverEvent* event) {
    QPoint const pos(static_cast<int>(event->pos().x()), static_cast<int>(event->pos().y()));
    bool const onHandle = graphModel_.nodeFlags(nodeId_).testFlag(NodeFlag::Resizable) &&
                          nodeScene()->nodeGeometry().resizeHandleRect(nodeId_).contains(pos);
    setCursor(onHandle ? QCursor(Qt::SizeFDiagCursor) : QCursor());
    updateToolTip(event->pos(), event->screenPos());
    event->accept();
}

void NodeGraphicsObject::updateToolTip(QPointF const& itemPos, QPoint const& screenPos) {
    QString text = nodeToolTip_;
    bool port = false;
    auto* const dataFlow = dynamic_cast<DataFlowGraphModel*>(&graphModel_);
    CommonDataModel* const model = dataFlow ? dataFlow->modelOf<CommonDataModel>(nodeId_) : nullptr;
    if (model) {
        AbstractNodeGeometry const& geometry = nodeScene()->nodeGeometry();
        PortType portType = PortType::In;
        // Inputs are tried first and outputs only on a miss. A port with an empty label falls back
        // to the node's own message.
        PortIndex index = geometry.checkPortHit(nodeId_, PortType::In, itemPos);
        if (index == InvalidPortIndex) {
            portType = PortType::Out;
            index = geometry.checkPortHit(nodeId_, PortType::Out, itemPos);
        }
        if (index != InvalidPortIndex) {
            QString const label = model->portLabel(portType, index);
            if (!label.isEmpty()) {
                text = label;
                port = true;
            }
        }
    }
    // Hover moves arrive constantly; leaving early when nothing changed avoids showing the same
    // tip again.
    if (port == portToolTipShown_ && toolTip() == text) {
        return;
    }
    portToolTipShown_ = port;
    setToolTip(text);
    // A tip already on screen would keep its old text, so it is replaced or hidden now. Otherwise
    // Qt shows the new text after its usual delay.
    if (QToolTip::isVisible()) {
        if (text.isEmpty()) {
            QToolTip::hideText();
        } else {
            QList<QGraphicsView*> const views = scene()->views();
            QWidget* const viewport = views.isEmpty() ? nullptr : views.first()->viewport();
            QToolTip::showText(screenPos, text, viewport, QRect());
        }
    }
}

void NodeGraphicsObject::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) {
    // The default handler calls mousePressEvent, so the second click gets the press treatment
    // before the signal is sent.
    QGraphicsItem::mouseDoubleClickEvent(event);
    Q_EMIT nodeScene()->nodeDoubleClicked(nodeId_);
}

void NodeGraphicsObject::contextMenuEvent(QGraphicsSceneContextMenuEvent* event) {
    Q_EMIT nodeScene()->nodeContextMenu(nodeId_, mapToScene(event->pos()));
}

NodeGraphicsObject* locateNodeAt(QPointF scenePoint, QGraphicsScene& scene, QTransform const& viewTransform) {
    // Descending order lists the topmost item first, so the first node found is the one the user
    // sees; wires and other items above it are passed over.
    QList<QGraphicsItem*> const items =
        scene.items(scenePoint, Qt::IntersectsItemShape, Qt::DescendingOrder, viewTransform);
    for (QGraphicsItem* const item : items) {
        if (item->type() == NodeGraphicsObject::Type) {
            return static_cast<NodeGraphicsObject*>(item);
        }
    }
    return nullptr;
}

}  // namespace nodegraph
