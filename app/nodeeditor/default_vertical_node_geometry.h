#pragma once

// Inputs along the top edge and outputs along the bottom, side by side and centred.
#include "nodeeditor/default_node_geometry_base.h"

namespace nodegraph {

class DefaultVerticalNodeGeometry : public DefaultNodeGeometryBase {
public:
    explicit DefaultVerticalNodeGeometry(AbstractGraphModel& graphModel);

    void recomputeSize(NodeId const nodeId) const override;
    QPointF portPosition(NodeId const nodeId, PortType const portType, PortIndex const index) const override;
    QPointF portTextPosition(NodeId const nodeId, PortType const portType,
                             PortIndex const index) const override;
    QPointF captionPosition(NodeId const nodeId) const override;
    QPointF widgetPosition(NodeId const nodeId) const override;
    QRect resizeHandleRect(NodeId const nodeId) const override;

    unsigned int maxHorizontalPortsExtent(NodeId const nodeId) const;
    // The port spacing when a port of that type shows its caption, else 0.
    unsigned int portCaptionsHeight(NodeId const nodeId, PortType const portType) const;
};

}  // namespace nodegraph
