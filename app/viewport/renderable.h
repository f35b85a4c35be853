// The interfaces between the viewport window and what it draws: IRenderable items,
// and IViewport, what an item may ask of the window while it draws.
#pragma once

#include "viewport/render_statistics.h"
#include "viewport/view_math.h"

class QOpenGLFunctions;

namespace zorvan3DView {

// The display-mode bit word.
enum DisplayMode : int {
    DisplayWireframe = 0x1,
    DisplayPoints = 0x2,
    DisplayPointNumbers = 0x4,
    DisplayPrimitiveNumbers = 0x8,
    DisplayUVTexture = 0x10,
    DisplayNormals = 0x20,
};

class IViewport;

class IRenderable {
public:
    enum RenderableType { Foreground = 0, Background = 1, Grid = 2, Geometry = 3 };

    virtual ~IRenderable() = default;
    virtual RenderableType getType() const = 0;
    virtual void init(QOpenGLFunctions* gl, IViewport* view);
    virtual void setVisible(bool visible) { visible_ = visible; }
    virtual bool isVisible() const { return visible_; }
    virtual bool getBounds(Vector3<float>& min, Vector3<float>& max) const;
    // Per-frame preparation before the buffers are cleared.
    virtual void prepare(IViewport* view);
    virtual void render(IViewport* view) = 0;
    // 2D overlays such as point numbers.
    virtual void renderOverlay(IViewport* view);
    // Only what picking may hit, into the depth buffer.
    virtual void renderSurfaceDepth(IViewport* view) { render(view); }

private:
    bool visible_ = true;
};

class IViewport {
public:
    // Window position (logical pixels, top-left origin) and normalised depth of a world point.
    virtual Vector3<float> worldToScreen(const Vector3<float>& world) const = 0;
    virtual Vector3<float> screenToWorld(const Vector3<float>& screen) const = 0;
    // Width and height in device pixels.
    virtual Vector2<float> getSizes() const = 0;
    virtual float getDevicePixelRatio() const = 0;
    // Projection times view, row order.
    virtual Matrix4<float> getMVM() const = 0;
    // The projection, row order.
    virtual Matrix4<float> getModelMatrix() const = 0;
    virtual Vector3<float> getCameraPosition() const = 0;
    virtual float getCameraDistance() const = 0;
    // Draws n at p when p is visible; only inside renderOverlay.
    virtual void drawNumber(unsigned long n, const Vector3<float>& p) const = 0;
    virtual IRenderStatistics* getStatistics() = 0;
    virtual int getDisplayMode() const = 0;
    // Stores the word and renders a frame at once.
    virtual void setDisplayMode(int mode) = 0;

protected:
    ~IViewport() = default;
};

}  // namespace zorvan3DView
