// The ground grid on the XZ plane: adaptive line spacing that fades toward the horizon, drawn
// by a GLSL program on one quad, with flat number labels along the X and Z axes. A fixed line
// grid without labels takes its place when the program cannot be built.
#pragma once

#include <QString>
#include <map>
#include <memory>

#include "viewport/overlay_static_label.h"
#include "viewport/renderable.h"

class QOpenGLShaderProgram;

namespace zorvan3DView {

class GridPlane : public IRenderable {
public:
    enum LabelAxis { AxisX = 0, AxisZ = 1 };

    // The per-frame view parameters.
    struct View {
        float cameraPosition[3] = {0.0f, 0.0f, 0.0f};
        float height = 0.0f;  // max(|camera y|, camera distance)
        float fadeEnd = 0.0f;
        float step = 0.0f;
        float levelFrac = 0.0f;
        float labelSize = 0.0f;
        float labelStep = 0.0f;
    };

    GridPlane();
    ~GridPlane() override;

    RenderableType getType() const override { return Grid; }
    void init(QOpenGLFunctions* gl, IViewport* view) override;
    void prepare(IViewport* view) override;
    void render(IViewport* view) override;

    static View viewParams(const Vector3<float>& cameraPosition, float cameraDistance);
    static View viewParams(const IViewport* view);
    // max(12 max(|position y|, distance), 20): how far the grid reaches.
    static float fadeDistance(const Vector3<float>& cameraPosition, float cameraDistance);
    // The grid's own fade at a world point; labels below 0.01 are not used.
    static float labelFade(const View& view, float x, float y, float z);
    // The cached label of the text on the axis, created when asked and possible.
    OverlayStaticLabel* label(LabelAxis axis, const QString& text, bool create);
    bool ensureProgram();
    bool programFailed() const { return programFailed_; }

private:
    template <typename Visit>
    static void forEachLabel(const View& view, Visit visit);
    void renderLabels(const View& view);
    void renderLines();

    float lineSpacing_ = 1.0f;
    QOpenGLShaderProgram* program_ = nullptr;
    bool programFailed_ = false;
    QOpenGLFunctions* functions_ = nullptr;
    std::map<QString, std::unique_ptr<OverlayStaticLabel>> labels_[2];
};

}  // namespace zorvan3DView
