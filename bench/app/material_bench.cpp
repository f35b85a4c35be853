// Material shading and texture loading. A frame of a 1M-triangle mesh whose faces all use one
// material with eight 1024 x 1024 maps, against the same frame with an empty material table;
// and MaterialRenderer::texture of a 2048 x 2048 RGBA PNG (decode, mip chain, uploads) against
// QImageReader::read of the same file. Needs an X server (run under xvfb-run).
#include <benchmark/benchmark.h>
#include <zorvan.h>

#include <QImage>
#include <QImageReader>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <memory>
#include <vector>

#include "viewport/gl_object.h"
#include "viewport/material_renderer.h"
#include "viewport/ogl_view.h"

using namespace zorvan3DView;

namespace {

// An RGBA image with smooth gradients and fine hashed detail, so that it neither compresses
// to nothing nor is pure noise.
QImage patternImage(int size, int seed) {
    QImage image(size, size, QImage::Format_RGBA8888);
    for (int y = 0; y < size; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < size; ++x) {
            // The factors are unsigned so that large products wrap instead of overflowing a signed
            // int.
            const unsigned hash = (static_cast<unsigned>(x) * 73856093u) ^
                                  (static_cast<unsigned>(y) * 19349663u) ^
                                  (static_cast<unsigned>(seed) * 83492791u);
            // Red follows x and green follows y, each with 0 to 15 of hash noise on top. The mask
            // lets the sum wrap: at x = 1023 of 1024 the gradient is 254, and with noise 15 the
            // total 269 is stored as 13.
            row[4 * x] = static_cast<uchar>((x * 255 / size + (hash & 15)) & 255);
            row[4 * x + 1] = static_cast<uchar>((y * 255 / size + ((hash >> 4) & 15)) & 255);
            // Blue has no noise. It runs along the diagonal and is shifted by 30 per seed, so maps
            // with different seeds also differ in their smooth part.
            row[4 * x + 2] = static_cast<uchar>(((x + y) * 127 / size + seed * 30) & 255);
            row[4 * x + 3] = 255;
        }
    }
    return image;
}

// A square grid of quads with texture coordinates, every face in the material "shaded".
struct Scene {
    explicit Scene(int64_t triangles) {
        int32_t id = -1;
        zvCreateSession(&id);
        session = static_cast<unsigned>(id);
        int cells = 1;
        // Finds the smallest grid whose quads, at two triangles each, reach the requested count.
        // For 1,000,000 it stops at 708 cells per side, since 707 gives 999,698 triangles and 708
        // gives 1,002,528. The 2LL keeps the product in 64 bits.
        while (2LL * cells * cells < triangles) {
            ++cells;
        }
        const int n = cells + 1;
        zvCreateInputNode(session, -1, &node, "grid");
        ZV_PartInfo info{};
        info.type = ZV_PARTTYPE_MESH;
        info.faceCount = cells * cells;
        // Vertices are face corners, four to a quad and never shared, while points are the grid's
        // shared corners: 2,005,056 against 502,681 for 708 cells.
        info.vertexCount = 4 * cells * cells;
        info.pointCount = n * n;
        zvSetPartInfo(session, node, 0, &info);
        std::vector<float> p;
        p.reserve(3 * static_cast<size_t>(n) * n);
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                p.insert(p.end(), {4.0f * i / cells - 2.0f, 0.0f, 4.0f * j / cells - 2.0f});
            }
        }
        std::vector<int> counts(static_cast<size_t>(info.faceCount), 4);
        std::vector<int> list;
        std::vector<float> uv;
        list.reserve(static_cast<size_t>(info.vertexCount));
        uv.reserve(2 * static_cast<size_t>(info.vertexCount));
        for (int j = 0; j < cells; ++j) {
            for (int i = 0; i < cells; ++i) {
                // Walks the corners around the quad, not row by row. With n = 709 the first cell
                // lists points 0, 1, 710, 709. One uv pair is pushed for each corner, which keeps
                // uv parallel to the vertex list.
                for (const auto& [di, dj] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
                    list.push_back((j + dj) * n + i + di);
                    uv.insert(uv.end(), {static_cast<float>(i + di) / cells * 4.0f,
                                         static_cast<float>(j + dj) / cells * 4.0f});
                }
            }
        }
        ZV_AttributeInfo attr{};
        attr.owner = ZV_ATTROWNER_POINT;
        attr.storage = ZV_STORAGETYPE_FLOAT;
        attr.tupleSize = 3;
        attr.typeInfo = -1;
        zvSetAttributeFloatData(session, node, 0, "P", &attr, p.data(), 0, info.pointCount);
        zvSetFaceCounts(session, node, 0, counts.data(), 0, info.faceCount);
        zvSetVertexList(session, node, 0, list.data(), 0, info.vertexCount);
        // The float storage set for P carries over; only the owner and the tuple size change for
        // uv.
        attr.owner = ZV_ATTROWNER_VERTEX;
        attr.tupleSize = 2;
        zvAddAttribute(session, node, 0, "uv", &attr);
        zvSetAttributeFloatData(session, node, 0, "uv", &attr, uv.data(), 0, info.vertexCount);
        // A detail attribute has one value for the whole geometry, so a single string covers every
        // face.
        ZV_AttributeInfo text{};
        text.owner = ZV_ATTROWNER_DETAIL;
        text.storage = ZV_STORAGETYPE_STRING;
        text.tupleSize = 1;
        zvAddAttribute(session, node, 0, "sop_materialpath", &text);
        const char* path = "/mat/shaded";
        zvSetAttributeStringData(session, node, 0, "sop_materialpath", &text, &path, 0, 1);
        // The geometry is committed before the cook, and the wait holds the constructor until the
        // cook ends, so the drawable is given a finished node.
        zvCommitGeo(session, node);
        zvCookNode(session, node, nullptr);
        zvWaitCook(session, node, 600000);

        // Each map gets its own seed and file, so the eight images differ. The stored paths are
        // valid only while dir lives, because QTemporaryDir deletes its folder when destroyed.
        for (int m = 0; m < kMaterialMapCount; ++m) {
            const QString file = dir.filePath(QString("map%1.png").arg(m));
            patternImage(1024, m).save(file, "PNG");
            shaded.maps[m] = file;
        }
        shaded.name = "shaded";

        drawable = std::make_shared<GLObject>(session);
        view.resize(1280, 720);
        view.show();
        ready = QTest::qWaitForWindowExposed(&view);
        view.m_drawable = drawable;
        view.camera().lookAt(zorvan3DView::Vector3<float>{3.0f, 4.0f, 3.0f}, zorvan3DView::Vector3<float>{});
        drawable->setNodes({node});
        // The first render comes before the context check because frame() later takes its GL
        // functions from the context left current here.
        view.renderNow();
        ready = ready && QOpenGLContext::currentContext() != nullptr;
    }

    ~Scene() {
        // Both references to the drawable held here, the view's and the scene's own, are dropped
        // while the view still exists and the session is still open.
        view.m_drawable.reset();
        drawable.reset();
        zvCloseSession(session);
    }

    unsigned session = 0;
    int node = -1;
    QTemporaryDir dir;
    Material shaded;
    std::shared_ptr<GLObject> drawable;
    zorvan3DView::OGLView view;
    // True only if the window was exposed and a context was current after the first render.
    bool ready = false;
};

// Each run builds its own scene, so that nothing GL outlives the application.
void frame(benchmark::State& state, bool withMaterial, bool withMaps = true) {
    Scene s(1000000);
    // Must precede the currentContext() call below, which would otherwise be dereferenced as null.
    if (!s.ready) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    QHash<QString, Material> table;
    if (withMaterial) {
        Material material = s.shaded;
        if (!withMaps) {
            // Clears the paths but keeps the name, which separates the cost of having a material
            // from the cost of its maps. withMaps has no effect when withMaterial is false.
            material.maps = {};
        }
        table.insert(material.name, material);
    }
    s.drawable->setMaterials(table);
    s.view.renderNow();  // loads the maps once
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    // Drains the work queued by the loading frame, so that it is not charged to the first timed
    // one.
    gl->glFinish();
    for (auto _ : state) {
        s.view.renderNow();
        // Without this wait the loop could time only the submission of commands, not their
        // execution.
        gl->glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void frameWithEmptyTable(benchmark::State& state) {
    frame(state, false);
}

void frameWithEightMaps(benchmark::State& state) {
    frame(state, true);
}

void frameWithMaplessMaterial(benchmark::State& state) {
    frame(state, true, false);
}

// A context of its own and a 2048 x 2048 RGBA PNG.
struct TextureFixture {
    TextureFixture() {
        path = dir.filePath("big.png");
        QImage image = patternImage(2048, 3);
        // Byte 3 is the alpha of the row's first pixel, so 293 pixels of the 2048 rows become
        // translucent.
        for (int y = 0; y < image.height(); y += 7) {
            image.scanLine(y)[3] = 128;  // a few translucent pixels keep the alpha channel
        }
        image.save(path, "PNG");
        ready = context.create();
        // The surface takes the format the created context actually got, so that the two are
        // compatible. The program is built last, as it needs the context current.
        surface.setFormat(context.format());
        surface.create();
        ready = ready && context.makeCurrent(&surface) && renderer.ensureProgram();
    }

    QTemporaryDir dir;
    QString path;
    QOpenGLContext context;
    QOffscreenSurface surface;
    MaterialRenderer renderer;
    bool ready = false;
};

void textureOfRenderer(benchmark::State& state) {
    TextureFixture f;
    if (!f.ready) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.renderer.texture(f.path).name);
        f.context.functions()->glFinish();
        // Emptying the retained maps makes the next pass start from the file again; the pause
        // keeps that cleanup off the clock.
        state.PauseTiming();
        f.renderer.retainMaps({});
        state.ResumeTiming();
    }
    f.context.doneCurrent();
}

void readOfImageReader(benchmark::State& state) {
    // Only the fixture's PNG matters here. The decode uses no GL, so ready is not consulted.
    TextureFixture f;
    for (auto _ : state) {
        // A new reader for each pass opens the file afresh and decodes it from the start.
        QImageReader reader(f.path);
        benchmark::DoNotOptimize(reader.read().constBits());
    }
    f.context.doneCurrent();
}

// Wall time is used because time spent waiting for the GPU in glFinish may not show up as CPU time
// of this thread. It is also the time the fps rate is divided by.
BENCHMARK(frameWithEmptyTable)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(frameWithMaplessMaterial)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(frameWithEightMaps)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(textureOfRenderer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(readOfImageReader)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
