// Draws one loaded ObjModel with the fixed-function pipeline: each group in its material's
// diffuse colour (or the default colour) under the drawer's translation, rotation and scale.
// Uses buffer objects when the driver lists them, else the model's arrays in client memory.
#pragma once

#include <QColor>
#include <array>
#include <vector>

#include "viewport/obj_model.h"
#include "viewport/renderable.h"

class QOpenGLFunctions;

namespace zorvan3DView {

class ObjModelDrawer : public IRenderable {
public:
    // The model is not owned and must outlive the drawer; null throws std::runtime_error.
    explicit ObjModelDrawer(const ObjModel* model);
    ~ObjModelDrawer() override;
    ObjModelDrawer(const ObjModelDrawer&) = delete;
    ObjModelDrawer& operator=(const ObjModelDrawer&) = delete;

    RenderableType getType() const override { return Geometry; }
    void init(QOpenGLFunctions* gl, IViewport* view) override;
    void render(IViewport* view) override;

    // Only the colour's red, green and blue are used.
    void setDefaultColor(const QColor& color);
    void setDefaultPosition(const Vector3<float>& position) { defaultPosition_ = position; }
    void setDefaultRotation(const Vector3<float>& degrees) { defaultRotation_ = degrees; }
    void setDefaultScale(float scale) { defaultScale_ = scale; }

    bool usesBuffers() const { return vboCreated_; }
    bool shaderReady() const { return shaderReady_; }
    const std::array<float, 4>& defaultDiffuse() const { return defaultMaterial_.diffuse; }

private:
    struct DefaultMaterial {
        std::array<float, 4> ambient{0.9f, 0.9f, 0.9f, 1.0f};
        std::array<float, 4> diffuse{1.0f, 0.9f, 0.2f, 1.0f};
        std::array<float, 4> specular{1.0f, 1.0f, 1.0f, 1.0f};
        float shininess = 128.0f;
    };

    void createVertexBufferObjects();
    bool initShaders();
    bool createShaderPrograms();
    void drawObjWithVbo(IViewport* view);
    void drawObj(IViewport* view);
    void applyTransform() const;
    void applyGroupColor(int group) const;

    const ObjModel* model_;
    bool initialized_ = false;
    bool vboSupported_ = false;
    bool vboCreated_ = false;
    unsigned int vertexBuffer_ = 0;
    std::vector<unsigned int> indexBuffers_;
    bool shaderSupported_ = false;
    bool shaderReady_ = false;
    unsigned int program_ = 0;
    DefaultMaterial defaultMaterial_;
    Vector3<float> defaultPosition_{};
    float defaultScale_ = 1.0f;
    Vector3<float> defaultRotation_{};
    QOpenGLFunctions* gl_ = nullptr;
};

}  // namespace zorvan3DView
