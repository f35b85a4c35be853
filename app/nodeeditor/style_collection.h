/*
 * Gives the editor one shared set of styles, read by const reference and replaced whole through
 * the setters.
 */
#pragma once

// The process-wide styles in force; made on first use, setters copy.
#include "nodeeditor/connection_style.h"
#include "nodeeditor/graphics_view_style.h"
#include "nodeeditor/node_style.h"

namespace nodegraph {

class StyleCollection {
public:
    static NodeStyle const& nodeStyle();
    static ConnectionStyle const& connectionStyle();
    static GraphicsViewStyle const& flowViewStyle();

    static void setNodeStyle(NodeStyle style);
    static void setConnectionStyle(ConnectionStyle style);
    static void setGraphicsViewStyle(GraphicsViewStyle style);

    static StyleCollection& instance();

private:
    StyleCollection() = default;

    // Default construction loads the compiled-in node style, so the first use of any style also
    // reads the resources.
    NodeStyle nodeStyle_;
    ConnectionStyle connectionStyle_;
    GraphicsViewStyle flowViewStyle_;
};

}  // namespace nodegraph
