/*
 * Draws a wire as one cubic curve from its output end to its input end, with colour and dash
 * telling its state, and an arrowhead where it enters a node. Painting and the hit outline both
 * start from createPath, so the clickable area follows the drawn curve.
 */
#include "nodeeditor/app_connection_painter.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "nodeeditor/connection_graphics_object.h"

namespace nodegraph {

namespace {

// Bernstein form of a cubic: t = 0 gives p0, t = 1 gives p1.
QPointF cubicPoint(QPointF const& p0, QPointF const& c1, QPointF const& c2, QPointF const& p1, double t) {
    double const u = 1.0 - t;
    return u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p1;
}

}  // namespace

QPainterPath zorvanConnectionPainter::createPath(nodegraph::ConnectionGraphicsObject const& cgo) const {
    QPointF const out = cgo.endPoint(nodegraph::PortType::Out);
    QPointF const in = cgo.endPoint(nodegraph::PortType::In);
    // The handles reach half the horizontal distance, but at least 30, so near-vertical wires
    // still leave and arrive horizontally: ends 200 apart give 100, ends 40 apart give 30.
    double const c = std::max(30.0, std::abs(in.x() - out.x()) / 2.0);
    QPainterPath path(out);
    path.cubicTo(QPointF(out.x() + c, out.y()), QPointF(in.x() - c, in.y()), in);
    return path;
}

void zorvanConnectionPainter::paint(QPainter* painter, nodegraph::ConnectionGraphicsObject const& cgo) const {
    painter->setRenderHint(QPainter::Antialiasing);
    nodegraph::ConnectionId const& id = cgo.connectionId();
    QPen pen;
    // Selection is tested first, so it also wins over the dashed look of a wire with a loose end.
    if (cgo.isSelected()) {
        pen = QPen(QColor(255, 215, 0), 4);
    } else if (id.outNodeId == nodegraph::InvalidNodeId || id.inNodeId == nodegraph::InvalidNodeId) {
        pen = QPen(QColor(150, 150, 150), 2, Qt::DashLine);
    } else {
        pen = QPen(QColor(0, 191, 255), 3);
    }
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(createPath(cgo));
    // A wire whose input end is still loose gets no arrowhead.
    if (id.inNodeId != nodegraph::InvalidNodeId) {
        drawArrow(painter, cgo);
    }
}

void zorvanConnectionPainter::drawArrow(QPainter* painter,
                                        nodegraph::ConnectionGraphicsObject const& cgo) const {
    QPointF const out = cgo.endPoint(nodegraph::PortType::Out);
    QPointF const in = cgo.endPoint(nodegraph::PortType::In);
    QPointF const before =
        cubicPoint(out, QPointF(out.x() + 50, out.y()), QPointF(in.x() - 50, in.y()), in, 0.95);
    QLineF const direction(before, in);
    // Too short a segment gives no dependable direction for the head.
    if (direction.length() < 1.0) {
        return;
    }
    double const angle = std::atan2(in.y() - before.y(), in.x() - before.x());
    double const spread = M_PI / 6.0;
    // The tip sits on the input end. For a wire arriving from the left the angle is 0, and the two
    // rear corners lie about 8.66 behind the tip, 5 above and 5 below.
    QPolygonF const head{in, in - 10.0 * QPointF(std::cos(angle - spread), std::sin(angle - spread)),
                         in - 10.0 * QPointF(std::cos(angle + spread), std::sin(angle + spread))};
    painter->setBrush(painter->pen().color());
    painter->drawPolygon(head);
}

QPainterPath zorvanConnectionPainter::getPainterStroke(nodegraph::ConnectionGraphicsObject const& cgo) const {
    QPainterPathStroker stroker;
    // Widens the hit area to 5 on either side of the curve, more than the drawn line covers.
    stroker.setWidth(10);
    return stroker.createStroke(createPath(cgo));
}

}  // namespace nodegraph
