// The orient-along-curve operator with its defaults (point "up" and "N") on
// open wavy polylines of 100 vertices, against a plain parallel loop over the
// same primitives that computes the same frames into a raw frame array and
// copies their rows 1 and 2 into two raw float arrays. The argument is the
// polyline count; the cook keeps its scratch between iterations, as between
// two cooks of one node.

#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "geo/frame/frame_parms.h"
#include "geo/frame/transforms.h"
#include "sops/curves/orient_along_curve.h"
#include "sops/frame_parms_read.h"

namespace zv {
namespace {

constexpr int64_t kVertices = 100;

void buildPolylines(geo::Detail& d, int64_t count) {
    const int64_t points = count * kVertices;
    d.setPointCount(points);
    for (int64_t i = 0; i < points; ++i) {
        const double c = static_cast<double>(i / kVertices);
        const double k = static_cast<double>(i % kVertices);
        const double a = 0.13 * k + 0.7 * c;
        d.positions().set(i, 0, static_cast<float>(0.1 * k));
        d.positions().set(i, 1, static_cast<float>(std::sin(a) + 3 * c));
        d.positions().set(i, 2, static_cast<float>(std::cos(1.7 * a)));
    }
    d.setVertexAndPrimitiveCounts(points, count);
    for (int64_t prim = 0; prim < count; ++prim) {
        d.setPrimitive(prim, prim * kVertices, static_cast<int32_t>(kVertices), false);
    }
    // Vertex v uses point v, so no point is shared between polylines and vertex counts equal point
    // counts.
    for (int64_t v = 0; v < points; ++v) {
        d.setVertexPoint(v, v);
    }
}

struct PolylinesFixture {
    explicit PolylinesFixture(int32_t count)
        : source(&strings), node(2, TrackedString("orientalongcurve1"), &strings, 0) {
        geo::Detail& d = *source.output();
        buildPolylines(d, count);
        node.connect(0, &source, 0);
        // The settings the operator's defaults give.
        frame::readFrameParms(node, d, parms);
        frame::prepareFrameParms(d, parms, true);
        const auto n = static_cast<std::size_t>(d.vertexCount());
        frames.resize(n);
        done.assign(n, 0);
        up.resize(3 * n);
        tangent.resize(3 * n);
    }
    // Members are constructed in this order and destroyed in reverse: source and node are given
    // the address of strings, so it must come before them.
    StringsTable strings;
    bench::FixedSource source;
    OrientAlongCurve node;
    frame::FrameParms parms;
    std::vector<frame::Xform> frames;
    std::vector<uint8_t> done;
    std::vector<float> up;
    std::vector<float> tangent;
};

void BM_OrientAlongCurveCook(benchmark::State& state) {
    PolylinesFixture& fx = bench::fixtureFor<PolylinesFixture>(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        fx.node.cook();
        benchmark::DoNotOptimize(fx.node.outputGeo(0));
    }
    fx.node.releaseCookBuffers();
    // An item is one vertex: 1000 polylines count as 100000 items per iteration.
    state.SetItemsProcessed(state.iterations() * state.range(0) * kVertices);
}
BENCHMARK(BM_OrientAlongCurveCook)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OrientAlongCurvePlainLoop(benchmark::State& state) {
    PolylinesFixture& fx = bench::fixtureFor<PolylinesFixture>(static_cast<int32_t>(state.range(0)));
    const geo::Detail& d = *fx.source.output();
    const frame::ScaleRampLookup noRamp;
    for (auto _ : state) {
        tbb::parallel_for(
            tbb::blocked_range<int64_t>(0, d.primitiveCount()), [&](const tbb::blocked_range<int64_t>& r) {
                // Each range gets its own scratch, so concurrent tasks share none, while the
                // primitives within a range reuse it.
                frame::Work work;
                for (int64_t prim = r.begin(); prim != r.end(); ++prim) {
                    frame::curveTransforms(d, prim, fx.parms, work, fx.frames.data(), fx.done.data(), noRamp);
                    // Relies on the layout from buildPolylines, where every primitive has exactly
                    // kVertices vertices stored in primitive order. The vertex ranges are
                    // therefore disjoint, and tasks can write up and tangent without locks.
                    const int64_t first = prim * kVertices;
                    for (int64_t v = first; v < first + kVertices; ++v) {
                        const frame::Xform& f = fx.frames[static_cast<std::size_t>(v)];
                        for (int k = 0; k < 3; ++k) {
                            // The matrix is read as rows of three: entries 3 to 5 go to up and 6
                            // to 8 to tangent. Vertex 7 fills elements 21 to 23 of both arrays.
                            fx.up[static_cast<std::size_t>(3 * v + k)] = static_cast<float>(f.m[3 + k]);
                            fx.tangent[static_cast<std::size_t>(3 * v + k)] = static_cast<float>(f.m[6 + k]);
                        }
                    }
                }
            });
        // Makes the arrays' addresses visible to the optimizer as used, so the copying is not
        // dropped as work without effect.
        benchmark::DoNotOptimize(fx.up.data());
        benchmark::DoNotOptimize(fx.tangent.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * kVertices);
}
BENCHMARK(BM_OrientAlongCurvePlainLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
