/*
 * Runs a native OpenGL window that shows one drawable together with a background, a grid, axes and
 * overlay numbers. Expose, resize and setting changes lead to renderNow, which makes the context
 * current, creating it on first use, then paints and swaps. Each paint starts with
 * updateProjection, whose matrix, clip distances and orthographic flag are then shared by drawing,
 * depth tests and the world-to-screen mapping. The eye is the orbit camera unless a view camera is
 * set, which then takes over view, lens and clip range.
 */
#include "viewport/ogl_view.h"

#include <QElapsedTimer>
#include <QExposeEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QResizeEvent>
#include <QSurfaceFormat>
#include <QWheelEvent>
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "viewport/axes.h"
#include "viewport/background_plane.h"
#include "viewport/grid_plane.h"
#include "viewport/profile_log.h"

namespace zorvan3DView {

int OGLView::m_mouse_action = 2;

namespace {

// m * (x, y, z, w) for a matrix in column order.
void transformColumn(const float* m, const float in[4], float out[4]) {
    // Element (r, c) is at m[4 * c + r]. The two arrays must differ, since in is still read while
    // out is written.
    for (int r = 0; r < 4; ++r) {
        out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * in[3];
    }
}

int roundHalfAway(double v) {
    return static_cast<int>(std::lround(v));
}

}  // namespace

OGLView::OGLView(QWidget*) : camera_(this) {
    setSurfaceType(QSurface::OpenGLSurface);
    QSurfaceFormat format;
    format.setDepthBufferSize(24);
    setFormat(format);
    camera_.lookAt(Vector3<float>{2.6f, 1.95f, 2.6f}, Vector3<float>{0.0f, 0.0f, 0.0f});
    connect(&camera_, &OrbitCamera::animationTimeWasChanged, this, &OGLView::redraw);
    items_.push_back(std::make_unique<BackgroundPlane>());
    items_.push_back(std::make_unique<GridPlane>());
    items_.push_back(std::make_unique<Axes>());
    setFlags(Qt::FramelessWindowHint);
}

OGLView::~OGLView() {
    // GL objects of the items and the atlas go to the context while it is still current.
    if (context_ != nullptr && handle() != nullptr) {
        context_->makeCurrent(this);
    }
    // Released by hand because members are otherwise destroyed after this body, when the context
    // is no longer current.
    numbers_.reset();
    while (!items_.empty()) {
        items_.pop_back();
    }
    m_drawable.reset();
    if (context_ != nullptr) {
        context_->doneCurrent();
    }
}

bool OGLView::initOpenGL() {
    if (context_ != nullptr) {
        return context_->makeCurrent(this);
    }
    auto* context = new QOpenGLContext(this);
    context->setFormat(requestedFormat());
    if (!context->create() || !context->makeCurrent(this)) {
        // No GL here (for example the offscreen platform without an X server): try again later.
        delete context;
        return false;
    }
    // Kept only once both steps succeeded, so a failed attempt leaves context_ null and the next
    // call starts afresh.
    context_ = context;
    initializeGL();
    return true;
}

void OGLView::initializeGL() {
    if (glInitialized_) {
        return;
    }
    initializeOpenGLFunctions();
    glShadeModel(GL_SMOOTH);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // What to track is chosen before tracking is enabled, so no other material component picks up
    // the current colour. From then on glColor sets ambient and diffuse, as the model drawer's
    // group colours require.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glClearColor(0.6f, 0.6f, 0.6f, 1.0f);
    glClearStencil(0);
    glClearDepth(1.0);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_POINT_SMOOTH);

    const GLfloat ambient[] = {0.2f, 0.2f, 0.2f, 1.0f};
    const GLfloat diffuse[] = {0.8f, 0.8f, 0.8f, 1.0f};
    const GLfloat specular[] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat position[] = {10.0f, 10.0f, 10.0f, 0.0f};
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    // GL transforms a light position by the model-view matrix in force at this call. With identity
    // loaded and w of 0 it becomes a direction fixed to the eye, so the light turns with the
    // camera.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHT0);
    glShadeModel(GL_SMOOTH);

    for (const auto& item : items_) {
        item->init(this, this);
    }
    numbers_ = std::make_unique<OverlayNumbers>(this, QColor(121, 251, 253), QColor(46, 46, 46),
                                                QStringLiteral("0123456789"));
    glInitialized_ = true;
}

void OGLView::renderNow() {
    if (!isExposed() || !initOpenGL()) {
        return;
    }
    paintGL();
    context_->swapBuffers(this);
}

void OGLView::resizeGL(int w, int h) {
    if (height() <= 0) {
        return;
    }
    const qreal dpr = devicePixelRatio();
    // Qt sizes are logical and GL wants pixels: a width of 800 at a ratio of 1.5 becomes 1200.
    glViewport(0, 0, static_cast<int>(w * dpr), static_cast<int>(h * dpr));
    updateProjection();
    renderNow();
}

void OGLView::setViewport(int x, int y, int w, int h) {
    glViewport(x, y, w, h);
    updateProjection();
}

bool OGLView::event(QEvent* event) {
    if (event->type() == QEvent::UpdateRequest) {
        drawRequestedFrame();
        return true;
    }
    return QWindow::event(event);
}

void OGLView::exposeEvent(QExposeEvent*) {
    renderNow();
}

void OGLView::resizeEvent(QResizeEvent* event) {
    QWindow::resizeEvent(event);
    if (handle() == nullptr) {
        return;
    }
    if (initOpenGL()) {
        resizeGL(width(), height());
    }
}

void OGLView::showEvent(QShowEvent* event) {
    QWindow::showEvent(event);
}

void OGLView::hideEvent(QHideEvent* event) {
    QWindow::hideEvent(event);
}

// Visibility also affects the clip planes, because updateProjection widens the depth range only
// for a visible grid.
void OGLView::showHideGrid(bool showFlag) {
    for (const auto& item : items_) {
        if (item->getType() == IRenderable::Grid) {
            item->setVisible(showFlag);
        }
    }
    renderNow();
}

bool OGLView::isGridVisible() const {
    const IRenderable* grid = firstGrid();
    return grid != nullptr && grid->isVisible();
}

IRenderable* OGLView::firstGrid() const {
    for (const auto& item : items_) {
        if (item->getType() == IRenderable::Grid) {
            return item.get();
        }
    }
    return nullptr;
}

// Null both when there is no drawable and when it is not an IRenderable; callers treat the two
// alike.
IRenderable* OGLView::renderableDrawable() const {
    return dynamic_cast<IRenderable*>(m_drawable.get());
}

Matrix4<float> OGLView::currentViewMatrix() const {
    return viewCamera_ ? viewCameraMatrix_ : camera_.viewMatrix();
}

void OGLView::setupMatrices() {
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection_);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(currentViewMatrix().data());
}

void OGLView::renderSceneItems(IRenderable::RenderableType type) {
    for (const auto& item : items_) {
        if (item->getType() == type) {
            // Loaded again for each item, so a matrix changed by one does not shift the next. This
            // also leaves model-view mode selected, which drawing code that pushes a matrix
            // depends on.
            setupMatrices();
            item->render(this);
        }
    }
}

void OGLView::paintGL() {
    statistics_.frameStart();
    QElapsedTimer elapsed;
    elapsed.start();
    updateProjection();
    for (const auto& item : items_) {
        item->prepare(this);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderSceneItems(IRenderable::Background);

    if (IRenderable* drawable = renderableDrawable()) {
        setupMatrices();
        drawable->render(this);
        renderSceneItems(IRenderable::Grid);
        renderSceneCameras();
        renderSceneLights();
        renderGuide();
        // Either bit turns the overlay on. Depth is read back after the scene but before the
        // overlay, so numbers are tested against the scene and not against other overlay parts.
        if ((displayMode_ & (0x4 | 0x8)) != 0) {
            const Vector2<float> sizes = getSizes();
            depthWidth_ = static_cast<int>(sizes.x);
            depthHeight_ = static_cast<int>(sizes.y);
            depthSnapshot_.resize(static_cast<size_t>(depthWidth_) * static_cast<size_t>(depthHeight_));
            // A float depth takes 4 bytes, so rows come without padding and lie depthWidth_ values
            // apart.
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glReadPixels(0, 0, depthWidth_, depthHeight_, GL_DEPTH_COMPONENT, GL_FLOAT,
                         depthSnapshot_.data());
            glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
            glDisable(GL_LIGHTING);
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            setupMatrices();
            overlay_.beginDraw(this);
            drawable->renderOverlay(this);
            overlay_.endDraw();
            glPopAttrib();
        } else {
            // With an empty snapshot numberVisible accepts every position.
            depthSnapshot_.clear();
        }
    } else {
        renderSceneItems(IRenderable::Grid);
        renderSceneCameras();
        renderSceneLights();
        renderGuide();
        depthSnapshot_.clear();
    }

    // Lets foreground items cover the scene whatever its depth; the snapshot is already in memory
    // and keeps its values.
    glClear(GL_DEPTH_BUFFER_BIT);
    renderSceneItems(IRenderable::Foreground);
    if (profile::logFile() != nullptr) {
        // Waits for the GPU so that the time includes the drawing, and only while a log is open
        // because the wait stalls the pipeline. Nanoseconds over 1e6 give milliseconds.
        glFinish();
        profileLog("paint", static_cast<double>(elapsed.nsecsElapsed()) / 1e6);
    }
    statistics_.frameEnd();
    ++framesDrawn_;
    emit statisticsReportWasChanged(statistics_.generateReport());
}

void OGLView::updateProjection() {
    const Vector2<float> sizes = getSizes();
    // Below one pixel there is no usable aspect, so the last projection stays in force.
    if (sizes.x < 1.0f || sizes.y < 1.0f) {
        return;
    }
    const float aspect = sizes.x / sizes.y;
    float fov = camera_.fieldOfView();
    float tanV = std::tan(fov * kDegToRad / 2.0f);
    float tanH = tanV * aspect;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    if (viewCamera_) {
        // The camera's frame has to fit whole inside the window. For orthowidth 4, gate 1 and
        // window aspect 2, the half height is 2 and the half width grows to 4; for gate 2 and
        // aspect 1, the half width stays 2 and the half height grows from 1 to 2.
        const float gate = std::max(1e-4f, viewCamera_->aspect);
        if (viewCamera_->ortho) {
            halfWidth = viewCamera_->orthowidth / 2.0f;
            if (gate <= aspect) {
                halfHeight = halfWidth / gate;
                halfWidth = halfHeight * aspect;
            } else {
                halfHeight = halfWidth / aspect;
            }
            tanH = 0.0f;
            tanV = 0.0f;
        } else {
            // The tangent to the frame's side edge. Aperture 36 and focal 18 give 1; with gate 1.5
            // in a window of aspect 2, tanV is 0.667 and tanH 1.333.
            const float t = (viewCamera_->aperture / 2.0f) / std::max(1e-4f, viewCamera_->focal);
            if (gate <= aspect) {
                tanV = t / gate;
                tanH = tanV * aspect;
            } else {
                tanH = t;
                tanV = t / aspect;
            }
            // Back to degrees, because the matrix below is built from fov.
            fov = 2.0f * std::atan(tanV) / kDegToRad;
        }
    }
    tanHalfFov_[0] = tanH;
    tanHalfFov_[1] = tanV;

    const Matrix4<float> view = currentViewMatrix();
    float minDepth = FLT_MAX;
    float maxDepth = 0.0f;
    auto widen = [&](const Vector3<float>& p) {
        // The view matrix's third row gives eye z, negative ahead of the camera, so its negation
        // is the distance in front. Points behind give negative values and leave maxDepth alone.
        const float d = -(view[2] * p.x + view[6] * p.y + view[10] * p.z + view[14]);
        minDepth = std::min(minDepth, d);
        maxDepth = std::max(maxDepth, d);
    };
    Vector3<float> lo;
    Vector3<float> hi;
    if (const IRenderable* drawable = renderableDrawable();
        drawable != nullptr && drawable->getBounds(lo, hi)) {
        for (int corner = 0; corner < 8; ++corner) {
            // The bits of corner choose lo or hi per axis: 5 takes hi.x, lo.y and hi.z.
            widen({(corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z});
        }
    }
    widenBySceneIcons(view, minDepth, maxDepth);
    const float tanFov = std::tan(fov * kDegToRad / 2.0f);
    if (const IRenderable* grid = firstGrid(); grid != nullptr && grid->isVisible()) {
        const Vector3<float> eye = getCameraPosition();
        // g is the tangent of half the view's diagonal, so 1 / sqrt(g * g + 1) is the cosine at
        // the view's corners. The plane y = 0 is at least |eye.y| away, which bounds its visible
        // depth from below: fov 90, aspect 1 and eye.y 2 give about 1.155.
        const float g = tanFov * std::sqrt(aspect * aspect + 1.0f);
        const float b = std::fabs(eye.y) / std::sqrt(g * g + 1.0f);
        minDepth = std::min(minDepth, b);
        maxDepth = std::max(maxDepth, GridPlane::fadeDistance(eye, getCameraDistance()));
    }
    float nearDistance = camera_.nearPlane();
    float farDistance = camera_.farPlane();
    // Depths 10 to 100 become planes at about 9.8 and 102, a small margin on both sides. If
    // something reaches the eye or lies behind it, near stops at a ten-thousandth of far, which
    // keeps it positive. With nothing ahead, the orbit camera's planes stay.
    if (maxDepth > 0.0f) {
        farDistance = 1.02f * maxDepth;
        nearDistance = std::max(farDistance * 1e-4f, minDepth / 1.02f);
    }
    ortho_ = false;
    std::fill(projection_, projection_ + 16, 0.0f);
    if (viewCamera_) {
        float cn = std::max(0.0f, viewCamera_->nearClip);
        float cf = std::max(cn + 1e-4f, viewCamera_->farClip);
        if (maxDepth > 0.0f) {
            const float n = std::max(cn, nearDistance);
            const float f = std::min(cf, farDistance);
            // The camera's clip range is narrowed to the fitted one where they overlap: 0.1 to
            // 1000 against 9.8 to 102 gives 9.8 to 102. Without overlap the camera's own range
            // stays.
            if (f > n) {
                cn = n;
                cf = f;
            }
        }
        // Perspective divides by distance and needs a near plane above zero; an orthographic one
        // may start at 0.
        nearDistance = viewCamera_->ortho ? cn : std::max(cf * 1e-4f, cn);
        farDistance = cf;
        ortho_ = viewCamera_->ortho;
    }
    near_ = nearDistance;
    far_ = farDistance;
    if (ortho_) {
        projection_[0] = 1.0f / halfWidth;
        projection_[5] = 1.0f / halfHeight;
        projection_[10] = -2.0f / (farDistance - nearDistance);
        projection_[14] = -(farDistance + nearDistance) / (farDistance - nearDistance);
        projection_[15] = 1.0f;
        return;
    }
    projection_[0] = 1.0f / (aspect * tanFov);
    projection_[5] = 1.0f / tanFov;
    projection_[10] = -(farDistance + nearDistance) / (farDistance - nearDistance);
    // Puts the eye distance into w, so after the divide depth runs from -1 at near to 1 at far.
    projection_[11] = -1.0f;
    projection_[14] = -2.0f * farDistance * nearDistance / (farDistance - nearDistance);
}

// Changes projection_ alone, and the next updateProjection that gets past its size check replaces
// it.
void OGLView::setFrustum(float fovY, float aspect, float nearDistance, float farDistance) {
    const float top = nearDistance * std::tan(fovY * kDegToRad / 2.0f);
    const float right = top * aspect;
    setFrustum(-right, right, -top, top, nearDistance, farDistance);
}

void OGLView::setFrustum(float left, float right, float bottom, float top, float nearDistance,
                         float farDistance) {
    std::fill(projection_, projection_ + 16, 0.0f);
    projection_[0] = 2.0f * nearDistance / (right - left);
    projection_[5] = 2.0f * nearDistance / (top - bottom);
    projection_[8] = (right + left) / (right - left);
    projection_[9] = (top + bottom) / (top - bottom);
    projection_[10] = -(farDistance + nearDistance) / (farDistance - nearDistance);
    projection_[11] = -1.0f;
    projection_[14] = -2.0f * farDistance * nearDistance / (farDistance - nearDistance);
}

// Undoes the projection's depth mapping, from -1..1 back to eye distance. In perspective with near
// 1 and far 100, -1 gives 1, 0 gives about 1.98 and 1 gives 100.
float OGLView::linearDepth(float d) const {
    if (ortho_) {
        return near_ + (far_ - near_) * (d + 1.0f) / 2.0f;
    }
    return 2.0f * far_ * near_ / (far_ + near_ - d * (far_ - near_));
}

bool OGLView::numberVisible(float x, float y, float ndcDepth) const {
    if (depthSnapshot_.empty()) {
        return true;
    }
    const int c = static_cast<int>(std::floor(x));
    // GL rows start at the bottom while y counts down from the top: in 600 rows, y of 0.5 is row
    // 599.
    const int r = depthHeight_ - 1 - static_cast<int>(std::floor(y));
    if (c < 0 || r < 0 || c >= depthWidth_ || r >= depthHeight_) {
        return false;
    }
    // The farthest of the 3 by 3 pixels around the point decides, so a number at a silhouette is
    // not hidden by the nearer edge beside it. A value of 1 means untouched background.
    float largest = 0.0f;
    for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
            const int cc = std::clamp(c + dc, 0, depthWidth_ - 1);
            const int rr = std::clamp(r + dr, 0, depthHeight_ - 1);
            largest = std::max(largest, depthSnapshot_[static_cast<size_t>(rr) * depthWidth_ + cc]);
        }
    }
    if (largest >= 1.0f) {
        return true;
    }
    // Compared as distances because perspective depth is not linear. The 1 percent slack keeps a
    // number on its own surface visible: a surface at 10 hides what lies beyond 10.1.
    return 1.01f * linearDepth(2.0f * largest - 1.0f) >= linearDepth(ndcDepth);
}

Vector3<float> OGLView::worldToScreen(const Vector3<float>& p) const {
    const float in[4] = {p.x, p.y, p.z, 1.0f};
    float eye[4];
    float clip[4];
    transformColumn(currentViewMatrix().data(), in, eye);
    transformColumn(projection_, eye, clip);
    // A point level with the eye cannot be divided and yields all zeros. Points behind the eye do
    // get a position, so drawNumber rejects them itself.
    if (std::fabs(clip[3]) < 1e-5f) {
        return {0.0f, 0.0f, 0.0f};
    }
    const float w = static_cast<float>(width());
    const float h = static_cast<float>(height());
    return {(clip[0] / clip[3] + 1.0f) * w / 2.0f, (1.0f - clip[1] / clip[3]) * h / 2.0f, clip[2] / clip[3]};
}

Vector3<float> OGLView::screenToWorld(const Vector3<float>&) const {
    return {0.0f, 0.0f, 0.0f};
}

Vector2<float> OGLView::getSizes() const {
    const qreal dpr = devicePixelRatio();
    return {static_cast<float>(width() * dpr), static_cast<float>(height() * dpr)};
}

float OGLView::getDevicePixelRatio() const {
    return static_cast<float>(devicePixelRatio());
}

// Projection times view, returned in row order with element (r, c) at 4 * r + c, unlike the column
// order of both inputs.
Matrix4<float> OGLView::getMVM() const {
    const Matrix4<float> view = currentViewMatrix();
    Matrix4<float> result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += projection_[k * 4 + r] * view[c * 4 + k];
            }
            result[r * 4 + c] = sum;
        }
    }
    return result;
}

Matrix4<float> OGLView::getModelMatrix() const {
    Matrix4<float> result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            result[r * 4 + c] = projection_[c * 4 + r];
        }
    }
    return result;
}

Vector3<float> OGLView::getCameraPosition() const {
    if (viewCamera_) {
        return {viewCamera_->matrix[12], viewCamera_->matrix[13], viewCamera_->matrix[14]};
    }
    return camera_.position();
}

float OGLView::getCameraDistance() const {
    if (viewCamera_) {
        // A view camera has no orbit target, so its distance to the world origin is used, kept
        // above zero.
        return std::max(0.001f, getCameraPosition().length());
    }
    return camera_.distance();
}

void OGLView::drawNumber(unsigned long n, const Vector3<float>& p) const {
    if (!numbers_) {
        return;
    }
    const float in[4] = {p.x, p.y, p.z, 1.0f};
    float eye[4];
    float clip[4];
    transformColumn(currentViewMatrix().data(), in, eye);
    transformColumn(projection_, eye, clip);
    // Drops points behind the eye and points outside the near and far planes.
    if (clip[3] <= 1e-5f || std::fabs(clip[2] / clip[3]) > 1.0f) {
        return;
    }
    const Vector3<float> s = worldToScreen(p);
    const float dpr = getDevicePixelRatio();
    const float x = s.x * dpr;
    const float y = s.y * dpr;
    if (numberVisible(x, y, clip[2] / clip[3])) {
        numbers_->draw(this, n, x, y);
    }
}

void OGLView::setDisplayMode(int mode) {
    displayMode_ = mode;
    renderNow();
}

QImage OGLView::grabFrame() {
    // Gives a null image without a context or an exposed window; it does not create a context.
    if (context_ == nullptr || !isExposed() || !context_->makeCurrent(this)) {
        return {};
    }
    paintGL();
    const qreal dpr = devicePixelRatio();
    const int w = roundHalfAway(width() * dpr);
    const int h = roundHalfAway(height() * dpr);
    QImage image(w, h, QImage::Format_RGBA8888);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Read before the swap, after which the back buffer's content is undefined. Rows arrive bottom
    // first, hence the mirroring below.
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    context_->swapBuffers(this);
    image = image.mirrored();
    image.setDevicePixelRatio(dpr);
    return image;
}

}  // namespace zorvan3DView
