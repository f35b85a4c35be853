/*
 * Paints a node in its own coordinates as a fixed series of steps, where later steps cover earlier
 * ones. The style is read from the model once per paint and handed on, while positions come from
 * the scene's node geometry and texts and states from the model. Pen, brush and font are left on
 * the painter from one step to the next, and only the validation badge saves and restores them.
 * Painting also changes state: drawing the ports uses up the node's connection for reaction.
 */
#include "nodeeditor/default_node_painter.h"

#include <QLineF>
#include <QPainter>

#include "nodeeditor/abstract_graph_model.h"
#include "nodeeditor/basic_graphics_scene.h"
#include "nodeeditor/connection_graphics_object.h"
#include "nodeeditor/data_flow_graph_model.h"
#include "nodeeditor/node_data.h"
#include "nodeeditor/node_graphics_object.h"
#include "nodeeditor/node_status.h"
#include "nodeeditor/style_collection.h"

namespace nodegraph {

namespace {

// The model hands the style over as a variant map, and NodeStyle is built from JSON, hence the
// conversion.
NodeStyle nodeStyleOf(NodeGraphicsObject const& ngo) {
    return NodeStyle(
        QJsonObject::fromVariantMap(ngo.graphModel().nodeData(ngo.nodeId(), NodeRole::Style).toMap()));
}

// Anything but In is counted as outputs, so None must not be passed; the loops below use only Out
// and In.
unsigned int portCount(AbstractGraphModel const& model, NodeId id, PortType portType) {
    return model.nodeData(id, portType == PortType::In ? NodeRole::InPortCount : NodeRole::OutPortCount)
        .toUInt();
}

// Keyed by the data type's id and not its displayed name, so ports with the same type id share a
// colour.
QColor dataTypeColor(AbstractGraphModel const& model, NodeId id, PortType portType, PortIndex i) {
    QString const typeId = model.portData(id, portType, i, PortRole::DataType).value<NodeDataType>().id;
    return StyleCollection::connectionStyle().normalColor(typeId);
}

}  // namespace

DefaultNodePainter::DefaultNodePainter(QIcon toolTipIcon) : toolTipIcon_(std::move(toolTipIcon)) {}

void DefaultNodePainter::paint(QPainter* painter, NodeGraphicsObject& ngo) const {
    NodeStyle const style = nodeStyleOf(ngo);
    drawNodeRect(painter, ngo, style);
    // Sets no pen of its own, so the port circles get the outline that drawNodeRect chose,
    // including its warning or error colour and width. Moving this step changes how the ports
    // look.
    drawConnectionPoints(painter, ngo, style);
    drawFilledConnectionPoints(painter, ngo, style);
    drawNodeCaption(painter, ngo, style);
    drawEntryLabels(painter, ngo, style);
    drawProcessingIndicator(painter, ngo);
    drawResizeRect(painter, ngo);
    drawValidationIcon(painter, ngo, style);
}

QRectF DefaultNodePainter::underlayRect(NodeGraphicsObject&) const {
    return QRectF();
}

void DefaultNodePainter::paintUnderlay(QPainter*, NodeGraphicsObject&) const {}

void DefaultNodePainter::drawNodeRect(QPainter* painter, NodeGraphicsObject& ngo,
                                      NodeStyle const& style) const {
    AbstractGraphModel const& model = ngo.graphModel();
    QSize const size = ngo.nodeScene()->nodeGeometry().size(ngo.nodeId());

    // Selection picks the colour and hovering the width; a validation problem then replaces the
    // colour and scales the width. With a pen width of 1.5 a warning gives 3.0 and an error 4.5.
    QColor color = ngo.isSelected() ? style.selectedBoundaryColor : style.normalBoundaryColor;
    double width = ngo.nodeState().hovered() ? style.hoveredPenWidth : style.penWidth;
    QVariant const validation = model.nodeData(ngo.nodeId(), NodeRole::ValidationState);
    // A node without a validation state yields a variant that does not convert, and keeps its
    // plain boundary.
    if (validation.canConvert<NodeValidationState>()) {
        int const state = validation.value<NodeValidationState>().state;
        if (state == NodeValidationState::Warning) {
            color = style.warningColor;
            width *= 2.0;
        } else if (state == NodeValidationState::Error) {
            color = style.errorColor;
            width *= 3.0;
        }
    }
    painter->setPen(QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));

    // Runs from top to bottom with a slant of 2 units. For a height of 100 the first colour change
    // takes up about the top 10 units and the last one the bottom 10.
    QLinearGradient gradient(QPointF(0.0, 0.0), QPointF(2.0, size.height()));
    gradient.setColorAt(0.0, style.gradientColor0);
    gradient.setColorAt(0.1, style.gradientColor1);
    gradient.setColorAt(0.9, style.gradientColor2);
    gradient.setColorAt(1.0, style.gradientColor3);
    painter->setBrush(gradient);
    painter->drawRoundedRect(QRectF(0, 0, size.width(), size.height()), 3, 3);
}

void DefaultNodePainter::drawConnectionPoints(QPainter* painter, NodeGraphicsObject& ngo,
                                              NodeStyle const& style) const {
    AbstractGraphModel const& model = ngo.graphModel();
    NodeId const nodeId = ngo.nodeId();
    ConnectionStyle const& connectionStyle = StyleCollection::connectionStyle();
    AbstractNodeGeometry const& geometry = ngo.nodeScene()->nodeGeometry();
    double const diameter = style.connectionPointDiameter;
    // Null when no connection is reacting with this node; all ports then keep their normal size.
    ConnectionGraphicsObject const* const dragged = ngo.nodeState().connectionForReaction();

    for (PortType const portType : {PortType::Out, PortType::In}) {
        unsigned int const n = portCount(model, nodeId, portType);
        for (PortIndex i = 0; i < n; ++i) {
            QPointF const p = geometry.portPosition(nodeId, portType, i);
            double k = 1.0;
            if (dragged && dragged->connectionState().requiredPort() == portType) {
                // The dragged connection as it would be if it ended at this port. The port grows
                // only if the model would accept that connection.
                ConnectionId const candidate = withEnd(dragged->connectionId(), portType, nodeId, i);
                if (model.connectionPossible(candidate)) {
                    // The end point is in the connection item's coordinates, so it goes through
                    // the scene into the node's, where it can be compared with p.
                    QPointF const end = ngo.mapFromScene(dragged->mapToScene(dragged->endPoint(portType)));
                    // With a diameter of 8 the radius is 4.8, and doubles to 9.6 while the end is
                    // less than 8 away; at exactly 8 it stays 4.8.
                    k = QLineF(end, p).length() < diameter ? 2.0 : 1.0;
                }
            }
            painter->setBrush(connectionStyle.useDataDefinedColors()
                                  ? dataTypeColor(model, nodeId, portType, i)
                                  : style.connectionPointColor);
            double const r = 0.6 * diameter * k;
            painter->drawEllipse(p, r, r);
        }
    }
    // Cleared only after both port types are drawn, since each port tests against it. The
    // enlargement lasts for this paint unless the connection is set again.
    if (dragged) {
        ngo.nodeState().resetConnectionForReaction();
    }
}

void DefaultNodePainter::drawFilledConnectionPoints(QPainter* painter, NodeGraphicsObject& ngo,
                                                    NodeStyle const& style) const {
    AbstractGraphModel const& model = ngo.graphModel();
    NodeId const nodeId = ngo.nodeId();
    AbstractNodeGeometry const& geometry = ngo.nodeScene()->nodeGeometry();
    // Smaller than the 0.6 used for the port circle: with a diameter of 10 the dot has radius 4
    // inside a circle of 6, leaving a ring. The dots must be drawn after the circles, which would
    // otherwise hide them.
    double const r = 0.4 * style.connectionPointDiameter;
    bool const dataColors = StyleCollection::connectionStyle().useDataDefinedColors();

    for (PortType const portType : {PortType::Out, PortType::In}) {
        unsigned int const n = portCount(model, nodeId, portType);
        for (PortIndex i = 0; i < n; ++i) {
            if (model.connections(nodeId, portType, i).empty()) {
                continue;
            }
            QColor const color =
                dataColors ? dataTypeColor(model, nodeId, portType, i) : style.filledConnectionPointColor;
            painter->setPen(color);
            painter->setBrush(color);
            painter->drawEllipse(geometry.portPosition(nodeId, portType, i), r, r);
        }
    }
}

void DefaultNodePainter::drawNodeCaption(QPainter* painter, NodeGraphicsObject& ngo,
                                         NodeStyle const& style) const {
    AbstractGraphModel const& model = ngo.graphModel();
    NodeId const nodeId = ngo.nodeId();
    if (!model.nodeData(nodeId, NodeRole::CaptionVisible).toBool()) {
        return;
    }
    // Bold to match the bold metrics with which the geometry measures and centres the caption.
    QFont font = painter->font();
    font.setWeight(QFont::Bold);
    painter->setFont(font);
    painter->setPen(style.fontColor);
    painter->drawText(ngo.nodeScene()->nodeGeometry().captionPosition(nodeId),
                      model.nodeData(nodeId, NodeRole::Caption).toString());
    // The port labels come next and are measured in the normal weight, so bold must not carry over
    // to them.
    font.setWeight(QFont::Normal);
    painter->setFont(font);
}

void DefaultNodePainter::drawEntryLabels(QPainter* painter, NodeGraphicsObject& ngo,
                                         NodeStyle const& style) const {
    AbstractGraphModel const& model = ngo.graphModel();
    NodeId const nodeId = ngo.nodeId();
    AbstractNodeGeometry const& geometry = ngo.nodeScene()->nodeGeometry();

    for (PortType const portType : {PortType::Out, PortType::In}) {
        unsigned int const n = portCount(model, nodeId, portType);
        for (PortIndex i = 0; i < n; ++i) {
            bool const connected = !model.connections(nodeId, portType, i).empty();
            // Labels of ports without a connection are faded.
            painter->setPen(connected ? style.fontColor : style.fontColorFaded);
            // Must stay the same choice as DefaultNodeGeometryBase::portText, whose widths decide
            // where the text is placed.
            QString const text =
                model.portData(nodeId, portType, i, PortRole::CaptionVisible).toBool()
                    ? model.portData(nodeId, portType, i, PortRole::Caption).toString()
                    : model.portData(nodeId, portType, i, PortRole::DataType).value<NodeDataType>().name;
            painter->drawText(geometry.portTextPosition(nodeId, portType, i), text);
        }
    }
}

void DefaultNodePainter::drawProcessingIndicator(QPainter* painter, NodeGraphicsObject& ngo) const {
    // Only a data flow model has delegates with a processing status; for other graph models this
    // step draws nothing.
    auto* const dataFlow = dynamic_cast<DataFlowGraphModel*>(&ngo.graphModel());
    if (!dataFlow) {
        return;
    }
    NodeDelegateModel* const delegate = dataFlow->delegateModel(ngo.nodeId());
    if (!delegate || delegate->processingStatus() == NodeProcessingStatus::NoStatus) {
        return;
    }
    QPixmap const pixmap = delegate->processingStatusIcon();
    if (pixmap.isNull()) {
        return;
    }
    ProcessingIconStyle const& iconStyle = delegate->nodeStyle().processingIconStyle;
    QSize const size = ngo.nodeScene()->nodeGeometry().size(ngo.nodeId());
    bool const resizable = dataFlow->nodeFlags(ngo.nodeId()).testFlag(NodeFlag::Resizable);
    double const s = iconStyle.size;
    double const m = iconStyle.margin;
    // A resizable node has its handle in the bottom right corner, so its icon goes to the left
    // whatever the style says. For a 100 x 60 node with icon size 20 and margin 5, x is 75 on the
    // right or 5 on the left, and y is 35.
    double const x =
        (!resizable && iconStyle.position == ProcessingIconStyle::BottomRight) ? size.width() - s - m : m;
    double const y = size.height() - s - m;
    int const edge = static_cast<int>(s);
    painter->drawPixmap(QRect(static_cast<int>(x), static_cast<int>(y), edge, edge), pixmap);
}

void DefaultNodePainter::drawResizeRect(QPainter* painter, NodeGraphicsObject& ngo) const {
    if (!ngo.graphModel().nodeFlags(ngo.nodeId()).testFlag(NodeFlag::Resizable)) {
        return;
    }
    // Only the brush is set; the outline uses the pen left by an earlier step.
    painter->setBrush(Qt::gray);
    painter->drawEllipse(ngo.nodeScene()->nodeGeometry().resizeHandleRect(ngo.nodeId()));
}

void DefaultNodePainter::drawValidationIcon(QPainter* painter, NodeGraphicsObject& ngo,
                                            NodeStyle const& style) const {
    QVariant const validation = ngo.graphModel().nodeData(ngo.nodeId(), NodeRole::ValidationState);
    if (!validation.canConvert<NodeValidationState>()) {
        return;
    }
    int const state = validation.value<NodeValidationState>().state;
    // Other states get no badge, just as they leave the boundary unchanged in drawNodeRect.
    if (state != NodeValidationState::Warning && state != NodeValidationState::Error) {
        return;
    }
    QSize const size = ngo.nodeScene()->nodeGeometry().size(ngo.nodeId());
    constexpr int kIconEdge = 16;
    // A local copy: tinting it below detaches it from the stored icon, which stays untinted for
    // the next paint.
    QPixmap pixmap = toolTipIcon_.pixmap(QSize(kIconEdge, kIconEdge));

    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(state == NodeValidationState::Error ? style.errorColor : style.warningColor);
    // 10 units, which leaves a rim of 2 around the half edge of 8. The centre at (width + 8, -8)
    // is also the middle of the icon drawn at (width, -16). The badge lies outside the node's box
    // and reaches 18 units beyond it, within the margin of 20 that
    // DefaultNodeGeometryBase::boundingRect adds.
    double const radius = kIconEdge / 2.0 + 2.0;
    painter->drawEllipse(QPointF(size.width() + 8.0, -8.0), radius, radius);

    QPainter tint(&pixmap);
    // SourceIn keeps the icon's alpha and replaces its colours, so the fill turns the icon's shape
    // into the font colour and leaves transparent pixels transparent.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(pixmap.rect(), style.fontColor);
    // Painting on the pixmap has to end before it is used as a source for the other painter.
    tint.end();
    painter->drawPixmap(QPointF(size.width(), -16.0), pixmap);
    painter->restore();
}

}  // namespace nodegraph
