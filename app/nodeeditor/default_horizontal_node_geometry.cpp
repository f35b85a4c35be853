/*
 * Lays out a node with inputs down the left edge, outputs down the right, the caption on top and
 * an optional widget between the port texts. recomputeSize derives the node's size from these
 * parts and stores it in the graph model; the position methods place the parts within
 * size(nodeId). Both use the same gaps, so a change to a gap in one has to be matched in the
 * other.
 */
#include "nodeeditor/default_horizontal_node_geometry.h"

#include <QWidget>
#include <algorithm>

#include "nodeeditor/abstract_graph_model.h"
#include "nodeeditor/node_status.h"

namespace nodegraph {

DefaultHorizontalNodeGeometry::DefaultHorizontalNodeGeometry(AbstractGraphModel& graphModel)
    : DefaultNodeGeometryBase(graphModel) {}

// The side with more ports decides: 3 inputs and 1 output with spacing 10 and port size 20 give 3
// * 30 = 90.
unsigned int DefaultHorizontalNodeGeometry::maxVerticalPortsExtent(NodeId const nodeId) const {
    unsigned int const n = std::max(portCount(nodeId, PortType::In), portCount(nodeId, PortType::Out));
    return n * (portSpacing_ + portSize_);
}

void DefaultHorizontalNodeGeometry::recomputeSize(NodeId const nodeId) const {
    unsigned int const s = portSpacing_;
    unsigned int ports = maxVerticalPortsExtent(nodeId);
    QWidget* const w = widget(nodeId);
    if (w) {
        ports = std::max(ports, static_cast<unsigned int>(w->height()));
    }
    QRectF const cap = captionRect(nodeId);
    unsigned int height = static_cast<unsigned int>(ports + cap.height()) + 2 * s;
    if (graphModel_.nodeData(nodeId, NodeRole::ProcessingStatus).value<NodeProcessingStatus>() !=
        NodeProcessingStatus::NoStatus) {
        height += 20;
    }
    // The four gaps are left edge to input text, input text to widget, widget to output text, and
    // output text to right edge.
    unsigned int portsWidth =
        maxPortsTextAdvance(nodeId, PortType::In) + maxPortsTextAdvance(nodeId, PortType::Out) + 4 * s;
    if (w) {
        portsWidth += static_cast<unsigned int>(w->width());
    }
    unsigned int const width = std::max(static_cast<unsigned int>(cap.width()) + 2 * s, portsWidth);
    graphModel_.setNodeData(nodeId, NodeRole::Size, QSize(int(width), int(height)));
}

QPointF DefaultHorizontalNodeGeometry::portPosition(NodeId const nodeId, PortType const portType,
                                                    PortIndex const index) const {
    if (portType == PortType::None) {
        return QPointF(0, 0);
    }
    double const step = portSpacing_ + portSize_;
    // The half step puts the point in the middle of its port's slot: spacing 10, port size 20 and
    // a caption 15 high give 0.5 * 30 + 10 + 15 = 40 for index 0 and 70 for index 1.
    double const y = (index + 0.5) * step + portSpacing_ + captionRect(nodeId).height();
    double const x = portType == PortType::Out ? size(nodeId).width() : 0.0;
    return QPointF(x, y);
}

QPointF DefaultHorizontalNodeGeometry::portTextPosition(NodeId const nodeId, PortType const portType,
                                                        PortIndex const index) const {
    QPointF const p = portPosition(nodeId, portType, index);
    QRectF const r = portTextRect(nodeId, portType, index);
    double x = p.x();
    if (portType == PortType::Out) {
        x = size(nodeId).width() - portSpacing_ - r.width();
    } else if (portType == PortType::In) {
        x = portSpacing_;
    }
    return QPointF(x, p.y() + r.height() / 4.0);
}

QPointF DefaultHorizontalNodeGeometry::captionPosition(NodeId const nodeId) const {
    QRectF const cap = captionRect(nodeId);
    return QPointF((size(nodeId).width() - cap.width()) / 2.0, portSpacing_ / 2.0 + cap.height());
}

QPointF DefaultHorizontalNodeGeometry::widgetPosition(NodeId const nodeId) const {
    QWidget* const w = widget(nodeId);
    if (!w) {
        return QPointF(0, 0);
    }
    double const capHeight = static_cast<unsigned int>(captionRect(nodeId).height());
    double const x = 2.0 * portSpacing_ + maxPortsTextAdvance(nodeId, PortType::In);
    if (widgetExpands(w)) {
        return QPointF(x, capHeight + portSpacing_);
    }
    // Centres the widget in the space below the caption: height 125, caption 15 and widget 60 give
    // 40, with 25 free above and below.
    return QPointF(x, (size(nodeId).height() + capHeight - w->height()) / 2.0);
}

QRect DefaultHorizontalNodeGeometry::resizeHandleRect(NodeId const nodeId) const {
    QSize const s = size(nodeId);
    int const spacing = static_cast<int>(portSpacing_);
    // With spacing 10 and a node of 200 by 125, the square starts at (190, 115) and stops 3 short
    // of both edges.
    return QRect(s.width() - spacing, s.height() - spacing, 7, 7);
}

}  // namespace nodegraph
