#pragma once

// The editor's wires: halo when hovered or selected, dashed line while drawn, the wire
// itself, and a dot at each end.
#include "nodeeditor/abstract_connection_painter.h"

namespace nodegraph {

class DefaultConnectionPainter : public AbstractConnectionPainter {
public:
    void paint(QPainter* painter, ConnectionGraphicsObject const& cgo) const override;
    // A polyline through 20 points of the curve, stroked 10 wide.
    QPainterPath getPainterStroke(ConnectionGraphicsObject const& cgo) const override;

    // The cubic from the out end to the in end through the wire's control points.
    static QPainterPath cubicPath(ConnectionGraphicsObject const& connection);

private:
    void drawHoveredOrSelected(QPainter* painter, ConnectionGraphicsObject const& cgo) const;
    void drawSketchLine(QPainter* painter, ConnectionGraphicsObject const& cgo) const;
    void drawNormalLine(QPainter* painter, ConnectionGraphicsObject const& cgo) const;
};

}  // namespace nodegraph
