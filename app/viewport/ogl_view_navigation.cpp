// Mouse navigation, wheel zoom towards the cursor, picking and the guide of the viewport.
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "viewport/grid_plane.h"
#include "viewport/ogl_view.h"

namespace zorvan3DView {

namespace {

// Rounds to the nearest pixel, so that drag steps are differences of whole positions: 10.6 becomes
// 11, where a plain cast would give 10.
QPoint rounded(const QPointF& p) {
    return {static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y()))};
}

// Keeps the orbit distance above zero, because zoomCameraTo divides by it.
float clampDistance(float d) {
    return std::clamp(d, 0.01f, 100000.0f);
}

float clampOrthoWidth(float w) {
    return std::clamp(w, 0.0001f, 1000000.0f);
}

}  // namespace

// Either switch drops a click that is still half done, so a press made before it can't emit
// pointClicked on release.
void OGLView::setPickMode(bool on) {
    pickMode_ = on;
    pickPending_ = false;
    if (on) {
        setCursor(Qt::CrossCursor);
    } else {
        unsetCursor();
    }
}

void OGLView::mousePressEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        pressed_ = true;
        // The action is latched at the press, so changing m_mouse_action during a drag takes
        // effect only with the next one.
        dragAction_ = m_mouse_action;
        lastPos_ = rounded(event->position());
        if (pickMode_ && event->button() == Qt::LeftButton) {
            pressPos_ = event->position();
            pickPending_ = true;
        }
    } else if (event->button() == Qt::MiddleButton) {
        // A middle drag pans, whatever the mouse action of left drags.
        pressed_ = true;
        dragAction_ = 1;
        lastPos_ = rounded(event->position());
    }
    QWindow::mousePressEvent(event);
}

void OGLView::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_) {
        const QPoint pos = rounded(event->position());
        switch (dragAction_) {
            case 2:
                rotateCamera(pos.x(), pos.y());
                break;
            case 1:
                panCamera(pos.x(), pos.y());
                break;
            case 0:
                zoomCamera(pos.y());
                break;
            default:
                break;
        }
        // Must follow the switch: the handlers measure their step from the previous lastPos_.
        lastPos_ = pos;
        navigated();
    }
    QWindow::mouseMoveEvent(event);
}

void OGLView::mouseReleaseEvent(QMouseEvent* event) {
    if (pickMode_ && event->button() == Qt::LeftButton && pickPending_) {
        const QPointF pos = event->position();
        // A press and release count as a click only if the cursor moved at most 4 in |dx| + |dy|:
        // (2, 2) still picks, (3, 2) was a drag.
        if (std::fabs(pos.x() - pressPos_.x()) + std::fabs(pos.y() - pressPos_.y()) <= 4.0) {
            emit pointClicked(pos);
        }
    }
    pickPending_ = false;
    pressed_ = false;
    if (viewCameraPending_) {
        // The drag ends with its last step written.
        drawRequestedFrame();
    }
    QWindow::mouseReleaseEvent(event);
}

void OGLView::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 units for one notch of a common wheel, so a notch is one step; finer devices
    // give fractions.
    const float steps = static_cast<float>(event->angleDelta().y()) / 120.0f;
    zoomCameraTo(event->position(), steps);
    navigated();
    QWindow::wheelEvent(event);
}

// With a scene camera, several steps may come before the requested frame; each is copied at once,
// while the flag folds their signals into one.
void OGLView::navigated() {
    if (!viewCamera_) {
        renderNow();
        return;
    }
    copyNavigationToViewCamera();
    viewCameraPending_ = true;
    requestUpdate();
}

void OGLView::drawRequestedFrame() {
    const unsigned long framesBefore = framesDrawn_;
    if (viewCameraPending_) {
        // Cleared before the emit, so a receiver that gets back here doesn't send the same move
        // again.
        viewCameraPending_ = false;
        if (viewCamera_) {
            emit viewCameraMoved(*viewCamera_);
        }
    }
    // Receivers that refresh the view have drawn the frame already.
    if (framesDrawn_ == framesBefore) {
        renderNow();
    }
}

void OGLView::rotateCamera(int x, int y) {
    if (!pressed_) {
        return;
    }
    Vector3<float> angle = activeCamera().angle();
    angle.x += 0.2f * static_cast<float>(y - lastPos_.y());
    angle.y -= 0.2f * static_cast<float>(x - lastPos_.x());
    // Stops short of 90 on both sides, so the view can't tip over the vertical; angle.y may turn
    // without limit.
    angle.x = std::clamp(angle.x, -89.0f, 89.0f);
    activeCamera().rotateTo(angle);
}

void OGLView::panCamera(int x, int y) {
    if (!pressed_) {
        return;
    }
    activeCamera().shift(Vector2<float>{static_cast<float>(x - lastPos_.x()) / 150.0f,
                                        static_cast<float>(y - lastPos_.y()) / 150.0f});
}

void OGLView::zoomCamera(int y) {
    if (!pressed_) {
        return;
    }
    // Exponential, so equal drags give equal ratios: 40 pixels down divide the distance by 1.15
    // (10 becomes about 8.7), and 40 up restore it unless a clamp intervened.
    const float f = std::pow(1.15f, -static_cast<float>(y - lastPos_.y()) / 40.0f);
    // In a parallel projection the distance doesn't change the apparent size, so the width of the
    // view is scaled instead.
    if (orthoViewCamera()) {
        viewCamera_->orthowidth = clampOrthoWidth(viewCamera_->orthowidth * f);
        return;
    }
    activeCamera().setDistance(clampDistance(activeCamera().distance() * f));
}

float OGLView::zoomedDistance(float steps) const {
    return clampDistance(activeCamera().distance() * std::pow(1.15f, -steps));
}

void OGLView::zoomCameraDelta(float steps) {
    if (orthoViewCamera()) {
        viewCamera_->orthowidth = clampOrthoWidth(viewCamera_->orthowidth * std::pow(1.15f, -steps));
        return;
    }
    activeCamera().setDistance(zoomedDistance(steps));
}

// Zooming in scales both the distance and the target's offset from the pivot by k. With the
// direction unchanged, the eye approaches the pivot by the same ratio, so the pivot stays under
// the cursor. Zooming out changes only the distance and leaves the target alone.
void OGLView::zoomCameraTo(const QPointF& pos, float steps) {
    if (orthoViewCamera()) {
        zoomCameraDelta(steps);
        return;
    }
    OrbitCamera& camera = activeCamera();
    const float d0 = camera.distance();
    const float d1 = zoomedDistance(steps);
    if (steps <= 0.0f) {
        camera.setDistance(d1);
        return;
    }
    // Needs the camera before the move, since the pivot is found from the current eye and depth.
    const Vector3<float> p = zoomPivot(pos);
    // One step from distance 10 gives k of about 0.87; at the lower clamp d1 equals d0, k is 1 and
    // nothing moves.
    const float k = d1 / d0;
    const Vector3<float> t = camera.target();
    camera.setDistance(d1);
    camera.setTarget(p + (t - p) * k);
    // Records the moved eye, so the next wheel step at the same cursor position matches the cache
    // in zoomPivot and needs no new depth pass.
    pivotEye_ = camera.position();
}

Vector3<float> OGLView::cursorRay(const QPointF& pos) const {
    const float w = std::max(1.0f, static_cast<float>(width()));
    const float h = std::max(1.0f, static_cast<float>(height()));
    const Matrix4<float> v = currentViewMatrix();
    // The view matrix is column-major, so its rows, read here with stride 4, are the camera's
    // right, up and backward axes in world space.
    const Vector3<float> x{v[0], v[4], v[8]};
    const Vector3<float> y{v[1], v[5], v[9]};
    const Vector3<float> z{v[2], v[6], v[10]};
    // Maps the pixel to -1..1 and then to the slope at depth 1: x = 600 in a width of 800 gives
    // 0.5, times a half-angle tangent of 0.5 gives 0.25. The result isn't a unit vector.
    const float sx = (2.0f * static_cast<float>(pos.x()) / w - 1.0f) * tanHalfFov_[0];
    const float sy = (1.0f - 2.0f * static_cast<float>(pos.y()) / h) * tanHalfFov_[1];
    return x * sx + y * sy - z;
}

// Tries in turn the cached pivot, the drawn surface under the cursor, the plane y = 0 where the
// grid is visible and not yet faded, and a point at the orbit distance. The cache holds while the
// cursor moved less than one pixel and the eye stayed put.
Vector3<float> OGLView::zoomPivot(const QPointF& pos) {
    const Vector3<float> e = activeCamera().position();
    if (cachedPivot_ && std::fabs(pos.x() - pivotCursor_.x()) + std::fabs(pos.y() - pivotCursor_.y()) < 1.0 &&
        std::fabs(e.x - pivotEye_.x) < 1e-5f && std::fabs(e.y - pivotEye_.y) < 1e-5f &&
        std::fabs(e.z - pivotEye_.z) < 1e-5f) {
        return *cachedPivot_;
    }
    const Vector3<float> d = cursorRay(pos);
    const float dist = activeCamera().distance();
    Vector3<float> pivot;
    float depth = 1.0f;
    if (depthUnderCursor(pos, depth, false)) {
        // The depth buffer holds 0..1 while linearDepth takes -1..1, so 0.75 is passed as 0.5. As
        // the ray reaches depth 1, multiplying by the eye depth lands on the surface.
        pivot = e + d * linearDepth(2.0f * depth - 1.0f);
    } else {
        pivot = e + d * dist;
        if (const IRenderable* grid = firstGrid();
            grid != nullptr && grid->isVisible() && std::fabs(d.y) > 1e-6f) {
            // Solves e.y + t * d.y = 0: an eye at height 4 with d.y = -0.5 gives t = 8. A negative
            // t lies behind the eye.
            const float t = -e.y / d.y;
            if (t > 0.0f && GridPlane::fadeDistance(e, dist) > t * d.length()) {
                pivot = e + d * t;
            }
        }
    }
    cachedPivot_ = pivot;
    pivotCursor_ = pos;
    return pivot;
}

// Draws the drawable again into the depth buffer alone and reads one pixel back. It returns false
// when nothing can be drawn, when the position is outside the window or when no geometry covers
// the pixel; depth is meaningful only on true.
bool OGLView::depthUnderCursor(const QPointF& pos, float& depth, bool surfaceOnly) {
    IRenderable* drawable = renderableDrawable();
    if (drawable == nullptr || context_ == nullptr || !isExposed() || !context_->makeCurrent(this)) {
        return false;
    }
    updateProjection();
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glClear(GL_DEPTH_BUFFER_BIT);
    setupMatrices();
    if (surfaceOnly) {
        drawable->renderSurfaceDepth(this);
    } else {
        drawable->render(this);
    }
    // Restored before the range check below, so that no return leaves colour writes disabled for
    // the next frame.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const float r = getDevicePixelRatio();
    const Vector2<float> sizes = getSizes();
    const int px = static_cast<int>(static_cast<float>(pos.x()) * r);
    // OpenGL counts rows from the bottom. With height 600 and ratio 1, y = 0 gives py = 600 and
    // reads row 599, while y = 599 gives py = 1 and reads row 0.
    const int py = static_cast<int>(sizes.y - static_cast<float>(pos.y()) * r);
    if (px < 0 || py <= 0 || px >= static_cast<int>(sizes.x) || py > static_cast<int>(sizes.y)) {
        return false;
    }
    glReadPixels(px, py - 1, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    // A pixel still at the cleared depth of 1 was not covered by anything.
    return depth < 1.0f;
}

// Takes the surface point under the cursor, or else the point where the ray meets the plane y = 0.
// It fails for a parallel projection and for rays that run level with the plane or away from it.
bool OGLView::pickPoint(const QPointF& pos, Vector3<float>& out) {
    if (ortho_) {
        return false;
    }
    const Vector3<float> e = getCameraPosition();
    const Vector3<float> d = cursorRay(pos);
    float depth = 1.0f;
    if (depthUnderCursor(pos, depth, true)) {
        out = e + d * linearDepth(2.0f * depth - 1.0f);
        return true;
    }
    if (std::fabs(d.y) < 1e-6f) {
        return false;
    }
    const float t = -e.y / d.y;
    if (t <= 0.0f) {
        return false;
    }
    out = e + d * t;
    // Removes the rounding error left by the multiplication, so the point lies exactly on the
    // plane.
    out.y = 0.0f;
    return true;
}

bool OGLView::frameDisplayedGeometry() {
    const IRenderable* drawable = renderableDrawable();
    Vector3<float> lo;
    Vector3<float> hi;
    if (drawable == nullptr || !drawable->getBounds(lo, hi)) {
        return false;
    }
    const Vector3<float> centre = (lo + hi) * 0.5f;
    camera_.setTarget(centre);
    // The nearest eye on the current line of sight from which every corner of the box lies inside
    // the field of view, less a margin of 5 % on each side.
    const Vector2<float> sizes = getSizes();
    // A window without a usable size counts as square, which avoids a division by zero.
    const float aspect = sizes.x >= 1.0f && sizes.y >= 1.0f ? sizes.x / sizes.y : 1.0f;
    const float tanV = 0.95f * std::tan(camera_.fieldOfView() * kDegToRad / 2.0f);
    const float tanH = tanV * aspect;
    const Matrix4<float> m = camera_.viewMatrix();
    const Vector3<float> right{m[0], m[4], m[8]};
    const Vector3<float> up{m[1], m[5], m[9]};
    const Vector3<float> back{m[2], m[6], m[10]};
    float distance = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3<float> q = Vector3<float>{(corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y,
                                                (corner & 4) ? hi.z : lo.z} -
                                 centre;
        // A corner at eye distance D has depth D - back.q, so it fits sideways when D >= back.q +
        // |right.q| / tanH, and likewise upwards. For a box of half-size 1 seen straight on with
        // both tangents 0.475, that is 1 + 1 / 0.475, about 3.1.
        distance = std::max(
            distance, back.dot(q) + std::max(std::fabs(right.dot(q)) / tanH, std::fabs(up.dot(q)) / tanV));
    }
    // Bounds shrunk to a single point give 0; the old distance is then kept and only the target
    // moves.
    if (distance > 0.0f) {
        camera_.setDistance(clampDistance(distance));
    }
    cachedPivot_.reset();
    return true;
}

void OGLView::setGuide(Guide guide) {
    guide_.points = std::move(guide.points);
    guide_.primitives = std::move(guide.primitives);
    guide_.closed = std::move(guide.closed);
    renderNow();
}

void OGLView::renderGuide() {
    if (guide_.points.empty()) {
        return;
    }
    setupMatrices();
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth(2.0f);
    glColor3f(0.95f, 0.85f, 0.35f);
    const int count = static_cast<int>(guide_.points.size());
    // Indices outside the point list are skipped, so a bad entry shortens its line instead of
    // reading past the vector.
    auto vertex = [this, count](int i) {
        if (i >= 0 && i < count) {
            glVertex3f(guide_.points[i].x, guide_.points[i].y, guide_.points[i].z);
        }
    };
    for (size_t p = 0; p < guide_.primitives.size(); ++p) {
        const std::vector<int>& indices = guide_.primitives[p];
        // A loop needs at least three indices; with two it would only retrace the same segment.
        const bool closed = p < guide_.closed.size() && guide_.closed[p] && indices.size() >= 3;
        glBegin(closed ? GL_LINE_LOOP : GL_LINE_STRIP);
        for (int i : indices) {
            vertex(i);
        }
        glEnd();
    }
    // The wide translucent discs leave the depth buffer untouched; otherwise the smaller dots
    // drawn next at the same depth could fail the depth test against them.
    glDepthMask(GL_FALSE);
    glPointSize(9.0f);
    glColor4f(0.26f, 0.52f, 0.52f, 0.65f);
    glBegin(GL_POINTS);
    for (int i = 0; i < count; ++i) {
        vertex(i);
    }
    glEnd();
    glDepthMask(GL_TRUE);
    glPointSize(5.0f);
    glColor3f(0.475f, 0.984f, 0.992f);
    glBegin(GL_POINTS);
    for (int i = 0; i < count; ++i) {
        vertex(i);
    }
    glEnd();
    glPopAttrib();
}

}  // namespace zorvan3DView
