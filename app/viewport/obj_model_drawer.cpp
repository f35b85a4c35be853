/*
 * Draws a model's index groups with legacy OpenGL vertex arrays, one draw call and one colour per
 * group. The first render takes the GL functions from the view and runs init, which copies the
 * model into buffer objects if the extension is listed and then tries to build a shader program.
 * After that vboCreated_ picks the path: buffer drawing through the fixed pipeline, or
 * client-memory drawing that also uses the shader if it linked. Both paths share the transform and
 * colour helpers and need the GL context current, as does the destructor.
 */
#include "viewport/obj_model_drawer.h"

#include <QOpenGLFunctions>
#include <stdexcept>

#include "viewport/gl_extension.h"
#include "viewport/render_statistics.h"
#include "viewport/renderable.h"

namespace zorvan3DView {

namespace {

// Hands position and normal on in eye space, where the eye is the origin and the light position is
// already expressed.
const char* const obj_vertexShaderSource = R"(
varying vec3 esVertex, esNormal;
void main()
{
    esVertex = vec3(gl_ModelViewMatrix * gl_Vertex);
    esNormal = gl_NormalMatrix * gl_Normal;
    gl_FrontColor = gl_Color;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
)";

// Lights each fragment with an ambient, a diffuse and a half-vector specular term. A light
// position with w of 0 is a direction shared by all fragments; otherwise the direction runs from
// the fragment to the light.
const char* const obj_fragmentShaderSource = R"(
varying vec3 esVertex, esNormal;
void main()
{
    vec3 normal = normalize(esNormal);
    vec3 light;
    if(gl_LightSource[0].position.w == 0.0)
    {
        light = normalize(gl_LightSource[0].position.xyz);
    }
    else
    {
        light = normalize(gl_LightSource[0].position.xyz - esVertex);
    }
    vec3 view = normalize(-esVertex);
    vec3 halfv = normalize(light + view);
    vec4 color =  gl_FrontMaterial.ambient * gl_FrontLightProduct[0].ambient;
    float dotNL = max(dot(normal, light), 0.0);
    color += gl_FrontMaterial.diffuse * gl_FrontLightProduct[0].diffuse * dotNL;
    float dotNH = max(dot(normal, halfv), 0.0);

    color += gl_FrontMaterial.specular * gl_FrontLightProduct[0].specular * pow(dotNH, gl_FrontMaterial.shininess);
    gl_FragColor = color;
}
)";

}  // namespace

ObjModelDrawer::ObjModelDrawer(const ObjModel* model) : model_(model) {
    if (model_ == nullptr) {
        throw std::runtime_error("NULL object for drawing");
    }
}

ObjModelDrawer::~ObjModelDrawer() {
    if (gl_ == nullptr) {
        // Without functions no render got as far as setup, so there are no GL objects to delete.
        return;
    }
    if (!indexBuffers_.empty()) {
        gl_->glDeleteBuffers(static_cast<GLsizei>(indexBuffers_.size()), indexBuffers_.data());
    }
    // Names that were never generated are still 0, which GL ignores in both deletes.
    gl_->glDeleteBuffers(1, &vertexBuffer_);
    gl_->glDeleteProgram(program_);
}

void ObjModelDrawer::init(QOpenGLFunctions*, IViewport*) {
    // The functions come from the first render's view; before it there is nothing to set up.
    if (initialized_ || gl_ == nullptr) {
        return;
    }
    if (!vboCreated_) {
        vboSupported_ = glExtension::getInstance().isSupported("GL_ARB_vertex_buffer_object");
        if (vboSupported_) {
            createVertexBufferObjects();
            vboCreated_ = true;
        } else {
            vboCreated_ = false;
        }
    }
    initShaders();
    // Set even if the shader failed, so setup is not tried again on every frame.
    initialized_ = true;
}

void ObjModelDrawer::render(IViewport* view) {
    if (view == nullptr) {
        return;
    }
    if (gl_ == nullptr) {
        // The view must itself derive from QOpenGLFunctions; one that does not is skipped without
        // an error.
        gl_ = dynamic_cast<QOpenGLFunctions*>(view);
        if (gl_ == nullptr) {
            return;
        }
        init(gl_, view);
    }
    if (vboCreated_) {
        drawObjWithVbo(view);
    } else {
        drawObj(view);
    }
}

void ObjModelDrawer::setDefaultColor(const QColor& color) {
    defaultMaterial_.diffuse[0] = static_cast<float>(color.redF());
    defaultMaterial_.diffuse[1] = static_cast<float>(color.greenF());
    defaultMaterial_.diffuse[2] = static_cast<float>(color.blueF());
}

void ObjModelDrawer::createVertexBufferObjects() {
    // Smoothing and merging leave the interleaved array empty, so it may have to be built here.
    // The buffers hold a copy made once, so such a pass has to come before the first render.
    if (model_->interleavedVertices().empty()) {
        model_->buildInterleavedVertices();
    }
    const std::vector<float>& interleaved = model_->interleavedVertices();
    gl_->glGenBuffers(1, &vertexBuffer_);
    gl_->glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    gl_->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                      interleaved.data(), GL_STATIC_DRAW);
    const int groups = static_cast<int>(model_->groups().size());
    indexBuffers_.resize(groups);
    if (groups > 0) {
        gl_->glGenBuffers(groups, indexBuffers_.data());
    }
    for (int i = 0; i < groups; ++i) {
        // Each group's run of 32-bit indices gets its own buffer, 4 bytes per index: 36 indices
        // take 144 bytes. The values still count from the start of the one shared vertex buffer.
        gl_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffers_[i]);
        gl_->glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(model_->getIndexCount(i)) * 4,
                          model_->getIndices(i), GL_STATIC_DRAW);
    }
    gl_->glFlush();
}

bool ObjModelDrawer::initShaders() {
    if (shaderReady_) {
        return true;
    }
    shaderSupported_ = glExtension::getInstance().isSupported("GL_ARB_shader_objects");
    if (!shaderSupported_) {
        return false;
    }
    shaderReady_ = createShaderPrograms();
    return shaderReady_;
}

bool ObjModelDrawer::createShaderPrograms() {
    const GLuint vertexShader = gl_->glCreateShader(GL_VERTEX_SHADER);
    const GLuint fragmentShader = gl_->glCreateShader(GL_FRAGMENT_SHADER);
    program_ = gl_->glCreateProgram();
    const char* vertexSource = obj_vertexShaderSource;
    const char* fragmentSource = obj_fragmentShaderSource;
    gl_->glShaderSource(vertexShader, 1, &vertexSource, nullptr);
    gl_->glShaderSource(fragmentShader, 1, &fragmentSource, nullptr);
    gl_->glCompileShader(vertexShader);
    gl_->glCompileShader(fragmentShader);
    gl_->glAttachShader(program_, vertexShader);
    gl_->glAttachShader(program_, fragmentShader);
    gl_->glLinkProgram(program_);
    GLint linked = GL_FALSE;
    // A program with a shader that did not compile does not link, so this check covers both
    // compile steps too.
    gl_->glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    return linked == GL_TRUE;
}

// Leaves one matrix pushed, which the caller pops after drawing. GL applies the last call first: a
// vertex is scaled, turned about z, y and x, then moved. GL_NORMALIZE brings normals back to unit
// length after the scaling.
void ObjModelDrawer::applyTransform() const {
    glPushMatrix();
    gl_->glEnable(GL_NORMALIZE);
    glTranslatef(defaultPosition_.x, defaultPosition_.y, defaultPosition_.z);
    glRotatef(defaultRotation_.x, 1.0f, 0.0f, 0.0f);
    glRotatef(defaultRotation_.y, 0.0f, 1.0f, 0.0f);
    glRotatef(defaultRotation_.z, 0.0f, 0.0f, 1.0f);
    glScalef(defaultScale_, defaultScale_, defaultScale_);
}

// Relies on the view's colour-material mode, which feeds the current colour into the ambient and
// diffuse material. A material index of -1 or past the list gives the default colour.
void ObjModelDrawer::applyGroupColor(int group) const {
    const int material = model_->groups()[group].materialIndex;
    if (material >= 0 && material < static_cast<int>(model_->materials().size())) {
        glColor3fv(model_->materials()[material].diffuse.data());
    } else {
        glColor3f(defaultMaterial_.diffuse[0], defaultMaterial_.diffuse[1], defaultMaterial_.diffuse[2]);
    }
}

void ObjModelDrawer::drawObjWithVbo(IViewport* view) {
    IRenderStatistics* statistics = view->getStatistics();
    ITimer* timer = statistics->getTimer(IRenderStatistics::Gpu);
    timer->start();
    // Bound first because the pointer calls below record the bound buffer and read their pointers
    // as byte offsets into it: normals start at 12, after three floats.
    gl_->glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glPushAttrib(GL_ENABLE_BIT);
    gl_->glEnable(GL_CULL_FACE);
    gl_->glEnable(GL_DEPTH_TEST);
    glCullFace(GL_BACK);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    const int stride = model_->interleavedStride();
    glNormalPointer(GL_FLOAT, stride, reinterpret_cast<const void*>(12));
    glVertexPointer(3, GL_FLOAT, stride, nullptr);
    applyTransform();
    for (size_t i = 0; i < indexBuffers_.size(); ++i) {
        applyGroupColor(static_cast<int>(i));
        gl_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffers_[i]);
        const uint32_t count = model_->getIndexCount(static_cast<int>(i));
        gl_->glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, nullptr);
        statistics->increaseCounter(IRenderStatistics::Triangles, count / 3);
    }
    glPopMatrix();
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    gl_->glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glPopAttrib();
    timer->stop();
}

void ObjModelDrawer::drawObj(IViewport* view) {
    IRenderStatistics* statistics = view->getStatistics();
    ITimer* timer = statistics->getTimer(IRenderStatistics::Gpu);
    timer->start();
    statistics->increaseCounter(IRenderStatistics::Models, 1);
    if (shaderReady_) {
        gl_->glUseProgram(program_);
    }
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    // Fetched before the stride, because building the array on demand also sets the stride.
    const float* interleaved = model_->getInterleavedVertices();
    const int stride = model_->interleavedStride();
    glVertexPointer(3, GL_FLOAT, stride, interleaved);
    glNormalPointer(GL_FLOAT, stride, interleaved + 3);
    applyTransform();
    for (size_t i = 0; i < model_->groups().size(); ++i) {
        applyGroupColor(static_cast<int>(i));
        const uint32_t count = model_->getIndexCount(static_cast<int>(i));
        gl_->glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                            model_->getIndices(static_cast<int>(i)));
        statistics->increaseCounter(IRenderStatistics::Triangles, count / 3);
    }
    glPopMatrix();
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    if (shaderReady_) {
        gl_->glUseProgram(0);
    }
    timer->stop();
}

}  // namespace zorvan3DView
