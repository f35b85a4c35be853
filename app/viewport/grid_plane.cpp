/*
 * Draws a ground grid on the plane y = 0 whose spacing follows the camera height, with number
 * labels along the x and z axes. viewParams derives the spacing, fade range and label size from
 * the camera, and both the shader and the label code work from that View. prepare has to run
 * before render for labels to show, because it creates the label textures while render only looks
 * them up. If the shader program cannot be built, render falls back to a fixed set of plain lines
 * without labels.
 */
#include "viewport/grid_plane.h"

#include <QFont>
#include <QOpenGLShaderProgram>
#include <algorithm>
#include <cmath>

#include "viewport/render_statistics.h"
#include "viewport/renderable.h"

namespace zorvan3DView {

namespace {

// Passes the untransformed vertex on as the world position, which holds because render gives the
// corners in world coordinates.
const char* const gridVertexShader = R"(#version 120
varying vec3 v_world;
void main()
{
    v_world = gl_Vertex.xyz;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
)";

// Blends three grids with spacing u_step, 10 and 100 times that. As u_levelFrac goes from 0 to 1,
// the finest grid fades from 0.35 to 0, the middle one drops from 0.6 to 0.35 and the coarsest
// stays at 0.6. When u_step then jumps tenfold, each grid takes over the strength its lines
// already had, so nothing pops. Line widths are measured in pixels through fwidth, and lines fade
// out once their cells shrink to a few pixels, which avoids moiré.
const char* const gridFragmentShader = R"(#version 120
uniform vec3 u_camPos;
uniform float u_fadeEnd;
uniform float u_step;
uniform float u_levelFrac;
varying vec3 v_world;

float coverage(vec2 xz, float s, float hw)
{
    vec2 c = xz / s;
    vec2 w = max(fwidth(c), vec2(1e-6));
    vec2 d = abs(fract(c - 0.5) - 0.5) / w;
    vec2 cover = 1.0 - clamp(d - hw + 0.5, 0.0, 1.0);
    cover *= 1.0 - smoothstep(0.12, 0.35, w);
    return max(cover.x, cover.y);
}

float level(float x)
{
    if (x >= 0.0) {
        return 0.35 * (1.0 - smoothstep(0.0, 1.0, x));
    }
    return mix(0.35, 0.6, clamp(-x, 0.0, 1.0));
}

float axisCoverage(float coord)
{
    return 1.0 - clamp(abs(coord) / max(fwidth(coord), 1e-6) - 0.9 + 0.5, 0.0, 1.0);
}

void main()
{
    vec3 toFrag = v_world - u_camPos;
    float dist = length(toFrag);
    float fade = (1.0 - smoothstep(0.05 * u_fadeEnd, u_fadeEnd, dist))
               * smoothstep(0.0, 0.15, abs(toFrag.y) / max(dist, 1e-6));
    float fine = coverage(v_world.xz, u_step, 0.5) * level(u_levelFrac);
    float minor = coverage(v_world.xz, 10.0 * u_step, 0.5) * level(u_levelFrac - 1.0);
    float major = coverage(v_world.xz, 100.0 * u_step, 0.5) * level(u_levelFrac - 2.0);
    vec4 colour = vec4(0.5, 0.5, 0.5, max(fine, max(minor, major)));
    colour = mix(colour, vec4(0.85, 0.25, 0.25, 0.5), axisCoverage(v_world.z));
    colour = mix(colour, vec4(0.3, 0.4, 0.95, 0.5), axisCoverage(v_world.x));
    colour.a *= fade;
    if (colour.a < 0.004) {
        discard;
    }
    gl_FragColor = colour;
}
)";

float smooth(float x) {
    return x * x * (3.0f - 2.0f * x);
}

// Seven significant digits hide float rounding: 3 steps of 0.1 read "0.3" and not "0.3000000119".
QString labelText(int64_t i, float labelStep) {
    return i == 0 ? QStringLiteral("0") : QString::number(static_cast<double>(i * labelStep), 'g', 7);
}

}  // namespace

GridPlane::GridPlane() = default;

GridPlane::~GridPlane() {
    labels_[0].clear();
    labels_[1].clear();
    delete program_;
}

void GridPlane::init(QOpenGLFunctions* gl, IViewport*) {
    functions_ = gl;
}

// Has to stay the same formula as fadeEnd in viewParams, so that callers see the range the grid is
// drawn with.
float GridPlane::fadeDistance(const Vector3<float>& cameraPosition, float cameraDistance) {
    return std::max(12.0f * std::max(std::fabs(cameraPosition.y), cameraDistance), 20.0f);
}

// For a camera at y = 10 and distance 5, height is 10 and fadeEnd 120. log10(10 * 0.5) is about
// 0.7, so step is 1 and levelFrac 0.7. labelSize is 0.6 and target 2.1, which rounds up through 1,
// 2, 5 to a labelStep of 5.
GridPlane::View GridPlane::viewParams(const Vector3<float>& cameraPosition, float cameraDistance) {
    View view;
    view.cameraPosition[0] = cameraPosition.x;
    view.cameraPosition[1] = cameraPosition.y;
    view.cameraPosition[2] = cameraPosition.z;
    view.height = std::max(std::fabs(cameraPosition.y), cameraDistance);
    view.fadeEnd = std::max(12.0f * view.height, 20.0f);
    // The lower bound keeps the logarithm finite when the height is zero.
    const float level = std::log10(std::max(1e-6f, view.height) * 0.5f);
    view.step = std::pow(10.0f, std::floor(level));
    view.levelFrac = level - std::floor(level);
    view.labelSize = 0.06f * view.height;
    const double target = 3.5 * static_cast<double>(view.labelSize);
    const double b = std::pow(10.0, std::floor(std::log10(target)));
    // Used when the target lies above 5 * b, where the next round number is the following power of
    // ten.
    double nice = 10.0 * b;
    for (double candidate : {b, 2.0 * b, 5.0 * b}) {
        if (candidate >= target) {
            nice = candidate;
            break;
        }
    }
    // Labels never sit closer together than the finest grid lines.
    view.labelStep = std::max(view.step, static_cast<float>(nice));
    return view;
}

GridPlane::View GridPlane::viewParams(const IViewport* view) {
    return viewParams(view->getCameraPosition(), view->getCameraDistance());
}

// Repeats the fade of the fragment shader on the CPU so that labels vanish together with the lines
// beneath them. With camera height 10 and fadeEnd 120, a label 50 away gets about 0.67. Constants
// changed in one place must be changed in the other.
float GridPlane::labelFade(const View& view, float x, float y, float z) {
    const float dx = x - view.cameraPosition[0];
    const float dy = y - view.cameraPosition[1];
    const float dz = z - view.cameraPosition[2];
    const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (dist < 1e-6f) {
        return 1.0f;
    }
    const float far = smooth(std::clamp((dist - 0.05f * view.fadeEnd) / (0.95f * view.fadeEnd), 0.0f, 1.0f));
    const float grazing = smooth(std::min(1.0f, std::fabs(view.cameraPosition[1]) / dist / 0.15f));
    return (1.0f - far) * grazing;
}

// Visits each label position within fadeEnd of the camera along both axes, skipping those too
// faint to see. prepare and renderLabels share it, so for the same view they agree on which texts
// are needed. With the camera at 0, fadeEnd 120 and labelStep 5, i runs from -24 to 24.
template <typename Visit>
void GridPlane::forEachLabel(const View& view, Visit visit) {
    // Stops a zero or NaN step from reaching the divisions below.
    if (!(view.labelStep > 0.0f)) {
        return;
    }
    for (int axis = AxisX; axis <= AxisZ; ++axis) {
        const float c = axis == AxisX ? view.cameraPosition[0] : view.cameraPosition[2];
        const int64_t first = static_cast<int64_t>(std::ceil((c - view.fadeEnd) / view.labelStep));
        const int64_t last = static_cast<int64_t>(std::floor((c + view.fadeEnd) / view.labelStep));
        for (int64_t i = first; i <= last; ++i) {
            // Multiplying the index instead of adding up steps keeps rounding errors from growing
            // along the axis.
            const float at = static_cast<float>(i) * view.labelStep;
            const float fade =
                axis == AxisX ? labelFade(view, at, 0.0f, 0.0f) : labelFade(view, 0.0f, 0.0f, at);
            if (fade >= 0.01f) {
                visit(static_cast<LabelAxis>(axis), labelText(i, view.labelStep), at, fade);
            }
        }
    }
}

// Returns a pointer owned by the cache, or null if the label is absent and may not be created. The
// caches are separate per axis because the same text has a different colour on each.
OverlayStaticLabel* GridPlane::label(LabelAxis axis, const QString& text, bool create) {
    auto& cache = labels_[axis];
    if (auto found = cache.find(text); found != cache.end()) {
        return found->second.get();
    }
    if (!create || functions_ == nullptr) {
        return nullptr;
    }
    // Emptying the cache bounds its growth while the camera moves, but it also destroys labels
    // handed out earlier. prepare ignores the returned pointer, and render never creates labels,
    // so neither is left holding a dead one.
    if (cache.size() > 511) {
        cache.clear();
    }
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(32);
    const QColor colour = axis == AxisX ? QColor(200, 132, 116) : QColor(154, 154, 210);
    auto made = std::make_unique<OverlayStaticLabel>(functions_, text, font, colour, false, QColor());
    OverlayStaticLabel* result = made.get();
    cache.emplace(text, std::move(made));
    return result;
}

void GridPlane::prepare(IViewport* view) {
    // After a shader failure render draws plain lines without labels, so none need to be made.
    if (!isVisible() || programFailed_) {
        return;
    }
    forEachLabel(viewParams(view),
                 [this](LabelAxis axis, const QString& text, float, float) { label(axis, text, true); });
}

bool GridPlane::ensureProgram() {
    if (program_ != nullptr) {
        return true;
    }
    // A failure is remembered, so a broken shader is not compiled and logged again on every frame.
    if (programFailed_) {
        return false;
    }
    auto* program = new QOpenGLShaderProgram();
    if (program->addShaderFromSourceCode(QOpenGLShader::Vertex, gridVertexShader) &&
        program->addShaderFromSourceCode(QOpenGLShader::Fragment, gridFragmentShader) && program->link()) {
        program_ = program;
        return true;
    }
    qWarning("GridPlane: grid shader program failed: %s", program->log().toLocal8Bit().constData());
    programFailed_ = true;
    delete program;
    return false;
}

void GridPlane::render(IViewport* view) {
    if (!isVisible()) {
        return;
    }
    ITimer* timer = view->getStatistics()->getTimer(IRenderStatistics::Gpu);
    timer->start();
    // Saves the state changed below, including the depth mask, polygon offset and line settings.
    // Every path from here must reach glPopAttrib and stop the timer.
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    // The translucent plane is hidden by geometry in front of it but writes no depth itself, so
    // things drawn later are not cut off by it.
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the plane slightly back in depth, so that geometry lying at y = 0 wins instead of
    // flickering.
    glPolygonOffset(1.0f, 1.0f);
    if (ensureProgram()) {
        const View v = viewParams(view);
        program_->bind();
        program_->setUniformValue("u_camPos", v.cameraPosition[0], v.cameraPosition[1], v.cameraPosition[2]);
        program_->setUniformValue("u_fadeEnd", v.fadeEnd);
        program_->setUniformValue("u_step", v.step);
        program_->setUniformValue("u_levelFrac", v.levelFrac);
        // The quad reaches fadeEnd on each side of the camera, where the shader has faded to
        // nothing, so its border never shows.
        const float x0 = v.cameraPosition[0] - v.fadeEnd, x1 = v.cameraPosition[0] + v.fadeEnd;
        const float z0 = v.cameraPosition[2] - v.fadeEnd, z1 = v.cameraPosition[2] + v.fadeEnd;
        glBegin(GL_QUADS);
        glVertex3f(x0, 0.0f, z0);
        glVertex3f(x1, 0.0f, z0);
        glVertex3f(x1, 0.0f, z1);
        glVertex3f(x0, 0.0f, z1);
        glEnd();
        // The labels use fixed-function texturing, so the program has to be released first.
        program_->release();
        renderLabels(v);
    } else {
        renderLines();
    }
    glPopAttrib();
    timer->stop();
}

void GridPlane::renderLabels(const View& view) {
    glEnable(GL_TEXTURE_2D);
    const float size = view.labelSize;
    const float m = 0.15f * size;
    forEachLabel(view, [&](LabelAxis axis, const QString& text, float at, float fade) {
        const OverlayStaticLabel* found = label(axis, text, false);
        const Texture* texture = found != nullptr ? found->texture() : nullptr;
        // Labels not yet prepared are left out for this frame. The height test also protects the
        // division below.
        if (texture == nullptr || texture->size().height() < 2) {
            return;
        }
        const float a = static_cast<float>(texture->size().width()) / texture->size().height();
        if (a < 0.01f) {
            return;
        }
        // A 64 by 32 texture at size 0.6 gives a quad 1.2 wide. With the margin of 0.09, an x
        // label at 5 spans x from 5.09 to 6.29 and z from -0.69 to -0.09.
        const float w = a * size;
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture->id());
        glColor4f(1.0f, 1.0f, 1.0f, 0.5f * fade);
        glBegin(GL_QUADS);
        if (axis == AxisX) {
            glTexCoord2f(0.0f, 1.0f);
            glVertex3f(at + m, 0.0f, -m);
            glTexCoord2f(1.0f, 1.0f);
            glVertex3f(at + m + w, 0.0f, -m);
            glTexCoord2f(1.0f, 0.0f);
            glVertex3f(at + m + w, 0.0f, -m - size);
            glTexCoord2f(0.0f, 0.0f);
            glVertex3f(at + m, 0.0f, -m - size);
        } else {
            // Z labels are turned to read along +z, with their height extending towards +x.
            glTexCoord2f(0.0f, 1.0f);
            glVertex3f(m, 0.0f, at + m);
            glTexCoord2f(1.0f, 1.0f);
            glVertex3f(m, 0.0f, at + m + w);
            glTexCoord2f(1.0f, 0.0f);
            glVertex3f(m + size, 0.0f, at + m + w);
            glTexCoord2f(0.0f, 0.0f);
            glVertex3f(m + size, 0.0f, at + m);
        }
        glEnd();
        // The texture binding is not among the saved attribute groups, so it is reset by hand.
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    });
    glDisable(GL_TEXTURE_2D);
}

void GridPlane::renderLines() {
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(1.0f);
    glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
    glBegin(GL_LINES);
    // Each pass draws four lines mirrored about the centre, so a spacing of 2.5 makes 4 passes and
    // 16 lines. The spacing must be positive or the loop does not end. The centre lines are left
    // to the coloured axes below.
    for (float x = lineSpacing_; x <= 10.0f; x += lineSpacing_) {
        glVertex3f(-10.0f, 0.0f, x);
        glVertex3f(10.0f, 0.0f, x);
        glVertex3f(-10.0f, 0.0f, -x);
        glVertex3f(10.0f, 0.0f, -x);
        glVertex3f(x, 0.0f, -10.0f);
        glVertex3f(x, 0.0f, 10.0f);
        glVertex3f(-x, 0.0f, -10.0f);
        glVertex3f(-x, 0.0f, 10.0f);
    }
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    glVertex3f(-10.0f, 0.0f, 0.0f);
    glVertex3f(10.0f, 0.0f, 0.0f);
    glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
    glVertex3f(0.0f, 0.0f, -10.0f);
    glVertex3f(0.0f, 0.0f, 10.0f);
    glEnd();
}

}  // namespace zorvan3DView
