#pragma once

namespace nodegraph {

// Where the status picture sits on a node.
struct ProcessingIconStyle {
    enum Position {
        BottomLeft = 0,
        BottomRight = 1,
    };

    // 1 is bottom right, any other value bottom left.
    int position = BottomRight;
    // Edge of the drawn picture.
    double size = 20.0;
    // Distance from the node's edges.
    double margin = 8.0;
    // Edge in pixels of the pixmap taken from the icon.
    int resolution = 64;
};

}  // namespace nodegraph
