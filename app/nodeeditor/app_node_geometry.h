// The application's node geometry: a fixed 100 x 34 box with round ports just
// above and below it and the node's name to its right (above it for a subnetwork input).
#pragma once

#include <QFont>
#include <QHash>
#include <QString>

#include "nodeeditor/abstract_node_geometry.h"

class CommonDataModel;

namespace nodegraph {

class zorvanNodeGeometry : public nodegraph::AbstractNodeGeometry {
public:
    explicit zorvanNodeGeometry(nodegraph::AbstractGraphModel& graphModel);

    // The node model's label, or its caption when it has no application model.
    QString label(nodegraph::NodeId nodeId) const;

    QRectF boundingRect(nodegraph::NodeId const nodeId) const override;
    QSize size(nodegraph::NodeId const nodeId) const override;
    void recomputeSize(nodegraph::NodeId const nodeId) const override;
    QPointF portPosition(nodegraph::NodeId const nodeId, nodegraph::PortType const portType,
                         nodegraph::PortIndex const index) const override;
    QPointF portTextPosition(nodegraph::NodeId const nodeId, nodegraph::PortType const portType,
                             nodegraph::PortIndex const index) const override;
    QPointF captionPosition(nodegraph::NodeId const nodeId) const override;
    QRectF captionRect(nodegraph::NodeId const nodeId) const override;
    QPointF widgetPosition(nodegraph::NodeId const nodeId) const override;
    QRect resizeHandleRect(nodegraph::NodeId const nodeId) const override;

    // Where the node's name is drawn, with the text flags to draw it: left-aligned right of
    // the box and centred on its height, or, for a subnetwork input, which has no inputs
    // and whose long name would run over the inputs beside it, centred above the box and
    // wrapped to its place in that row.
    struct LabelPlace {
        QRectF rect;
        int flags = 0;
    };
    LabelPlace labelPlace(nodegraph::NodeId nodeId) const;
    // The place right of a box of that size.
    static LabelPlace besideBox(QSize boxSize);

    // The font of the node's name.
    static QFont labelFont();

private:
    bool labelAbove(nodegraph::NodeId nodeId) const;
    // The height of a name wrapped above the box; measured once per text.
    double wrappedLabelHeight(QString const& text) const;

    // The width of the label in the label font; measured once per text.
    double labelAdvance(nodegraph::NodeId nodeId) const;

    mutable QHash<QString, double> labelAdvances_;
    mutable QHash<QString, double> wrappedLabelHeights_;
};

// The node's application model, or null under another graph model or model class.
CommonDataModel* appNodeModel(nodegraph::AbstractGraphModel& graphModel, nodegraph::NodeId nodeId);

}  // namespace nodegraph
