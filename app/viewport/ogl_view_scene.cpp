// Scene camera and light icons of the viewport, and looking through a scene camera.
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "viewport/ogl_view.h"
#include "viewport/scene_icons.h"

namespace zorvan3DView {

namespace {

// Reads one column of a column-major 4x4 matrix as a unit vector, so that any scale in the matrix
// drops out. A column with squared length under 1e-5 comes back unscaled, which avoids a division
// by zero.
Vector3<float> axis(const float* m, int column) {
    const Vector3<float> a{m[4 * column], m[4 * column + 1], m[4 * column + 2]};
    const float squared = a.lengthSquared();
    return squared >= 1e-5f ? a / std::sqrt(squared) : a;
}

Vector3<float> translation(const float* m) {
    return {m[12], m[13], m[14]};
}

}  // namespace

// Changes the camera looked through, or ends the camera view when the optional is empty. The
// node's placement gives viewCameraMatrix_, and viewOrbit_ is then aimed to match, so that
// navigation starts from the same picture.
void OGLView::setViewCamera(std::optional<SceneCamera> camera) {
    if (viewCameraPending_) {
        if (camera && viewCamera_ && camera->nodeId == viewCamera_->nodeId) {
            // Its node is not written yet: the navigated placement is still the view's own.
            std::copy(viewCamera_->matrix, viewCamera_->matrix + 16, camera->matrix);
            camera->orthowidth = viewCamera_->orthowidth;
        } else if (viewCamera_) {
            // The camera left behind still gets its last placement, once this call is over.
            viewCameraPending_ = false;
            // The old camera is captured by value because viewCamera_ is replaced below. With this
            // as the context object, the call is dropped if the view is destroyed first.
            QTimer::singleShot(0, this, [this, left = *viewCamera_] { emit viewCameraMoved(left); });
        }
    }
    viewCamera_ = std::move(camera);
    cachedPivot_.reset();
    if (!viewCamera_) {
        // -1 stands for no aimed camera, so that choosing the same camera again aims the orbit
        // afresh.
        aimedCameraId_ = -1;
        return;
    }
    const float* m = viewCamera_->matrix;
    const Vector3<float> x = axis(m, 0);
    const Vector3<float> y = axis(m, 1);
    const Vector3<float> z = axis(m, 2);
    const Vector3<float> p = translation(m);
    const Vector3<float> rows[3] = {x, y, z};
    // A view matrix is the inverse of the placement. For unit, perpendicular axes that is the
    // transposed rotation with -axis.dot(p) as translation: a camera at (0, 0, 5) with unturned
    // axes gets -5 in element 14.
    for (int r = 0; r < 3; ++r) {
        viewCameraMatrix_[r] = rows[r].x;
        viewCameraMatrix_[4 + r] = rows[r].y;
        viewCameraMatrix_[8 + r] = rows[r].z;
        viewCameraMatrix_[12 + r] = -rows[r].dot(p);
        viewCameraMatrix_[4 * r + 3] = 0.0f;
    }
    viewCameraMatrix_[15] = 1.0f;

    const bool aimed = aimedCameraId_ == viewCamera_->nodeId;
    if (aimed) {
        // Where navigation left it: keep the navigated view exactly.
        const Vector3<float> eye = viewOrbit_.position();
        const Matrix4<float> v = viewOrbit_.viewMatrix();
        // The position tolerance grows with the eye's distance from the origin, and axis
        // components may differ by 0.001. Slight rounding in the stored placement then neither
        // shifts the view nor resets the orbit.
        bool same = (p - eye).length() <= 1e-4f * std::max(1.0f, eye.length());
        for (int r = 0; r < 3 && same; ++r) {
            same = std::fabs(rows[r].x - v[r]) <= 0.001f && std::fabs(rows[r].y - v[4 + r]) <= 0.001f &&
                   std::fabs(rows[r].z - v[8 + r]) <= 0.001f;
        }
        if (same) {
            viewCameraMatrix_ = v;
            return;
        }
    }
    float q = 0.0f;
    Vector3<float> lo;
    Vector3<float> hi;
    if (aimed && pivotDistance_ > 0.0f) {
        q = pivotDistance_;
    } else if (const IRenderable* drawable = renderableDrawable();
               drawable != nullptr && drawable->getBounds(lo, hi)) {
        // Depth of the bounds' centre along the viewing direction -z. Seen from (0, 0, 5) with
        // unturned axes, a centre at the origin gives 5; a centre behind the camera gives a
        // negative value.
        q = -z.dot((lo + hi) * 0.5f - p);
    }
    // The pivot has to lie in front of the eye. Without usable bounds a camera at (0, 0, 12) gets
    // 12, and one at the origin gets 5.
    if (q < 0.001f) {
        q = std::max(5.0f, p.length());
    }
    // Passing y as the up vector keeps the camera's roll, which the lookAt without it would level.
    viewOrbit_.lookAt(p, p - z * q, y);
    aimedCameraId_ = viewCamera_->nodeId;
    pivotDistance_ = q;
}

// Both ids are mapped, or setViewCamera would no longer recognise the camera the orbit is aimed
// at. newId must give the same answer both times it is asked about one id.
void OGLView::renumberViewCamera(const std::function<int(int)>& newId) {
    if (viewCamera_) {
        viewCamera_->nodeId = newId(viewCamera_->nodeId);
    }
    if (aimedCameraId_ >= 0) {
        aimedCameraId_ = newId(aimedCameraId_);
    }
}

void OGLView::applyNavigationToViewCamera() {
    if (!viewCamera_) {
        return;
    }
    copyNavigationToViewCamera();
    emit viewCameraMoved(*viewCamera_);
}

// The reverse of the matrix step in setViewCamera: the rows of the orbit's view matrix become the
// columns of the placement. Needs viewCamera_ to be set, and replaces any scale in its matrix by
// unit axes.
void OGLView::copyNavigationToViewCamera() {
    const Matrix4<float> v = viewOrbit_.viewMatrix();
    const Vector3<float> p = viewOrbit_.position();
    float* m = viewCamera_->matrix;
    for (int r = 0; r < 3; ++r) {
        m[4 * r] = v[r];
        m[4 * r + 1] = v[4 + r];
        m[4 * r + 2] = v[8 + r];
        m[4 * r + 3] = 0.0f;
    }
    m[12] = p.x;
    m[13] = p.y;
    m[14] = p.z;
    m[15] = 1.0f;
    viewCameraMatrix_ = v;
    // Remembered so that setViewCamera can put the pivot back at this distance.
    pivotDistance_ = viewOrbit_.distance();
}

void OGLView::widenBySceneIcons(const Matrix4<float>& view, float& minDepth, float& maxDepth) const {
    auto widen = [&](const float* m, float r) {
        // Minus the eye-space z of the icon's origin, so depth grows away from the eye. With an
        // unturned view from (0, 0, 5), an icon at the origin has d = 5, and r = 1.5 widens the
        // range to cover 3.5 to 6.5.
        const float d = -(view[2] * m[12] + view[6] * m[13] + view[10] * m[14] + view[14]);
        minDepth = std::min(minDepth, d - r);
        maxDepth = std::max(maxDepth, d + r);
    };
    for (const SceneCamera& camera : sceneCameras_) {
        // The camera looked through is left out here because renderSceneCameras does not draw it
        // either.
        if (camera.display && !(viewCamera_ && viewCamera_->nodeId == camera.nodeId)) {
            widen(camera.matrix, 1.5f * camera.iconscale + (camera.ortho ? camera.orthowidth : 0.0f));
        }
    }
    for (const SceneLight& light : sceneLights_) {
        if (light.display) {
            widen(light.matrix, 1.5f * light.iconscale + std::max(light.areaSize[0], light.areaSize[1]));
        }
    }
}

// Opens the state for line icons. Each caller must close it with glPopAttrib.
void OGLView::beginIconPass() {
    setupMatrices();
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth(1.0f);
}

// The points are in the icon's own space and are taken in pairs, one pair for each line segment.
void OGLView::drawIcon(const float* matrix, const std::vector<Vector3<float>>& lines) {
    glPushMatrix();
    glMultMatrixf(matrix);
    glBegin(GL_LINES);
    for (const Vector3<float>& p : lines) {
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
    glPopMatrix();
}

void OGLView::renderSceneCameras() {
    if (sceneCameras_.empty()) {
        return;
    }
    beginIconPass();
    IconLines lines;
    for (const SceneCamera& camera : sceneCameras_) {
        if (!camera.display || (viewCamera_ && viewCamera_->nodeId == camera.nodeId)) {
            continue;
        }
        lines.clear();
        appendCameraIcon(camera, lines);
        glColor3f(camera.color[0], camera.color[1], camera.color[2]);
        drawIcon(camera.matrix, lines);
    }
    // Matches the push in beginIconPass; the loop skips cameras with continue, so this is reached
    // whenever the pass was opened.
    glPopAttrib();
}

void OGLView::renderSceneLights() {
    if (sceneLights_.empty()) {
        return;
    }
    beginIconPass();
    IconLines lines;
    for (const SceneLight& light : sceneLights_) {
        if (!light.display) {
            continue;
        }
        lines.clear();
        appendLightIcon(light, lines);
        const std::array<float, 3> color = lightIconColor(light);
        glColor3f(color[0], color[1], color[2]);
        drawIcon(light.matrix, lines);
    }
    glPopAttrib();
}

}  // namespace zorvan3DView
