// The adapter's cook wait: how much of the calling thread a long cook costs, and
// what the wait adds to a cook that has nothing to do.
#include <benchmark/benchmark.h>
#include <zorvan.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <string>

#include "engine/main_engine.h"

namespace {

// Sets the processor time of the calling thread against elapsed time while MainEngine::cookNode
// runs a long grid cook, then times cookNode on a box that is already cooked. The same clean
// request is also made with the bare zvCookNode and zvWaitCook pair, so the gap between the two
// clean benchmarks is what the adapter adds. Each benchmark builds its own MainEngine, and
// initEngine has to run before its session is used.
double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string gridDocument(int size) {
    const std::string n = std::to_string(size);
    return "{\"format\": \"zorvan.graph\", \"version\": 1, \"nodes\": [{\"path\": \"/obj/geo1\", \"type\": "
           "\"geo\", "
           "\"parms\": {}}, {\"path\": \"/obj/geo1/grid1\", \"type\": \"grid\", \"parms\": {\"rows\": " +
           n + ", \"cols\": " + n + "}}]}";
}

// The grid node of a freshly loaded document, not cooked yet.
int loadGrid(MainEngine& engine, const std::string& document) {
    // Taking the last id relies on allNodes listing geo1 before its child grid1; an empty list
    // gives -1.
    zvLoadGraphString(engine.getSession(), document.c_str(), 0);
    const std::vector<int> nodes = engine.allNodes();
    return nodes.empty() ? -1 : nodes.back();
}

// A grid size whose cook takes about 200 ms on this machine.
int gridSizeForLongCook(MainEngine& engine) {
    int size = 400;
    for (int attempt = 0; attempt < 6; ++attempt) {
        const int grid = loadGrid(engine, gridDocument(size));
        const double start = wallSeconds();
        zvCookNode(engine.getSession(), grid, nullptr);
        zvWaitCook(engine.getSession(), grid, -1);
        const double seconds = wallSeconds() - start;
        if (seconds > 0.15 && seconds < 0.3) {
            break;
        }
        // Cook time is taken to grow with the number of points, the square of size, so size scales
        // by the root of the time ratio: 400 cooking in 0.05 s becomes 400 * sqrt(4) = 800. The
        // floor of 1e-4 s keeps a near-zero reading from dividing by zero and caps one step at
        // about 45 times.
        size = static_cast<int>(size * std::sqrt(0.2 / std::max(seconds, 1e-4)));
    }
    return size;
}

void BM_CookNodeLongCookCallerCpu(benchmark::State& state) {
    MainEngine engine;
    engine.initEngine();
    const std::string document = gridDocument(gridSizeForLongCook(engine));
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        // Loading again gives every iteration an uncooked grid; the pause keeps the load out of
        // the reported time.
        state.PauseTiming();
        const int grid = loadGrid(engine, document);
        state.ResumeTiming();
        // The CPU clock is read outside the wall clock on both ends, so the share is never
        // understated by the clock calls.
        const double cpuStart = threadCpuSeconds();
        const double wallStart = wallSeconds();
        benchmark::DoNotOptimize(engine.cookNode(grid));
        wall += wallSeconds() - wallStart;
        cpu += threadCpuSeconds() - cpuStart;
    }
    state.counters["cook_ms"] = 1000.0 * wall / static_cast<double>(state.iterations());
    // A caller that sleeps through the cook gives a share near 0, one that spins gives a share
    // near 1.
    state.counters["caller_cpu_share"] = cpu / wall;
}
// Real time is needed because a sleeping caller uses almost no CPU time of its own.
BENCHMARK(BM_CookNodeLongCookCallerCpu)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// A cooked box: every cook request finds nothing dirty.
int cleanBox(MainEngine& engine) {
    int geo = -1;
    int box = -1;
    zvCreateNode(engine.getSession(), 0, "geo", nullptr, 0, &geo);
    zvCreateNode(engine.getSession(), geo, "box", nullptr, 0, &box);
    engine.cookNode(box);
    return box;
}

void BM_CookNodeClean(benchmark::State& state) {
    MainEngine engine;
    engine.initEngine();
    const int box = cleanBox(engine);
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.cookNode(box));
    }
}
BENCHMARK(BM_CookNodeClean)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BareCookAndWaitClean(benchmark::State& state) {
    MainEngine engine;
    engine.initEngine();
    const int box = cleanBox(engine);
    const ZV_CookOptions options = zvCookOptions_Create();
    for (auto _ : state) {
        zvCookNode(engine.getSession(), box, &options);
        benchmark::DoNotOptimize(zvWaitCook(engine.getSession(), box, -1));
    }
}
BENCHMARK(BM_BareCookAndWaitClean)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
