/*
 * Draws a material on a sphere into an offscreen framebuffer, using fixed-function matrices and
 * immediate mode, and reads the result back as a pixmap. render creates the context and the
 * renderer on first use through initialize, while retainMaps does nothing until they exist. Work
 * in the private context is enclosed by a RestoreContext, which is made before makeCurrent so that
 * early returns restore the caller's context too.
 */
#include "viewport/material_preview.h"

#include <QImage>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLVersionFunctionsFactory>
#include <QSurfaceFormat>
#include <cmath>

namespace zorvan3DView {

namespace {

// Makes the context that was current at construction current again on its surface, or
// releases the preview context when there was none.
class RestoreContext {
public:
    // Must be constructed before the preview context is made current, since it records whatever is
    // current at that moment.
    explicit RestoreContext(QOpenGLContext& own)
        : own_(own),
          previous_(QOpenGLContext::currentContext()),
          surface_(previous_ != nullptr ? previous_->surface() : nullptr) {}
    ~RestoreContext() {
        if (previous_ != nullptr) {
            previous_->makeCurrent(surface_);
        } else if (QOpenGLContext::currentContext() == &own_) {
            own_.doneCurrent();
        }
    }
    RestoreContext(const RestoreContext&) = delete;
    RestoreContext& operator=(const RestoreContext&) = delete;

private:
    QOpenGLContext& own_;
    // Declared before surface_, whose initializer reads it.
    QOpenGLContext* previous_;
    QSurface* surface_;
};

// The unit sphere in 32 bands of 48 columns, outward faces counter-clockwise; t runs from 0 at the
// bottom pole to 1 at the top.
void drawPreviewSphere(QOpenGLFunctions_2_1* gl) {
    constexpr int kBands = 32;
    constexpr int kColumns = 48;
    constexpr double kPi = 3.14159265358979323846;
    for (int b = 0; b < kBands; ++b) {
        gl->glBegin(GL_TRIANGLE_STRIP);
        // The last column repeats the first position with s = 1 instead of 0, so the texture
        // closes at the seam and does not run backwards across it.
        for (int i = 0; i <= kColumns; ++i) {
            const double s = static_cast<double>(i) / kColumns;
            const double theta = s * 2.0 * kPi;
            // The upper ring comes first; the reverse order would flip the winding, and culling
            // would then keep the wrong half.
            for (const int ring : {b + 1, b}) {
                const double t = static_cast<double>(ring) / kBands;
                const double phi = (t - 0.5) * kPi;
                const float x = static_cast<float>(std::cos(theta) * std::cos(phi));
                const float y = static_cast<float>(std::sin(phi));
                const float z = static_cast<float>(-std::sin(theta) * std::cos(phi));
                gl->glTexCoord2f(static_cast<float>(s), static_cast<float>(t));
                // On a unit sphere the position is also the normal.
                gl->glNormal3f(x, y, z);
                gl->glVertex3f(x, y, z);
            }
        }
        gl->glEnd();
    }
}

}  // namespace

MaterialPreview::MaterialPreview() = default;

// The renderer deletes its textures only while its own context is current, so it is destroyed here
// and not left to the member destructors.
MaterialPreview::~MaterialPreview() {
    if (m_renderer) {
        RestoreContext restore(m_context);
        m_context.makeCurrent(&m_surface);
        m_renderer.reset();
    }
}

bool MaterialPreview::initialize() {
    if (m_renderer) {
        return true;
    }
    if (m_failed) {
        return false;
    }
    QSurfaceFormat format;
    format.setVersion(2, 1);
    // No depth buffer is needed: the sphere is convex, and culling selects which half is drawn.
    format.setDepthBufferSize(0);
    m_context.setFormat(format);
    if (!m_context.create()) {
        m_failed = true;
        return false;
    }
    // The surface takes the format the context actually received, which may differ from the
    // requested one.
    m_surface.setFormat(m_context.format());
    m_surface.create();
    RestoreContext restore(m_context);
    if (!m_context.makeCurrent(&m_surface)) {
        m_failed = true;
        return false;
    }
    auto renderer = std::make_unique<MaterialRenderer>(512);
    if (!renderer->ensureProgram()) {
        m_failed = true;
        return false;
    }
    // Stored only once its program is built, so a non-null m_renderer can be used without another
    // check.
    m_renderer = std::move(renderer);
    return true;
}

void MaterialPreview::retainMaps(const QHash<QString, Material>& library) {
    if (!m_renderer) {
        return;
    }
    // Without the context current, the renderer's retainMaps would return and keep its textures.
    RestoreContext restore(m_context);
    if (m_context.makeCurrent(&m_surface)) {
        m_renderer->retainMaps(library);
    }
}

QPixmap MaterialPreview::render(const Material& material, const QColor& background) {
    if (!initialize()) {
        return {};
    }
    RestoreContext restore(m_context);
    if (!m_context.makeCurrent(&m_surface)) {
        return {};
    }
    auto* gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(&m_context);
    if (gl == nullptr || !gl->initializeOpenGLFunctions()) {
        return {};
    }
    // Declared after the guard and so destroyed before it, while the preview context is still
    // current.
    QOpenGLFramebufferObject target(kSize, kSize, QOpenGLFramebufferObject::NoAttachment, GL_TEXTURE_2D);
    if (!target.isValid() || !target.bind()) {
        return {};
    }
    gl->glViewport(0, 0, kSize, kSize);
    gl->glClearColor(background.redF(), background.greenF(), background.blueF(), 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glEnable(GL_BLEND);
    // The target's alpha stays 1.
    gl->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    gl->glEnable(GL_CULL_FACE);
    gl->glMatrixMode(GL_PROJECTION);
    gl->glLoadIdentity();
    // The half-width is 0.31 at distance 1. A unit sphere 4.1 away has an outline at 1 / sqrt(4.1²
    // - 1), about 0.25, so it covers some 81% of the width, or 130 of 160 pixels.
    gl->glFrustum(-0.31, 0.31, -0.31, 0.31, 1.0, 10.0);
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glLoadIdentity();
    gl->glTranslatef(0.0f, 0.0f, -4.1f);
    // Tips the top pole away from the eye and the bottom pole towards it.
    gl->glRotatef(-18.0f, 1.0f, 0.0f, 0.0f);

    // Asked before bind because it may load textures, which changes the binding of the active
    // unit.
    const bool transparent = m_renderer->isTransparent(material, true);
    m_renderer->bind(material, true, MaterialRenderer::Pass::All);
    if (transparent) {
        // The far half first, then the near half over it.
        gl->glCullFace(GL_FRONT);
        drawPreviewSphere(gl);
    }
    gl->glCullFace(GL_BACK);
    drawPreviewSphere(gl);
    m_renderer->release();
    const QImage image = target.toImage();
    target.release();
    return QPixmap::fromImage(image);
}

}  // namespace zorvan3DView
