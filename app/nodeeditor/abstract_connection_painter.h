#pragma once

// Draws a wire and gives the outline used for hovering and hit tests.
#include <QPainterPath>

class QPainter;

namespace nodegraph {

class ConnectionGraphicsObject;

class AbstractConnectionPainter {
public:
    virtual ~AbstractConnectionPainter() = default;

    virtual void paint(QPainter* painter, ConnectionGraphicsObject const& cgo) const = 0;

    virtual QPainterPath getPainterStroke(ConnectionGraphicsObject const& cgo) const = 0;
};

}  // namespace nodegraph
