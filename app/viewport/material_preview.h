// The thumbnail of one material: a lit sphere of 160 x 160 pixels, rendered in a private
// offscreen OpenGL context with its own MaterialRenderer. Every call restores the context
// that was current before it.
#pragma once

#include <QColor>
#include <QHash>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPixmap>
#include <QString>
#include <memory>

#include "viewport/material.h"
#include "viewport/material_renderer.h"

namespace zorvan3DView {

class MaterialPreview {
public:
    static constexpr int kSize = 160;

    MaterialPreview();
    ~MaterialPreview();
    MaterialPreview(const MaterialPreview&) = delete;
    MaterialPreview& operator=(const MaterialPreview&) = delete;

    // Creates the context, the surface and the renderer once; a failure is not retried.
    bool initialize();
    void retainMaps(const QHash<QString, Material>& library);
    // The preview on the background colour; a null pixmap when it cannot be rendered.
    QPixmap render(const Material& material, const QColor& background);

private:
    QOpenGLContext m_context;
    QOffscreenSurface m_surface;
    std::unique_ptr<MaterialRenderer> m_renderer;
    bool m_failed = false;
};

}  // namespace zorvan3DView
