// The fit operator on open polylines of 64 points with a float3 point "Cd",
// interpolated globally, against the bare fitPrimitive calls on the same
// samples filled beforehand; the ratio benchmark times both in turn in every
// iteration, the cook with all threads and with one.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include <tbb/task_arena.h>

#include "core/detail.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "geo/fit/fitted.h"
#include "nodes/params/parm.h"
#include "sops/curves/fit.h"

namespace zv {
namespace {

constexpr int64_t kPointsPerLine = 64;

// lines polylines along x, each a sine wave of its own phase.
void buildPolylines(geo::Detail& d, int64_t lines) {
    const int64_t points = lines * kPointsPerLine;
    d.setPointCount(points);
    d.setVertexAndPrimitiveCounts(points, lines);
    geo::Attribute* cd = d.addAttribute(geo::AttributeOwner::Point, "Cd", geo::Storage::Float, 3, 0, nullptr);
    for (int64_t line = 0; line < lines; ++line) {
        for (int64_t i = 0; i < kPointsPerLine; ++i) {
            const int64_t p = line * kPointsPerLine + i;
            const double x = 0.1 * static_cast<double>(i);
            d.P()->setFromDouble(p, 0, x);
            d.P()->setFromDouble(p, 1, std::sin(x + 0.01 * static_cast<double>(line)));
            d.P()->setFromDouble(p, 2, static_cast<double>(line));
            for (int64_t k = 0; k < 3; ++k) {
                cd->setFromDouble(p, k, 0.5 + 0.5 * std::cos(x * static_cast<double>(k + 1)));
            }
            d.setVertexPoint(p, p);
        }
        d.setPrimitive(line, line * kPointsPerLine, static_cast<int32_t>(kPointsPerLine), false);
    }
}

// The samples the cook gives fitPrimitive: "P" then "Cd" per point.
std::vector<geo::fit::Data> samplesOf(const geo::Detail& d) {
    const geo::Attribute* cd = d.findAttribute(geo::AttributeOwner::Point, "Cd");
    std::vector<geo::fit::Data> samples(static_cast<size_t>(d.primitiveCount()));
    for (int64_t line = 0; line < d.primitiveCount(); ++line) {
        geo::fit::Data& data = samples[static_cast<size_t>(line)];
        data.dimension = 6;
        data.count = kPointsPerLine;
        for (int64_t i = 0; i < kPointsPerLine; ++i) {
            const int64_t p = line * kPointsPerLine + i;
            for (int64_t k = 0; k < 3; ++k) {
                data.values.push_back(d.P()->getAsDouble(p, k));
            }
            for (int64_t k = 0; k < 3; ++k) {
                data.values.push_back(cd->getAsDouble(p, k));
            }
        }
    }
    return samples;
}

struct PolylineFixture {
    explicit PolylineFixture(int32_t lines) : source(&strings), node(2, TrackedString("fit1"), &strings, 0) {
        buildPolylines(*source.output(), lines);
        samples = samplesOf(*source.output());
        node.connect(0, &source, 0);
        node.findParm("method")->setNumeric(0, 1);
    }

    // What the cook's fitting amounts to: one fitPrimitive call per line.
    int64_t fitBare() {
        int64_t controlPoints = 0;
        for (const geo::fit::Data& data : samples) {
            geo::fit::Fitted fitted;
            geo::fit::fitPrimitive(data, false, 1, 0, 4, 0, 1, 2, false, static_cast<float>(0.01), 0, fitted);
            controlPoints += static_cast<int64_t>(fitted.values.size()) / data.dimension;
        }
        return controlPoints;
    }

    StringsTable strings;
    bench::FixedSource source;
    Fit node;
    std::vector<geo::fit::Data> samples;
};

void BM_FitPolylinesCook(benchmark::State& state) {
    PolylineFixture& fx = bench::fixtureFor<PolylineFixture>(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        fx.node.cook();
        fx.node.releaseCookBuffers();
        benchmark::DoNotOptimize(fx.node.outputGeo(0));
    }
    state.counters["out_points"] = static_cast<double>(fx.node.outputGeo(0)->pointCount());
}
BENCHMARK(BM_FitPolylinesCook)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FitPolylinesBare(benchmark::State& state) {
    PolylineFixture& fx = bench::fixtureFor<PolylineFixture>(static_cast<int32_t>(state.range(0)));
    int64_t controlPoints = 0;
    for (auto _ : state) {
        controlPoints = fx.fitBare();
        benchmark::DoNotOptimize(controlPoints);
    }
    state.counters["out_points"] = static_cast<double>(controlPoints);
}
BENCHMARK(BM_FitPolylinesBare)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cook and the bare calls in turn; "ratio" is the cook's time over the
// bare calls' time. The second argument limits the cook's threads (0: no
// limit).
void BM_FitCookOverBare(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    PolylineFixture& fx = bench::fixtureFor<PolylineFixture>(static_cast<int32_t>(state.range(0)));
    const auto threads = static_cast<int>(state.range(1));
    tbb::task_arena arena(threads > 0 ? threads : tbb::task_arena::automatic);
    double cook = 0;
    double bare = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        arena.execute([&] {
            fx.node.cook();
            fx.node.releaseCookBuffers();
        });
        const Clock::time_point cooked = Clock::now();
        benchmark::DoNotOptimize(fx.fitBare());
        const Clock::time_point end = Clock::now();
        cook += std::chrono::duration<double>(cooked - start).count();
        bare += std::chrono::duration<double>(end - cooked).count();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["ratio"] = bare > 0 ? cook / bare : 0;
}
BENCHMARK(BM_FitCookOverBare)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
}  // namespace zv
