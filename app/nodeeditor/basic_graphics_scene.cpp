/*
 * Keeps the graphics items in step with the graph model. Edits go to the model, its signals reach
 * the slots here, and the slots create, move, repaint or destroy items, so nothing else should add
 * to the two item maps. The maps own the items, while QGraphicsScene only refers to them; this
 * decides the order of teardown and reset. Connection items look up their node items when they are
 * placed, so nodes have to exist first.
 */
#include "nodeeditor/basic_graphics_scene.h"

#include <QIcon>
#include <QUndoStack>

#include "nodeeditor/connection_graphics_object.h"
#include "nodeeditor/default_connection_painter.h"
#include "nodeeditor/default_horizontal_node_geometry.h"
#include "nodeeditor/default_node_painter.h"
#include "nodeeditor/default_vertical_node_geometry.h"
#include "nodeeditor/node_graphics_object.h"
#include "nodeeditor/resources.h"

namespace nodegraph {

BasicGraphicsScene::BasicGraphicsScene(AbstractGraphModel& graphModel, QObject* parent)
    : QGraphicsScene(parent),
      graphModel_(graphModel),
      nodeGeometry_(std::make_unique<DefaultHorizontalNodeGeometry>(graphModel)),
      connectionPainter_(std::make_unique<DefaultConnectionPainter>()),
      undoStack_(new QUndoStack(this)) {
    // The resources must be registered before the icon path below is used.
    initResources();
    nodePainter_ = std::make_unique<DefaultNodePainter>(QIcon(":/info-tooltip.svg"));
    // Without an index Qt has nothing to keep up to date when items move, at the price of a linear
    // search on lookups.
    setItemIndexMethod(QGraphicsScene::NoIndex);

    connect(&graphModel_, &AbstractGraphModel::connectionCreated, this,
            &BasicGraphicsScene::onConnectionCreated);
    connect(&graphModel_, &AbstractGraphModel::connectionDeleted, this,
            &BasicGraphicsScene::onConnectionDeleted);
    connect(&graphModel_, &AbstractGraphModel::nodeCreated, this, &BasicGraphicsScene::onNodeCreated);
    connect(&graphModel_, &AbstractGraphModel::nodeDeleted, this, &BasicGraphicsScene::onNodeDeleted);
    connect(&graphModel_, &AbstractGraphModel::nodePositionUpdated, this,
            &BasicGraphicsScene::onNodePositionUpdated);
    connect(&graphModel_, &AbstractGraphModel::nodeUpdated, this, &BasicGraphicsScene::onNodeUpdated);
    connect(this, &BasicGraphicsScene::nodeClicked, this, &BasicGraphicsScene::onNodeClicked);
    connect(&graphModel_, &AbstractGraphModel::modelReset, this, &BasicGraphicsScene::onModelReset);

    // Comes last because the new items ask this scene for its geometry and for each other.
    traverseGraphAndPopulateGraphicsObjects();
}

// The maps own the items, so the items must be gone before the QGraphicsScene destructor runs,
// which deletes whatever the scene still holds. Wires, the draft included, go before the nodes
// they are attached to.
BasicGraphicsScene::~BasicGraphicsScene() {
    connectionPainter_.reset();
    nodePainter_.reset();
    nodeGeometry_.reset();
    draftConnection_.reset();
    connectionGraphicsObjects_.clear();
    nodeGraphicsObjects_.clear();
}

void BasicGraphicsScene::setNodePainter(std::unique_ptr<AbstractNodePainter> newPainter) {
    nodePainter_ = std::move(newPainter);
}

void BasicGraphicsScene::setConnectionPainter(std::unique_ptr<AbstractConnectionPainter> newPainter) {
    connectionPainter_ = std::move(newPainter);
}

// Must not be null, since nodeGeometry() dereferences it. Items are not rebuilt here: wire ends
// already computed with the old geometry stay as they are until the wire's next move(), or until
// onModelReset() makes new items.
void BasicGraphicsScene::setNodeGeometry(std::unique_ptr<AbstractNodeGeometry> newGeom) {
    nodeGeometry_ = std::move(newGeom);
}

std::unique_ptr<ConnectionGraphicsObject> const& BasicGraphicsScene::makeDraftConnection(
    ConnectionId const incompleteConnectionId) {
    // Destroys an earlier draft first, so that two never exist side by side.
    draftConnection_.reset();
    draftConnection_ = std::make_unique<ConnectionGraphicsObject>(*this, incompleteConnectionId);
    // Sends the following mouse moves and the release to the draft, though the press went to
    // another item. Qt allows this only for an item in a scene, and the draft's constructor has
    // added it by now.
    draftConnection_->grabMouse();
    return draftConnection_;
}

void BasicGraphicsScene::resetDraftConnection() {
    draftConnection_.reset();
}

void BasicGraphicsScene::clearScene() {
    for (NodeId const nodeId : graphModel_.allNodeIds()) {
        // Items are not touched here; they go when the model reports each deletion to
        // onNodeDeleted.
        graphModel_.deleteNode(nodeId);
    }
}

void BasicGraphicsScene::forEachNode(std::function<void(QGraphicsItem*)> const& fn) const {
    for (auto const& entry : nodeGraphicsObjects_) {
        fn(entry.second.get());
    }
}

NodeGraphicsObject* BasicGraphicsScene::nodeGraphicsObject(NodeId nodeId) {
    auto const it = nodeGraphicsObjects_.find(nodeId);
    return it == nodeGraphicsObjects_.end() ? nullptr : it->second.get();
}

ConnectionGraphicsObject* BasicGraphicsScene::connectionGraphicsObject(ConnectionId connectionId) {
    auto const it = connectionGraphicsObjects_.find(connectionId);
    return it == connectionGraphicsObjects_.end() ? nullptr : it->second.get();
}

void BasicGraphicsScene::setOrientation(Qt::Orientation const orientation) {
    // Asking for the current orientation changes nothing, so a geometry set through
    // setNodeGeometry survives it. A real change replaces that geometry with a default one.
    if (orientation_ == orientation) {
        return;
    }
    orientation_ = orientation;
    switch (orientation_) {
        case Qt::Horizontal:
            nodeGeometry_ = std::make_unique<DefaultHorizontalNodeGeometry>(graphModel_);
            break;
        case Qt::Vertical:
            nodeGeometry_ = std::make_unique<DefaultVerticalNodeGeometry>(graphModel_);
            break;
    }
    onModelReset();
}

QMenu* BasicGraphicsScene::createSceneMenu(QPointF const) {
    return nullptr;
}

void BasicGraphicsScene::traverseGraphAndPopulateGraphicsObjects() {
    std::unordered_set<NodeId> const nodeIds = graphModel_.allNodeIds();
    // All nodes come before the first connection, because a connection item finds its ends through
    // nodeGraphicsObject and leaves an end unplaced when the node has no item.
    for (NodeId const nodeId : nodeIds) {
        nodeGraphicsObjects_[nodeId] = std::make_unique<NodeGraphicsObject>(*this, nodeId);
    }
    for (NodeId const nodeId : nodeIds) {
        // Walking the output ports alone meets each connection at its source, so connections are
        // not visited a second time from their inputs.
        unsigned int const nOut = graphModel_.nodeData(nodeId, NodeRole::OutPortCount).toUInt();
        for (PortIndex index = 0; index < nOut; ++index) {
            for (ConnectionId const& connectionId : graphModel_.connections(nodeId, PortType::Out, index)) {
                connectionGraphicsObjects_[connectionId] =
                    std::make_unique<ConnectionGraphicsObject>(*this, connectionId);
            }
        }
    }
}

void BasicGraphicsScene::updateAttachedNodes(ConnectionId const connectionId, PortType const portType) {
    // Null for the open end of a draft and for a node without an item; there is then nothing to
    // repaint.
    if (NodeGraphicsObject* const node = nodeGraphicsObject(getNodeId(portType, connectionId))) {
        node->update();
    }
}

void BasicGraphicsScene::onConnectionDeleted(ConnectionId const connectionId) {
    // The id is a copy held by this call, so it can still be used below after the item with its
    // own copy is gone.
    connectionGraphicsObjects_.erase(connectionId);
    if (draftConnection_ && draftConnection_->connectionId() == connectionId) {
        draftConnection_.reset();
    }
    updateAttachedNodes(connectionId, PortType::Out);
    updateAttachedNodes(connectionId, PortType::In);
    Q_EMIT modified(this);
}

void BasicGraphicsScene::onConnectionCreated(ConnectionId const connectionId) {
    auto item = std::make_unique<ConnectionGraphicsObject>(*this, connectionId);
    NodeGraphicsObject* const out = nodeGraphicsObject(connectionId.outNodeId);
    NodeGraphicsObject* const in = nodeGraphicsObject(connectionId.inNodeId);
    // A wire to a hidden node would hang in empty space, so one hidden end is enough to hide it.
    if ((out && !out->isVisible()) || (in && !in->isVisible())) {
        item->hide();
    }
    connectionGraphicsObjects_[connectionId] = std::move(item);
    updateAttachedNodes(connectionId, PortType::Out);
    updateAttachedNodes(connectionId, PortType::In);
    Q_EMIT modified(this);
}

// Removes the node's item only; its wires go through onConnectionDeleted. An unknown id does not
// count as a modification.
void BasicGraphicsScene::onNodeDeleted(NodeId const nodeId) {
    auto const it = nodeGraphicsObjects_.find(nodeId);
    if (it == nodeGraphicsObjects_.end()) {
        return;
    }
    nodeGraphicsObjects_.erase(it);
    Q_EMIT modified(this);
}

void BasicGraphicsScene::onNodeCreated(NodeId const nodeId) {
    nodeGraphicsObjects_[nodeId] = std::make_unique<NodeGraphicsObject>(*this, nodeId);
    Q_EMIT modified(this);
}

void BasicGraphicsScene::onNodePositionUpdated(NodeId const nodeId) {
    NodeGraphicsObject* const node = nodeGraphicsObject(nodeId);
    if (!node) {
        return;
    }
    node->setPos(graphModel_.nodeData(nodeId, NodeRole::Position).toPointF());
    node->update();
    // Only notes that something moved. A drag brings many position updates, and onNodeClicked
    // turns them into a single nodeMoved and modified.
    nodeDrag_ = true;
}

void BasicGraphicsScene::onNodeUpdated(NodeId const nodeId) {
    NodeGraphicsObject* const node = nodeGraphicsObject(nodeId);
    if (!node) {
        return;
    }
    // The order matters: Qt has to hear of a change of bounds before it happens, then the size is
    // recomputed, and only then can the embedded widget and the wire ends be placed by the new
    // size.
    node->setGeometryChanged();
    nodeGeometry_->recomputeSize(nodeId);
    node->updateQWidgetEmbedPos();
    node->update();
    node->moveConnections();
}

// A click without a position update since the last one emits nothing, so merely clicking a node
// does not mark the graph as modified.
void BasicGraphicsScene::onNodeClicked(NodeId const nodeId) {
    if (nodeDrag_) {
        Q_EMIT nodeMoved(nodeId, graphModel_.nodeData(nodeId, NodeRole::Position).toPointF());
        Q_EMIT modified(this);
    }
    nodeDrag_ = false;
}

void BasicGraphicsScene::onModelReset() {
    // The owning pointers must be emptied before clear(), which deletes every item still in the
    // scene; the other way round, the pointers would delete the same items a second time.
    connectionGraphicsObjects_.clear();
    nodeGraphicsObjects_.clear();
    draftConnection_.reset();
    clear();
    traverseGraphAndPopulateGraphicsObjects();
}

}  // namespace nodegraph
