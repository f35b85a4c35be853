#pragma once

// The editor's standard node look: gradient box, ports, caption, port texts, status
// picture, resize handle and validation badge, all from the node's own style.
#include <QIcon>

#include "nodeeditor/abstract_node_painter.h"

namespace nodegraph {

class DefaultNodePainter : public AbstractNodePainter {
public:
    explicit DefaultNodePainter(QIcon toolTipIcon);

    void paint(QPainter* painter, NodeGraphicsObject& ngo) const override;
    // Nothing lies beneath the default node.
    QRectF underlayRect(NodeGraphicsObject& ngo) const override;
    void paintUnderlay(QPainter* painter, NodeGraphicsObject& ngo) const override;

    void drawNodeRect(QPainter* painter, NodeGraphicsObject& ngo) const;
    void drawConnectionPoints(QPainter* painter, NodeGraphicsObject& ngo) const;
    void drawFilledConnectionPoints(QPainter* painter, NodeGraphicsObject& ngo) const;
    void drawNodeCaption(QPainter* painter, NodeGraphicsObject& ngo) const;
    void drawEntryLabels(QPainter* painter, NodeGraphicsObject& ngo) const;
    void drawProcessingIndicator(QPainter* painter, NodeGraphicsObject& ngo) const;
    void drawResizeRect(QPainter* painter, NodeGraphicsObject& ngo) const;
    void drawValidationIcon(QPainter* painter, NodeGraphicsObject& ngo) const;

private:
    QIcon toolTipIcon_;
};

}  // namespace nodegraph
