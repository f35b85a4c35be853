// The copy-transform operator: 100 copies of a 100 x 1000 grid, cooked
// after only the translation changed (the copies' topology is reused) and
// after the input's topology changed (everything is rebuilt); and 200,000
// turned copies of one quad with normals, where the per-copy transforms
// dominate.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/detail.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "fixed_source.h"
#include "geo/generators/grid.h"
#include "nodes/params/parm.h"
#include "nodes/sop_node.h"
#include "sops/copy/copy_xform.h"

namespace zv {
namespace {

using bench::FixedSource;

// The strings table is declared first because the source and the node are built with its address,
// and members are destroyed in reverse order, so it outlives both.
struct CopyXformBench {
    StringsTable strings;
    FixedSource source{&strings};
    CopyXform node{2, TrackedString("copyxform1"), &strings, 0};

    CopyXformBench() {
        geo::generators::GridShape shape;
        shape.rows = 100;
        shape.cols = 1000;
        geo::generators::buildGrid(*source.output(), shape, nullptr);
        node.connect(0, &source, 0);
        node.findParm("ncy")->setNumeric(0, 100);
        // This first cook is not timed. It leaves a finished output behind, so the timed loops
        // measure recooks.
        node.cook();
    }
};

void BM_CopyXformTranslateOnly(benchmark::State& state) {
    CopyXformBench b;
    double t = 0;
    for (auto _ : state) {
        // The value grows on each pass, so no cook sees the translation of the one before it.
        t += 0.01;
        b.node.findParm("t")->setNumeric(0, t);
        b.node.cook();
    }
    // Items are output vertices: 99 x 999 quads of 4 vertices make 395,604 per copy, or 39,560,400
    // for 100 copies.
    state.SetItemsProcessed(state.iterations() * b.node.outputGeo(0)->vertexCount());
}
BENCHMARK(BM_CopyXformTranslateOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyXformTopologyChanged(benchmark::State& state) {
    CopyXformBench b;
    bool closed = false;
    for (auto _ : state) {
        closed = !closed;
        // Flipping the closed flag of primitive 0, with its start and its 4 vertices kept, edits
        // the topology on each pass without changing any element count.
        b.source.output()->setPrimitive(0, 0, 4, closed);
        b.node.cook();
    }
    state.SetItemsProcessed(state.iterations() * b.node.outputGeo(0)->vertexCount());
}
BENCHMARK(BM_CopyXformTopologyChanged)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyXformManySmallCopies(benchmark::State& state) {
    StringsTable strings;
    FixedSource source{&strings};
    CopyXform node{2, TrackedString("copyxform1"), &strings, 0};
    geo::generators::GridShape shape;
    shape.rows = 2;
    shape.cols = 2;
    geo::Detail& quad = *source.output();
    geo::generators::buildGrid(quad, shape, nullptr);
    geo::Attribute* n = quad.addAttribute(geo::AttributeOwner::Point, "N", geo::Storage::Float, 3,
                                          geo::kTypeInfoNormal, nullptr);
    for (int64_t p = 0; p < quad.pointCount(); ++p) {
        n->setFromDouble(p, 1, 1.0);
    }
    node.connect(0, &source, 0);
    node.findParm("ncy")->setNumeric(0, 200000);
    node.findParm("r")->setNumeric(1, 0.5);
    // Even raised to the 200,000th power this scale is only about 1.02, so the copies keep a
    // usable size.
    node.findParm("s")->setNumeric(0, 1.0000001);
    node.cook();
    double t = 0;
    for (auto _ : state) {
        t += 0.01;
        node.findParm("t")->setNumeric(0, t);
        node.cook();
    }
    // Points are counted here, not vertices: 4 per quad, so 800,000 for each cook.
    state.SetItemsProcessed(state.iterations() * node.outputGeo(0)->pointCount());
}
BENCHMARK(BM_CopyXformManySmallCopies)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
