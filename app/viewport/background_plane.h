// The full-window vertical grey gradient drawn first in every frame.
#pragma once

#include <QColor>

#include "viewport/renderable.h"

namespace zorvan3DView {

class BackgroundPlane : public IRenderable {
public:
    BackgroundPlane();

    RenderableType getType() const override { return Background; }
    void render(IViewport* view) override;

    void SetDepth(float depth) { depth_ = depth; }

private:
    float depth_ = 2000.0f;
    int rows_ = 1;
    int columns_ = 1;
    QColor topLeftColor_;
    QColor topRightColor_;
    QColor bottomRightColor_;
    QColor bottomLeftColor_;
    int mirrorMode_ = 3;  // bit 0: mirror every other column; bit 1: every other row
};

}  // namespace zorvan3DView
