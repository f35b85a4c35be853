#pragma once

// Inputs on the left edge and outputs on the right, one below the other under the caption.
#include "nodeeditor/default_node_geometry_base.h"

namespace nodegraph {

class DefaultHorizontalNodeGeometry : public DefaultNodeGeometryBase {
public:
    explicit DefaultHorizontalNodeGeometry(AbstractGraphModel& graphModel);

    void recomputeSize(NodeId const nodeId) const override;
    QPointF portPosition(NodeId const nodeId, PortType const portType, PortIndex const index) const override;
    QPointF portTextPosition(NodeId const nodeId, PortType const portType,
                             PortIndex const index) const override;
    QPointF captionPosition(NodeId const nodeId) const override;
    QPointF widgetPosition(NodeId const nodeId) const override;
    QRect resizeHandleRect(NodeId const nodeId) const override;

    unsigned int maxVerticalPortsExtent(NodeId const nodeId) const;
};

}  // namespace nodegraph
