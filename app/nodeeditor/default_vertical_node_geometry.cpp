/*
 * Places ports in evenly spaced columns, each side using the width of its own widest port text.
 * recomputeSize adds up texts, caption and widget and stores the result in the model's Size role.
 * The position methods read that size back, so recomputeSize must run again after ports, texts or
 * the widget change. Positions are relative to the node's top left corner.
 */
#include "nodeeditor/default_vertical_node_geometry.h"

#include <QWidget>
#include <algorithm>

#include "nodeeditor/abstract_graph_model.h"

namespace nodegraph {

DefaultVerticalNodeGeometry::DefaultVerticalNodeGeometry(AbstractGraphModel& graphModel)
    : DefaultNodeGeometryBase(graphModel) {}

unsigned int DefaultVerticalNodeGeometry::maxHorizontalPortsExtent(NodeId const nodeId) const {
    // The side with more ports decides: with 3 inputs, 2 outputs and a port size of 16 the extent
    // is 3 * 26 = 78.
    unsigned int const n = std::max(portCount(nodeId, PortType::In), portCount(nodeId, PortType::Out));
    return n * (portSpacing_ + portSize_);
}

unsigned int DefaultVerticalNodeGeometry::portCaptionsHeight(NodeId const nodeId,
                                                             PortType const portType) const {
    unsigned int const n = portCount(nodeId, portType);
    for (PortIndex i = 0; i < n; ++i) {
        // One visible caption is enough, because all captions of a side share one row.
        if (graphModel_.portData(nodeId, portType, i, PortRole::CaptionVisible).toBool()) {
            return portSpacing_;
        }
    }
    return 0;
}

void DefaultVerticalNodeGeometry::recomputeSize(NodeId const nodeId) const {
    unsigned int const s = portSpacing_;
    QWidget* const w = widget(nodeId);
    unsigned int body = s;
    if (w) {
        body = std::max(s, static_cast<unsigned int>(w->height()));
    }
    unsigned int const capIn = portCaptionsHeight(nodeId, PortType::In);
    unsigned int const capOut = portCaptionsHeight(nodeId, PortType::Out);
    auto row = [&](PortType portType) -> unsigned int {
        unsigned int const n = portCount(nodeId, portType);
        // The check for zero keeps n - 1 from wrapping around in unsigned arithmetic. Three ports
        // with a widest text of 40 need 3 * 40 + 2 * 10 = 140.
        return n == 0 ? 0 : n * maxPortsTextAdvance(nodeId, portType) + (n - 1) * s;
    };
    unsigned int inner = std::max(row(PortType::In), row(PortType::Out));
    if (w) {
        inner = std::max(inner, static_cast<unsigned int>(w->width()));
    }
    QRectF const cap = captionRect(nodeId);
    // The wider of caption and content plus a spacing on each side: a caption of 90 and a content
    // of 140 give 160.
    unsigned int const width = std::max(static_cast<unsigned int>(cap.width()), inner) + 2 * s;
    // Without a widget and port captions, a caption 16 high gives 10 + 16 + 20 = 46.
    unsigned int const height = static_cast<unsigned int>(body + cap.height()) + 2 * s + capIn + capOut;
    graphModel_.setNodeData(nodeId, NodeRole::Size, QSize(int(width), int(height)));
}

QPointF DefaultVerticalNodeGeometry::portPosition(NodeId const nodeId, PortType const portType,
                                                  PortIndex const index) const {
    if (portType == PortType::None) {
        return QPointF(0, 0);
    }
    QSize const sz = size(nodeId);
    double const step = double(maxPortsTextAdvance(nodeId, portType)) + portSpacing_;
    // A double, so that n - 1 cannot wrap around when there are no ports.
    double const n = portCount(nodeId, portType);
    // Centres the row. At width 160, three ports with a widest text of 40 are 50 apart and start
    // at (160 - 100) / 2 = 30, so they sit at 30, 80 and 130.
    double const x = index * step + (sz.width() - step * (n - 1)) / 2.0;
    double const y = portType == PortType::Out ? sz.height() : 0.0;
    return QPointF(x, y);
}

QPointF DefaultVerticalNodeGeometry::portTextPosition(NodeId const nodeId, PortType const portType,
                                                      PortIndex const index) const {
    QPointF const p = portPosition(nodeId, portType, index);
    QRectF const r = portTextRect(nodeId, portType, index);
    double y = p.y();
    if (portType == PortType::Out) {
        y = size(nodeId).height() - 5.0;
    } else if (portType == PortType::In) {
        // y is the text's baseline, so an input label needs its own height as well to clear the
        // top edge; an output label simply sits 5 above the bottom.
        y = r.height() + 5.0;
    }
    return QPointF(p.x() - r.width() / 2.0, y);
}

QPointF DefaultVerticalNodeGeometry::captionPosition(NodeId const nodeId) const {
    QRectF const cap = captionRect(nodeId);
    double const capIn = portCaptionsHeight(nodeId, PortType::In);
    // The baseline lies below the row of input captions: 10 + 10 + 16 = 36 for a caption 16 high.
    return QPointF((size(nodeId).width() - cap.width()) / 2.0, capIn + portSpacing_ + cap.height());
}

QPointF DefaultVerticalNodeGeometry::widgetPosition(NodeId const nodeId) const {
    QWidget* const w = widget(nodeId);
    if (!w) {
        return QPointF(0, 0);
    }
    double const capHeight = static_cast<unsigned int>(captionRect(nodeId).height());
    double const x = double(portSpacing_) + maxPortsTextAdvance(nodeId, PortType::In);
    // An expanding widget starts right below the caption's height; another one is centred in the
    // space under it. In a node 100 high with a caption of 16, a widget of 40 gets y = 38, with 22
    // free above and below.
    if (widgetExpands(w)) {
        return QPointF(x, capHeight);
    }
    return QPointF(x, (size(nodeId).height() + capHeight - w->height()) / 2.0);
}

QRect DefaultVerticalNodeGeometry::resizeHandleRect(NodeId const nodeId) const {
    QSize const s = size(nodeId);
    // A 7 x 7 square inside the corner, starting at (93, 53) for a 100 x 60 node.
    return QRect(s.width() - 7, s.height() - 7, 7, 7);
}

}  // namespace nodegraph
