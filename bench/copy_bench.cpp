// The copy-transform operator: 100 copies of a 100 x 1000 grid, cooked
// after only the translation changed (the copies' topology is reused) and
// after the input's topology changed (everything is rebuilt).

#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/detail.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "geo/generators/grid.h"
#include "nodes/params/parm.h"
#include "nodes/sop_node.h"
#include "sops/copy/copy_xform.h"

namespace zv {
namespace {

using bench::FixedSource;

struct CopyXformBench {
    StringsTable strings;
    FixedSource source{&strings};
    CopyXform node{2, TrackedString("copyxform1"), &strings, 0};

    CopyXformBench() {
        geo::GridShape shape;
        shape.rows = 100;
        shape.cols = 1000;
        geo::buildGrid(*source.output(), shape, nullptr);
        node.connect(0, &source, 0);
        node.findParm("ncy")->setNumeric(0, 100);
        node.cook();
    }
};

void BM_CopyXformTranslateOnly(benchmark::State& state) {
    CopyXformBench b;
    double t = 0;
    for (auto _ : state) {
        t += 0.01;
        b.node.findParm("t")->setNumeric(0, t);
        b.node.cook();
    }
    state.SetItemsProcessed(state.iterations() * b.node.outputGeo(0)->vertexCount());
}
BENCHMARK(BM_CopyXformTranslateOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyXformTopologyChanged(benchmark::State& state) {
    CopyXformBench b;
    bool closed = false;
    for (auto _ : state) {
        closed = !closed;
        b.source.output()->setPrimitive(0, 0, 4, closed);
        b.node.cook();
    }
    state.SetItemsProcessed(state.iterations() * b.node.outputGeo(0)->vertexCount());
}
BENCHMARK(BM_CopyXformTopologyChanged)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
