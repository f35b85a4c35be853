/*
 * Draws one wire in layers and supplies a widened outline of it. paint goes from bottom to top:
 * the halo, then either the dashed or the solid line, then the end dots. The two line methods test
 * requiresPort in opposite ways, so only one of them draws. The curves come from cubicPath, and
 * nothing is kept between calls: colours and widths are read from the shared connection style each
 * time.
 */
#include "nodeeditor/default_connection_painter.h"

#include <QPainter>
#include <QPainterPathStroker>

#include "nodeeditor/abstract_graph_model.h"
#include "nodeeditor/connection_graphics_object.h"
#include "nodeeditor/node_data.h"
#include "nodeeditor/style_collection.h"

namespace nodegraph {

// The path starts at the out end, so fraction 0 is the output and 1 the input; the colour split in
// drawNormalLine and the start point in getPainterStroke rely on this.
QPainterPath DefaultConnectionPainter::cubicPath(ConnectionGraphicsObject const& connection) {
    QPointF const& in = connection.endPoint(PortType::In);
    QPointF const& out = connection.endPoint(PortType::Out);
    auto const c1c2 = connection.pointsC1C2();
    QPainterPath cubic(out);
    cubic.cubicTo(c1c2.first, c1c2.second, in);
    return cubic;
}

void DefaultConnectionPainter::drawHoveredOrSelected(QPainter* painter,
                                                     ConnectionGraphicsObject const& cgo) const {
    bool const hovered = cgo.connectionState().hovered();
    bool const selected = cgo.isSelected();
    if (!hovered && !selected) {
        return;
    }
    ConnectionStyle const& style = StyleCollection::connectionStyle();
    QPen pen;
    // Twice the wire's width, so the halo shows on both sides of the line painted over it: a line
    // width of 3 gives 6, leaving 1.5 on each side. Selection wins over hover in the colour.
    pen.setWidth(static_cast<int>(2 * style.lineWidth()));
    pen.setColor(selected ? style.selectedHaloColor() : style.hoveredColor());
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(cubicPath(cgo));
}

void DefaultConnectionPainter::drawSketchLine(QPainter* painter, ConnectionGraphicsObject const& cgo) const {
    if (!cgo.connectionState().requiresPort()) {
        return;
    }
    ConnectionStyle const& style = StyleCollection::connectionStyle();
    QPen pen;
    pen.setWidth(static_cast<int>(style.constructionLineWidth()));
    pen.setColor(style.constructionColor());
    pen.setStyle(Qt::DashLine);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(cubicPath(cgo));
}

void DefaultConnectionPainter::drawNormalLine(QPainter* painter, ConnectionGraphicsObject const& cgo) const {
    if (cgo.connectionState().requiresPort()) {
        return;
    }
    ConnectionStyle const& style = StyleCollection::connectionStyle();
    QColor normalColorOut = style.normalColor();
    QColor normalColorIn = style.normalColor();
    QColor selectedColor = style.selectedColor();
    bool gradientColor = false;
    if (style.useDataDefinedColors()) {
        ConnectionId const& id = cgo.connectionId();
        AbstractGraphModel const& model = cgo.graphModel();
        auto const outType = model.portData(id.outNodeId, PortType::Out, id.outPortIndex, PortRole::DataType)
                                 .value<NodeDataType>();
        auto const inType = model.portData(id.inNodeId, PortType::In, id.inPortIndex, PortRole::DataType)
                                .value<NodeDataType>();
        // Only the type ids count: equal ids give one colour for the whole wire, different ids
        // lead to the two-coloured branch below, which darkens for selection itself and ignores
        // selectedColor.
        gradientColor = outType.id != inType.id;
        normalColorOut = style.normalColor(outType.id);
        normalColorIn = style.normalColor(inType.id);
        selectedColor = normalColorOut.darker(200);
    }

    QPen pen;
    pen.setWidth(static_cast<int>(style.lineWidth()));
    painter->setBrush(Qt::NoBrush);
    QPainterPath const cubic = cubicPath(cgo);
    bool const selected = cgo.isSelected();
    if (gradientColor) {
        // Two plain halves, not a blend: segments 0 to 29 take the output's colour and 30 to 59
        // the input's, changing at 30/60 = 0.5. The casts to double matter, as i / kSegments in
        // integers would be 0 throughout.
        constexpr int kSegments = 60;
        for (int i = 0; i < kSegments; ++i) {
            QColor color = i < kSegments / 2 ? normalColorOut : normalColorIn;
            if (selected) {
                color = color.darker(200);
            }
            pen.setColor(color);
            painter->setPen(pen);
            painter->drawLine(cubic.pointAtPercent(double(i) / kSegments),
                              cubic.pointAtPercent(double(i + 1) / kSegments));
        }
        return;
    }
    pen.setColor(selected ? selectedColor : normalColorOut);
    painter->setPen(pen);
    painter->drawPath(cubic);
}

void DefaultConnectionPainter::paint(QPainter* painter, ConnectionGraphicsObject const& cgo) const {
    drawHoveredOrSelected(painter, cgo);
    drawSketchLine(painter, cgo);
    drawNormalLine(painter, cgo);

    ConnectionStyle const& style = StyleCollection::connectionStyle();
    double const radius = style.pointDiameter() / 2.0;
    painter->setPen(style.constructionColor());
    painter->setBrush(style.constructionColor());
    painter->drawEllipse(cgo.out(), radius, radius);
    painter->drawEllipse(cgo.in(), radius, radius);
}

QPainterPath DefaultConnectionPainter::getPainterStroke(ConnectionGraphicsObject const& cgo) const {
    QPainterPath const cubic = cubicPath(cgo);
    QPainterPath result(cgo.endPoint(PortType::Out));
    constexpr int kSegments = 20;
    for (int i = 0; i < kSegments; ++i) {
        // The start point is already in result, so i + 1 runs the fractions from 1/20 = 0.05 to
        // 20/20 = 1 and the polyline ends at the in end.
        result.lineTo(cubic.pointAtPercent(double(i + 1) / kSegments));
    }
    QPainterPathStroker stroker;
    stroker.setWidth(10.0);
    return stroker.createStroke(result);
}

}  // namespace nodegraph
