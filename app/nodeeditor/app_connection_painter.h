// A wire look of the application: a horizontal cubic with an arrowhead at its
// input. The scene keeps its default wire painter; this one is not installed.
#pragma once

#include "nodeeditor/abstract_connection_painter.h"

namespace nodegraph {

class zorvanConnectionPainter : public nodegraph::AbstractConnectionPainter {
public:
    void paint(QPainter* painter, nodegraph::ConnectionGraphicsObject const& cgo) const override;
    QPainterPath getPainterStroke(nodegraph::ConnectionGraphicsObject const& cgo) const override;

    QPainterPath createPath(nodegraph::ConnectionGraphicsObject const& cgo) const;

private:
    void drawArrow(QPainter* painter, nodegraph::ConnectionGraphicsObject const& cgo) const;
};

}  // namespace nodegraph
