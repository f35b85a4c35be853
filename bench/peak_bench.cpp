// The peak operator on a torus of 1000 x 1000 points: pushed along its point
// "N" with the normals recomputed, along normals it computes itself, and
// along "N" scaled by a mask attribute for a group of a tenth of the points.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/detail.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "geo/generators/torus.h"
#include "nodes/params/parm.h"
#include "sops/deform/peak.h"

namespace zv {
namespace {

// A rows x rows torus; with normals, a point "N" of (0, 1, 0); a point
// "mask" cycling over [0, 1] and a point group "tenth".
void buildInput(geo::Detail& d, int32_t rows, bool normals) {
    geo::generators::TorusShape shape;
    shape.rows = rows;
    shape.cols = rows;
    geo::generators::TorusBuilder().build(d, shape, nullptr);
    if (normals) {
        const double up[] = {0, 1, 0};
        d.addAttribute(geo::AttributeOwner::Point, "N", geo::Storage::Float, 3, 4, up);
    }
    geo::Attribute* mask =
        d.addAttribute(geo::AttributeOwner::Point, "mask", geo::Storage::Float, 1, 0, nullptr);
    geo::ElementGroup* tenth = d.addGroup(geo::AttributeOwner::Point, "tenth", false, false);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        mask->setFromDouble(p, 0, static_cast<double>(p % 10) / 9);
        if (p % 10 == 0) {
            tenth->add(p);
        }
    }
}

struct Rig {
    Rig(bool normals, bool masked) {
        buildInput(*source.output(), 1000, normals);
        peak.connect(0, &source, 0);
        peak.findParm("dist")->setNumeric(0, 0.05);
        if (masked) {
            peak.findParm("group")->setString(0, TrackedString("tenth"));
            peak.findParm("enablemaskattrib")->setNumeric(0, 1);
        }
    }

    StringsTable strings;
    bench::FixedSource source{&strings};
    Peak peak{2, TrackedString("peak1"), &strings, 0};
};

void runCook(benchmark::State& state, Rig& rig) {
    for (auto _ : state) {
        rig.peak.cook();
        benchmark::DoNotOptimize(rig.peak.outputGeo(0));
    }
    state.SetItemsProcessed(state.iterations() * rig.source.output()->pointCount());
}

void BM_PeakCook(benchmark::State& state) {
    Rig rig(true, false);
    runCook(state, rig);
}
BENCHMARK(BM_PeakCook)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeakCookComputedNormals(benchmark::State& state) {
    Rig rig(false, false);
    runCook(state, rig);
}
BENCHMARK(BM_PeakCookComputedNormals)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeakCookMaskedGroup(benchmark::State& state) {
    Rig rig(true, true);
    runCook(state, rig);
}
BENCHMARK(BM_PeakCookMaskedGroup)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
