// The sweep's planning and layout of many pieces, from lists released before
// each run as a cook's are:
//   0: copy order "each", 100 closed sections of 16 points on 3,000 open
//      backbones of 20 points (300,000 pieces);
//   1: copy order "cyclevtx", 3 sections cycled along 300,000 open
//      backbones of 8 points, grid caps of 10 divisions (300,000 pieces,
//      28 sections each);
//   2: copy order "all", 100 sections at every point of 1,000 backbones of
//      20 points (1,000 pieces, 2,000 sections each).

#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/sweep/planning.h"
#include "geo/sweep/settings.h"
#include "geo/sweep/sweep_scratch.h"

namespace zv {
namespace {

namespace sw = geo::sweep;

// d becomes count polylines of n points each, on points of their own.
void setPlanCurves(geo::Detail& d, int64_t count, int64_t n, bool closed) {
    d.setPointCount(count * n);
    d.setVertexAndPrimitiveCounts(count * n, count);
    for (int64_t prim = 0; prim < count; ++prim) {
        d.setPrimitive(prim, prim * n, static_cast<int32_t>(n), closed);
    }
    for (int64_t v = 0; v < count * n; ++v) {
        d.setVertexPoint(v, v);
    }
}

struct PlanFixture {
    explicit PlanFixture(int32_t which) : backbones(&strings), cross(&strings) {
        const int64_t counts[][4] = {{3000, 20, 100, 16}, {300000, 8, 3, 16}, {1000, 20, 100, 16}};
        const int32_t orders[] = {sw::kOrderEach, sw::kOrderCycleVertex, sw::kOrderAll};
        const int64_t* c = counts[which];
        setPlanCurves(backbones, c[0], c[1], false);
        setPlanCurves(cross, c[2], c[3], true);
        for (int64_t p = 0; p < c[0]; ++p) {
            scratch.backboneList.push_back(static_cast<int32_t>(p));
        }
        for (int64_t p = 0; p < c[2]; ++p) {
            scratch.crossList.push_back(static_cast<int32_t>(p));
        }
        settings.crossSections = &cross;
        settings.backbones = &backbones;
        settings.copyOrder = orders[which];
        if (which == 1) {
            settings.endCapType = sw::kCapGrid;
            settings.capDivisions = 10;
        }
    }
    StringsTable strings;
    geo::Detail backbones;
    geo::Detail cross;
    sw::Scratch scratch;
    sw::Settings settings{.crossList = scratch.crossList,
                          .backboneList = scratch.backboneList,
                          .orderAttrib = scratch.orderAttrib};
};

void BM_SweepPlan(benchmark::State& state) {
    PlanFixture& fx = bench::fixtureFor<PlanFixture>(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        TrackedVector<sw::Piece>().swap(fx.scratch.pieces);
        TrackedVector<sw::Grid>().swap(fx.scratch.grids);
        TrackedVector<int32_t>().swap(fx.scratch.rowSections);
        sw::Totals totals;
        sw::planPieces(fx.settings, fx.scratch, totals, false);
        benchmark::DoNotOptimize(totals);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(fx.scratch.pieces.size()));
}
BENCHMARK(BM_SweepPlan)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
