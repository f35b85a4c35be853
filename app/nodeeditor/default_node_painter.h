#pragma once

// The editor's standard node look: gradient box, ports, caption, port texts, status
// picture, resize handle and validation badge, all from the node's own style.
#include <QIcon>

#include "nodeeditor/abstract_node_painter.h"
#include "nodeeditor/node_style.h"

namespace nodegraph {

class DefaultNodePainter : public AbstractNodePainter {
public:
    explicit DefaultNodePainter(QIcon toolTipIcon);

    void paint(QPainter* painter, NodeGraphicsObject& ngo) const override;
    // Nothing lies beneath the default node.
    QRectF underlayRect(NodeGraphicsObject& ngo) const override;
    void paintUnderlay(QPainter* painter, NodeGraphicsObject& ngo) const override;

private:
    // The steps of paint, in order, with the node's style built once per paint.
    void drawNodeRect(QPainter* painter, NodeGraphicsObject& ngo, NodeStyle const& style) const;
    void drawConnectionPoints(QPainter* painter, NodeGraphicsObject& ngo, NodeStyle const& style) const;
    void drawFilledConnectionPoints(QPainter* painter, NodeGraphicsObject& ngo, NodeStyle const& style) const;
    void drawNodeCaption(QPainter* painter, NodeGraphicsObject& ngo, NodeStyle const& style) const;
    void drawEntryLabels(QPainter* painter, NodeGraphicsObject& ngo, NodeStyle const& style) const;
    void drawProcessingIndicator(QPainter* painter, NodeGraphicsObject& ngo) const;
    void drawResizeRect(QPainter* painter, NodeGraphicsObject& ngo) const;
    void drawValidationIcon(QPainter* painter, NodeGraphicsObject& ngo, NodeStyle const& style) const;
    QIcon toolTipIcon_;
};

}  // namespace nodegraph
