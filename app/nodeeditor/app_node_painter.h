// The application's node look: a grey box with the type's icon and text, round
// ports, the name beside it, the display band and halo, a stack behind networks
// and a badge for cook warnings and errors.
#pragma once

#include <QRectF>

#include "nodeeditor/abstract_node_painter.h"

class CommonDataModel;

namespace nodegraph {

class zorvanNodePainter : public nodegraph::AbstractNodePainter {
public:
    void paint(QPainter* painter, nodegraph::NodeGraphicsObject& ngo) const override;
    QRectF underlayRect(nodegraph::NodeGraphicsObject& ngo) const override;
    void paintUnderlay(QPainter* painter, nodegraph::NodeGraphicsObject& ngo) const override;

private:
    void drawStack(QPainter* painter, QRectF const& rect) const;
    void drawBody(QPainter* painter, QRectF const& rect, CommonDataModel const* model, bool selected) const;
    void drawPorts(QPainter* painter, nodegraph::NodeGraphicsObject& ngo) const;
    void drawLabel(QPainter* painter, nodegraph::NodeGraphicsObject& ngo, QString const& text) const;
};

}  // namespace nodegraph
