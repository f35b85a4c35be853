// The group operators against plain loops doing their core work: random
// choice on the points of a 2000 x 2000 grid against the hash alone, the
// deletion of the odd primitives of a 1000 x 1000 grid against the subset
// copy alone, point pieces of 64 grids against a bare union-find; and the
// growth of the fan, NaN UV and edge-depth cases with their input size.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "core/build_subset.h"
#include "core/detail.h"
#include "core/element_selection_scratch.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "geo/generators/grid.h"
#include "geo/groups/blast.h"
#include "geo/groups/group_filters.h"
#include "nodes/params/parm.h"
#include "nodes/params/parms_list.h"
#include "nodes/sop_node.h"
#include "sops/groups/blast.h"
#include "sops/groups/connectivity.h"
#include "sops/groups/group_create.h"
#include "sops/groups/group_range.h"

namespace zv {
namespace {

using bench::FixedSource;

// The point count is per side, so 2000 gives 4,000,000 points and 1001 gives 1000 x 1000 quads.
void grid(geo::Detail& d, int32_t points) {
    geo::generators::GridShape shape;
    shape.rows = points;
    shape.cols = points;
    geo::generators::buildGrid(d, shape, nullptr);
}

// Writes component 0 only. The name must be one the node has, since the result of findParm is used
// without a check; the same goes for setText.
void setNumber(NodeBase& node, const char* name, double value) {
    node.findParm(name)->setNumeric(0, value);
}

void setText(NodeBase& node, const char* name, const char* text) {
    node.findParm(name)->setString(0, TrackedString(text));
}

// Cooks the same node again in every iteration, with its inputs and parameters set once by the
// caller. Releasing the cook buffers is inside the timed loop, so its cost counts too. The items
// are those of one cook and serve only for the throughput figure.
template <class Node>
void cookLoop(benchmark::State& state, Node& node, int64_t items) {
    for (auto _ : state) {
        node.cook();
        node.releaseCookBuffers();
    }
    state.SetItemsProcessed(state.iterations() * items);
}

void BM_GroupCreateRandomPoints(benchmark::State& state) {
    StringsTable strings;
    FixedSource source(&strings);
    grid(*source.output(), 2000);
    GroupCreate node(2, TrackedString("groupcreate"), &strings, 0);
    node.connect(0, &source, 0);
    setNumber(node, "grouptype", 1);
    setNumber(node, "grouprandom", 1);
    cookLoop(state, node, source.output()->pointCount());
}
BENCHMARK(BM_GroupCreateRandomPoints)->Unit(benchmark::kMillisecond)->UseRealTime();

// The edges of a grid of 500 x 500 points inside a box, merged into an
// existing edge group by intersection.
void BM_GroupCreateEdgesInBox(benchmark::State& state) {
    StringsTable strings;
    FixedSource source(&strings);
    grid(*source.output(), 500);
    geo::Detail& d = *source.output();
    geo::EdgeGroup* existing = d.edgeGroups.create("group1", false);
    // Pairs (0,1), (2,3) and so on up to (249998,249999): 125,000 edges that share no point. As
    // 500 is even, no pair spans two runs of 500 point numbers.
    for (int64_t p = 0; p + 1 < d.pointCount(); p += 2) {
        existing->add(p, p + 1);
    }
    GroupCreate node(2, TrackedString("groupcreate"), &strings, 0);
    node.connect(0, &source, 0);
    setNumber(node, "grouptype", 2);
    setNumber(node, "groupbase", 0);
    setNumber(node, "groupbounding", 1);
    setNumber(node, "mergeop", 2);
    // The throughput counts the edges of the existing group, read once before the first cook, and
    // not all edges of the grid.
    cookLoop(state, node, d.edgeGroups.find("group1")->count());
}
BENCHMARK(BM_GroupCreateEdgesInBox)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same hash per index into raw 64-bit words.
void BM_RandomHashBaseline(benchmark::State& state) {
    // As many indices as the grid of BM_GroupCreateRandomPoints has points, so that the items per
    // second of the two compare directly. They fill exactly 62,500 words; the rounding up matters
    // only for an n that is no multiple of 64.
    const int64_t n = 2000 * 2000;
    geo::groups::GroupCreateSettings s;
    s.seed = 1;
    s.percent = 50;
    std::vector<uint64_t> words(static_cast<std::size_t>((n + 63) / 64));
    for (auto _ : state) {
        // The range is split by word and not by index, so no two tasks write to the same word.
        // Index 130, for example, is bit 2 of word 2.
        tbb::parallel_for(
            tbb::blocked_range<int64_t>(0, static_cast<int64_t>(words.size())),
            [&](const tbb::blocked_range<int64_t>& r) {
                for (int64_t w = r.begin(); w < r.end(); ++w) {
                    uint64_t bits = 0;
                    // The second condition ends the last word at n, leaving its remaining bits
                    // zero when n is no multiple of 64.
                    for (int64_t b = 0; b < 64 && w * 64 + b < n; ++b) {
                        // The result is widened to 64 bits before the shift; as an int it could
                        // not be shifted by up to 63.
                        bits |= uint64_t{geo::groups::randomPasses(s, static_cast<uint64_t>(w * 64 + b))}
                                << b;
                    }
                    words[static_cast<std::size_t>(w)] = bits;
                }
            });
        benchmark::DoNotOptimize(words.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
// Wall time is reported because the main thread's CPU time would leave out what the TBB workers
// do.
BENCHMARK(BM_RandomHashBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// The odd primitives of a grid of 1000 x 1000 quads as the group "odd".
void oddGrid(geo::Detail& d) {
    grid(d, 1001);
    geo::ElementGroup* odd = d.addGroup(geo::AttributeOwner::Primitive, "odd", false, false);
    // Takes 1, 3, 5 and so on: 500,000 of the 1,000,000 quads.
    for (int64_t p = 1; p < d.primitiveCount(); p += 2) {
        odd->add(p);
    }
}

// The items are all input primitives, those in the group included, as in
// BM_BuildSubsetOfTheSamePlan.
void BM_BlastEveryOtherPrimitive(benchmark::State& state) {
    StringsTable strings;
    FixedSource source(&strings);
    oddGrid(*source.output());
    Blast node(2, TrackedString("blast"), &strings, 0);
    node.connect(0, &source, 0);
    setNumber(node, "grouptype", 4);
    setText(node, "group", "odd");
    cookLoop(state, node, source.output()->primitiveCount());
}
BENCHMARK(BM_BlastEveryOtherPrimitive)->Unit(benchmark::kMillisecond)->UseRealTime();

// The subset copy alone, with the plan of the same deletion.
void BM_BuildSubsetOfTheSamePlan(benchmark::State& state) {
    StringsTable strings;
    geo::Detail input(&strings);
    oddGrid(input);
    geo::groups::BlastScratch scratch;
    geo::PatternScratch patterns;
    geo::groups::BlastSettings s;
    // Type and pattern must stay the same as the parameters written in
    // BM_BlastEveryOtherPrimitive, or the two would time different deletions.
    s.groupType = 4;
    s.pattern = "odd";
    geo::Detail out(&strings);
    TrackedString error;
    // Run once, untimed, for the plan it leaves in scratch. The loop reads that plan against the
    // same input, so neither may change from here on.
    geo::groups::blast(out, input, s, scratch, &patterns, error);
    for (auto _ : state) {
        // A new result each time keeps an iteration from building on the one before; making and
        // freeing it is part of the time.
        geo::Detail result(&strings);
        geo::buildSubset(result, input, scratch.plan);
        benchmark::DoNotOptimize(result.primitiveCount());
    }
    state.SetItemsProcessed(state.iterations() * input.primitiveCount());
}
BENCHMARK(BM_BuildSubsetOfTheSamePlan)->Unit(benchmark::kMillisecond)->UseRealTime();

// 64 disjoint grids of 128 x 128 points, 1M points.
void disjointGrids(geo::Detail& d) {
    constexpr int64_t kSide = 128;
    constexpr int64_t kGrids = 64;
    // 127 x 127 = 16,129 quads per grid, so 1,032,256 quads and 4,129,024 vertices in all.
    const int64_t quads = (kSide - 1) * (kSide - 1);
    d.setPointCount(kGrids * kSide * kSide);
    d.setVertexAndPrimitiveCounts(kGrids * quads * 4, kGrids * quads);
    // Runs on across the grids, so that the vertices of quad prim are always the four from prim *
    // 4.
    int64_t prim = 0;
    for (int64_t g = 0; g < kGrids; ++g) {
        // Each grid has its own block of 16,384 point numbers. No positions are written: the grids
        // are disjoint by their point numbers alone.
        const int64_t base = g * kSide * kSide;
        for (int64_t j = 0; j + 1 < kSide; ++j) {
            for (int64_t i = 0; i + 1 < kSide; ++i, ++prim) {
                // With g = 1, i = 2 and j = 3 this is 16384 + 2 + 384 = 16770, and the corners are
                // 16770, 16771, 16899 and 16898. They go around the quad, so successive vertices
                // are joined by a side.
                const int64_t p = base + i + j * kSide;
                const int64_t v = prim * 4;
                d.setPrimitive(prim, v, 4, true);
                d.setVertexPoint(v, p);
                d.setVertexPoint(v + 1, p + 1);
                d.setVertexPoint(v + 2, p + 1 + kSide);
                d.setVertexPoint(v + 3, p + kSide);
            }
        }
    }
}

void BM_ConnectivityPointPieces(benchmark::State& state) {
    StringsTable strings;
    FixedSource source(&strings);
    disjointGrids(*source.output());
    Connectivity node(2, TrackedString("connectivity"), &strings, 0);
    node.connect(0, &source, 0);
    cookLoop(state, node, source.output()->pointCount());
}
BENCHMARK(BM_ConnectivityPointPieces)->Unit(benchmark::kMillisecond)->UseRealTime();

// A bare union-find with path halving over the same vertex-to-point array
// in the same link order, then the numbering and a parallel int write.
void BM_UnionFindBaseline(benchmark::State& state) {
    StringsTable strings;
    geo::Detail d(&strings);
    disjointGrids(d);
    // Copied to a flat array before the timing, so that the loop does not pay for reading the
    // attribute. The 1,048,576 point numbers fit 32 bits.
    std::vector<int32_t> vertexPoint(static_cast<std::size_t>(d.vertexCount()));
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        vertexPoint[static_cast<std::size_t>(v)] = static_cast<int32_t>(d.vertexPoint.get(v, 0));
    }
    const auto points = static_cast<int32_t>(d.pointCount());
    std::vector<int32_t> parent(static_cast<std::size_t>(points));
    std::vector<int32_t> number(static_cast<std::size_t>(points));
    std::vector<int32_t> labels(static_cast<std::size_t>(points));
    // Returns the root of x, pointing each visited entry at its grandparent on the way. In the
    // chain 3, 2, 1, 0, find(3) sets parent[3] to 1, goes on from 1 and returns 0.
    auto find = [&](int32_t x) {
        while (parent[x] != x) {
            parent[x] = parent[parent[x]];
            x = parent[x];
        }
        return x;
    };
    for (auto _ : state) {
        // Every point starts as its own root again; without this, later iterations would find the
        // pieces already joined.
        std::iota(parent.begin(), parent.end(), 0);
        // Relies on every primitive being a quad with its vertices in a row. Three links join four
        // corners, so the closing side is left out.
        for (std::size_t v = 0; v < vertexPoint.size(); v += 4) {
            for (std::size_t k = 1; k < 4; ++k) {
                const int32_t a = find(vertexPoint[v + k - 1]);
                const int32_t b = find(vertexPoint[v + k]);
                if (a != b) {
                    parent[b] = a;
                }
            }
        }
        int32_t next = 0;
        // Needs all links made. Roots get 0 to 63 in order of their point number; the -1 of the
        // others is not read, since labels are looked up through the root.
        for (int32_t p = 0; p < points; ++p) {
            number[p] = find(p) == p ? next++ : -1;
        }
        tbb::parallel_for(tbb::blocked_range<int32_t>(0, points), [&](const tbb::blocked_range<int32_t>& r) {
            for (int32_t p = r.begin(); p < r.end(); ++p) {
                labels[p] = number[find(p)];
            }
        });
        benchmark::DoNotOptimize(labels.data());
    }
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_UnionFindBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg: the triangle count of a fan around point 0.
void BM_GroupRangeFanPieces(benchmark::State& state) {
    const int64_t n = state.range(0);
    StringsTable strings;
    FixedSource source(&strings);
    geo::Detail& d = *source.output();
    // Point 0 is the centre and 1 to n + 1 are the rim. The n triangles leave the gap between the
    // last rim point and the first open.
    d.setPointCount(n + 2);
    // Gets at the float pages directly; std::get throws if "P" is held in another type.
    auto& p = std::get<geo::PageAttribute<float>>(d.P()->values);
    for (int64_t i = 1; i < n + 2; ++i) {
        const double a = 6.283185307179586 * static_cast<double>(i) / static_cast<double>(n + 1);
        p.set(i, 0, static_cast<float>(std::cos(a)));
        p.set(i, 1, static_cast<float>(std::sin(a)));
    }
    d.setVertexAndPrimitiveCounts(3 * n, n);
    for (int64_t t = 0; t < n; ++t) {
        d.setPrimitive(t, 3 * t, 3, true);
        // Every triangle uses point 0, so each touches all others: 49,995,000 pairs for 10,000
        // triangles, and about a hundred times that for 100,000. Work done per pair would show as
        // such growth between the two sizes.
        d.setVertexPoint(3 * t, 0);
        d.setVertexPoint(3 * t + 1, t + 1);
        d.setVertexPoint(3 * t + 2, t + 2);
    }
    GroupRange node(2, TrackedString("grouprange"), &strings, 0);
    node.connect(0, &source, 0);
    setNumber(node, "connectedgeo1", 1);
    cookLoop(state, node, n);
}
BENCHMARK(BM_GroupRangeFanPieces)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// 250k separate quads, 1M vertices, every UV NaN.
void BM_ConnectivityNanUvs(benchmark::State& state) {
    StringsTable strings;
    FixedSource source(&strings);
    geo::Detail& d = *source.output();
    const int64_t quads = 250000;
    d.setPointCount(4 * quads);
    d.setVertexAndPrimitiveCounts(4 * quads, quads);
    for (int64_t q = 0; q < quads; ++q) {
        d.setPrimitive(q, 4 * q, 4, true);
        for (int64_t k = 0; k < 4; ++k) {
            // No point is shared, so no two quads are connected through their points.
            d.setVertexPoint(4 * q + k, 4 * q + k);
        }
    }
    // One value per UV component. NaN compares unequal even to itself, so a plain equality test
    // matches no two of these UVs.
    const double nan[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    d.addAttribute(geo::AttributeOwner::Vertex, "uv", geo::Storage::Float, 2, 0, nan);
    Connectivity node(2, TrackedString("connectivity"), &strings, 0);
    node.connect(0, &source, 0);
    setNumber(node, "connecttype", 1);
    setNumber(node, "byuv", 1);
    cookLoop(state, node, d.vertexCount());
}
BENCHMARK(BM_ConnectivityNanUvs)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg: points per side of the grid (about 100k and 1M quads).
void BM_GroupCreateEdgeDepth(benchmark::State& state) {
    StringsTable strings;
    FixedSource source(&strings);
    grid(*source.output(), static_cast<int32_t>(state.range(0)));
    GroupCreate node(2, TrackedString("groupcreate"), &strings, 0);
    node.connect(0, &source, 0);
    setNumber(node, "grouptype", 1);
    setNumber(node, "groupbase", 0);
    setNumber(node, "groupedges", 1);
    setNumber(node, "dodepth", 1);
    setNumber(node, "edgestep", 10);
    // Counts quads, 99,856 or 1,000,000, so that equal items per second at both sizes mean linear
    // growth.
    cookLoop(state, node, source.output()->primitiveCount());
}
BENCHMARK(BM_GroupCreateEdgeDepth)
    ->Arg(317)
    ->Arg(1001)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

}  // namespace
}  // namespace zv
