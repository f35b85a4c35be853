// The 2D drawing state around overlay drawing: a device-pixel orthographic projection
// (y upward), no depth test, 2D texturing and alpha blending.
#pragma once

namespace zorvan3DView {

class IViewport;

class Overlay {
public:
    virtual ~Overlay() = default;

    // Nothing when the viewport is null.
    void beginDraw(const IViewport* viewport);
    // Restores depth testing and both matrices; the projection stays the selected matrix mode.
    void endDraw();
};

}  // namespace zorvan3DView
