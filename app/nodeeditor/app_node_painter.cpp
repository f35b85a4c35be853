/*
 * Draws a node in its own coordinates, with the box's top left corner at the origin and its size
 * taken from the scene's geometry. paint layers the parts from back to front: stack, body, ports,
 * name; paintUnderlay draws the halo separately, inside underlayRect. The helpers share one
 * painter and leave their pen, brush and font set, so each sets what it needs and paint restores
 * the caller's state at the end. Without an application model a node still gets its box, ports and
 * caption, but no icon, type text, band or badge.
 */
#include "nodeeditor/app_node_painter.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "engine/common_data_model.h"
#include "nodeeditor/abstract_graph_model.h"
#include "nodeeditor/abstract_node_geometry.h"
#include "nodeeditor/app_node_geometry.h"
#include "nodeeditor/app_style.h"
#include "nodeeditor/basic_graphics_scene.h"
#include "nodeeditor/connection_graphics_object.h"
#include "nodeeditor/node_graphics_object.h"

namespace nodegraph {

namespace {

const QColor kStackFill(230, 230, 230);
const QColor kDisplayBand(0, 168, 255);
const QColor kPortColor(180, 180, 180);
const QColor kWarning(235, 190, 40);
const QColor kError(220, 50, 40);
const QColor kBadgeDark(30, 30, 30);
const QColor kHaloOuter(75, 110, 175);
const QColor kHaloInner(154, 115, 217);

// A port grows from 4.2 to 6.72 while the loose end of a dragged wire that it can take is less
// than 16.8 away.
constexpr double kPortRadius = 4.2;
constexpr double kReactingPortRadius = 6.72;
constexpr double kReactionDistance = 16.8;

QSize nodeSize(nodegraph::NodeGraphicsObject& ngo) {
    return ngo.nodeScene()->nodeGeometry().size(ngo.nodeId());
}

// Null counts as not displayed, so callers can pass the result of appNodeModel on unchecked.
bool showsDisplay(CommonDataModel const* model) {
    return model && model->hasDisplayFlag() && model->isDisplayed();
}

}  // namespace

void zorvanNodePainter::paint(QPainter* painter, nodegraph::NodeGraphicsObject& ngo) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QRectF const rect(QPointF(0, 0), nodeSize(ngo));
    CommonDataModel const* model = appNodeModel(ngo.graphModel(), ngo.nodeId());
    QString text;
    if (model) {
        // The stack has to come first: the body then covers all of it but the strip sticking out
        // at the right and bottom.
        if (model->isSubnet()) {
            drawStack(painter, rect);
        }
        drawBody(painter, rect, model, ngo.isSelected());
        drawPorts(painter, ngo);
        text = model->label();
    } else {
        drawBody(painter, rect, nullptr, ngo.isSelected());
        drawPorts(painter, ngo);
        text = ngo.graphModel().nodeData(ngo.nodeId(), nodegraph::NodeRole::Caption).toString();
    }
    drawLabel(painter, ngo, text);
    painter->restore();
}

QRectF zorvanNodePainter::underlayRect(nodegraph::NodeGraphicsObject& ngo) const {
    QSize const s = nodeSize(ngo);
    // The outer halo radius plus 1 for its antialiased edge. A 100 x 34 box gives r = 49.5 and a
    // rect from (0.5, -32.5) to (99.5, 66.5), well above and below the box. The display flag plays
    // no part, so the rect stays the same when the halo comes or goes.
    double const r = 0.485 * s.width() + 1.0;
    return QRectF(s.width() / 2.0 - r, s.height() / 2.0 - r, 2.0 * r, 2.0 * r);
}

void zorvanNodePainter::paintUnderlay(QPainter* painter, nodegraph::NodeGraphicsObject& ngo) const {
    if (!showsDisplay(appNodeModel(ngo.graphModel(), ngo.nodeId()))) {
        return;
    }
    QSize const s = nodeSize(ngo);
    QPointF const centre(s.width() / 2.0, s.height() / 2.0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // The larger disc goes first, or it would hide the inner one.
    painter->setBrush(kHaloOuter);
    painter->drawEllipse(centre, 0.485 * s.width(), 0.485 * s.width());
    painter->setBrush(kHaloInner);
    painter->drawEllipse(centre, 0.33 * s.width(), 0.33 * s.width());
    painter->restore();
}

void zorvanNodePainter::drawStack(QPainter* painter, QRectF const& rect) const {
    painter->setPen(QPen(zorvanStyle::kBodyBorder, 1.0));
    painter->setBrush(kStackFill);
    painter->drawRoundedRect(rect.translated(4, 4), 4, 4);
}

void zorvanNodePainter::drawBody(QPainter* painter, QRectF const& rect, CommonDataModel const* model,
                                 bool selected) const {
    double const x = rect.x();
    double const y = rect.y();
    double const w = rect.width();
    double const h = rect.height();
    QPainterPath body;
    body.addRoundedRect(rect, 4, 4);
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, zorvanStyle::kBodyTop);
    gradient.setColorAt(1, zorvanStyle::kBodyBottom);
    painter->fillPath(body, gradient);

    painter->save();
    // Keeps the band's square corners and the ends of the dividers inside the rounded outline; the
    // restore below lifts the clip before the text and badge are drawn.
    painter->setClipPath(body);
    // Half the sideways lean of a divider. At a height of 34 it is 2.38, so the divider at 0.135
    // of a 100 wide box runs from (11.12, 34) up to (15.88, 0).
    double const half = 0.07 * h;
    if (showsDisplay(model)) {
        double const xd = x + 0.865 * w;
        // The band's slanted left edge has the same end points as the last divider, which is then
        // drawn over it.
        QPolygonF const band{QPointF(xd - half, y + h), QPointF(xd + half, y), QPointF(x + w, y),
                             QPointF(x + w, y + h)};
        painter->setPen(Qt::NoPen);
        painter->setBrush(kDisplayBand);
        painter->drawPolygon(band, Qt::OddEvenFill);
    }
    painter->setPen(QPen(zorvanStyle::kDividerColor, 1.0));
    for (double const f : {0.135, 0.275, 0.725, 0.865}) {
        painter->drawLine(QLineF(x + f * w - half, y + h, x + f * w + half, y));
    }
    painter->restore();

    if (model) {
        QRectF const iconRect(x + w / 2.0 - 9.5, y + 2, 19, 19);
        // The widest upright rect that the two outer dividers do not cut: 15.88 to 84.12 in a 100
        // wide box. Longer type text is elided to the whole pixels of that width, here 68.
        QRectF const textRect(QPointF(x + 0.135 * w + half, y), QPointF(x + 0.865 * w - half, y + h));
        // Whether an icon was drawn decides the text layout: the icon takes y 2 to 21 and leaves
        // the strip below for 8 pixel text; without one, 11 pixel text is centred in the full
        // height.
        bool const drawn = zorvanStyle::paintNodeIcon(painter, iconRect, model->iconName());
        QFont font;
        font.setPixelSize(drawn ? 8 : 11);
        painter->setFont(font);
        painter->setPen(zorvanStyle::kOperatorColor);
        QString const text =
            QFontMetricsF(font).elidedText(model->typeLabel(), Qt::ElideRight, std::trunc(textRect.width()));
        QRectF const placed =
            drawn ? QRectF(QPointF(textRect.left(), y + 21), QPointF(textRect.right(), y + h)) : textRect;
        painter->drawText(placed, Qt::AlignCenter, text);
    }

    // For a subnet the restore above brings back the stack's fill brush, and drawPath would then
    // paint over the finished body.
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(zorvanStyle::kBodyBorder, 1.0));
    painter->drawPath(body);

    if (selected) {
        // A 2.5 wide pen centred 1.5 outside the box covers 0.25 to 2.75 beyond its edge.
        painter->setPen(QPen(zorvanStyle::kSelectedColor, 2.5));
        painter->drawRoundedRect(QRectF(x - 1.5, y - 1.5, w + 3, h + 3), 5.5, 5.5);
    }

    if (model && model->cookMessageLevel() > 0) {
        // Level 2 is an error; other positive levels are drawn as warnings.
        bool const error = model->cookMessageLevel() == 2;
        QColor const colour = error ? kError : kWarning;
        // The error outline would overlap the selection outline, so a selected node shows its
        // error by the badge alone.
        if (error && !selected) {
            painter->setPen(QPen(colour, 2.0));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(x - 1, y - 1, w + 2, h + 2), 5, 5);
        }
        // The badge sits 3 left of the box at mid height. At a height of 34, r is 10.88, so it
        // spans x -24.76 to -3 and its "!" is 16 pixels high. The item's bounding rect has to
        // reach that far, or Qt leaves traces behind.
        double const r = 0.32 * h;
        QRectF const badge(x - 3 - 2 * r, y + h / 2.0 - r, 2 * r, 2 * r);
        painter->setPen(QPen(kBadgeDark, 1.0));
        painter->setBrush(colour);
        painter->drawEllipse(badge);
        QFont font;
        font.setBold(true);
        font.setPixelSize(std::max(6, static_cast<int>(1.5 * r)));
        painter->setFont(font);
        painter->setPen(error ? QColor(Qt::white) : kBadgeDark);
        painter->drawText(badge, Qt::AlignCenter, QStringLiteral("!"));
    }
}

void zorvanNodePainter::drawPorts(QPainter* painter, nodegraph::NodeGraphicsObject& ngo) const {
    nodegraph::AbstractGraphModel& graph = ngo.graphModel();
    nodegraph::AbstractNodeGeometry const& geometry = ngo.nodeScene()->nodeGeometry();
    nodegraph::NodeId const nodeId = ngo.nodeId();
    nodegraph::ConnectionGraphicsObject const* reacting = ngo.nodeState().connectionForReaction();
    painter->setPen(Qt::NoPen);
    painter->setBrush(kPortColor);
    for (nodegraph::PortType const type : {nodegraph::PortType::In, nodegraph::PortType::Out}) {
        unsigned const count =
            graph
                .nodeData(nodeId, type == nodegraph::PortType::In ? nodegraph::NodeRole::InPortCount
                                                                  : nodegraph::NodeRole::OutPortCount)
                .toUInt();
        for (nodegraph::PortIndex i = 0; i < count; ++i) {
            QPointF const centre = geometry.portPosition(nodeId, type, i);
            double radius = kPortRadius;
            // Only ports of the kind the dragged wire still lacks can react: a wire pulled out of
            // an output needs an input, so outputs keep their normal size.
            if (reacting && reacting->connectionState().requiredPort() == type) {
                nodegraph::ConnectionId const possible =
                    nodegraph::withEnd(reacting->connectionId(), type, nodeId, i);
                if (graph.connectionPossibleReplacingInput(possible)) {
                    // The wire's end is in the wire's own coordinates and the port centre in the
                    // node's, so the end goes through the scene before the distance is measured.
                    QPointF const end = ngo.mapFromScene(reacting->mapToScene(reacting->endPoint(type)));
                    if (QLineF(end, centre).length() < kReactionDistance) {
                        radius = kReactingPortRadius;
                    }
                }
            }
            painter->drawEllipse(centre, radius, radius);
        }
    }
    // A reaction lasts for one paint. Unless it is set again, the next paint draws the ports at
    // normal size, which is how a port shrinks back after the wire has left.
    ngo.nodeState().resetConnectionForReaction();
}

void zorvanNodePainter::drawLabel(QPainter* painter, nodegraph::NodeGraphicsObject& ngo,
                                  QString const& text) const {
    painter->setFont(zorvanNodeGeometry::labelFont());
    painter->setPen(zorvanStyle::kLabelColor);
    // The scene may hold another geometry class, which has no labelPlace; the name then goes
    // beside a box of the size that geometry reports.
    auto const* geometry = dynamic_cast<zorvanNodeGeometry const*>(&ngo.nodeScene()->nodeGeometry());
    zorvanNodeGeometry::LabelPlace const place =
        geometry ? geometry->labelPlace(ngo.nodeId()) : zorvanNodeGeometry::besideBox(nodeSize(ngo));
    painter->drawText(place.rect, place.flags, text);
}

}  // namespace nodegraph
