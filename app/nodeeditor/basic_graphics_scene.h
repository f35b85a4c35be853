#pragma once

// The editor's QGraphicsScene: one item per node and per connection of the graph model,
// the node geometry and painters, the undo stack and the wire being dragged.
#include <QGraphicsScene>
#include <QMenu>
#include <QPointF>
#include <functional>
#include <memory>
#include <unordered_map>

#include "nodeeditor/abstract_connection_painter.h"
#include "nodeeditor/abstract_graph_model.h"
#include "nodeeditor/abstract_node_geometry.h"
#include "nodeeditor/abstract_node_painter.h"
#include "nodeeditor/connection_id.h"
#include "nodeeditor/definitions.h"

class QUndoStack;
class QGraphicsItem;

namespace nodegraph {

class ConnectionGraphicsObject;
class NodeGraphicsObject;

class BasicGraphicsScene : public QGraphicsScene {
    Q_OBJECT

public:
    BasicGraphicsScene(AbstractGraphModel& graphModel, QObject* parent = nullptr);
    ~BasicGraphicsScene() override;

    AbstractGraphModel const& graphModel() const { return graphModel_; }
    AbstractGraphModel& graphModel() { return graphModel_; }

    AbstractNodeGeometry& nodeGeometry() { return *nodeGeometry_; }
    AbstractNodeGeometry const& nodeGeometry() const { return *nodeGeometry_; }
    AbstractNodePainter& nodePainter() { return *nodePainter_; }
    AbstractConnectionPainter& connectionPainter() { return *connectionPainter_; }

    // Each takes ownership and destroys the previous object; items use the new one from
    // their next query on.
    void setNodePainter(std::unique_ptr<AbstractNodePainter> newPainter);
    void setConnectionPainter(std::unique_ptr<AbstractConnectionPainter> newPainter);
    void setNodeGeometry(std::unique_ptr<AbstractNodeGeometry> newGeom);

    QUndoStack& undoStack() { return *undoStack_; }

    // The wire being dragged out of a port; one of its node ids is InvalidNodeId.
    std::unique_ptr<ConnectionGraphicsObject> const& makeDraftConnection(ConnectionId const newConnectionId);
    void resetDraftConnection();

    // Deletes every node of the model (no undo command).
    void clearScene();

    void forEachNode(std::function<void(QGraphicsItem*)> const& fn) const;

    NodeGraphicsObject* nodeGraphicsObject(NodeId nodeId);
    ConnectionGraphicsObject* connectionGraphicsObject(ConnectionId connectionId);

    Qt::Orientation orientation() const { return orientation_; }
    // Installs the default geometry of the orientation and rebuilds every item.
    void setOrientation(Qt::Orientation const orientation);

    // Repaints the node at one end of the connection.
    void updateAttachedNodes(ConnectionId const connectionId, PortType const portType);

    // The menu for a right click into empty space; none here.
    virtual QMenu* createSceneMenu(QPointF const scenePos);

Q_SIGNALS:
    void modified(BasicGraphicsScene*);
    void nodeMoved(NodeId const nodeId, QPointF const& newLocation);
    void nodeClicked(NodeId const nodeId);
    void nodeSelected(NodeId const nodeId);
    void nodeDoubleClicked(NodeId const nodeId);
    void nodeDisplayFlagClicked(NodeId const nodeId);
    void nodeHovered(NodeId const nodeId, QPoint const screenPos);
    void nodeHoverLeft(NodeId const nodeId);
    void connectionHovered(ConnectionId const connectionId, QPoint const screenPos);
    void connectionHoverLeft(ConnectionId const connectionId);
    void nodeContextMenu(NodeId const nodeId, QPointF const pos);

public Q_SLOTS:
    virtual void onConnectionDeleted(ConnectionId const connectionId);
    virtual void onConnectionCreated(ConnectionId const connectionId);
    virtual void onNodeDeleted(NodeId const nodeId);
    virtual void onNodeCreated(NodeId const nodeId);
    virtual void onNodePositionUpdated(NodeId const nodeId);
    virtual void onNodeUpdated(NodeId const nodeId);
    virtual void onNodeClicked(NodeId const nodeId);
    virtual void onModelReset();

private:
    void traverseGraphAndPopulateGraphicsObjects();

    AbstractGraphModel& graphModel_;
    std::unordered_map<NodeId, std::unique_ptr<NodeGraphicsObject>> nodeGraphicsObjects_;
    std::unordered_map<ConnectionId, std::unique_ptr<ConnectionGraphicsObject>> connectionGraphicsObjects_;
    std::unique_ptr<ConnectionGraphicsObject> draftConnection_;
    std::unique_ptr<AbstractNodeGeometry> nodeGeometry_;
    std::unique_ptr<AbstractNodePainter> nodePainter_;
    std::unique_ptr<AbstractConnectionPainter> connectionPainter_;
    bool nodeDrag_ = false;
    QUndoStack* undoStack_ = nullptr;
    Qt::Orientation orientation_ = Qt::Horizontal;
};

}  // namespace nodegraph
