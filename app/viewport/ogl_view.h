// The 3D viewport window. This build has no renderer: the window draws nothing,
// grabs no frame and picks no point; it keeps its display bits, cameras and guide.
#pragma once

#include <QImage>
#include <QPointF>
#include <QWindow>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "viewport/drawable.h"
#include "viewport/view_types.h"

class QWidget;

namespace zorvan3DView {

class OGLView : public QWindow {
    Q_OBJECT

public:
    // Preview geometry: positions, primitives as point numbers, one closed flag per primitive.
    struct Guide {
        std::vector<std::array<float, 3>> positions;
        std::vector<std::vector<int>> primitives;
        std::vector<bool> closed;
    };

    explicit OGLView(QWidget* parent = nullptr);

    void setDrawable(std::shared_ptr<IDrawable> drawable) { drawable_ = std::move(drawable); }
    void renderNow();
    // The last rendered frame; null without a renderer.
    QImage grabFrame();
    void setPickMode(bool on);
    bool pickMode() const { return pickMode_; }
    // The world point under a window point; false when nothing is hit.
    bool pickPoint(const QPointF& point, Vector3<float>& world);
    QPointF worldToScreen(const Vector3<float>& world) const;
    void setGuide(Guide guide);
    const Guide& guide() const { return guide_; }
    void showHideGrid(bool show) { gridShown_ = show; }
    int getDisplayMode() const { return displayMode_; }
    void setDisplayMode(int mode);
    void setSceneCameras(std::vector<SceneCamera> cameras) { sceneCameras_ = std::move(cameras); }
    void setViewCamera(std::optional<SceneCamera> camera) { viewCamera_ = std::move(camera); }
    std::vector<SceneLight>& sceneLights() { return sceneLights_; }
    OrbitCamera& camera() { return camera_; }

signals:
    void viewCameraMoved(const zorvan3DView::SceneCamera& camera);
    void pointClicked(QPointF point);

private:
    std::shared_ptr<IDrawable> drawable_;
    Guide guide_;
    std::vector<SceneCamera> sceneCameras_;
    std::optional<SceneCamera> viewCamera_;
    std::vector<SceneLight> sceneLights_;
    OrbitCamera camera_;
    int displayMode_ = 0;
    bool gridShown_ = true;
    bool pickMode_ = false;
};

}  // namespace zorvan3DView
