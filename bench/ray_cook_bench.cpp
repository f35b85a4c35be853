// The whole ray cook ("putdist" and "useprimnumattrib" on) projecting a grid
// of points along (0, -1, 0) onto a displaced triangle grid: 100k and 1M
// points onto 100k triangles on every core and on one thread. The search
// alone against the triangle count is in ray_bench.cpp.
#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <cmath>
#include <cstdint>

#include "core/detail.h"
#include "core/strings_table.h"
#include "displaced_triangles.h"
#include "fixed_source.h"
#include "sops/deform/ray.h"

namespace zv {
namespace {

using bench::FixedSource;

// 100,352 triangles.
constexpr int kMesh = 224;

struct RayCook {
    // key = thousands of points * 1000 + mesh cells.
    explicit RayCook(int32_t key) {
        const int64_t points = int64_t{key / 1000} * 1000;
        bench::buildDisplacedTriangles(*mesh.output(), key % 1000);
        const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(points))));
        geo::Detail& grid = *source.output();
        grid.setPointCount(int64_t{side} * side);
        for (int i = 0; i < side; ++i) {
            for (int j = 0; j < side; ++j) {
                const int64_t p = int64_t{i} * side + j;
                grid.positions().set(p, 0, (i + 0.5f) / side);
                grid.positions().set(p, 1, 1.0f);
                grid.positions().set(p, 2, (j + 0.5f) / side);
            }
        }
        node.connect(0, &source, 0);
        node.connect(1, &mesh, 0);
        node.findParm("entity")->setNumeric(0, 1);
        node.findParm("dirmethod")->setNumeric(0, 0);
        node.findParm("dir")->setNumeric(1, -1);
        node.findParm("putdist")->setNumeric(0, 1);
        node.findParm("useprimnumattrib")->setNumeric(0, 1);
    }

    StringsTable strings;
    FixedSource source{&strings};
    FixedSource mesh{&strings};
    Ray node{3, TrackedString("ray"), &strings, 0};
};

void cookRay(benchmark::State& state, int64_t thousands, int cells) {
    RayCook& f = bench::fixtureFor<RayCook>(static_cast<int32_t>(thousands * 1000 + cells));
    for (auto _ : state) {
        f.node.cook();
        benchmark::DoNotOptimize(f.node.outputGeo(0));
    }
    state.SetItemsProcessed(state.iterations() * f.source.output()->pointCount());
}

void BM_RayCookPoints(benchmark::State& state) {
    cookRay(state, state.range(0), kMesh);
}
BENCHMARK(BM_RayCookPoints)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RayCookOneThread(benchmark::State& state) {
    tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
    cookRay(state, state.range(0), kMesh);
}
BENCHMARK(BM_RayCookOneThread)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
