// The revolve operator: a profile polyline of 1,000 points turned about +Y
// in N divisions, a full turn and an open arc, cooked and released as the
// session does.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "core/detail.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "nodes/params/parm.h"
#include "sops/surfaces/revolve.h"

namespace zv {
namespace {

constexpr int64_t kProfile = 1000;

struct RevolveFixture {
    explicit RevolveFixture(int32_t) : source(&strings), node(2, TrackedString("revolve1"), &strings, 0) {
        geo::Detail& d = *source.output();
        d.setPointCount(kProfile);
        d.setVertexAndPrimitiveCounts(kProfile, 1);
        for (int64_t i = 0; i < kProfile; ++i) {
            const double t = static_cast<double>(i) / kProfile;
            d.P()->setFromDouble(i, 0, 1 + 0.3 * std::sin(9 * t));
            d.P()->setFromDouble(i, 1, 4 * t);
            d.setVertexPoint(i, i);
        }
        d.setPrimitive(0, 0, static_cast<int32_t>(kProfile), false);
        node.connect(0, &source, 0);
    }

    StringsTable strings;
    bench::FixedSource source;
    Revolve node;
};

// range(0): divisions; range(1): the revolve type.
void BM_RevolveCook(benchmark::State& state) {
    RevolveFixture& f = bench::fixtureFor<RevolveFixture>(0);
    f.node.findParm("divs")->setNumeric(0, static_cast<double>(state.range(0)));
    f.node.findParm("type")->setNumeric(0, static_cast<double>(state.range(1)));
    for (auto _ : state) {
        f.node.cook();
        benchmark::DoNotOptimize(f.node.outputGeo(0)->pointCount());
        f.node.releaseCookBuffers();
    }
    state.counters["points"] = static_cast<double>(f.node.outputGeo(0)->pointCount());
}
BENCHMARK(BM_RevolveCook)
    ->Args({64, 0})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace zv
