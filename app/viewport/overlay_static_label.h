// One fixed text rasterised once into a texture (grid numbers, gizmo letters).
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <memory>

#include "viewport/texture.h"
#include "viewport/view_math.h"

class QOpenGLFunctions;

namespace zorvan3DView {

class IViewport;

class OverlayStaticLabel {
public:
    // The third colour is accepted and not used. Needs a current context.
    OverlayStaticLabel(QOpenGLFunctions* gl, const QString& text, const QFont& font, const QColor& textColor,
                       bool filled, const QColor& fillColor, const QColor& unused = QColor());

    // A window-space quad centred on p (logical pixels, top-left origin); nothing when p.z < 0.
    void draw(const IViewport* viewport, const Vector3<float>& p) const;
    const Texture* texture() const { return texture_.get(); }

private:
    std::unique_ptr<Texture> texture_;
};

}  // namespace zorvan3DView
