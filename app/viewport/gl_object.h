// The viewport's drawable of the engine's cooked geometry. setNodes fetches the
// geometry of the display nodes through the C API into draw-ready lists per part,
// placed in the world by their object's transform; the GPU side uploads and draws them.
#pragma once

#include <zorvan.h>

#include <QHash>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "viewport/drawable.h"
#include "viewport/material.h"
#include "viewport/material_renderer.h"
#include "viewport/renderable.h"

class QOpenGLShaderProgram;

namespace zorvan3DView {

class GLObject : public IDrawable, public zorvan3DView::IRenderable, protected QOpenGLFunctions {
public:
    // One attribute of one part; owner -1 (and no data) when absent.
    struct Attr {
        std::vector<float> data;
        int tupleSize = 0;
        int owner = -1;

        bool present() const { return owner >= 0; }
        // The element to read for this owner; -1 when there is none.
        int index(int vertex, int point, int primitive) const;
    };

    struct Vertex {
        float position[3];
        float normal[3];
        float color[4];
        float uv[2];
    };

    struct PointVertex {
        float position[3];
        float color[4];
    };

    struct BatchFace {
        int first = 0;
        int count = 0;
        float centroid[3] = {0.0f, 0.0f, 0.0f};
        // The box of the face's texture coordinates (zero without "uv").
        float uvMin[2] = {0.0f, 0.0f};
        float uvMax[2] = {0.0f, 0.0f};
    };

    struct MaterialBatch {
        QString material;
        int first = 0;
        int count = 0;
        std::vector<BatchFace> faces;
    };

    // The CPU form of one part, waiting for upload.
    struct PartData {
        std::vector<Vertex> vertices;
        std::vector<PointVertex> points;
        // Faces without material first, then each batch's range.
        std::vector<unsigned> triangles;
        std::vector<MaterialBatch> batches;
        std::vector<unsigned> edges;
        std::vector<unsigned> lines;
        std::vector<unsigned> pointIndices;
        std::vector<PointVertex> splineVertices;
        std::vector<unsigned> splineIndices;
        std::vector<PointVertex> normalLines;
        bool pointColors = false;
        bool hasColor = false;
        bool hasVertices = false;
        bool hasUV = false;
        // The object's world matrix, OpenGL column order.
        float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    };

    // Which faces of a batch of a transparent material can show fragments in each of its two passes,
    // found at its first draw with the material.
    struct BatchPasses {
        bool classified = false;
        bool allOpaque = true;  // every face can show opaque fragments: the batch's range is drawn
        GLuint opaqueIbo = 0;   // otherwise the indices of the faces that can
        int opaqueCount = 0;
        std::vector<bool> translucent;  // per face of the batch: it can show translucent fragments
    };

    // One uploaded part.
    struct GLPart {
        std::vector<MaterialBatch> batches;
        std::vector<BatchPasses> passes;  // per batch
        // The triangle indices of a part with batches, kept for the sorted translucent pass.
        std::vector<unsigned> batchIndices;
        GLuint vbo = 0;
        GLuint pointVbo = 0;
        GLuint ibo = 0;
        GLuint splineVbo = 0;
        GLuint splineIbo = 0;
        int splineIndexCount = 0;
        GLuint normalVbo = 0;
        int normalVertexCount = 0;
        int triFirst = 0;
        int triCount = 0;
        int edgeFirst = 0;
        int edgeCount = 0;
        int lineFirst = 0;
        int lineCount = 0;
        int pointFirst = 0;
        int pointCount = 0;
        int vertexCount = 0;
        int pointVertexCount = 0;
        bool pointColors = false;
        bool hasColor = false;
        bool hasVertices = false;
        bool hasUV = false;
        float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    };

    // One face of a transparent material, queued for the sorted pass.
    struct TransparentFace {
        const GLPart* part = nullptr;
        const Material* material = nullptr;
        int first = 0;  // the face's range in the part's triangle list
        int count = 0;
        float depth = 0.0f;  // eye-space z of the face's centroid
    };

    explicit GLObject(unsigned sessionId);
    ~GLObject() override;

    void setNode(int node) override;
    void setNodes(const std::vector<int>& nodes) override;
    void setMaterials(const QHash<QString, Material>& materials);

    RenderableType getType() const override { return Geometry; }
    bool getBounds(zorvan3DView::Vector3<float>& min, zorvan3DView::Vector3<float>& max) const override;
    void render(zorvan3DView::IViewport* view) override;
    // Point and primitive numbers, inside the view's overlay pass.
    void renderOverlay(zorvan3DView::IViewport* view) override;
    // The filled triangles alone, for the depth buffer.
    void renderSurfaceDepth(zorvan3DView::IViewport* view) override;

    // The world matrix of the object that contains the node (column order); identity when none.
    void objectMatrix(int node, float* out16) const;

    Attr readAttr(int node, const ZV_PartInfo& part, const char* name, ZV_AttributeOwner owner) const;
    // The first owner among vertex, point, primitive and detail that has the attribute.
    Attr findAttr(int node, const ZV_PartInfo& part, const char* name) const;
    // One material name per element of the string attribute "sop_materialpath"; empty when unusable.
    std::vector<QString> readMaterialPaths(int node, int part, ZV_AttributeOwner owner) const;

    void fetchPart(int node, const ZV_PartInfo& part, const QString& defaultMaterial);
    void fetchMesh(int node, const ZV_PartInfo& part, const std::vector<float>& positions, const Attr& n,
                   const Attr& cd, const Attr& alpha, const Attr& uv, const QString& defaultMaterial,
                   PartData& data);
    // The face walk of fetchMesh over fetched counts and vertex list.
    void buildFaces(const std::vector<int>& counts, const std::vector<int>& vertexList,
                    const std::vector<float>& positions, const Attr& n, const Attr& cd, const Attr& alpha,
                    const Attr& uv, const std::vector<QString>& primitiveMaterials,
                    const QString& partMaterial, PartData& data);
    void fetchCurves(int node, const ZV_PartInfo& part, const std::vector<float>& positions, const Attr& cd,
                     const Attr& alpha, PartData& data);
    // The polylines of linear curves over fetched counts and vertex list.
    void buildPolylines(const std::vector<int>& curveCounts, const std::vector<int>& vertexList, bool closed,
                        const std::vector<float>& positions, const Attr& cd, const Attr& alpha,
                        PartData& data);
    void fetchSplines(int node, const ZV_PartInfo& part, const ZV_CurveInfo& curves,
                      const std::vector<int>& curveCounts, const std::vector<int>& vertexList,
                      const std::vector<float>& positions, const Attr& cd, const Attr& alpha, PartData& data);

    static void fillColor(float* out4, const Attr& cd, const Attr& alpha, int vertex, int point,
                          int primitive);
    static void addNormal(std::vector<PointVertex>& lines, const float* position, const float* normal);

    const std::vector<PartData>& parts() const { return m_parts; }
    bool uploadPending() const { return m_uploadPending; }
    const std::vector<float>& pointPositions() const { return m_pointPositions; }
    const std::vector<float>& primitiveCentroids() const { return m_primitiveCentroids; }
    const QHash<QString, Material>& materials() const { return m_materials; }

private:
    // Binds the object to the current context and uploads pending parts; true when there is something to
    // draw.
    bool prepareRender();
    void upload();
    void releaseGL();
    bool ensureCurveProgram();
    void renderSplines(const GLPart& part, zorvan3DView::IViewport* view);
    void ensureUVTexture();
    // Draws the part's batches through their materials and queues the faces of transparent ones.
    void renderMaterialBatches(GLPart& part, std::vector<TransparentFace>& transparent);
    void classifyPasses(const GLPart& part, const MaterialBatch& batch, const Material& material,
                        BatchPasses& passes);
    // Forgets every batch's passes (deleting their buffers): the materials changed.
    void dropPasses();
    // Blends the queued faces back to front.
    void renderTransparentMaterials(const std::vector<TransparentFace>& faces);

    unsigned m_sessionId;
    std::vector<PartData> m_parts;
    bool m_uploadPending = false;
    std::vector<GLPart> m_glParts;
    GLuint m_uvTexture = 0;
    QHash<QString, Material> m_materials;
    bool m_materialsChanged = false;
    std::unique_ptr<MaterialRenderer> m_materialRenderer;
    // The faces queued for the sorted translucent pass of a frame, their depth keys in sorted
    // order with the sort's working space, and the indices of a run of them drawn in one call;
    // kept from frame to frame for their capacity.
    std::vector<TransparentFace> m_transparent;
    std::vector<uint64_t> m_depthKeys;
    std::vector<uint64_t> m_depthScratch;
    std::vector<unsigned> m_runIndices;
    std::unique_ptr<QOpenGLShaderProgram> m_curveProgram;
    bool m_curveProgramFailed = false;
    std::vector<float> m_pointPositions;
    std::vector<float> m_primitiveCentroids;
    bool m_hasBounds = false;
    zorvan3DView::Vector3<float> m_boundsMin;
    zorvan3DView::Vector3<float> m_boundsMax;
    QPointer<QOpenGLContext> m_context;
};

static_assert(sizeof(GLObject::Vertex) == 48);
static_assert(sizeof(GLObject::PointVertex) == 28);

}  // namespace zorvan3DView
