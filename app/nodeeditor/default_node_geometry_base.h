#pragma once

// What the two default geometries share: port texts, caption box, size and bounding box.
#include <QFontMetrics>
#include <QString>

#include "nodeeditor/abstract_node_geometry.h"

class QWidget;

namespace nodegraph {

class DefaultNodeGeometryBase : public AbstractNodeGeometry {
public:
    explicit DefaultNodeGeometryBase(AbstractGraphModel& graphModel);

    // A margin of twice the port spacing around the node's box.
    QRectF boundingRect(NodeId const nodeId) const override;
    QSize size(NodeId const nodeId) const override;
    // The caption's bounding box in the bold font; empty when the caption is hidden.
    QRectF captionRect(NodeId const nodeId) const override;

protected:
    // The port's caption when shown, else its data type's name.
    QString portText(NodeId nodeId, PortType portType, PortIndex index) const;
    unsigned int maxPortsTextAdvance(NodeId nodeId, PortType portType) const;
    QRectF portTextRect(NodeId nodeId, PortType portType, PortIndex index) const;
    unsigned int portCount(NodeId nodeId, PortType portType) const;
    QWidget* widget(NodeId nodeId) const;
    bool widgetExpands(QWidget const* w) const;

    unsigned int portSize_;
    unsigned int portSpacing_ = 10;
    QFontMetrics fontMetrics_;
    QFontMetrics boldFontMetrics_;
};

}  // namespace nodegraph
