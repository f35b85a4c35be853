/*
 * Measures a node by asking the graph model afresh on each call, using two font metrics that are
 * built once in the constructor. The node's size is not computed here: size reads back the Size
 * role, which a derived recomputeSize has to write first. So boundingRect is only as current as
 * the last recomputeSize.
 */
#include "nodeeditor/default_node_geometry_base.h"

#include <QFont>
#include <QWidget>
#include <algorithm>

#include "nodeeditor/abstract_graph_model.h"
#include "nodeeditor/node_data.h"

namespace nodegraph {

namespace {

QFont boldFont() {
    QFont font;
    font.setWeight(QFont::Bold);
    return font;
}

}  // namespace

// portSize_ is declared before fontMetrics_ and so would be initialised before it; that is why it
// is set in the body, where the metrics are ready.
DefaultNodeGeometryBase::DefaultNodeGeometryBase(AbstractGraphModel& graphModel)
    : AbstractNodeGeometry(graphModel), fontMetrics_(QFont()), boldFontMetrics_(boldFont()) {
    portSize_ = static_cast<unsigned int>(fontMetrics_.height());
}

QRectF DefaultNodeGeometryBase::boundingRect(NodeId const nodeId) const {
    QSize const s = size(nodeId);
    // With the spacing of 10 the margin is 20, so a 100 x 50 node gets a rectangle from (-20, -20)
    // that is 140 x 90 in size.
    double const margin = 2.0 * portSpacing_;
    return QRectF(-margin, -margin, s.width() + 2 * margin, s.height() + 2 * margin);
}

QSize DefaultNodeGeometryBase::size(NodeId const nodeId) const {
    return graphModel_.nodeData(nodeId, NodeRole::Size).toSize();
}

QRectF DefaultNodeGeometryBase::captionRect(NodeId const nodeId) const {
    if (!graphModel_.nodeData(nodeId, NodeRole::CaptionVisible).toBool()) {
        return QRectF();
    }
    return QRectF(boldFontMetrics_.boundingRect(graphModel_.nodeData(nodeId, NodeRole::Caption).toString()));
}

QString DefaultNodeGeometryBase::portText(NodeId nodeId, PortType portType, PortIndex index) const {
    if (graphModel_.portData(nodeId, portType, index, PortRole::CaptionVisible).toBool()) {
        return graphModel_.portData(nodeId, portType, index, PortRole::Caption).toString();
    }
    // DefaultNodePainter::drawEntryLabels makes the same choice of text; change both together, or
    // the measured widths no longer fit what is drawn.
    return graphModel_.portData(nodeId, portType, index, PortRole::DataType).value<NodeDataType>().name;
}

unsigned int DefaultNodeGeometryBase::maxPortsTextAdvance(NodeId nodeId, PortType portType) const {
    // Stays 0 when the side has no ports.
    unsigned int width = 0;
    unsigned int const n = portCount(nodeId, portType);
    for (PortIndex i = 0; i < n; ++i) {
        width = std::max(
            width, static_cast<unsigned int>(fontMetrics_.horizontalAdvance(portText(nodeId, portType, i))));
    }
    return width;
}

QRectF DefaultNodeGeometryBase::portTextRect(NodeId nodeId, PortType portType, PortIndex index) const {
    return QRectF(fontMetrics_.boundingRect(portText(nodeId, portType, index)));
}

unsigned int DefaultNodeGeometryBase::portCount(NodeId nodeId, PortType portType) const {
    NodeRole const role = portType == PortType::Out ? NodeRole::OutPortCount : NodeRole::InPortCount;
    // None would otherwise be counted as inputs, since the role above falls back to InPortCount.
    if (portType == PortType::None) {
        return 0;
    }
    return graphModel_.nodeData(nodeId, role).toUInt();
}

QWidget* DefaultNodeGeometryBase::widget(NodeId nodeId) const {
    return graphModel_.nodeData(nodeId, NodeRole::Widget).value<QWidget*>();
}

// Dereferences w, so callers check for a null widget first.
bool DefaultNodeGeometryBase::widgetExpands(QWidget const* w) const {
    return (w->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag) != 0;
}

}  // namespace nodegraph
