// The nearest-points search of the wrangle runtime as a point run does it:
// nearpoints(0, @P, 0.2, 8) for every point of a grid of 100k and 1M points,
// in parallel batches of 1024 on a fresh input cache each time, so that the
// one tree build of a cook is counted; one search that keeps most points.
#include <benchmark/benchmark.h>

#include <tbb/enumerable_thread_specific.h>
#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/generators/grid.h"
#include "wrangle/runtime/executor.h"
#include "wrangle/runtime/geo_context.h"
#include "wrangle/runtime/input_cache.h"
#include "wrangle/runtime/point_tree.h"
#include "wrangle/runtime/runtime.h"

namespace {

using namespace zv;
using namespace zv::wrangle;

class OneInput : public GeoContext {
public:
    InputCache* cache = nullptr;

    const geo::Detail* inputDetail(int) override { return nullptr; }
    InputCache* inputCache(int input) override { return input == 0 ? cache : nullptr; }
    int32_t intValue(int) override { return 0; }
    bool channelValue(const char*, size_t, double*, int) override { return false; }
    bool channelString(const char*, size_t, std::string&) override { return false; }
    bool rampValue(const char*, size_t, float*, int, float) override { return false; }
    void addMessage(uint8_t, const char*, size_t) override {}
};

// Registers: 1 result, 2 input, 3-5 position, 6 maxdist, 7 maxpoints.
Program nearPointsProgram() {
    Program p;
    p.registerCount = 8;
    CallDesc call;
    call.fn = rt::geoNearPoints;
    call.regs = {1, 2, 3, 6, 7};
    call.types = {0x101, 1, 4, 2, 1};
    p.calls.push_back(call);
    p.instrs.push_back({static_cast<uint16_t>(Op::Call), 0, 0, 0, 0, 0, 0});
    p.instrs.push_back({static_cast<uint16_t>(Op::End), 0, 0, 0, 0, 0, 0});
    p.constants = {{2, 0}, {6, std::bit_cast<uint32_t>(0.2f)}, {7, 8}};
    return p;
}

// A grid of 1000 x 1000 points.
void buildMillionPointGrid(geo::Detail& grid) {
    geo::generators::GridShape shape;
    shape.rows = 1000;
    shape.cols = 1000;
    geo::generators::buildGrid(grid, shape, nullptr);
}

void BM_NearPointsPerPoint(benchmark::State& state) {
    StringsTable strings;
    geo::Detail grid(&strings);
    geo::generators::GridShape shape;
    shape.rows = static_cast<int32_t>(state.range(0));
    shape.cols = static_cast<int32_t>(state.range(0));
    shape.size[0] = 10;
    shape.size[1] = 10;
    geo::generators::buildGrid(grid, shape, nullptr);
    const int64_t n = grid.pointCount();
    const Program program = nearPointsProgram();
    OneInput host;
    tbb::enumerable_thread_specific<std::unique_ptr<Executor>> executors(
        [&] { return std::make_unique<Executor>(program, &host); });
    int64_t points = 0;
    for (auto _ : state) {
        TrackedPtr<InputCache> cache = rt::makeInputCache(&grid);
        host.cache = cache.get();
        const int64_t batches = (n + 1023) / 1024;
        tbb::parallel_for(int64_t{0}, batches, [&](int64_t b) {
            Executor& ex = *executors.local();
            ex.beginBatch();
            const int64_t first = b * 1024;
            const int lanes = static_cast<int>(std::min<int64_t>(1024, n - first));
            for (int lane = 0; lane < lanes; ++lane) {
                for (int k = 0; k < 3; ++k) {
                    ex.reg(3 + k)[lane] =
                        std::bit_cast<uint32_t>(static_cast<float>(grid.P()->getAsDouble(first + lane, k)));
                }
            }
            ex.run(lanes);
        });
        host.cache = nullptr;
        points += n;
    }
    state.SetItemsProcessed(points);
}
BENCHMARK(BM_NearPointsPerPoint)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One search that keeps most of the 1M points of a grid, from near its
// middle, on a tree built once: the heap of hits and their sort.
void BM_NearPointsKeepingMany(benchmark::State& state) {
    StringsTable strings;
    geo::Detail grid(&strings);
    buildMillionPointGrid(grid);
    TrackedPtr<InputCache> cache = rt::makeInputCache(&grid);
    const rt::PointTree& tree = rt::findPointTree(static_cast<rt::GeoCache&>(*cache), "P", "", "");
    const float position[3] = {0.013f, 0.0f, -0.021f};
    const auto keep = static_cast<int32_t>(state.range(0));
    rt::PointHits hits;
    for (auto _ : state) {
        tree.search(position, keep, std::numeric_limits<float>::infinity(), 0, 0, hits);
        benchmark::DoNotOptimize(hits.data());
    }
    state.SetItemsProcessed(state.iterations() * keep);
}
BENCHMARK(BM_NearPointsKeepingMany)->Arg(100000)->Arg(900000)->Unit(benchmark::kMillisecond);

// The tree over a grid of 1M points alone, on one thread and on all cores
// (argument 1 and 0).
void BM_PointTreeBuild(benchmark::State& state) {
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism,
                                    state.range(0) > 0
                                        ? static_cast<size_t>(state.range(0))
                                        : static_cast<size_t>(tbb::info::default_concurrency()));
    StringsTable strings;
    geo::Detail grid(&strings);
    buildMillionPointGrid(grid);
    for (auto _ : state) {
        TrackedPtr<InputCache> cache = rt::makeInputCache(&grid);
        const rt::PointTree& tree = rt::findPointTree(static_cast<rt::GeoCache&>(*cache), "P", "", "");
        benchmark::DoNotOptimize(tree.order.data());
    }
    state.SetItemsProcessed(state.iterations() * grid.pointCount());
}
BENCHMARK(BM_PointTreeBuild)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
