// The mountain operator on a grid that carries a point "N", with the default
// noise (simplex, hybrid terrain, 8 octaves) and normal recomputation off,
// against a plain parallel loop over raw float arrays of the same positions
// and normals that calls the same noise, correction and fit and adds the
// displacement; both on all cores and on one thread. Beside them the default
// cook, which also recomputes "N", and the same cook on ten times the points.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "core/detail.h"
#include "core/math/vec4.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "geo/generators/grid.h"
#include "geo/noise/noise.h"
#include "geo/noise/unified.h"
#include "geo/normals/normals.h"
#include "nodes/params/parm.h"
#include "sops/deform/mountain.h"

namespace zv {
namespace {

struct MountainFixture {
    explicit MountainFixture(int32_t side)
        : source(&strings), node(2, TrackedString("mountain1"), &strings, 0) {
        geo::Detail& d = *source.output();
        geo::generators::GridShape shape;
        shape.rows = side;
        shape.cols = side;
        shape.size[0] = 10;
        shape.size[1] = 10;
        geo::generators::buildGrid(d, shape, nullptr);
        TrackedVector<float> normals;
        geo::normals::NormalScratch scratch;
        geo::normals::computePointNormals(d, geo::normals::kWeightAngle, normals, scratch);
        geo::Attribute* n =
            d.addAttribute(geo::AttributeOwner::Point, "N", geo::Storage::Float, 3, 4, nullptr);
        const int64_t count = d.pointCount();
        positions.resize(static_cast<std::size_t>(count) * 3);
        this->normals.assign(normals.begin(), normals.end());
        for (int64_t p = 0; p < count; ++p) {
            for (int k = 0; k < 3; ++k) {
                n->setFromDouble(p, k, normals[p * 3 + k]);
                positions[p * 3 + k] = static_cast<float>(d.P()->getAsDouble(p, k));
            }
        }
        moved.resize(positions.size());
        node.connect(0, &source, 0);
    }
    StringsTable strings;
    bench::FixedSource source;
    Mountain node;
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> moved;
};

// The node's settings at its defaults: unit frequency, the shift of 123, the
// lattice warp amount of element size 1 and warp 0.1.
noise::UnifiedParms defaultNoise() {
    noise::UnifiedParms p;
    p.lacunarity = 1.841f;
    p.roughness = 0.5f;
    p.latticeWarpAmount = 1.0f * 0.5f * 0.1f;
    p.latticeWarpFrequency = 1;
    p.gradientWarpAmount = 0.1f;
    return p;
}

void rawLoop(MountainFixture& f, const noise::UnifiedParms& parms) {
    const int64_t n = static_cast<int64_t>(f.positions.size() / 3);
    const float* p = f.positions.data();
    const float* nn = f.normals.data();
    float* out = f.moved.data();
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, n, 1024), [&](const tbb::blocked_range<int64_t>& r) {
        for (int64_t i = r.begin(); i < r.end(); ++i) {
            const float* q = p + i * 3;
            float v = noise::unified({q[0] - 123.0f, q[1] - 123.0f, q[2] - 123.0f, 0.0f}, parms);
            v = noise::correct(v, false, false, 0.5f, false, 0.5f);
            const float d = noise::fit(v, 0, 1, -0.5f, 0.5f) * 1.0f;
            for (int k = 0; k < 3; ++k) {
                out[i * 3 + k] = q[k] + nn[i * 3 + k] * d;
            }
        }
    });
}

std::size_t threadsOf(const benchmark::State& state) {
    const auto t = static_cast<std::size_t>(state.range(1));
    return t > 0 ? t : static_cast<std::size_t>(tbb::this_task_arena::max_concurrency());
}

// Arguments: grid side, threads (0 all cores).
void BM_MountainCook(benchmark::State& state) {
    MountainFixture& f = bench::fixtureFor<MountainFixture>(static_cast<int32_t>(state.range(0)));
    f.node.findParm("updatenmls")->setNumeric(0, 0);
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threadsOf(state));
    for (auto _ : state) {
        f.node.cook();
        benchmark::DoNotOptimize(f.node.outputGeo(0));
    }
    state.SetItemsProcessed(state.iterations() * f.source.output()->pointCount());
}

void BM_MountainRawLoop(benchmark::State& state) {
    MountainFixture& f = bench::fixtureFor<MountainFixture>(static_cast<int32_t>(state.range(0)));
    const noise::UnifiedParms parms = defaultNoise();
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threadsOf(state));
    for (auto _ : state) {
        rawLoop(f, parms);
        benchmark::DoNotOptimize(f.moved.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * f.source.output()->pointCount());
}

// The default cook: the displacement, then "N" recomputed by corner angle.
void BM_MountainDefaultCook(benchmark::State& state) {
    MountainFixture& f = bench::fixtureFor<MountainFixture>(static_cast<int32_t>(state.range(0)));
    f.node.findParm("updatenmls")->setNumeric(0, 1);
    for (auto _ : state) {
        f.node.cook();
        benchmark::DoNotOptimize(f.node.outputGeo(0));
    }
    state.SetItemsProcessed(state.iterations() * f.source.output()->pointCount());
}

BENCHMARK(BM_MountainCook)->Args({1000, 0})->Args({1000, 1})->Args({3163, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MountainRawLoop)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MountainDefaultCook)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zv
