// curveTransforms over 10,000 curves of 100 vertices with rotations and
// increments, turn stretch, a scale ramp and point transform attributes,
// one Work per task: one thread against all cores in the same run. The
// "efficiency" counter is the speed-up divided by the thread count.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/frame/frame_parms.h"
#include "geo/frame/transforms.h"

namespace {

using zv::frame::FrameParms;
using zv::frame::Work;
using zv::frame::Xform;

constexpr int64_t kCurves = 10'000;
constexpr int64_t kVertices = 100;

// Open wavy curves side by side, every eighth one closed, with "pscale" and
// "scale" on their points.
struct Curves {
    zv::StringsTable strings;
    zv::geo::Detail d{&strings};

    Curves() {
        const int64_t points = kCurves * kVertices;
        d.setPointCount(points);
        zv::geo::Attribute* pscale =
            d.addAttribute(zv::geo::AttributeOwner::Point, "pscale", zv::geo::Storage::Float, 1, 0, nullptr);
        zv::geo::Attribute* scale =
            d.addAttribute(zv::geo::AttributeOwner::Point, "scale", zv::geo::Storage::Float, 3, 0, nullptr);
        for (int64_t i = 0; i < points; ++i) {
            const double c = static_cast<double>(i / kVertices);
            const double k = static_cast<double>(i % kVertices);
            const double a = 0.13 * k + 0.7 * c;
            d.positions().set(i, 0, static_cast<float>(0.1 * k));
            d.positions().set(i, 1, static_cast<float>(std::sin(a) + 3 * c));
            d.positions().set(i, 2, static_cast<float>(std::cos(1.7 * a)));
            pscale->setFromDouble(i, 0, 1 + 0.01 * k);
            for (int j = 0; j < 3; ++j) {
                scale->setFromDouble(i, j, 1 + 0.1 * j);
            }
        }
        d.setVertexAndPrimitiveCounts(points, kCurves);
        for (int64_t prim = 0; prim < kCurves; ++prim) {
            d.setPrimitive(prim, prim * kVertices, static_cast<int32_t>(kVertices), prim % 8 == 0);
        }
        for (int64_t v = 0; v < points; ++v) {
            d.setVertexPoint(v, v);
        }
    }
};

FrameParms busyParms(const zv::geo::Detail& d) {
    FrameParms p;
    p.pitch = 0.3;
    p.incYaw = 1.7;
    p.incRoll = 2.5;
    p.rotatePer[1] = zv::frame::kPerEdge;
    p.rotatePer[2] = zv::frame::kPerDistance;
    p.stretchAroundTurns = true;
    p.scale = 1.5;
    p.transformByAttribs = true;
    zv::frame::prepareFrameParms(d, p, false);
    return p;
}

double rampOf(double u) {
    return 0.5 + u * u;
}

// One pass over every curve; returns its wall time in seconds.
double transformAll(const zv::geo::Detail& d, const FrameParms& p, std::vector<Xform>& xforms,
                    std::vector<uint8_t>& flags) {
    const zv::frame::ScaleRampLookup ramp = rampOf;
    const auto t0 = std::chrono::steady_clock::now();
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, d.primitiveCount()),
                      [&](const tbb::blocked_range<int64_t>& range) {
                          Work w;
                          for (int64_t prim = range.begin(); prim != range.end(); ++prim) {
                              zv::frame::curveTransforms(d, prim, p, w, xforms.data(), flags.data(), ramp);
                          }
                      });
    benchmark::DoNotOptimize(xforms.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The argument is the thread count of the parallel pass, 0 for all cores.
// The reported time is that of the parallel pass; each iteration also runs
// the pass on one thread.
void BM_CurveTransformsScaling(benchmark::State& state) {
    const Curves curves;
    const FrameParms p = busyParms(curves.d);
    const auto n = static_cast<std::size_t>(curves.d.vertexCount());
    std::vector<Xform> xforms(n);
    std::vector<uint8_t> flags(n, 0);
    const int threads =
        state.range(0) > 0 ? static_cast<int>(state.range(0)) : tbb::info::default_concurrency();
    double single = 0;
    double parallel = 0;
    for (auto _ : state) {
        {
            const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
            single += transformAll(curves.d, p, xforms, flags);
        }
        const tbb::global_control many(tbb::global_control::max_allowed_parallelism,
                                       static_cast<std::size_t>(threads));
        const double seconds = transformAll(curves.d, p, xforms, flags);
        parallel += seconds;
        state.SetIterationTime(seconds);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["threads"] = threads;
    state.counters["single_ms"] = 1e3 * single / iterations;
    state.counters["speedup"] = single / parallel;
    state.counters["efficiency"] = single / parallel / threads;
    state.SetItemsProcessed(state.iterations() * kCurves * kVertices);
}
BENCHMARK(BM_CurveTransformsScaling)->Arg(0)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
