// The 3D viewport: a native OpenGL window that owns the context, the orbit camera, the fixed
// scene items (background, grid, axes) and the scene drawable, and renders synchronously on
// the GUI thread. Without a usable context it makes no GL call and draws nothing.
#pragma once

#include <QImage>
#include <QOpenGLFunctions>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QWindow>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "viewport/drawable.h"
#include "viewport/orbit_camera.h"
#include "viewport/overlay.h"
#include "viewport/overlay_numbers.h"
#include "viewport/render_statistics.h"
#include "viewport/renderable.h"
#include "viewport/view_types.h"

class QOpenGLContext;
class QWidget;

namespace zorvan3DView {

class OGLView : public QWindow, public QOpenGLFunctions, public IViewport {
    Q_OBJECT

public:
    // Points and polylines drawn over the scene (the draw-polyline tool's preview), world space.
    struct Guide {
        std::vector<Vector3<float>> points;
        std::vector<std::vector<int>> primitives;  // indices into points, in drawing order
        std::vector<bool> closed;                  // entries beyond the end count as open
    };

    // The argument is not used: the window has no parent.
    explicit OGLView(QWidget* parent = nullptr);
    ~OGLView() override;

    // One frame when the window is exposed and a context can be made current.
    void renderNow();
    // The frame as drawn now, device pixels, top row first; null without a context or exposure.
    QImage grabFrame();
    bool isGridVisible() const;

    OrbitCamera& camera() { return camera_; }
    // The scene's cameras and lights, drawn as wire icons; replaced wholesale, no frame is rendered.
    void setSceneCameras(std::vector<SceneCamera> cameras) { sceneCameras_ = std::move(cameras); }
    std::vector<SceneLight>& sceneLights() { return sceneLights_; }
    // Starts, updates or stops looking through a scene camera; no frame is rendered. The same
    // camera where navigation left it keeps the navigated view.
    void setViewCamera(std::optional<SceneCamera> camera);
    const std::optional<SceneCamera>& viewCamera() const { return viewCamera_; }
    // The camera looked through, where navigation left it, follows a renumbering of the engine's
    // nodes: newId gives the id of an old one, -1 when gone.
    void renumberViewCamera(const std::function<int(int)>& newId);
    // The camera that navigation moves: the one looking through the scene camera, or the main one.
    OrbitCamera& activeCamera() { return viewCamera_ ? viewOrbit_ : camera_; }
    const OrbitCamera& activeCamera() const { return viewCamera_ ? viewOrbit_ : camera_; }
    float pivotDistance() const { return pivotDistance_; }
    // The view matrix of the frame: the scene camera's while one is looked through.
    Matrix4<float> currentViewMatrix() const;
    // Copies the navigation camera into the looked-through scene camera and emits viewCameraMoved.
    // Mouse and wheel navigation copy at once but emit at the next frame, once for all the steps
    // before it, and at the release of the drag.
    void applyNavigationToViewCamera();

    // Navigation and picking.
    void setPickMode(bool on);
    bool pickMode() const { return pickMode_; }
    void rotateCamera(int x, int y);
    void panCamera(int x, int y);
    void zoomCamera(int y);
    void zoomCameraTo(const QPointF& pos, float steps);
    void zoomCameraDelta(float steps);
    float zoomedDistance(float steps) const;
    Vector3<float> zoomPivot(const QPointF& pos);
    // The world direction from the eye through pos, reaching eye depth 1.
    Vector3<float> cursorRay(const QPointF& pos) const;
    bool depthUnderCursor(const QPointF& pos, float& depth, bool surfaceOnly);
    bool pickPoint(const QPointF& pos, Vector3<float>& out);
    // Aims the main orbit camera at the displayed geometry, keeping its direction: the target goes to
    // the centre of the drawable's bounds and the eye as near as the whole box fits into the view.
    // False, and nothing changes, without bounds. No frame is rendered.
    bool frameDisplayedGeometry();
    void setGuide(Guide guide);
    const Guide& guide() const { return guide_; }
    static int mouseAction() { return m_mouse_action; }

    // Projection.
    void updateProjection();
    void setFrustum(float fovY, float aspect, float nearDistance, float farDistance);
    void setFrustum(float left, float right, float bottom, float top, float nearDistance, float farDistance);
    void setViewport(int x, int y, int w, int h);
    const float* projection() const { return projection_; }
    float nearDistance() const { return near_; }
    float farDistance() const { return far_; }
    // Eye-space distance of a normalised device depth under the current projection.
    float linearDepth(float d) const;
    // Whether a number at device pixel (x, y) with that depth is in front of the last depth snapshot.
    bool numberVisible(float x, float y, float ndcDepth) const;

    // IViewport.
    Vector3<float> worldToScreen(const Vector3<float>& world) const override;
    Vector3<float> screenToWorld(const Vector3<float>& screen) const override;
    Vector2<float> getSizes() const override;
    float getDevicePixelRatio() const override;
    Matrix4<float> getMVM() const override;
    Matrix4<float> getModelMatrix() const override;
    Vector3<float> getCameraPosition() const override;
    float getCameraDistance() const override;
    void drawNumber(unsigned long n, const Vector3<float>& p) const override;
    IRenderStatistics* getStatistics() override { return &statistics_; }
    int getDisplayMode() const override { return displayMode_; }
    void setDisplayMode(int mode) override;

    // The scene drawable; empty until the main window sets it.
    std::shared_ptr<IDrawable> m_drawable;

signals:
    void statisticsReportWasChanged(QString repStr);
    void pointClicked(QPointF point);
    void viewCameraMoved(const zorvan3DView::SceneCamera& camera);

public slots:
    void setMouseActionToZoom() { m_mouse_action = 0; }
    void setMouseActionToPan() { m_mouse_action = 1; }
    void setMouseActionToRotate() { m_mouse_action = 2; }
    void redraw() { renderNow(); }
    void showHideGrid(bool showFlag);

protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Makes the context current, creating it (and running initializeGL) when there is none.
    bool initOpenGL();
    void initializeGL();
    void resizeGL(int w, int h);
    void paintGL();
    void setupMatrices();
    void renderSceneItems(IRenderable::RenderableType type);
    void renderGuide();
    void renderSceneCameras();
    void renderSceneLights();
    // Loads the matrices and the line state shared by the icon passes; pops with glPopAttrib.
    void beginIconPass();
    void drawIcon(const float* matrix, const std::vector<Vector3<float>>& lines);
    // Widens the eye-space depth range by the icons of the shown cameras and lights.
    void widenBySceneIcons(const Matrix4<float>& view, float& minDepth, float& maxDepth) const;
    bool orthoViewCamera() const { return viewCamera_ && viewCamera_->ortho; }
    void copyNavigationToViewCamera();
    // After a navigation step: a frame now, or, while a scene camera is looked through, a frame
    // requested for the step's write-back.
    void navigated();
    // A requested frame: the pending write-back of the scene camera first, then the frame unless
    // its receivers drew one.
    void drawRequestedFrame();
    IRenderable* renderableDrawable() const;
    IRenderable* firstGrid() const;

    static int m_mouse_action;  // 0 zoom, 1 pan, 2 rotate

    QPoint lastPos_;
    bool pressed_ = false;
    int dragAction_ = 2;  // the action of the drag in progress, as m_mouse_action
    bool pickMode_ = false;
    Guide guide_;
    QPointF pressPos_;
    bool pickPending_ = false;
    OrbitCamera camera_;
    float projection_[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool glInitialized_ = false;
    int displayMode_ = 0;
    std::vector<std::unique_ptr<IRenderable>> items_;
    Overlay overlay_;
    RenderStatistics statistics_;
    std::unique_ptr<OverlayNumbers> numbers_;
    std::vector<float> depthSnapshot_;
    int depthWidth_ = 0;
    int depthHeight_ = 0;
    float near_ = 0.1f;
    float far_ = 50.0f;
    bool ortho_ = false;
    float tanHalfFov_[2] = {0.5f, 0.5f};
    std::vector<SceneCamera> sceneCameras_;
    std::vector<SceneLight> sceneLights_;
    std::optional<SceneCamera> viewCamera_;
    Matrix4<float> viewCameraMatrix_;
    OrbitCamera viewOrbit_;
    int aimedCameraId_ = -1;
    float pivotDistance_ = 0.0f;
    std::optional<Vector3<float>> cachedPivot_;
    QPointF pivotCursor_;
    Vector3<float> pivotEye_;
    QOpenGLContext* context_ = nullptr;
    bool viewCameraPending_ = false;  // navigation moved the scene camera; viewCameraMoved not emitted yet
    unsigned long framesDrawn_ = 0;
};

}  // namespace zorvan3DView
