/*
 * Lays out a node as a box of fixed size with inputs above it, outputs below it, and its label to
 * the right or, for a subnetwork input, on top. recomputeSize stores the box in the model's Size
 * role and the other measurements read it back from there, so it has to run before they mean
 * anything. Label measurements are cached by text, because bounding rectangles need them
 * repeatedly.
 */
#include "nodeeditor/app_node_geometry.h"

#include <QFontMetricsF>

#include <algorithm>

#include "engine/common_data_model.h"
#include "nodeeditor/abstract_graph_model.h"
#include "nodeeditor/data_flow_graph_model.h"

namespace nodegraph {

namespace {

constexpr int kNodeWidth = 100;
constexpr int kNodeHeight = 34;
// Distance of port centres outside the box edge.
constexpr double kPortOffset = 8.5;
constexpr double kLabelGap = 10.0;
// A subnetwork's inputs stand 180 apart; a name above one keeps 10 clear of the next.
constexpr double kAboveLabelWidth = 160.0;
constexpr double kAboveLabelGap = 6.0;
constexpr int kAboveLabelFlags = Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap | Qt::TextWrapAnywhere;

}  // namespace

// Null for a graph model of another kind, so callers need a fallback.
CommonDataModel* appNodeModel(nodegraph::AbstractGraphModel& graphModel, nodegraph::NodeId nodeId) {
    auto* const dataFlow = dynamic_cast<nodegraph::DataFlowGraphModel*>(&graphModel);
    return dataFlow ? dataFlow->modelOf<CommonDataModel>(nodeId) : nullptr;
}

zorvanNodeGeometry::zorvanNodeGeometry(nodegraph::AbstractGraphModel& graphModel)
    : nodegraph::AbstractNodeGeometry(graphModel) {}

// Shared by all label measurements. The caches hold results for this font without recording it, so
// it must stay the same while they live.
QFont zorvanNodeGeometry::labelFont() {
    QFont font;
    font.setPixelSize(17);
    return font;
}

QString zorvanNodeGeometry::label(nodegraph::NodeId nodeId) const {
    if (CommonDataModel const* model = appNodeModel(graphModel_, nodeId)) {
        return model->label();
    }
    return graphModel_.nodeData(nodeId, nodegraph::NodeRole::Caption).toString();
}

QRectF zorvanNodeGeometry::boundingRect(nodegraph::NodeId const nodeId) const {
    QSize const s = size(nodeId);
    double const w = s.width();
    double const h = s.height();
    // For a box 34 high this leaves 27.76 to the left; with 18.22 above and below, the whole area
    // is 70.44 high.
    double const left = 0.64 * h + 6.0;
    if (labelAbove(nodeId)) {
        // The label's rectangle can be wider than the box and rises above it, so it is united with
        // the area; otherwise its text could be painted outside the item's bounds.
        return QRectF(-left, -18.22, w + left + 6.0, h + 36.44).united(labelPlace(nodeId).rect);
    }
    // The label starts 10 past the box, so adding 16 to its advance leaves 6 spare at its end.
    double const right = std::max(6.0, labelAdvance(nodeId) + 16.0);
    return QRectF(-left, -18.22, w + left + right, h + 36.44);
}

// Decided by the model's name rather than its label; a node without such a model keeps its label
// at the side.
bool zorvanNodeGeometry::labelAbove(nodegraph::NodeId nodeId) const {
    CommonDataModel const* const model = appNodeModel(graphModel_, nodeId);
    return model && model->name() == QStringLiteral("subnetinput");
}

zorvanNodeGeometry::LabelPlace zorvanNodeGeometry::labelPlace(nodegraph::NodeId nodeId) const {
    QSize const s = size(nodeId);
    if (!labelAbove(nodeId)) {
        return besideBox(s);
    }
    double const height = wrappedLabelHeight(label(nodeId));
    // The rectangle grows upward with the wrapped text while its bottom stays 6 above the box. On
    // a box 100 wide it runs from x = -30 to 130.
    return {
        QRectF(s.width() / 2.0 - kAboveLabelWidth / 2.0, -kAboveLabelGap - height, kAboveLabelWidth, height),
        kAboveLabelFlags};
}

zorvanNodeGeometry::LabelPlace zorvanNodeGeometry::besideBox(QSize boxSize) {
    // Wide enough that a label practically never meets the right edge. For a height of 34 it spans
    // y from -34 to 68, so vertical centring lands on 17, the middle of the box.
    return {QRectF(boxSize.width() + kLabelGap, -boxSize.height(), 10000, 3.0 * boxSize.height()),
            Qt::AlignLeft | Qt::AlignVCenter};
}

// Entries are keyed by text alone, which is enough because font, width and flags are fixed.
double zorvanNodeGeometry::wrappedLabelHeight(QString const& text) const {
    auto const known = wrappedLabelHeights_.constFind(text);
    if (known != wrappedLabelHeights_.constEnd()) {
        return *known;
    }
    // The very tall rectangle lets the text wrap to as many lines as it needs, so only the width
    // constrains it.
    double const height = QFontMetricsF(labelFont())
                              .boundingRect(QRectF(0, 0, kAboveLabelWidth, 1e6), kAboveLabelFlags, text)
                              .height();
    wrappedLabelHeights_.insert(text, height);
    return height;
}

double zorvanNodeGeometry::labelAdvance(nodegraph::NodeId nodeId) const {
    QString const text = label(nodeId);
    auto const known = labelAdvances_.constFind(text);
    if (known != labelAdvances_.constEnd()) {
        return *known;
    }
    double const advance = QFontMetricsF(labelFont()).horizontalAdvance(text);
    labelAdvances_.insert(text, advance);
    return advance;
}

QSize zorvanNodeGeometry::size(nodegraph::NodeId const nodeId) const {
    return graphModel_.nodeData(nodeId, nodegraph::NodeRole::Size).toSize();
}

// The size depends on neither the label nor the port count; many ports are fitted in by closer
// spacing.
void zorvanNodeGeometry::recomputeSize(nodegraph::NodeId const nodeId) const {
    graphModel_.setNodeData(nodeId, nodegraph::NodeRole::Size, QSize(kNodeWidth, kNodeHeight));
}

QPointF zorvanNodeGeometry::portPosition(nodegraph::NodeId const nodeId, nodegraph::PortType const portType,
                                         nodegraph::PortIndex const index) const {
    if (portType == nodegraph::PortType::None) {
        return QPointF(0, 0);
    }
    bool const input = portType == nodegraph::PortType::In;
    unsigned const n =
        graphModel_
            .nodeData(nodeId, input ? nodegraph::NodeRole::InPortCount : nodegraph::NodeRole::OutPortCount)
            .toUInt();
    QSize const s = size(nodeId);
    // Ports share 82 percent of the width. Four on a box 100 wide stand 20.5 apart, at x = 19.25,
    // 39.75, 60.25 and 80.75. A lone port sits in the middle, and zero ports never reach the
    // division.
    double const spacing = n >= 2 ? 0.82 * s.width() / n : 0.0;
    double const x =
        s.width() / 2.0 + (static_cast<double>(index) - (static_cast<double>(n) - 1.0) / 2.0) * spacing;
    double const y = input ? -kPortOffset : s.height() + kPortOffset;
    return QPointF(x, y);
}

QPointF zorvanNodeGeometry::portTextPosition(nodegraph::NodeId const nodeId,
                                             nodegraph::PortType const portType,
                                             nodegraph::PortIndex const index) const {
    return portPosition(nodeId, portType, index);
}

QPointF zorvanNodeGeometry::captionPosition(nodegraph::NodeId const nodeId) const {
    QSize const s = size(nodeId);
    QFontMetricsF const metrics(labelFont());
    // Gives the baseline, not the top, that centres the text on the box: with ascent 16, descent 4
    // and height 34 it is 23, so the text spans 7 to 27.
    return QPointF(s.width() + kLabelGap, (metrics.ascent() + s.height() - metrics.descent()) / 2.0);
}

// Relative to the text's own baseline origin, not to the node; captionPosition supplies the
// offset.
QRectF zorvanNodeGeometry::captionRect(nodegraph::NodeId const nodeId) const {
    return QFontMetricsF(labelFont()).boundingRect(label(nodeId));
}

QPointF zorvanNodeGeometry::widgetPosition(nodegraph::NodeId const) const {
    return QPointF(0, 0);
}

QRect zorvanNodeGeometry::resizeHandleRect(nodegraph::NodeId const nodeId) const {
    QSize const s = size(nodeId);
    // The 7 by 7 square in the lower right corner, starting at (93, 27) on a box of 100 by 34.
    return QRect(s.width() - 7, s.height() - 7, 7, 7);
}

}  // namespace nodegraph
