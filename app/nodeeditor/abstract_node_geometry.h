#pragma once

// Size of a node's box and where its ports, texts, caption, widget and resize handle lie,
// all in the node item's own coordinates.
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QTransform>

#include "nodeeditor/definitions.h"

namespace nodegraph {

class AbstractGraphModel;

class AbstractNodeGeometry {
public:
    explicit AbstractNodeGeometry(AbstractGraphModel& graphModel) : graphModel_(graphModel) {}
    virtual ~AbstractNodeGeometry() = default;

    // The area the node item may paint.
    virtual QRectF boundingRect(NodeId const nodeId) const = 0;

    virtual QSize size(NodeId const nodeId) const = 0;

    // Computes the node's size and stores it as the node's Size role.
    virtual void recomputeSize(NodeId const nodeId) const = 0;

    // Centre of a port.
    virtual QPointF portPosition(NodeId const nodeId, PortType const portType,
                                 PortIndex const index) const = 0;

    virtual QPointF portScenePosition(NodeId const nodeId, PortType const portType, PortIndex const index,
                                      QTransform const& t) const;

    // Baseline start of a port's text.
    virtual QPointF portTextPosition(NodeId const nodeId, PortType const portType,
                                     PortIndex const portIndex) const = 0;

    // Baseline start of the caption.
    virtual QPointF captionPosition(NodeId const nodeId) const = 0;

    virtual QRectF captionRect(NodeId const nodeId) const = 0;

    // Top-left corner of the embedded widget.
    virtual QPointF widgetPosition(NodeId const nodeId) const = 0;

    // The port of that type closer than the global port diameter to the point, lowest index
    // first; InvalidPortIndex when none is.
    virtual PortIndex checkPortHit(NodeId const nodeId, PortType const portType,
                                   QPointF const nodePoint) const;

    virtual QRect resizeHandleRect(NodeId const nodeId) const = 0;

protected:
    AbstractGraphModel& graphModel_;
};

}  // namespace nodegraph
