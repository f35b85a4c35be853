/*
 * Draws a small axes model with three letters in a corner of the view, using fixed-function
 * OpenGL. init creates the model drawer and the letter textures, and render does nothing until the
 * drawer exists. render sets up its own viewport and projection, draws the model and then the
 * letters through drawLabel, and puts the changed matrices and enable flags back.
 */
#include "viewport/axes.h"

#include <qopengl.h>
#include <QFont>

#include "viewport/common_resources.h"
#include "viewport/render_statistics.h"
#include "viewport/renderable.h"

namespace zorvan3DView {

Axes::Axes() = default;

Axes::~Axes() {
    labels_[Z].reset();
    labels_[Y].reset();
    labels_[X].reset();
    drawer_.reset();
}

void Axes::init(QOpenGLFunctions* gl, IViewport* view) {
    // The drawer is made once, even when the view or gl is null; the labels are built anew on each
    // call that has both.
    if (!drawer_) {
        drawer_ = std::make_unique<ObjModelDrawer>(&CommonResources::getInst().axesModel);
    }
    if (view == nullptr || gl == nullptr) {
        return;
    }
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(static_cast<int>(20.0f * view->getDevicePixelRatio()));
    const Qt::GlobalColor colours[3] = {Qt::red, Qt::green, Qt::blue};
    const QString letters[3] = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
    for (int i = 0; i < 3; ++i) {
        labels_[i] =
            std::make_unique<OverlayStaticLabel>(gl, letters[i], font, QColor(colours[i]), false, QColor());
    }
}

void Axes::render(IViewport* view) {
    if (view == nullptr || !drawer_) {
        return;
    }
    const auto sizes = view->getSizes();
    const int width = static_cast<int>(sizes.x);
    const int height = static_cast<int>(sizes.y);
    // Also keeps the aspect ratio below from dividing by a zero height.
    if (width == 0 || height == 0) {
        return;
    }
    ITimer* timer = view->getStatistics()->getTimer(IRenderStatistics::Gpu);
    timer->start();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    GLdouble modelView[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    // Elements 12 to 14 of the column-major matrix are its translation. Clearing them keeps the
    // gizmo at its own origin while the rotation still applies.
    modelView[12] = modelView[13] = modelView[14] = 0.0;
    glLoadMatrixd(modelView);

    // A view of 1000 by 800 gives a gizmo area of 150 by 120.
    glViewport(0, 0, static_cast<int>(0.15f * width), static_cast<int>(0.15f * height));
    glPushAttrib(GL_ENABLE_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The small viewport has the proportions of the whole view, so widening the horizontal range
    // by the same ratio keeps the axes undistorted.
    const double a = static_cast<double>(width) / height;
    glOrtho(-1.3 * a, 1.5 * a, -1.3, 1.5, -2.0, 20.0);
    glMatrixMode(GL_MODELVIEW);

    drawer_->render(view);
    glDisable(GL_LIGHTING);
    drawLabel(X, {1.2f, 0.0f, 0.0f});
    drawLabel(Y, {0.0f, 1.2f, 0.0f});
    drawLabel(Z, {0.0f, 0.0f, 1.2f});
    glEnable(GL_LIGHTING);

    glPopAttrib();
    // The viewport is not covered by GL_ENABLE_BIT, so it is set back to the full view by hand.
    glViewport(0, 0, width, height);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    timer->stop();
}

void Axes::drawLabel(AXE_LABEL_TYPE type, const Vector3<float>& p) const {
    const OverlayStaticLabel* label = labels_[type].get();
    const Texture* texture = label != nullptr ? label->texture() : nullptr;
    if (texture == nullptr || texture->size().height() < 2) {
        return;
    }
    const float a = static_cast<float>(texture->size().width()) / texture->size().height();
    if (a < 0.01f) {
        return;
    }
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // The first two rows of the rotation are the screen's right and up directions in model space.
    // Offsetting the corners along them keeps each letter facing the viewer.
    const float r[3] = {m[0], m[4], m[8]};
    const float u[3] = {m[1], m[5], m[9]};
    // Half the height for a half width of 0.25: a texture of 100 by 50 has a = 2 and k = 0.125, so
    // the letter is not stretched.
    const float k = 0.25f / a;
    auto corner = [&](float s, float t) {
        glVertex3f(p.x + s * r[0] + t * u[0], p.y + s * r[1] + t * u[1], p.z + s * r[2] + t * u[2]);
    };
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture->id());
    glBegin(GL_QUADS);
    glTexCoord2f(1.0f, 1.0f);
    corner(0.25f, -k);
    glTexCoord2f(0.0f, 1.0f);
    corner(-0.25f, -k);
    glTexCoord2f(0.0f, 0.0f);
    corner(-0.25f, k);
    glTexCoord2f(1.0f, 0.0f);
    corner(0.25f, k);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

}  // namespace zorvan3DView
