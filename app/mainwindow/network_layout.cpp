/*
 * Arranges the nodes of one network and records the result as a single undoable command. The nodes
 * whose parent path matches are gathered and sorted, and from then on a node is known by its index
 * in that list, which the layout's nodes, edges and returned points share. The points are shifted
 * to where the old arrangement stood and packed into moves, and pushing the command is what
 * applies them. The view is recentred last, from bounds worked out with the new positions.
 */
#include "mainwindow/network_layout.h"

#include <QUndoCommand>
#include <QUndoStack>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/graph_document.h"
#include "engine/node_data_model.h"
#include "nodeeditor/data_flow_graph_model.h"
#include "nodeeditor/data_flow_graphics_scene.h"
#include "nodeeditor/graph_layout.h"
#include "nodeeditor/graphics_view.h"

using nodegraph::NodeId;
using nodegraph::NodeRole;
using nodegraph::PortType;

namespace {

struct LayoutMove {
    NodeId nodeId;
    QPointF oldPos;
    QPointF newPos;
};

// Moves the laid-out nodes; nodes deleted since are skipped.
class LayoutCommand : public QUndoCommand {
public:
    LayoutCommand(const QString& text, nodegraph::DataFlowGraphModel& model, std::vector<LayoutMove> moves)
        : QUndoCommand(text), model_(model), moves_(std::move(moves)) {}

    // Also does the first move: QUndoStack::push calls redo at once, so layoutNetwork sets no
    // position itself.
    void redo() override {
        for (const LayoutMove& move : moves_) {
            if (model_.nodeExists(move.nodeId)) {
                model_.setNodeData(move.nodeId, NodeRole::Position, move.newPos);
            }
        }
    }

    void undo() override {
        for (const LayoutMove& move : moves_) {
            if (model_.nodeExists(move.nodeId)) {
                model_.setNodeData(move.nodeId, NodeRole::Position, move.oldPos);
            }
        }
    }

private:
    // The command stays on the undo stack after layoutNetwork returns, so the model has to outlive
    // it there.
    nodegraph::DataFlowGraphModel& model_;
    std::vector<LayoutMove> moves_;
};

}  // namespace

void layoutNetwork(const QString& network, nodegraph::DataFlowGraphModel& graph,
                   nodegraph::DataFlowGraphicsScene& scene, nodegraph::GraphicsView& view) {
    std::vector<NodeId> ids;
    for (NodeId nodeId : graph.allNodeIds()) {
        NodeDataModel* model = graph.modelOf<NodeDataModel>(nodeId);
        if (model != nullptr && parentNetworkPath(model->path()) == network) {
            ids.push_back(nodeId);
        }
    }
    if (ids.empty()) {
        return;
    }
    // Sorted ids make the indices, and with them the layout's input, independent of the order in
    // which allNodeIds yields the nodes.
    std::sort(ids.begin(), ids.end());
    std::unordered_map<NodeId, int> indexOf;
    for (size_t i = 0; i < ids.size(); ++i) {
        indexOf.emplace(ids[i], static_cast<int>(i));
    }

    const nodegraph::AbstractNodeGeometry& geometry = scene.nodeGeometry();
    std::vector<graphlayout::Node> nodes;
    std::vector<graphlayout::Edge> edges;
    nodes.reserve(ids.size());
    for (NodeId nodeId : ids) {
        graphlayout::Node node;
        // The rectangle is relative to the node's position, so left and right are offsets that get
        // added to x further down.
        const QRectF rect = geometry.boundingRect(nodeId);
        node.left = rect.x();
        node.right = rect.x() + rect.width();
        const unsigned inputs = graph.nodeData(nodeId, NodeRole::InPortCount).toUInt();
        const unsigned outputs = graph.nodeData(nodeId, NodeRole::OutPortCount).toUInt();
        for (unsigned i = 0; i < inputs; ++i) {
            node.inPortX.push_back(geometry.portPosition(nodeId, PortType::In, i).x());
        }
        for (unsigned i = 0; i < outputs; ++i) {
            node.outPortX.push_back(geometry.portPosition(nodeId, PortType::Out, i).x());
        }
        node.inPortY = geometry.portPosition(nodeId, PortType::In, 0).y();
        node.outPortY = geometry.portPosition(nodeId, PortType::Out, 0).y();
        const QPointF position = graph.nodeData(nodeId, NodeRole::Position).toPointF();
        node.x = position.x();
        node.y = position.y();
        nodes.push_back(std::move(node));

        for (const nodegraph::ConnectionId& connection : graph.allConnectionIds(nodeId)) {
            const auto in = indexOf.find(connection.inNodeId);
            // Taken from the output side only, so a connection inside the network is not entered
            // again from its input node. One that leads to a node outside the network is left out.
            if (connection.outNodeId == nodeId && in != indexOf.end()) {
                edges.push_back({indexOf.at(nodeId), static_cast<int>(connection.outPortIndex), in->second,
                                 static_cast<int>(connection.inPortIndex)});
            }
        }
    }
    // The set of connections has no fixed order; the layout's tie-breaks follow the edge order.
    std::sort(edges.begin(), edges.end(), [](const graphlayout::Edge& a, const graphlayout::Edge& b) {
        return std::tie(a.from, a.fromPort, a.to, a.toPort) < std::tie(b.from, b.fromPort, b.to, b.toPort);
    });

    const std::vector<graphlayout::Point> points = graphlayout::layout(nodes, edges, {90, 40, 16, 80});

    // The early return for an empty network guarantees a first node to start from.
    double minOldLeft = nodes[0].x + nodes[0].left;
    double maxOldRight = nodes[0].x + nodes[0].right;
    double minOldY = nodes[0].y;
    double maxNewRight = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        minOldLeft = std::min(minOldLeft, nodes[i].x + nodes[i].left);
        maxOldRight = std::max(maxOldRight, nodes[i].x + nodes[i].right);
        minOldY = std::min(minOldY, nodes[i].y);
        maxNewRight = std::max(maxNewRight, points[i].x + nodes[i].right);
    }
    // Keeps the horizontal centre, taking the new arrangement to start at x = 0. With old edges at
    // 100 and 500 and a new right edge at 300, dx is (100 + 500 - 300) / 2 = 150, so the nodes
    // span 150 to 450 and the centre stays at 300. Vertically the smallest old y is the anchor
    // instead.
    const double dx = std::round((minOldLeft + maxOldRight - maxNewRight) / 2);
    const double dy = std::round(minOldY);

    std::vector<LayoutMove> moves;
    moves.reserve(ids.size());
    QRectF bounds;
    for (size_t i = 0; i < ids.size(); ++i) {
        // Point and offset are each rounded, so nodes land on whole coordinates.
        const QPointF newPos(std::round(points[i].x) + dx, std::round(points[i].y) + dy);
        moves.push_back({ids[i], QPointF(nodes[i].x, nodes[i].y), newPos});
        bounds = bounds.united(geometry.boundingRect(ids[i]).translated(newPos));
    }
    scene.undoStack().push(new LayoutCommand(QObject::tr("Layout Network"), graph, std::move(moves)));

    const QRectF visible = view.mapToScene(view.viewport()->rect()).boundingRect();
    // Both rectangles are in scene coordinates. A view that already shows the whole arrangement is
    // left where it is.
    if (!visible.contains(bounds)) {
        view.centerOn(bounds.center());
    }
}
