// The GPU side of GLObject: upload of the fetched parts into buffers, drawing under the display
// modes, material batches with transparent faces blended back to front, spline samples through a
// small shader, the depth-only pass and the number overlay.
#include <QImage>
#include <QOpenGLShaderProgram>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "viewport/depth_order.h"
#include "viewport/gl_object.h"
#include "viewport/profile_log.h"
#include "viewport/uv_grid_image.h"

namespace zorvan3DView {

namespace {

// u_useColor is 0 or 1, so mix picks either the uniform colour or the colour of the vertex.
// Attributes 0 and 1 are tied to the two inputs in ensureCurveProgram.
const char* const curveVertexShader =
    "#version 120\n"
    "attribute vec3 a_position;\n"
    "attribute vec4 a_color;\n"
    "uniform mat4 u_mvp;\n"
    "uniform vec4 u_color;\n"
    "uniform float u_useColor;\n"
    "varying vec4 v_color;\n"
    "void main()\n"
    "{\n"
    "    v_color = mix(u_color, a_color, u_useColor);\n"
    "    gl_Position = u_mvp * vec4(a_position, 1.0);\n"
    "}\n";

const char* const curveFragmentShader =
    "#version 120\n"
    "varying vec4 v_color;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = v_color;\n"
    "}\n";

// The colour of edges, lines and curves of parts without "Cd" and "Alpha".
constexpr float kLineColor[3] = {0.773f, 0.773f, 0.702f};

// The material program keeps fragments of alpha above kDiscardAlpha; at or above kOpaqueAlpha
// they are opaque. Bounds of texel bytes are taken one byte wider.
constexpr float kDiscardAlpha = 0.002f;
constexpr float kOpaqueAlpha = 0.999f;
constexpr float kByte = 1.0f / 255.0f;

// While a buffer is bound, OpenGL reads pointer arguments as byte offsets into it; this makes the
// cast in one place.
const void* offset(size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

// Creates and fills a static buffer and leaves it bound to target, so a caller that still needs
// the previous binding must restore it. The caller owns the returned name.
template <typename T>
GLuint makeBuffer(QOpenGLFunctions* gl, GLenum target, const std::vector<T>& data) {
    GLuint buffer = 0;
    gl->glGenBuffers(1, &buffer);
    gl->glBindBuffer(target, buffer);
    gl->glBufferData(target, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.data(), GL_STATIC_DRAW);
    return buffer;
}

}  // namespace

// Brings the GPU state up to date before a pass and tells whether there is anything to draw. The
// steps depend on their order: the context is settled first, because the later ones make OpenGL
// calls and compare m_context with the current context.
bool GLObject::prepareRender() {
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (!isVisible() || current == nullptr) {
        return false;
    }
    if (m_context != current) {
        // GPU objects of another context are abandoned, not deleted.
        m_glParts.clear();
        m_uvTexture = 0;
        m_curveProgram.reset();
        m_materialRenderer.reset();
        // A failed link counts only for the context it happened in, so the new one gets its own
        // attempt.
        m_curveProgramFailed = false;
        m_context = current;
        initializeOpenGLFunctions();
    }
    // The split of faces into opaque and translucent depends on the alpha of the materials, so it
    // is dropped here and made again when a batch is next drawn.
    if (m_materialsChanged) {
        if (m_materialRenderer) {
            m_materialRenderer->retainMaps(m_materials);
        }
        dropPasses();
        m_materialsChanged = false;
    }
    if (m_uploadPending) {
        ProfileTimer timer("upload");
        upload();
        // OpenGL may return before the data has been transferred. Waiting here, only while
        // profiling, lets the timer include that work.
        if (profile::logFile() != nullptr) {
            glFinish();
        }
    }
    return !m_glParts.empty();
}

// Moves the fetched parts into GPU buffers, replacing the earlier ones. It needs the current
// context to be m_context, which prepareRender ensures, and it consumes m_parts: batches and
// triangles are moved out and the rest is discarded at the end.
void GLObject::upload() {
    releaseGL();
    m_glParts.reserve(m_parts.size());
    for (PartData& data : m_parts) {
        GLPart part;
        part.batches = std::move(data.batches);
        // passes runs parallel to batches: entry b holds the face split of batch b, which is
        // filled in when that batch is first drawn as transparent.
        part.passes.resize(part.batches.size());
        part.pointColors = data.pointColors;
        part.hasColor = data.hasColor;
        part.hasVertices = data.hasVertices;
        part.hasUV = data.hasUV;
        std::copy(data.matrix, data.matrix + 16, part.matrix);
        part.vertexCount = static_cast<int>(data.vertices.size());
        part.pointVertexCount = static_cast<int>(data.points.size());

        // One element buffer holds the triangles, edges, lines and single points as four ranges.
        const std::vector<unsigned>* ranges[4] = {&data.triangles, &data.edges, &data.lines,
                                                  &data.pointIndices};
        int* firsts[4] = {&part.triFirst, &part.edgeFirst, &part.lineFirst, &part.pointFirst};
        int* counts[4] = {&part.triCount, &part.edgeCount, &part.lineCount, &part.pointCount};
        size_t elementCount = 0;
        // Firsts and counts are in indices, not bytes. With 6 triangle indices, 8 edge, 0 line and
        // 1 point index, the ranges start at 0, 6, 14 and 14 and the buffer holds 15. The
        // triangles come first, so triFirst is 0.
        for (int r = 0; r < 4; ++r) {
            *firsts[r] = static_cast<int>(elementCount);
            *counts[r] = static_cast<int>(ranges[r]->size());
            elementCount += ranges[r]->size();
        }
        // Without vertices or indices vbo stays 0, which the drawing code takes as nothing to draw
        // here.
        if (!data.vertices.empty() && elementCount > 0) {
            part.vbo = makeBuffer(this, GL_ARRAY_BUFFER, data.vertices);
            glGenBuffers(1, &part.ibo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, part.ibo);
            // Reserves the whole size without data; the ranges are then copied in one by one,
            // which saves joining them in memory first.
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(elementCount * sizeof(unsigned)),
                         nullptr, GL_STATIC_DRAW);
            for (int r = 0; r < 4; ++r) {
                if (!ranges[r]->empty()) {
                    glBufferSubData(
                        GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(*firsts[r] * sizeof(unsigned)),
                        static_cast<GLsizeiptr>(ranges[r]->size() * sizeof(unsigned)), ranges[r]->data());
                }
            }
        }
        if (!data.splineVertices.empty() && !data.splineIndices.empty()) {
            part.splineVbo = makeBuffer(this, GL_ARRAY_BUFFER, data.splineVertices);
            part.splineIbo = makeBuffer(this, GL_ELEMENT_ARRAY_BUFFER, data.splineIndices);
            part.splineIndexCount = static_cast<int>(data.splineIndices.size());
            // Spline samples are added to the vertex count of the part, so the statistics must
            // count a part with both buffers only once.
            part.vertexCount += static_cast<int>(data.splineVertices.size());
        }
        if (!data.normalLines.empty()) {
            part.normalVbo = makeBuffer(this, GL_ARRAY_BUFFER, data.normalLines);
            part.normalVertexCount = static_cast<int>(data.normalLines.size());
        }
        if (!data.points.empty()) {
            part.pointVbo = makeBuffer(this, GL_ARRAY_BUFFER, data.points);
        }
        // Parts with batches keep their triangle indices in main memory too, because
        // classifyPasses and renderTransparentMaterials pick out single faces from them.
        if (!part.batches.empty()) {
            part.batchIndices = std::move(data.triangles);  // uploaded already; m_parts is emptied below
        }
        m_glParts.push_back(std::move(part));
    }
    // A buffer left bound would turn the client-memory pointers of later drawing code into
    // offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    m_parts.clear();
    m_uploadPending = false;
}

// Deletes the buffers only while their own context is current, since buffer names mean nothing, or
// something else, in another one. Otherwise the names are just forgotten. Before the first
// prepareRender m_context is null, so no OpenGL function is called.
void GLObject::releaseGL() {
    if (m_context != nullptr && m_context == QOpenGLContext::currentContext()) {
        for (GLPart& part : m_glParts) {
            for (GLuint* buffer :
                 {&part.vbo, &part.pointVbo, &part.ibo, &part.splineVbo, &part.splineIbo, &part.normalVbo}) {
                if (*buffer != 0) {
                    glDeleteBuffers(1, buffer);
                }
            }
        }
        dropPasses();
    }
    m_glParts.clear();
}

// Resets each batch to unclassified and frees its opaque index buffer if the owning context is
// current. The batches themselves stay, so the next draw can classify them again.
void GLObject::dropPasses() {
    const bool current = m_context != nullptr && m_context == QOpenGLContext::currentContext();
    for (GLPart& part : m_glParts) {
        for (BatchPasses& passes : part.passes) {
            if (current && passes.opaqueIbo != 0) {
                glDeleteBuffers(1, &passes.opaqueIbo);
            }
            passes = BatchPasses();
        }
    }
}

// Draws each part under its own matrix: surfaces or edges, then lines, single points, splines,
// normals and point markers. Translucent material faces are only collected in m_transparent on the
// way and drawn after the last part, when all opaque surfaces are in the depth buffer.
void GLObject::render(zorvan3DView::IViewport* view) {
    if (!prepareRender()) {
        return;
    }
    const int mode = view->getDisplayMode();
    // Bit 0x10 asks for the UV grid, but bit 0x1, the edge display, overrides it: mode 0x30 gives
    // 0x10 and turns the grid on, mode 0x11 does not.
    const bool uvMode = (mode & 0x11) == 0x10;
    if (uvMode) {
        ensureUVTexture();
    }
    zorvan3DView::IRenderStatistics* stats = view->getStatistics();

    // The state changed below is saved here and restored by the two pops at the end, so no return
    // may be placed between them.
    glPushAttrib(GL_CURRENT_BIT | GL_POINT_BIT | GL_LINE_BIT | GL_POLYGON_BIT | GL_LIGHTING_BIT |
                 GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    // A part matrix with scaling would change the length of the normals and with it the lighting.
    glEnable(GL_NORMALIZE);
    // Clockwise faces count as front. With culling off both sides are drawn, and two-sided
    // lighting uses the winding to choose which side gets the flipped normal.
    glFrontFace(GL_CW);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glMatrixMode(GL_MODELVIEW);
    // The queue holds pointers to parts and materials, so it is filled anew in each call and must
    // not outlive changes to m_glParts or m_materials.
    m_transparent.clear();

    for (GLPart& part : m_glParts) {
        glPushMatrix();
        glMultMatrixf(part.matrix);
        if (part.vbo != 0) {
            glBindBuffer(GL_ARRAY_BUFFER, part.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, part.ibo);
            // The offsets follow the layout of Vertex: position at 0, normal at 12, colour at 24
            // and, further down, texture coordinates at 40. They must change together with that
            // struct.
            glVertexPointer(3, GL_FLOAT, sizeof(Vertex), offset(0));
            glNormalPointer(GL_FLOAT, sizeof(Vertex), offset(12));
            glColorPointer(4, GL_FLOAT, sizeof(Vertex), offset(24));
            if (part.triCount > 0) {
                if ((mode & 0x1) != 0) {
                    glDisable(GL_LIGHTING);
                    glLineWidth(1.0f);
                    // The constant colour takes effect only while the colour array is off; the
                    // array is switched on again after the draw because the later draws expect it.
                    if (!part.hasColor) {
                        glDisableClientState(GL_COLOR_ARRAY);
                        glColor3fv(kLineColor);
                    }
                    glDrawElements(GL_LINES, part.edgeCount, GL_UNSIGNED_INT,
                                   offset(sizeof(unsigned) * part.edgeFirst));
                    glEnableClientState(GL_COLOR_ARRAY);
                } else {
                    glEnable(GL_LIGHTING);
                    glEnableClientState(GL_NORMAL_ARRAY);
                    // The UV grid takes precedence over materials. Texture coordinates are needed
                    // for the grid and for materials, but only if the part has them.
                    const bool textured = uvMode && part.hasUV && m_uvTexture != 0;
                    const bool shaded = !uvMode && !m_materials.isEmpty() && !part.batches.empty();
                    const bool coordinates = textured || (shaded && part.hasUV);
                    if (textured) {
                        glEnable(GL_TEXTURE_2D);
                        glBindTexture(GL_TEXTURE_2D, m_uvTexture);
                        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
                    }
                    if (coordinates) {
                        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                        glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), offset(40));
                    }
                    // Pushes filled faces slightly back in depth so that lines and points lying on
                    // them are not hidden by them.
                    glEnable(GL_POLYGON_OFFSET_FILL);
                    glPolygonOffset(1.0f, 1.0f);
                    if (shaded) {
                        // Draws the opaque share at once and adds the faces to be blended to
                        // m_transparent.
                        renderMaterialBatches(part, m_transparent);
                    } else {
                        glDrawElements(GL_TRIANGLES, part.triCount, GL_UNSIGNED_INT,
                                       offset(sizeof(unsigned) * part.triFirst));
                    }
                    glDisable(GL_POLYGON_OFFSET_FILL);
                    glDisableClientState(GL_NORMAL_ARRAY);
                    if (coordinates) {
                        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
                    }
                    if (uvMode) {
                        glBindTexture(GL_TEXTURE_2D, 0);
                        glDisable(GL_TEXTURE_2D);
                    }
                }
                // Three indices make a triangle, so 12 indices count as 4. The edge display counts
                // the same triangles.
                stats->increaseCounter(zorvan3DView::IRenderStatistics::Triangles,
                                       static_cast<unsigned long>(part.triCount / 3));
            }
            glDisable(GL_LIGHTING);
            if (part.lineCount > 0) {
                glLineWidth(1.0f);
                if (!part.hasColor) {
                    glDisableClientState(GL_COLOR_ARRAY);
                    glColor3fv(kLineColor);
                }
                glDrawElements(GL_LINES, part.lineCount, GL_UNSIGNED_INT,
                               offset(sizeof(unsigned) * part.lineFirst));
                glEnableClientState(GL_COLOR_ARRAY);
            }
            if (part.pointCount > 0) {
                glPointSize(5.0f);
                glDrawElements(GL_POINTS, part.pointCount, GL_UNSIGNED_INT,
                               offset(sizeof(unsigned) * part.pointFirst));
            }
            stats->increaseCounter(zorvan3DView::IRenderStatistics::Vertices,
                                   static_cast<unsigned long>(part.vertexCount));
        }
        if (part.splineVbo != 0) {
            // renderSplines feeds its shader through generic attributes, so the fixed-function
            // arrays, which may still point into other buffers, are off while it runs.
            glDisable(GL_LIGHTING);
            glDisableClientState(GL_VERTEX_ARRAY);
            glDisableClientState(GL_COLOR_ARRAY);
            renderSplines(part, view);
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_COLOR_ARRAY);
            // vertexCount already includes the spline samples, so a part that also has a vbo was
            // counted in full above.
            if (part.vbo == 0) {
                stats->increaseCounter(zorvan3DView::IRenderStatistics::Vertices,
                                       static_cast<unsigned long>(part.vertexCount));
            }
        }
        // Normals are drawn for bit 0x20. They are blended and leave the depth buffer untouched,
        // so they do not hide what is drawn after them.
        if ((mode & 0x20) != 0 && part.normalVbo != 0) {
            glDisable(GL_LIGHTING);
            glBindBuffer(GL_ARRAY_BUFFER, part.normalVbo);
            glVertexPointer(3, GL_FLOAT, sizeof(PointVertex), offset(0));
            glColorPointer(4, GL_FLOAT, sizeof(PointVertex), offset(12));
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            glLineWidth(1.0f);
            glDrawArrays(GL_LINES, 0, part.normalVertexCount);
            glDepthMask(GL_TRUE);
        }
        // Points appear when bit 0x2 is set, and without it for parts that have nothing else to
        // show.
        if (part.pointVbo != 0 && ((mode & 0x2) != 0 || !part.hasVertices)) {
            glDisable(GL_LIGHTING);
            glBindBuffer(GL_ARRAY_BUFFER, part.pointVbo);
            glVertexPointer(3, GL_FLOAT, sizeof(PointVertex), offset(0));
            // The fixed colour is used only when bit 0x2 is set and the points have no colours of
            // their own. Bare points shown without that bit take the colour array in any case.
            const bool fixedColor = (mode & 0x2) != 0 && !part.pointColors;
            glDisableClientState(GL_COLOR_ARRAY);
            if (fixedColor) {
                glColor4f(0.26f, 0.52f, 0.52f, 0.65f);
            } else {
                glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
            }
            // The 7 pixel point forms a rim around the 5 pixel point drawn next. Both lie at the
            // same depth, so if the rim wrote depth, the default GL_LESS test would reject the
            // inner point.
            glDepthMask(GL_FALSE);
            glPointSize(7.0f);
            glDrawArrays(GL_POINTS, 0, part.pointVertexCount);
            glDepthMask(GL_TRUE);
            if (fixedColor) {
                glColor3f(0.475f, 0.984f, 0.992f);
            } else {
                glEnableClientState(GL_COLOR_ARRAY);
                glColorPointer(4, GL_FLOAT, sizeof(PointVertex), offset(12));
            }
            glPointSize(5.0f);
            glDrawArrays(GL_POINTS, 0, part.pointVertexCount);
            glEnableClientState(GL_COLOR_ARRAY);
        }
        glPopMatrix();
    }
    // Runs after the matrix of the last part is popped, because it multiplies in the part matrices
    // itself.
    renderTransparentMaterials(m_transparent);

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glPopClientAttrib();
    glPopAttrib();
}

// Draws the material batches of one part with the arrays, buffers and matrix that render has set
// up. A batch without a known material, or without a working program, is drawn with the
// fixed-function lighting; an opaque one is drawn in a single pass. A transparent one draws its
// opaque faces now and queues the others with their depth.
void GLObject::renderMaterialBatches(GLPart& part, std::vector<TransparentFace>& transparent) {
    if (!m_materialRenderer) {
        m_materialRenderer = std::make_unique<MaterialRenderer>();
    }
    bool haveModelView = false;
    float mv[16];
    for (size_t b = 0; b < part.batches.size(); ++b) {
        const MaterialBatch& batch = part.batches[b];
        const auto found = m_materials.constFind(batch.material);
        // The triangles start the element buffer, so batch.first needs no further offset.
        const void* first = offset(sizeof(unsigned) * batch.first);
        if (found == m_materials.constEnd() || !m_materialRenderer->ensureProgram()) {
            glDrawElements(GL_TRIANGLES, batch.count, GL_UNSIGNED_INT, first);
            continue;
        }
        // The queue keeps the address of this material, so m_materials must stay unchanged until
        // renderTransparentMaterials has finished.
        const Material& material = found.value();
        if (!m_materialRenderer->isTransparent(material, part.hasUV)) {
            m_materialRenderer->bind(material, part.hasUV, MaterialRenderer::Pass::All);
            glDrawElements(GL_TRIANGLES, batch.count, GL_UNSIGNED_INT, first);
            m_materialRenderer->release();
            continue;
        }
        BatchPasses& passes = part.passes[b];
        // The split does not depend on the view, so it is made once and kept until dropPasses.
        if (!passes.classified) {
            classifyPasses(part, batch, material, passes);
        }
        // Only faces that can show opaque fragments take the opaque pass.
        if (passes.allOpaque || passes.opaqueCount > 0) {
            m_materialRenderer->bind(material, part.hasUV, MaterialRenderer::Pass::Opaque);
            if (passes.allOpaque) {
                glDrawElements(GL_TRIANGLES, batch.count, GL_UNSIGNED_INT, first);
            } else {
                // The opaque faces have an index buffer of their own. The buffer of the part must
                // be bound again afterwards, as the next batches and the lines and points of the
                // part read from it.
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, passes.opaqueIbo);
                glDrawElements(GL_TRIANGLES, passes.opaqueCount, GL_UNSIGNED_INT, offset(0));
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, part.ibo);
            }
            m_materialRenderer->release();
        }
        // The matrix is the same for all batches of the part, so it is read back from OpenGL at
        // most once, and only if a batch is transparent.
        if (!haveModelView) {
            glGetFloatv(GL_MODELVIEW_MATRIX, mv);
            haveModelView = true;
        }
        // Only faces that can show translucent fragments are sorted and blended.
        for (size_t f = 0; f < batch.faces.size(); ++f) {
            if (!passes.translucent[f]) {
                continue;
            }
            const BatchFace& face = batch.faces[f];
            const float* c = face.centroid;
            // The last value is the eye-space z of the centroid, from the third row of the
            // column-major matrix. With no rotation and a shift of -10 in z, a centroid at z = 2
            // gets -8 and one at z = -3 gets -13, which is farther away.
            transparent.push_back({&part, &material, face.first, face.count,
                                   mv[2] * c[0] + mv[6] * c[1] + mv[10] * c[2] + mv[14]});
        }
    }
}

// Finds for each face of a batch the range of alpha it can show and derives from it a translucent
// flag per face and the index list of the opaque pass. A face may belong to both passes. allOpaque
// is only cleared here, so passes must be newly constructed, as dropPasses leaves it.
void GLObject::classifyPasses(const GLPart& part, const MaterialBatch& batch, const Material& material,
                              BatchPasses& passes) {
    const MaterialRenderer::AlphaSource source = m_materialRenderer->alphaSource(material, part.hasUV);
    // Boxes widened outwards to a grid of 1/128 of texture space, so that neighbouring faces
    // share them; a small cache keeps the bounds of the latest ones.
    constexpr double kGrid = 128.0;
    struct Cached {
        std::array<double, 4> box{};
        std::pair<float, float> range;
        bool used = false;
    };
    std::vector<Cached> cache(4096);
    auto rangeOf = [&](const BatchFace& face) {
        // Minimum corners round down and maximum corners round up, so the box can only grow. A u
        // range of 0.30 to 0.31 becomes 38 to 40, that is 0.296875 to 0.3125.
        const std::array<double, 4> box = {
            std::floor(face.uvMin[0] * kGrid), std::floor(face.uvMin[1] * kGrid),
            std::ceil(face.uvMax[0] * kGrid), std::ceil(face.uvMax[1] * kGrid)};
        const double hash = std::fabs(box[0] * 31.0 + box[1] * 17.0);
        // Each box has one slot: corners 2 and 3 give 62 + 51 = 113. Coordinates that are not
        // finite go to slot 0, because their remainder could not be converted to an index.
        Cached& entry = cache[std::isfinite(hash) ? static_cast<size_t>(std::fmod(hash, 4096.0)) : 0];
        // Different boxes can share a slot, so the whole box is compared and the later one
        // replaces the earlier.
        if (!entry.used || entry.box != box) {
            entry = {box,
                     source.range(static_cast<float>(box[0] / kGrid), static_cast<float>(box[1] / kGrid),
                                  static_cast<float>(box[2] / kGrid), static_cast<float>(box[3] / kGrid)),
                     true};
        }
        return entry.range;
    };
    std::vector<unsigned> opaque;
    // One flag per face, in the order of batch.faces, as renderMaterialBatches looks them up by
    // face number.
    passes.translucent.assign(batch.faces.size(), false);
    for (size_t f = 0; f < batch.faces.size(); ++f) {
        const BatchFace& face = batch.faces[f];
        const auto [least, greatest] = rangeOf(face);
        passes.translucent[f] = greatest > kDiscardAlpha - kByte && least < kOpaqueAlpha + kByte;
        // The bound is about 0.9951, so a greatest alpha of 254/255 (0.9961) puts the face in the
        // opaque pass and 253/255 (0.9922) does not.
        if (greatest >= kOpaqueAlpha - kByte) {
            // face.first counts from the start of the triangle list of the part, not of the batch.
            const auto indices = part.batchIndices.begin() + face.first;
            opaque.insert(opaque.end(), indices, indices + face.count);
        } else {
            passes.allOpaque = false;
        }
    }
    // If all faces are opaque, the range of the batch in the part's buffer serves as it is, and if
    // none is, there is nothing to store.
    if (!passes.allOpaque && !opaque.empty()) {
        passes.opaqueIbo = makeBuffer(this, GL_ELEMENT_ARRAY_BUFFER, opaque);
        // makeBuffer left the new buffer bound, while the caller goes on drawing from the indices
        // of the part.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, part.ibo);
        passes.opaqueCount = static_cast<int>(opaque.size());
    }
    passes.classified = true;
}

// Blends the queued faces of all parts from back to front. It sorts compact keys instead of the
// faces and draws neighbours of equal part and material together, which keeps state changes and
// draw calls down without changing the order.
void GLObject::renderTransparentMaterials(const std::vector<TransparentFace>& faces) {
    if (faces.empty()) {
        return;
    }
    // Eye-space z grows towards the viewer: the farthest face comes first.
    m_depthKeys.resize(faces.size());
    for (size_t i = 0; i < faces.size(); ++i) {
        // The low 32 bits of a key hold the position of the face in the queue, which faceAt takes
        // out again after sorting.
        m_depthKeys[i] = depthorder::key(faces[i].depth, static_cast<uint32_t>(i));
    }
    depthorder::sort(m_depthKeys, m_depthScratch);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blended faces are still tested against the opaque surfaces but write no depth, so they
    // cannot cut each other off.
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The same offset as for the filled faces in render, so that both passes give a face the same
    // depth.
    glPolygonOffset(1.0f, 1.0f);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // This copy of the view matrix is popped and pushed again at each change of part, so the part
    // matrices do not pile up; the pop at the end removes the last one.
    glPushMatrix();
    // Null matches no queued face, so the first one sets up its buffers and material.
    const GLPart* part = nullptr;
    const Material* material = nullptr;
    auto faceAt = [&](size_t sorted) -> const TransparentFace& {
        return faces[static_cast<uint32_t>(m_depthKeys[sorted])];
    };
    // Consecutive faces of one part and material are drawn as one run from client-side indices;
    // primitives are drawn in index order, so the run keeps the sorted order.
    for (size_t i = 0; i < faces.size();) {
        const TransparentFace& face = faceAt(i);
        if (face.part != part) {
            part = face.part;
            material = face.material;
            glPopMatrix();
            glPushMatrix();
            glMultMatrixf(part->matrix);
            glBindBuffer(GL_ARRAY_BUFFER, part->vbo);
            glVertexPointer(3, GL_FLOAT, sizeof(Vertex), offset(0));
            glNormalPointer(GL_FLOAT, sizeof(Vertex), offset(12));
            glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), offset(40));
            glColorPointer(4, GL_FLOAT, sizeof(Vertex), offset(24));
            m_materialRenderer->bind(*material, part->hasUV, MaterialRenderer::Pass::Translucent);
        } else if (face.material != material) {
            material = face.material;
            m_materialRenderer->bind(*material, part->hasUV, MaterialRenderer::Pass::Translucent);
        }
        m_runIndices.clear();
        for (; i < faces.size(); ++i) {
            // The faces come in depth order, scattered over the queue and the index lists: ask
            // for those a few steps ahead early.
            constexpr size_t kAhead = 16;
            if (i + kAhead < faces.size()) {
                __builtin_prefetch(&faceAt(i + kAhead));
                // This entry was itself requested eight steps ago, so following its pointers now
                // should not have to wait for it.
                const TransparentFace& nearer = faceAt(i + kAhead / 2);
                __builtin_prefetch(nearer.part->batchIndices.data() + nearer.first);
            }
            const TransparentFace& next = faceAt(i);
            // Leaves i at the face that does not fit, and the outer loop starts the next run with
            // it. Faces of materials A, A, B, A in one part give three runs. The first face of a
            // run fits by definition, so the loop always advances.
            if (next.part != part || next.material != material) {
                break;
            }
            const auto first = part->batchIndices.begin() + next.first;
            m_runIndices.insert(m_runIndices.end(), first, first + next.count);
        }
        // With no element buffer bound, the last argument is read as an address in main memory. A
        // bound one would turn it into an offset.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_runIndices.size()), GL_UNSIGNED_INT,
                       m_runIndices.data());
    }
    m_materialRenderer->release();
    glPopMatrix();
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Blending stays enabled here; glPopAttrib in render restores it.
    glDepthMask(GL_TRUE);
}

// Builds the curve program on first use. A failure is remembered, so the warning is not repeated
// on each frame; prepareRender clears it for a new context.
bool GLObject::ensureCurveProgram() {
    if (m_curveProgram) {
        return true;
    }
    if (m_curveProgramFailed) {
        return false;
    }
    auto program = std::make_unique<QOpenGLShaderProgram>();
    // Locations take effect only at linking, so they are set before it. renderSplines relies on 0
    // for the position and 1 for the colour.
    program->bindAttributeLocation("a_position", 0);
    program->bindAttributeLocation("a_color", 1);
    if (program->addShaderFromSourceCode(QOpenGLShader::Vertex, curveVertexShader) &&
        program->addShaderFromSourceCode(QOpenGLShader::Fragment, curveFragmentShader) && program->link()) {
        m_curveProgram = std::move(program);
        return true;
    }
    qWarning("GLObject: curve shader program failed: %s", program->log().toLocal8Bit().constData());
    m_curveProgramFailed = true;
    return false;
}

// Draws the sampled splines of one part as unlit line segments. The shader does not see the
// fixed-function matrix stack, so the full matrix is computed here and the part matrix pushed by
// render plays no role.
void GLObject::renderSplines(const GLPart& part, zorvan3DView::IViewport* view) {
    if (part.splineVbo == 0 || part.splineIndexCount == 0 || !ensureCurveProgram()) {
        return;
    }
    // u_mvp = (projection x view) x matrix, all in row order.
    const zorvan3DView::Matrix4<float> mvm = view->getMVM();
    float mvp[16];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                // part.matrix is stored by columns, so its element in row k and column c is at c *
                // 4 + k. For c = 3 the sum takes entries 12 to 15, the translation.
                sum += mvm[r * 4 + k] * part.matrix[c * 4 + k];
            }
            mvp[r * 4 + c] = sum;
        }
    }
    m_curveProgram->bind();
    // The QMatrix4x4 constructor expects its 16 values in row order, which is how mvp was filled.
    m_curveProgram->setUniformValue("u_mvp", QMatrix4x4(mvp));
    m_curveProgram->setUniformValue("u_color", kLineColor[0], kLineColor[1], kLineColor[2], 1.0f);
    m_curveProgram->setUniformValue("u_useColor", part.hasColor ? 1.0f : 0.0f);
    glBindBuffer(GL_ARRAY_BUFFER, part.splineVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, part.splineIbo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(PointVertex), offset(0));
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(PointVertex), offset(12));
    glLineWidth(1.0f);
    glDrawElements(GL_LINES, part.splineIndexCount, GL_UNSIGNED_INT, offset(0));
    // The fixed-function drawing that follows must not find these arrays still enabled.
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    m_curveProgram->release();
}

// Creates the UV grid texture once per context, with a mipmap chain scaled on the CPU.
void GLObject::ensureUVTexture() {
    if (m_uvTexture != 0) {
        return;
    }
    // This format stores the bytes as R, G, B, A on any machine, which matches GL_RGBA with
    // GL_UNSIGNED_BYTE.
    QImage image = zorvan3DView::makeUVGridImage(1024).convertToFormat(QImage::Format_RGBA8888);
    glGenTextures(1, &m_uvTexture);
    glBindTexture(GL_TEXTURE_2D, m_uvTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The mipmap filter needs each level down to 1 x 1, or the texture counts as incomplete. A
    // 1024 x 1024 image gives levels 0 to 10.
    for (int level = 0;; ++level) {
        const QImage rows = image.mirrored();  // OpenGL's rows run bottom-up
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, rows.width(), rows.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rows.constBits());
        if (image.width() == 1 && image.height() == 1) {
            break;
        }
        // Each level is scaled from the one before, still unflipped. A side that has reached 1
        // stays there while the other shrinks.
        image = image.scaled(std::max(1, image.width() / 2), std::max(1, image.height() / 2),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Draws only the triangles, with positions alone and whatever their material, to fill the depth
// buffer. The colour mask stays as the caller set it. prepareRender comes first because this pass
// may run before render has uploaded anything.
void GLObject::renderSurfaceDepth(zorvan3DView::IViewport*) {
    if (!prepareRender()) {
        return;
    }
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnableClientState(GL_VERTEX_ARRAY);
    glMatrixMode(GL_MODELVIEW);
    for (const GLPart& part : m_glParts) {
        // Parts made only of curves or points have no surface to add.
        if (part.vbo == 0 || part.triCount <= 0) {
            continue;
        }
        glPushMatrix();
        glMultMatrixf(part.matrix);
        glBindBuffer(GL_ARRAY_BUFFER, part.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, part.ibo);
        glVertexPointer(3, GL_FLOAT, sizeof(Vertex), offset(0));
        glDrawElements(GL_TRIANGLES, part.triCount, GL_UNSIGNED_INT,
                       offset(sizeof(unsigned) * part.triFirst));
        glPopMatrix();
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glPopClientAttrib();
    glPopAttrib();
}

// Numbers the points for bit 0x4 and the primitives for bit 0x8. It reads arrays kept in main
// memory, so it needs no uploaded buffers.
void GLObject::renderOverlay(zorvan3DView::IViewport* view) {
    const int mode = view->getDisplayMode();
    if ((mode & 0x4) != 0) {
        // Only complete triples are used: 7 floats give the numbers 0 and 1. Adding on the left
        // avoids the wrap-around that size() - 2 would have on an empty array.
        for (size_t i = 0; 3 * i + 2 < m_pointPositions.size(); ++i) {
            view->drawNumber(
                i, {m_pointPositions[3 * i], m_pointPositions[3 * i + 1], m_pointPositions[3 * i + 2]});
        }
    }
    if ((mode & 0x8) != 0) {
        for (size_t j = 0; 3 * j + 2 < m_primitiveCentroids.size(); ++j) {
            view->drawNumber(j, {m_primitiveCentroids[3 * j], m_primitiveCentroids[3 * j + 1],
                                 m_primitiveCentroids[3 * j + 2]});
        }
    }
}

// Buffers and texture are deleted only if their context is current at this moment; the texture
// belongs to no part, so releaseGL does not cover it.
GLObject::~GLObject() {
    releaseGL();
    if (m_uvTexture != 0 && m_context != nullptr && m_context == QOpenGLContext::currentContext()) {
        glDeleteTextures(1, &m_uvTexture);
    }
}

}  // namespace zorvan3DView
