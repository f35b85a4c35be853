// Dissolve merging the quads of a grid in pairs (every other edge between
// neighbouring columns: 100,000 and 1,000,000 quads) and dissolving every
// edge of a grid (200 x 200 and 400 x 400 quads, where the joins' walks of
// the growing loop dominate), and Hole bridging
// square frames (an outline and its hole: 10,000 and 100,000 frames).

#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/detail.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "sops/cleanup/dissolve.h"
#include "sops/cleanup/hole.h"

namespace zv {
namespace {

using bench::FixedSource;

void setPoint(geo::Detail& d, int64_t p, double x, double y) {
    auto& values = std::get<geo::PageAttribute<float>>(d.P()->values);
    values.set(p, 0, static_cast<float>(x));
    values.set(p, 1, static_cast<float>(y));
    values.set(p, 2, 0.0f);
}

// Columns x rows unit quads, with the edge group "seam" holding the edges
// between columns 2k and 2k + 1.
void fillGrid(geo::Detail& d, int64_t columns, int64_t rows) {
    const int64_t w = columns + 1;
    d.setPointCount(w * (rows + 1));
    for (int64_t j = 0; j <= rows; ++j) {
        for (int64_t i = 0; i < w; ++i) {
            setPoint(d, j * w + i, static_cast<double>(i), static_cast<double>(j));
        }
    }
    d.setVertexAndPrimitiveCounts(4 * columns * rows, columns * rows);
    geo::EdgeGroup* seam = d.edgeGroups.create("seam", false);
    for (int64_t j = 0; j < rows; ++j) {
        for (int64_t i = 0; i < columns; ++i) {
            const int64_t q = j * columns + i;
            const int64_t p = j * w + i;
            const int64_t corners[] = {p, p + 1, p + w + 1, p + w};
            for (int64_t k = 0; k < 4; ++k) {
                d.setVertexPoint(4 * q + k, corners[k]);
            }
            d.setPrimitive(q, 4 * q, 4, true);
            if (i % 2 == 0 && i + 1 < columns) {
                seam->add(p + 1, p + w + 1);
            }
        }
    }
}

void BM_DissolveGridPairs(benchmark::State& state) {
    StringsTable strings;
    FixedSource source(&strings);
    const int64_t columns = 1000;
    const int64_t rows = state.range(0) / columns;
    fillGrid(*source.output(), columns, rows);
    Dissolve node(2, TrackedString("dissolve"), &strings, 0);
    node.connect(0, &source, 0);
    node.findParm("group")->setString(0, TrackedString("seam"));
    for (auto _ : state) {
        node.cook();
        benchmark::DoNotOptimize(node.outputGeo(0)->primitiveCount());
    }
    if (node.outputGeo(0)->primitiveCount() != columns * rows / 2) {
        state.SkipWithError("the quads did not merge in pairs");
    }
    state.counters["primitives_left"] = static_cast<double>(node.outputGeo(0)->primitiveCount());
    state.SetItemsProcessed(state.iterations() * columns * rows);
}
BENCHMARK(BM_DissolveGridPairs)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every edge of a side x side grid, the operator's defaults: the joins walk
// one loop that grows to the whole grid.
void BM_DissolveGridAllEdges(benchmark::State& state) {
    StringsTable strings;
    FixedSource source(&strings);
    const int64_t side = state.range(0);
    fillGrid(*source.output(), side, side);
    Dissolve node(2, TrackedString("dissolve"), &strings, 0);
    node.connect(0, &source, 0);
    for (auto _ : state) {
        node.cook();
        benchmark::DoNotOptimize(node.outputGeo(0)->primitiveCount());
    }
    state.counters["primitives_left"] = static_cast<double>(node.outputGeo(0)->primitiveCount());
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_DissolveGridAllEdges)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frames in a square layout: an outline of side 1 and a hole of side 0.5
// inside it, both counter-clockwise.
void fillFrames(geo::Detail& d, int64_t frames) {
    int64_t side = 1;
    while (side * side < frames) {
        ++side;
    }
    d.setPointCount(8 * frames);
    d.setVertexAndPrimitiveCounts(8 * frames, 2 * frames);
    for (int64_t f = 0; f < frames; ++f) {
        const double x = 2.0 * static_cast<double>(f % side);
        const double y = 2.0 * static_cast<double>(f / side);
        const double corners[8][2] = {{x, y},
                                      {x + 1, y},
                                      {x + 1, y + 1},
                                      {x, y + 1},
                                      {x + 0.25, y + 0.25},
                                      {x + 0.75, y + 0.25},
                                      {x + 0.75, y + 0.75},
                                      {x + 0.25, y + 0.75}};
        for (int64_t k = 0; k < 8; ++k) {
            setPoint(d, 8 * f + k, corners[k][0], corners[k][1]);
            d.setVertexPoint(8 * f + k, 8 * f + k);
        }
        d.setPrimitive(2 * f, 8 * f, 4, true);
        d.setPrimitive(2 * f + 1, 8 * f + 4, 4, true);
    }
}

void BM_HoleFrames(benchmark::State& state) {
    StringsTable strings;
    FixedSource source(&strings);
    fillFrames(*source.output(), state.range(0));
    Hole node(2, TrackedString("hole"), &strings, 0);
    node.connect(0, &source, 0);
    for (auto _ : state) {
        node.cook();
        benchmark::DoNotOptimize(node.outputGeo(0)->primitiveCount());
    }
    if (node.outputGeo(0)->primitiveCount() != state.range(0) ||
        node.outputGeo(0)->vertexCount() != 10 * state.range(0)) {
        state.SkipWithError("the frames were not bridged");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HoleFrames)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
