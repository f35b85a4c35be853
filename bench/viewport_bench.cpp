// The viewport's cost on a cooked display mesh of 1M (and 4M) triangles in a 1280 x 720 window:
// a frame against a plain draw of the same vertex buffer, and a refresh (fetch and upload)
// against a plain read of the same arrays into one buffer. Runs under an X server (xvfb-run).
#include <benchmark/benchmark.h>
#include <zorvan.h>

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QtTest/QTest>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/main_engine.h"
#include "viewport/gl_object.h"
#include "viewport/ogl_view.h"

using namespace zorvan3DView;

namespace {

// A grid of n x n points: 2 (n - 1)^2 triangles.
std::string gridDocument(int points) {
    // The same number serves as rows and columns. The document is one geo node with a grid inside
    // that carries the display flag.
    const std::string n = std::to_string(points);
    return R"({"format": "zorvan.graph", "version": 1, "nodes": [)"
           R"({"path": "/obj/geo1", "type": "geo", "parms": {}},)"
           R"({"path": "/obj/geo1/grid1", "type": "grid", "parms": {"rows": )" +
           n + R"(, "cols": )" + n + R"(, "size": [4, 4]}, "flags": {"display": true}}]})";
}

// Finds the smallest grid with at least that many triangles. For 1,000,000 that is n = 709, with 2
// * 708 * 708 = 1,002,528 triangles, since 707 squared falls just short of 500,000.
int pointsForTriangles(int64_t triangles) {
    int n = 2;
    while (2LL * (n - 1) * (n - 1) < triangles) {
        ++n;
    }
    return n;
}

// One session with the cooked grid, a shown view and the drawable, shared by the benchmarks of a size.
struct Scene {
    // The order matters: the session is started, loaded and cooked before the drawable is given
    // its nodes, and the window is exposed before the first frame is drawn.
    explicit Scene(int64_t triangles) {
        engine.initEngine();
        const std::string document = gridDocument(pointsForTriangles(triangles));
        zvLoadGraphString(engine.getSession(), document.c_str(), 0);
        nodes = engine.getDisplayNodes();
        for (int id : nodes) {
            engine.cookNode(id);
        }
        drawable = std::make_shared<GLObject>(engine.getSession());
        view.resize(1280, 720);
        view.show();
        // Waits for the window system to expose the window and returns false on a timeout. That
        // leaves ready false, and the benchmarks then skip with an error.
        ready = QTest::qWaitForWindowExposed(&view) && !nodes.empty();
        view.m_drawable = drawable;
        view.camera().lookAt(zorvan3DView::Vector3<float>{3.0f, 4.0f, 3.0f}, zorvan3DView::Vector3<float>{});
        drawable->setNodes(nodes);
        // An untimed first frame, so that the upload following setNodes is not charged to a
        // benchmark's first iteration.
        view.renderNow();
        // gl() takes its functions from the current context, so a frame has to leave one current
        // for the scene to be usable.
        ready = ready && QOpenGLContext::currentContext() != nullptr;
    }

    // Needs a current context, as currentContext() returns null without one. The benchmarks call
    // it only after checking ready.
    QOpenGLFunctions* gl() const { return QOpenGLContext::currentContext()->functions(); }

    // Members are destroyed in reverse order: the view goes first, then the drawable, and the
    // engine whose session the drawable was given goes last.
    MainEngine engine;
    std::vector<int> nodes;
    std::shared_ptr<GLObject> drawable;
    zorvan3DView::OGLView view;
    bool ready = false;
};

// Released before the application ends.
std::unique_ptr<Scene> current;

// Keeps one scene at a time. Asking for another size destroys the previous scene, so a reference
// returned earlier must not be used after such a call.
Scene& scene(int64_t triangles) {
    static int64_t size = 0;
    if (!current || size != triangles) {
        // Released before the new scene is built; assigning alone would construct the second scene
        // while the first still held its session and buffers.
        current.reset();
        current = std::make_unique<Scene>(triangles);
        size = triangles;
    }
    return *current;
}

// The plain read of the display mesh: positions, face counts and vertex list, one 48-byte
// vertex per corner (position, a face normal, white) and the triangle fan indices.
struct PlainMesh {
    std::vector<GLObject::Vertex> vertices;
    std::vector<unsigned> indices;
};

PlainMesh readPlain(unsigned session, int node) {
    PlainMesh mesh;
    ZV_PartInfo part{};
    // Zero means success here. On failure the mesh is returned empty.
    if (zvGetPartInfo(session, node, 0, &part) != 0) {
        return mesh;
    }
    ZV_AttributeInfo info{};
    zvGetAttributeInfo(session, node, 0, "P", ZV_ATTROWNER_POINT, &info);
    std::vector<float> p(static_cast<size_t>(info.count) * 3);
    zvGetAttributeFloatData(session, node, 0, "P", &info, 3, p.data(), 0, info.count);
    std::vector<int> counts(part.faceCount);
    std::vector<int> list(part.vertexCount);
    zvGetFaceCounts(session, node, 0, counts.data(), 0, part.faceCount);
    zvGetVertexList(session, node, 0, list.data(), 0, part.vertexCount);
    mesh.vertices.resize(list.size());
    // Exact for quads: four corners give two triangles, so six indices, or 3 / 2 per corner.
    mesh.indices.reserve(list.size() * 3 / 2);
    size_t v = 0;
    for (int count : counts) {
        for (int i = 0; i < count; ++i) {
            GLObject::Vertex& out = mesh.vertices[v + i];
            const float* src = &p[3 * static_cast<size_t>(list[v + i])];
            // Corners are not shared between faces, so each one copies its point's position. The
            // twelve floats make up the 48 bytes used as the stride in frameOfPlainLoop.
            out = {{src[0], src[1], src[2]}, {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f}};
        }
        // A fan from the face's first corner: a quad starting at v gives v, v+1, v+2 and v, v+2,
        // v+3. Faces with fewer than three corners add nothing.
        for (int i = 1; i + 1 < count; ++i) {
            mesh.indices.insert(mesh.indices.end(), {unsigned(v), unsigned(v + i), unsigned(v + i + 1)});
        }
        v += count;
    }
    return mesh;
}

void frameOfDrawable(benchmark::State& state) {
    Scene& s = scene(state.range(0));
    if (!s.ready) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    for (auto _ : state) {
        s.view.renderNow();
        // Blocks until the drawing is done; without it the loop could time only the queuing of
        // commands.
        s.gl()->glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void frameOfPlainLoop(benchmark::State& state) {
    Scene& s = scene(state.range(0));
    if (!s.ready) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    // Draws through the view once so that its context is current before any buffer is made.
    s.view.renderNow();
    const PlainMesh mesh = readPlain(s.engine.getSession(), s.nodes[0]);
    QOpenGLFunctions* gl = s.gl();
    GLuint buffers[2];
    gl->glGenBuffers(2, buffers);
    gl->glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    gl->glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(GLObject::Vertex)),
                     mesh.vertices.data(), GL_STATIC_DRAW);
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    gl->glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(unsigned)),
                     mesh.indices.data(), GL_STATIC_DRAW);
    // Takes over the view's own projection and camera, so the plain draw shows the mesh from the
    // same viewpoint as the drawable's frame.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(s.view.projection());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(s.view.camera().viewMatrix().data());
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // With a buffer bound, the pointers are byte offsets into a vertex: position at 0, normal at
    // 12 after three floats, colour at 24 after six. The last two floats are not bound. Stride and
    // offsets have to follow any change to GLObject::Vertex.
    glVertexPointer(3, GL_FLOAT, 48, nullptr);
    glNormalPointer(GL_FLOAT, 48, reinterpret_cast<const void*>(12));
    glColorPointer(4, GL_FLOAT, 48, reinterpret_cast<const void*>(24));
    for (auto _ : state) {
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl->glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indices.size()), GL_UNSIGNED_INT, nullptr);
        gl->glFinish();
    }
    // The context belongs to the view, which goes on drawing in later benchmarks, so the arrays
    // and buffer bindings set here are taken back.
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl->glDeleteBuffers(2, buffers);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// setNodes and the next frame's upload: the refreshed frame less the frame that follows it.
void refreshOfDrawable(benchmark::State& state) {
    Scene& s = scene(state.range(0));
    if (!s.ready) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        s.drawable->setNodes(s.nodes);
        s.view.renderNow();
        s.gl()->glFinish();
        const Clock::time_point refreshed = Clock::now();
        s.view.renderNow();
        s.gl()->glFinish();
        const Clock::time_point drawn = Clock::now();
        // If the refreshed frame takes 12 ms and the one after it 5 ms, 7 ms is reported. Both
        // spans end with glFinish, so the cost of drawing cancels out.
        state.SetIterationTime(
            std::chrono::duration<double>((refreshed - start) - (drawn - refreshed)).count());
    }
}

void refreshOfPlainLoop(benchmark::State& state) {
    Scene& s = scene(state.range(0));
    if (!s.ready) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    s.view.renderNow();
    QOpenGLFunctions* gl = s.gl();
    GLuint buffer = 0;
    gl->glGenBuffers(1, &buffer);
    for (auto _ : state) {
        // Made anew in each pass, so fetching, allocating and building the vertices all count, as
        // does the upload that follows. The indices are built but not uploaded.
        const PlainMesh mesh = readPlain(s.engine.getSession(), s.nodes[0]);
        gl->glBindBuffer(GL_ARRAY_BUFFER, buffer);
        gl->glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(GLObject::Vertex)),
                         mesh.vertices.data(), GL_STATIC_DRAW);
        gl->glFinish();
    }
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl->glDeleteBuffers(1, &buffer);
}

constexpr int64_t kMillion = 1000000;

// Benchmarks run in the order they are registered, so the sizes are grouped: the four runs at 1M
// share one scene and the two at 4M share the next. Mixing the sizes would rebuild and cook the
// scene at each change.
BENCHMARK(frameOfDrawable)->Arg(kMillion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(frameOfPlainLoop)->Arg(kMillion)->Unit(benchmark::kMillisecond)->UseRealTime();
// Manual time, because refreshOfDrawable reports its own difference of two frames through
// SetIterationTime.
BENCHMARK(refreshOfDrawable)->Arg(kMillion)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(refreshOfPlainLoop)->Arg(kMillion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(refreshOfDrawable)
    ->Arg(4 * kMillion)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(frameOfDrawable)->Arg(4 * kMillion)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // Created before any scene, as Qt needs the application object before a window. It also
    // removes the arguments it knows from argv, and Initialize does the same for its own, so what
    // is left is unrecognized.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    // The scene must go while app still exists. Left to the global's destructor, it would be torn
    // down after main had returned and app was gone.
    current.reset();
    benchmark::Shutdown();
    return 0;
}
