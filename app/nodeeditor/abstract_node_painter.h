#pragma once

// Draws a node item and the layer beneath it.
#include <QRectF>

class QPainter;

namespace nodegraph {

class NodeGraphicsObject;

class AbstractNodePainter {
public:
    virtual ~AbstractNodePainter() = default;

    virtual void paint(QPainter* painter, NodeGraphicsObject& ngo) const = 0;

    // Area, in the node item's coordinates, of the layer painted beneath the node.
    virtual QRectF underlayRect(NodeGraphicsObject& ngo) const = 0;

    virtual void paintUnderlay(QPainter* painter, NodeGraphicsObject& ngo) const = 0;
};

}  // namespace nodegraph
