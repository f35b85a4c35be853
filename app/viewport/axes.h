// The orientation gizmo in the lower-left corner: the axes model with camera-facing "X", "Y"
// and "Z" letters, turning with the view but not moving with it.
#pragma once

#include <memory>

#include "viewport/obj_model_drawer.h"
#include "viewport/overlay_static_label.h"
#include "viewport/renderable.h"

namespace zorvan3DView {

class Axes : public IRenderable {
public:
    enum AXE_LABEL_TYPE { X = 0, Y = 1, Z = 2 };

    Axes();
    ~Axes() override;

    RenderableType getType() const override { return Foreground; }
    void init(QOpenGLFunctions* gl, IViewport* view) override;
    void render(IViewport* view) override;

private:
    void drawLabel(AXE_LABEL_TYPE type, const Vector3<float>& p) const;

    std::unique_ptr<ObjModelDrawer> drawer_;
    std::unique_ptr<OverlayStaticLabel> labels_[3];
};

}  // namespace zorvan3DView
