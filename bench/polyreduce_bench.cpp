// The polygon reduction operator on geodesic spheres with float "N", "Cd"
// and "uv" to 10 % of their polygons: the whole cook (with and without the
// release of its buffers that the session runs after every cook) against the
// reducer's run alone on the same input and options, across sizes; and on
// one large polygon across sizes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "core/detail.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "geo/cleanup/polyreduce_input.h"
#include "geo/cleanup/polyreduce_scratch.h"
#include "geo/cleanup/polyreduce_weights.h"
#include "geo/generators/circle.h"
#include "geo/generators/sphere.h"
#include "nodes/params/parm.h"
#include "sops/cleanup/poly_reduce.h"

namespace zv {
namespace {

// A geodesic sphere of 20 f^2 triangles with point "N" and "Cd" and vertex "uv".
void buildSphere(geo::Detail& d, int32_t f) {
    geo::generators::SphereShape shape;
    shape.type = 0;
    shape.freq = f;
    geo::generators::SphereBuilder().build(d, shape, nullptr);
    geo::Attribute* n = d.addAttribute(geo::AttributeOwner::Point, "N", geo::Storage::Float, 3, 0, nullptr);
    geo::Attribute* cd = d.addAttribute(geo::AttributeOwner::Point, "Cd", geo::Storage::Float, 3, 0, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        for (int64_t k = 0; k < 3; ++k) {
            const double x = d.P()->getAsDouble(p, k);
            n->setFromDouble(p, k, x);
            cd->setFromDouble(p, k, 0.5 + 0.5 * x);
        }
    }
    geo::Attribute* uv =
        d.addAttribute(geo::AttributeOwner::Vertex, "uv", geo::Storage::Float, 3, 0, nullptr);
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        const int64_t p = d.vertexPoint.get(v, 0);
        uv->setFromDouble(v, 0, 0.5 + 0.5 * d.P()->getAsDouble(p, 0));
        uv->setFromDouble(v, 1, 0.5 + 0.5 * d.P()->getAsDouble(p, 1));
    }
}

struct Fixture {
    explicit Fixture(int32_t f) : source(&strings), node(2, TrackedString("polyreduce1"), &strings, 0) {
        buildSphere(*source.output(), f);
        node.connect(0, &source, 0);
        node.findParm("percentage")->setNumeric(0, 10);
    }
    StringsTable strings;
    bench::FixedSource source;
    PolyReduce node;
};

// The whole cook; with range(1) the release of the cook buffers after it.
void BM_PolyReduceCook(benchmark::State& state) {
    Fixture& fx = bench::fixtureFor<Fixture>(static_cast<int32_t>(state.range(0)));
    const bool release = state.range(1) != 0;
    for (auto _ : state) {
        fx.node.cook();
        if (release) {
            fx.node.releaseCookBuffers();
        }
        benchmark::DoNotOptimize(fx.node.outputGeo(0));
    }
    const geo::Detail& in = *fx.source.output();
    state.counters["triangles"] = static_cast<double>(in.primitiveCount());
    state.counters["out_polygons"] = static_cast<double>(fx.node.outputGeo(0)->primitiveCount());
    state.SetItemsProcessed(state.iterations() * in.primitiveCount());
}
BENCHMARK(BM_PolyReduceCook)
    ->Args({224, 0})
    ->Args({224, 1})
    ->Args({71, 0})
    ->Args({71, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The reducer alone on the input and options of the cook.
void BM_PolyReduceReducerAlone(benchmark::State& state) {
    Fixture& fx = bench::fixtureFor<Fixture>(static_cast<int32_t>(state.range(0)));
    const geo::Detail& in = *fx.source.output();
    auto s = makeTracked<geo::cleanup::PolyReduceScratch>();
    geo::cleanup::triangulateSelection(in, nullptr, *s);
    geo::cleanup::setWorkingPositions(in, *s);
    geo::cleanup::lockPassThroughPoints(in, *s);
    geo::cleanup::classifySeams(in, "* ^N", *s);
    geo::polyreduce::Options options;
    options.percentage = 10;
    for (auto _ : state) {
        s->reducer.run(s->input, options);
        benchmark::DoNotOptimize(s->reducer.polygons.data());
    }
    state.counters["out_polygons"] = static_cast<double>(s->reducer.polygons.size());
    state.SetItemsProcessed(state.iterations() * in.primitiveCount());
}
BENCHMARK(BM_PolyReduceReducerAlone)->Arg(224)->Arg(71)->Unit(benchmark::kMillisecond)->UseRealTime();

// One circle polygon of range(0) corners, with range(1) percent kept: the
// triangulation, the reduction and the rebuild of one large polygon.
void BM_PolyReduceOnePolygon(benchmark::State& state) {
    StringsTable strings;
    bench::FixedSource source(&strings);
    geo::generators::CircleShape shape;
    shape.divisions = static_cast<int32_t>(state.range(0));
    geo::generators::buildCircle(*source.output(), shape);
    PolyReduce node(2, TrackedString("polyreduce1"), &strings, 0);
    node.connect(0, &source, 0);
    node.findParm("percentage")->setNumeric(0, static_cast<double>(state.range(1)));
    for (auto _ : state) {
        node.cook();
        benchmark::DoNotOptimize(node.outputGeo(0));
    }
    state.counters["out_points"] = static_cast<double>(node.outputGeo(0)->pointCount());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PolyReduceOnePolygon)
    ->Args({8192, 100})
    ->Args({65536, 100})
    ->Args({8192, 10})
    ->Args({65536, 10})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace zv
