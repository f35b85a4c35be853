// The measure operator: mean curvature on the points of a displaced
// 1000 x 1000 grid on one thread and on all of them (apart, and alternating
// in one run), and "Per Piece" over points that all have different "class"
// values.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>

#include <tbb/global_control.h>
#include <tbb/info.h>

#include "core/detail.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "geo/generators/grid.h"
#include "nodes/params/parm.h"
#include "nodes/sop_node.h"
#include "sops/measure/measure.h"

namespace zv {
namespace {

using bench::FixedSource;

// A grid of 1000 x 1000 points in the ZX plane, raised by a height field.
void buildDisplacedGrid(geo::Detail& d) {
    geo::generators::GridShape shape;
    shape.rows = 1000;
    shape.cols = 1000;
    shape.size[0] = 10;
    shape.size[1] = 10;
    geo::generators::buildGrid(d, shape, nullptr);
    auto& p = std::get<geo::PageAttribute<float>>(d.P()->values);
    for (int64_t i = 0; i < d.pointCount(); ++i) {
        const float x = p.get(i, 0);
        const float z = p.get(i, 2);
        p.set(i, 1, 0.3f * std::sin(1.7f * x) * std::cos(1.3f * z));
    }
}

void setParm(Measure& node, const char* name, double value) {
    node.findParm(name)->setNumeric(0, value);
}

size_t allThreads() {
    return static_cast<size_t>(tbb::info::default_concurrency());
}

// A measure node set to mean curvature on the points of the displaced grid,
// cooked once.
struct MeanCurvatureOnPoints {
    MeanCurvatureOnPoints() {
        buildDisplacedGrid(*source.output());
        measure.connect(0, &source, 0);
        setParm(measure, "grouptype", 0);
        setParm(measure, "measure", 4);
        setParm(measure, "curvaturetype", 1);
        measure.cook();
    }

    StringsTable strings;
    FixedSource source{&strings};
    Measure measure{2, TrackedString("measure"), &strings, 0};
};

// Arg 0: the thread count, 0 for all.
void BM_MeasureMeanCurvatureOnPoints(benchmark::State& state) {
    const auto threads = static_cast<size_t>(state.range(0));
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism,
                              threads > 0 ? threads : allThreads());
    MeanCurvatureOnPoints setup;
    for (auto _ : state) {
        setup.measure.cook();
        benchmark::DoNotOptimize(setup.measure.outputGeo(0)->pointCount());
    }
    state.counters["threads"] =
        static_cast<double>(tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism));
}
BENCHMARK(BM_MeasureMeanCurvatureOnPoints)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

// Seconds of one cook on at most threads threads.
double timedCook(Measure& measure, size_t threads) {
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
    const auto start = std::chrono::steady_clock::now();
    measure.cook();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration cooks on one thread, then on all: the ratio of the summed
// times does not drift with the machine's load as two separate runs do.
void BM_MeasureMeanCurvatureSpeedup(benchmark::State& state) {
    MeanCurvatureOnPoints setup;
    double one = 0;
    double all = 0;
    for (auto _ : state) {
        one += timedCook(setup.measure, 1);
        all += timedCook(setup.measure, allThreads());
        benchmark::DoNotOptimize(setup.measure.outputGeo(0)->pointCount());
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["one_thread_ms"] = one / iterations * 1e3;
    state.counters["all_threads_ms"] = all / iterations * 1e3;
    state.counters["speedup"] = all > 0 ? one / all : 0;
}
BENCHMARK(BM_MeasureMeanCurvatureSpeedup)->MinTime(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// Arg 0: the point count; every point has its own integer "class".
void BM_MeasurePerPieceDistinctClasses(benchmark::State& state) {
    const int64_t n = state.range(0);
    StringsTable strings;
    FixedSource source(&strings);
    geo::Detail& d = *source.output();
    d.setPointCount(n);
    geo::Attribute* cls =
        d.addAttribute(geo::AttributeOwner::Point, "class", geo::Storage::Int, 1, 0, nullptr);
    auto& values = std::get<geo::PageAttribute<int>>(cls->values);
    for (int64_t i = 0; i < n; ++i) {
        values.set(i, 0, static_cast<int>(i));
    }
    Measure measure(2, TrackedString("measure"), &strings, 0);
    measure.connect(0, &source, 0);
    setParm(measure, "grouptype", 0);
    setParm(measure, "integrationdomain", 1);
    setParm(measure, "refinetomanifold", 0);
    measure.cook();
    for (auto _ : state) {
        measure.cook();
        benchmark::DoNotOptimize(measure.outputGeo(0)->pointCount());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MeasurePerPieceDistinctClasses)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zv
