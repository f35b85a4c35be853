// Thicken of every face of grids of 317 x 317 and 708 x 708 points (about
// 200k and 1M points out) against two baselines on the same grid: the sum
// of its inner steps, each operator cooked alone on the input that the step
// gets inside Thicken, and one parallel copy of the output's points, vertex
// links and vertex normals. Also the component-mode extrusion of the grid
// against the individual-face extrusion of the same faces.

#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "geo/merge/merge_details.h"
#include "geo/topology/shell_groups.h"
#include "sops/attributes/attrib_blur.h"
#include "sops/groups/blast.h"
#include "sops/measure/normal.h"
#include "sops/polygons/poly_extrude.h"
#include "sops/polygons/reverse.h"
#include "sops/polygons/thicken.h"

namespace zv {
namespace {

using bench::FixedSource;

// side x side unit quads on (side + 1)^2 shared points.
void fillGrid(geo::Detail& d, int64_t side) {
    const int64_t w = side + 1;
    d.setPointCount(w * w);
    auto& values = std::get<geo::PageAttribute<float>>(d.P()->values);
    for (int64_t p = 0; p < w * w; ++p) {
        values.set(p, 0, static_cast<float>(p % w));
        values.set(p, 1, static_cast<float>(p / w));
        values.set(p, 2, 0.0f);
    }
    d.setVertexAndPrimitiveCounts(4 * side * side, side * side);
    for (int64_t q = 0; q < side * side; ++q) {
        const int64_t p = (q / side) * w + q % side;
        const int64_t corners[] = {p, p + 1, p + w + 1, p + w};
        for (int64_t k = 0; k < 4; ++k) {
            d.setVertexPoint(4 * q + k, corners[k]);
        }
        d.setPrimitive(q, 4 * q, 4, true);
    }
}

void set(NodeBase& node, const char* name, double value) {
    node.findParm(name)->setNumeric(0, value);
}

void setText(NodeBase& node, const char* name, const char* text) {
    node.findParm(name)->setString(0, TrackedString(text));
}

// One inner step: the operator, fed by a source holding the input that the
// step gets inside Thicken.
template <class T>
struct Step {
    explicit Step(StringsTable* strings) : source(strings), node(2, TrackedString("step"), strings, 0) {
        node.connect(0, &source, 0);
    }
    const geo::Detail& run(const geo::Detail& input) {
        *source.output() = input;
        node.cook();
        return *node.outputGeo(0);
    }
    FixedSource source;
    T node;
};

void setExtrusion(PolyExtrude& e, double distance) {
    set(e, "extrusionmode", 1);
    set(e, "ptnormalsrc", 1);
    set(e, "dist", distance);
    set(e, "outputfrontgrp", 1);
    set(e, "outputsidegrp", 1);
    setText(e, "sidegrp", "_thi_thickenSide");
    set(e, "outputfrontseamgrp", 1);
    set(e, "outputbackseamgrp", 1);
    setText(e, "backseamgrp", "_thi_thickenMiddleSeam");
}

// The grid, Thicken at its defaults, and its inner steps set as Thicken sets
// them, each holding the input of its step.
struct ThickenFixture {
    explicit ThickenFixture(int32_t side)
        : grid(&strings),
          thicken(2, TrackedString("thicken"), &strings, 0),
          keep(&strings),
          drop(&strings),
          normal(&strings),
          blur(&strings),
          extrude(&strings),
          reverse(&strings),
          finalNormal(&strings),
          passed(&strings),
          merged(&strings) {
        fillGrid(*grid.output(), side);
        thicken.connect(0, &grid, 0);
        set(keep.node, "negate", 1);
        set(normal.node, "type", 0);
        set(normal.node, "origifzero", 0);
        setText(blur.node, "attributes", "N");
        set(blur.node, "iterations", 5);
        set(blur.node, "pinborder", 0);
        setExtrusion(extrude.node, -static_cast<double>(0.1f));
        setText(extrude.node, "frontgrp", "_thi_thickenBack");
        set(extrude.node, "outputback", 1);
        set(extrude.node, "outputbackgrp", 1);
        setText(extrude.node, "backgrp", "_thi_thickenFront");
        setText(extrude.node, "frontseamgrp", "_thi_thickenBackSeam");
        set(finalNormal.node, "type", 1);
        set(finalNormal.node, "cuspangle", 60);
        set(finalNormal.node, "origifzero", 0);

        const geo::Detail& in = *grid.output();
        passed = drop.run(in);
        geo::Detail shell(&strings);
        shell = reverse.run(extrude.run(blur.run(normal.run(keep.run(in)))));
        geo::topology::renameEdgeGroup(shell, "_thi_thickenMiddleSeam", "_thi_thickenFrontSeam");
        finalNormal.run(shell);
        thicken.cook();
    }

    // Inner step k once, on its own prepared input.
    void runStep(int k) {
        SopNode* const nodes[] = {&keep.node,    &drop.node,    &normal.node,     &blur.node,
                                  &extrude.node, &reverse.node, &finalNormal.node};
        if (k < 7) {
            nodes[k]->cook();
            return;
        }
        const geo::Detail* sources[] = {finalNormal.node.outputGeo(0), &passed};
        mergeDetails(merged, sources, 2);
    }
    static constexpr int kSteps = 8;

    StringsTable strings;
    FixedSource grid;
    Thicken thicken;
    Step<Blast> keep;
    Step<Blast> drop;
    Step<Normal> normal;
    Step<AttribBlur> blur;
    Step<PolyExtrude> extrude;
    Step<Reverse> reverse;
    Step<Normal> finalNormal;
    geo::Detail passed;
    geo::Detail merged;
};

void BM_ThickenGrid(benchmark::State& state) {
    ThickenFixture& f = bench::fixtureFor<ThickenFixture>(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        f.thicken.cook();
        benchmark::DoNotOptimize(f.thicken.outputGeo(0)->primitiveCount());
    }
    const int64_t side = state.range(0);
    if (f.thicken.outputGeo(0)->primitiveCount() != 2 * side * side + 4 * side) {
        state.SkipWithError("the grid was not thickened");
    }
    state.counters["points_out"] = static_cast<double>(f.thicken.outputGeo(0)->pointCount());
}
BENCHMARK(BM_ThickenGrid)->Arg(316)->Arg(707)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThickenInnerStepsBaseline(benchmark::State& state) {
    ThickenFixture& f = bench::fixtureFor<ThickenFixture>(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        for (int k = 0; k < ThickenFixture::kSteps; ++k) {
            f.runStep(k);
        }
        benchmark::DoNotOptimize(f.merged.primitiveCount());
    }
}
BENCHMARK(BM_ThickenInnerStepsBaseline)->Arg(316)->Arg(707)->Unit(benchmark::kMillisecond)->UseRealTime();

// One inner step alone, range(1) in the order of the cook: the two splits,
// the point normals, the blur, the extrusion, the reversal, the final
// normals and the final merge.
void BM_ThickenInnerStep(benchmark::State& state) {
    ThickenFixture& f = bench::fixtureFor<ThickenFixture>(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        f.runStep(static_cast<int>(state.range(1)));
    }
}
BENCHMARK(BM_ThickenInnerStep)
    ->ArgsProduct({{316, 707}, {0, 1, 2, 3, 4, 5, 6, 7}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Flat arrays of the sizes of the output's positions, vertex links and
// vertex normals, copied from one set to the other in parallel.
struct OutputArrays {
    explicit OutputArrays(int32_t side) {
        ThickenFixture& f = bench::fixtureFor<ThickenFixture>(side);
        const geo::Detail& out = *f.thicken.outputGeo(0);
        const auto points = static_cast<size_t>(out.pointCount());
        const auto vertices = static_cast<size_t>(out.vertexCount());
        positions.assign(3 * points, 1.0f);
        links.assign(vertices, 1);
        normals.assign(3 * vertices, 1.0f);
        positionsOut.assign(positions.size(), 0.0f);
        linksOut.assign(links.size(), 0);
        normalsOut.assign(normals.size(), 0.0f);
    }
    std::vector<float> positions, positionsOut;
    std::vector<int64_t> links, linksOut;
    std::vector<float> normals, normalsOut;
};

template <class T>
void parallelCopy(const std::vector<T>& from, std::vector<T>& to) {
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, from.size(), 16384), [&](const tbb::blocked_range<size_t>& r) {
            std::memcpy(to.data() + r.begin(), from.data() + r.begin(), (r.end() - r.begin()) * sizeof(T));
        });
}

void BM_ThickenOutputCopyBaseline(benchmark::State& state) {
    OutputArrays& a = bench::fixtureFor<OutputArrays>(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        parallelCopy(a.positions, a.positionsOut);
        parallelCopy(a.links, a.linksOut);
        parallelCopy(a.normals, a.normalsOut);
        benchmark::DoNotOptimize(a.normalsOut.data());
    }
}
BENCHMARK(BM_ThickenOutputCopyBaseline)->Arg(316)->Arg(707)->Unit(benchmark::kMillisecond)->UseRealTime();

// The grid extruded by 0.1 along point normals, range(1) the split type: 1
// as one component with its back kept (Thicken's first extrusion), 0 as
// individual faces.
void BM_ThickenGridExtrusion(benchmark::State& state) {
    ThickenFixture& f = bench::fixtureFor<ThickenFixture>(static_cast<int32_t>(state.range(0)));
    Step<PolyExtrude> e(&f.strings);
    set(e.node, "extrusionmode", 1);
    set(e.node, "dist", -0.1);
    set(e.node, "outputback", static_cast<double>(state.range(1)));
    set(e.node, "splittype", static_cast<double>(state.range(1)));
    e.run(*f.grid.output());
    for (auto _ : state) {
        e.node.cook();
        benchmark::DoNotOptimize(e.node.outputGeo(0)->primitiveCount());
    }
    state.counters["elements_out"] = benchmark::Counter(
        static_cast<double>(e.node.outputGeo(0)->pointCount() + e.node.outputGeo(0)->vertexCount() +
                            e.node.outputGeo(0)->primitiveCount()),
        benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ThickenGridExtrusion)
    ->Args({316, 1})
    ->Args({316, 0})
    ->Args({707, 1})
    ->Args({707, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace zv
