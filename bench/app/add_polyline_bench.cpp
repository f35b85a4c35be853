// The draw-polyline tool on an Add node with 2,000 points in one polygon: the guide (target:
// under 0.5 s) and one appended point (target: under 0.3 s).
#include <benchmark/benchmark.h>
#include <zorvan.h>

#include "engine/main_engine.h"
#include "viewport/add_polyline.h"

using namespace zorvan3DView;

namespace {

class PolylineScene {
public:
    PolylineScene() {
        engine.initEngine();
        int32_t geo = -1;
        zvCreateNode(engine.getSession(), 0, "geo", "geo1", 0, &geo);
        zvCreateNode(engine.getSession(), geo, "add", "add1", 0, &add);
        tool.setNode(add);
        tool.setInt("points", 2000);
        if (const std::optional<ZV_ParmInfo> prim = tool.findParm("prim0")) {
            zvSetParmStringValue(engine.getSession(), add, "0-1999", prim->id, 0);
        }
    }

    MainEngine engine;
    AddPolyline tool{&engine};
    int32_t add = -1;
};

void BM_PolylineGuide2000(benchmark::State& state) {
    PolylineScene scene;
    for (auto _ : state) {
        const zorvan3DView::OGLView::Guide guide = scene.tool.guide();
        if (guide.points.size() != 2000 || guide.primitives.size() != 1) {
            state.SkipWithError("unexpected guide");
            break;
        }
        benchmark::DoNotOptimize(guide.points.data());
    }
}
BENCHMARK(BM_PolylineGuide2000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PolylineAppendPoint2000(benchmark::State& state) {
    PolylineScene scene;
    float x = 0.0f;
    for (auto _ : state) {
        if (!scene.tool.appendPoint(x, 0.0f, 1.0f)) {
            state.SkipWithError("appendPoint failed");
            break;
        }
        x += 0.1f;
    }
}
// Each iteration adds a point to the 2,000.
BENCHMARK(BM_PolylineAppendPoint2000)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
