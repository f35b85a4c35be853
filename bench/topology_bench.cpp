// Reverse of a grid of 1001 x 1001 points against the subset build of the
// same plan alone; SplitPoints giving every vertex of that grid its own
// point against a plain loop over the raw vertex-to-point array; and
// SplitPoints by "N" at the centre of fans of 10,000 and 100,000 triangles
// whose centre vertices all differ; and SplitPoints by "N" of that grid
// where "N" takes turns from column to column, promoted to the points, with
// an edge group along its rows.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/build_subset.h"
#include "core/detail.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "geo/topology/reverse_plan.h"
#include "sops/polygons/reverse.h"
#include "sops/polygons/split_points.h"

namespace zv {
namespace {

using bench::FixedSource;

// A side of 1000 quads gives 1001 x 1001 = 1,002,001 points, 1,000,000 quads and 4,000,000
// vertices. Both grid fixtures, the item counts and the expected point counts are worked out from
// it, so a new value carries through to them; GridByNFixture also needs it to be even.
constexpr int64_t kSide = 1000;

// Writes through the float pages of "P" directly, so "P" must hold float storage for std::get to
// succeed. The callers set the point count first, because p has to name an existing point.
void setPoint(geo::Detail& d, int64_t p, double x, double y) {
    auto& values = std::get<geo::PageAttribute<float>>(d.P()->values);
    values.set(p, 0, static_cast<float>(x));
    values.set(p, 1, static_cast<float>(y));
    values.set(p, 2, 0.0f);
}

// side x side unit quads on (side + 1)^2 shared points.
void fillQuadGrid(geo::Detail& d, int64_t side) {
    // Points per row, one more than the quads per row, so point (i, j) has number j * w + i.
    const int64_t w = side + 1;
    d.setPointCount(w * w);
    for (int64_t j = 0; j < w; ++j) {
        for (int64_t i = 0; i < w; ++i) {
            setPoint(d, j * w + i, static_cast<double>(i), static_cast<double>(j));
        }
    }
    // Sized before the loop, which then fills vertices and primitives by number: quad q owns the
    // vertices 4 q to 4 q + 3.
    d.setVertexAndPrimitiveCounts(4 * side * side, side * side);
    for (int64_t j = 0; j < side; ++j) {
        for (int64_t i = 0; i < side; ++i) {
            const int64_t q = j * side + i;
            const int64_t p = j * w + i;
            // Around the quad, counter-clockwise in the xy plane. With side 1000, quad 0 gets
            // points 0, 1, 1002, 1001. The check in BM_ReverseGrid depends on this order.
            const int64_t corners[] = {p, p + 1, p + w + 1, p + w};
            for (int64_t k = 0; k < 4; ++k) {
                d.setVertexPoint(4 * q + k, corners[k]);
            }
            d.setPrimitive(q, 4 * q, 4, true);
        }
    }
}

struct GridFixture {
    // The argument is not used: the grid has one size, and the benchmarks ask fixtureFor for it
    // with a fixed 1.
    explicit GridFixture(int32_t) : source(&strings) { fillQuadGrid(*source.output(), kSide); }
    // Declared before source, which is built with this table's address: members are constructed in
    // declaration order and destroyed in reverse.
    StringsTable strings;
    FixedSource source;
};

void BM_ReverseGrid(benchmark::State& state) {
    GridFixture& f = bench::fixtureFor<GridFixture>(1);
    Reverse node(2, TrackedString("reverse"), &f.strings, 0);
    node.connect(0, &f.source, 0);
    for (auto _ : state) {
        node.cook();
        benchmark::DoNotOptimize(node.outputGeo(0)->vertexCount());
    }
    // Compares one vertex after the timed loop. The reversal expected here keeps the first vertex
    // of a quad, 0 1 2 3 becoming 0 3 2 1, so output vertex 1 must have the point of input vertex
    // 3, which is 1001. A full turnaround to 3 2 1 0 would put vertex 2's point there and fail.
    if (node.outputGeo(0)->vertexPoint.get(1, 0) != f.source.output()->vertexPoint.get(3, 0)) {
        state.SkipWithError("the quads were not reversed");
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_ReverseGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

// The plan is made once, ahead of the loop, so only buildSubset is timed. Set against
// BM_ReverseGrid, the difference is what the node's cook spends on everything else. The same out
// is rebuilt in each pass, so later passes start from a detail that was already filled.
void BM_ReverseGridSubsetOnly(benchmark::State& state) {
    GridFixture& f = bench::fixtureFor<GridFixture>(1);
    const geo::Detail& in = *f.source.output();
    geo::SubsetPlan plan;
    geo::topology::planVertexOrder(in, nullptr, geo::topology::VertexOrder::Reverse, 0, plan);
    geo::Detail out(&f.strings);
    for (auto _ : state) {
        geo::buildSubset(out, in, plan);
        benchmark::DoNotOptimize(out.vertexCount());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_ReverseGridSubsetOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SplitPointsGrid(benchmark::State& state) {
    GridFixture& f = bench::fixtureFor<GridFixture>(1);
    SplitPoints node(2, TrackedString("splitpoints"), &f.strings, 0);
    node.connect(0, &f.source, 0);
    for (auto _ : state) {
        node.cook();
        benchmark::DoNotOptimize(node.outputGeo(0)->pointCount());
    }
    // An inner point of the grid is shared by four quads, and the split has to leave one point per
    // vertex: 4 x 1,000,000 in place of the 1,002,001 that came in.
    if (node.outputGeo(0)->pointCount() != 4 * kSide * kSide) {
        state.SkipWithError("not every vertex got its own point");
    }
    // Items are vertices here, while the reverse benchmarks count quads, so the two rates do not
    // compare directly.
    state.SetItemsProcessed(state.iterations() * 4 * kSide * kSide);
}
BENCHMARK(BM_SplitPointsGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

// Counts the vertices of each point, prefix-sums the counts, gives every
// vertex but the first of its point a new number and copies "P" to the new
// points, on raw arrays.
void BM_SplitPointsGridLoop(benchmark::State& state) {
    GridFixture& f = bench::fixtureFor<GridFixture>(1);
    const geo::Detail& in = *f.source.output();
    const int64_t points = in.pointCount();
    const int64_t vertices = in.vertexCount();
    // Connectivity and positions are copied out before timing, so the loop below works on flat
    // memory and does not go through the detail. 32 bits are enough, as the highest point number
    // after the split stays below 4,000,000.
    std::vector<int32_t> vertexPoints(static_cast<size_t>(vertices));
    for (int64_t v = 0; v < vertices; ++v) {
        vertexPoints[static_cast<size_t>(v)] = static_cast<int32_t>(in.vertexPoint.get(v, 0));
    }
    std::vector<float> positions(static_cast<size_t>(3 * points));
    for (int64_t p = 0; p < points; ++p) {
        for (int64_t k = 0; k < 3; ++k) {
            positions[static_cast<size_t>(3 * p + k)] = static_cast<float>(in.P()->getAsDouble(p, k));
        }
    }
    // Kept outside the loop so that passes after the first reuse the memory already allocated.
    std::vector<int32_t> counts;
    std::vector<int32_t> seen;
    std::vector<int32_t> renumbered;
    std::vector<float> newPositions;
    for (auto _ : state) {
        // One slot more than there are points: the count of point p goes to slot p + 1, so after
        // the prefix sum slot p holds where its vertices start. Points 0, 1 and 2 of the grid have
        // 1, 2 and 2 vertices, which gives starts 0, 1, 3.
        counts.assign(static_cast<size_t>(points) + 1, 0);
        for (const int32_t p : vertexPoints) {
            ++counts[static_cast<size_t>(p) + 1];
        }
        for (size_t p = 0; p < static_cast<size_t>(points); ++p) {
            counts[p + 1] += counts[p];
        }
        seen.assign(static_cast<size_t>(points), 0);
        renumbered.resize(static_cast<size_t>(vertices));
        // New points are numbered on from the existing ones, which keep their numbers and
        // positions.
        int64_t next = points;
        newPositions.assign(positions.begin(), positions.end());
        // Room for the largest possible case, a new point for every vertex, so the loop can write
        // without checking the size. The surplus is cut off after it.
        newPositions.resize(static_cast<size_t>(3 * (points + vertices)));
        for (int64_t v = 0; v < vertices; ++v) {
            const int32_t p = vertexPoints[static_cast<size_t>(v)];
            // The first vertex to reach a point keeps it; later ones get a copy. Quad 0 is first
            // at its four points, then vertex 4, the first of quad 1, meets point 1 again and
            // becomes point 1,002,001.
            if (seen[static_cast<size_t>(p)]++ == 0) {
                renumbered[static_cast<size_t>(v)] = p;
                continue;
            }
            for (int64_t k = 0; k < 3; ++k) {
                newPositions[static_cast<size_t>(3 * next + k)] = positions[static_cast<size_t>(3 * p + k)];
            }
            renumbered[static_cast<size_t>(v)] = static_cast<int32_t>(next++);
        }
        // As every grid point is used, next ends at the vertex count, 4,000,000 points.
        newPositions.resize(static_cast<size_t>(3 * next));
        benchmark::DoNotOptimize(renumbered.data());
        benchmark::DoNotOptimize(newPositions.data());
    }
    state.SetItemsProcessed(state.iterations() * vertices);
}
BENCHMARK(BM_SplitPointsGridLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// n triangles around point 0; centre vertex t holds "N" (0.01 t, 0, 1), rim
// vertices (0, 0, 1).
struct FanFixture {
    explicit FanFixture(int32_t n) : source(&strings) {
        geo::Detail& d = *source.output();
        d.setPointCount(n + 1);
        setPoint(d, 0, 0, 0);
        for (int32_t t = 0; t < n; ++t) {
            // The rim lies on the straight line y = 1, not on a circle. What makes this a fan is
            // that the triangles all share point 0.
            setPoint(d, t + 1, t, 1);
        }
        d.setVertexAndPrimitiveCounts(3 * int64_t{n}, n);
        geo::Attribute* normal =
            d.addAttribute(geo::AttributeOwner::Vertex, "N", geo::Storage::Float, 3, 0, nullptr);
        for (int32_t t = 0; t < n; ++t) {
            d.setPrimitive(t, 3 * int64_t{t}, 3, true);
            d.setVertexPoint(3 * int64_t{t}, 0);
            d.setVertexPoint(3 * int64_t{t} + 1, t + 1);
            // The modulo closes the fan: the last triangle, t = n - 1, ends at rim point 1. Each
            // rim point is therefore used by two triangles.
            d.setVertexPoint(3 * int64_t{t} + 2, (t + 1) % n + 1);
            for (int64_t v = 3 * int64_t{t}; v < 3 * int64_t{t} + 3; ++v) {
                // Steps of 0.01 remain distinct as floats up to the largest value, 999.99 for
                // 100,000 triangles, so no two centre vertices hold the same "N".
                normal->setFromDouble(v, 0, v == 3 * int64_t{t} ? 0.01 * t : 0.0);
                normal->setFromDouble(v, 2, 1.0);
            }
        }
    }
    StringsTable strings;
    FixedSource source;
};

void BM_SplitPointsFanByN(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    FanFixture& f = bench::fixtureFor<FanFixture>(n);
    SplitPoints node(2, TrackedString("splitpoints"), &f.strings, 0);
    node.connect(0, &f.source, 0);
    // Only the switch is set; the attribute name stays at the node's default, and the check after
    // the loop holds only if that default picks "N".
    node.findParm("useattrib")->setNumeric(0, 1);
    for (auto _ : state) {
        node.cook();
        benchmark::DoNotOptimize(node.outputGeo(0)->pointCount());
    }
    // n centre points plus n rim points. The two vertices at a rim point agree on "N", so the rim
    // stays whole: for n = 10,000 the 10,001 points become 20,000.
    if (node.outputGeo(0)->pointCount() != 2 * int64_t{n}) {
        state.SkipWithError("the centre did not split into one point per triangle");
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SplitPointsFanByN)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The grid with vertex "N" (0, 0, 1) on the even columns of quads and
// (0, 1, 0) on the odd ones, and edge group "rows" of every edge along a row.
struct GridByNFixture {
    explicit GridByNFixture(int32_t) : source(&strings) {
        geo::Detail& d = *source.output();
        fillQuadGrid(d, kSide);
        geo::Attribute* normal =
            d.addAttribute(geo::AttributeOwner::Vertex, "N", geo::Storage::Float, 3, 0, nullptr);
        for (int64_t q = 0; q < kSide * kSide; ++q) {
            for (int64_t v = 4 * q; v < 4 * q + 4; ++v) {
                // Since kSide is even, q has the same parity as its column, which makes the
                // stripes run along whole columns. An odd kSide would give a checkerboard, and the
                // point count expected in BM_SplitPointsGridByNPromoted would no longer hold.
                normal->setFromDouble(v, q % 2 == 0 ? 2 : 1, 1.0);
            }
        }
        geo::EdgeGroup* rows = d.edgeGroups.create("rows", false);
        // Runs to kSide inclusive, as there is one more row of points than of quads: 1001 rows of
        // 1000 edges.
        for (int64_t j = 0; j <= kSide; ++j) {
            for (int64_t i = 0; i < kSide; ++i) {
                rows->add(j * (kSide + 1) + i, j * (kSide + 1) + i + 1);
            }
        }
    }
    StringsTable strings;
    FixedSource source;
};

void BM_SplitPointsGridByNPromoted(benchmark::State& state) {
    GridByNFixture& f = bench::fixtureFor<GridByNFixture>(1);
    SplitPoints node(2, TrackedString("splitpoints"), &f.strings, 0);
    node.connect(0, &f.source, 0);
    node.findParm("useattrib")->setNumeric(0, 1);
    // Once split, the vertices of a point agree on "N", so its value can move to the point without
    // loss.
    node.findParm("promote")->setNumeric(0, 1);
    for (auto _ : state) {
        node.cook();
        benchmark::DoNotOptimize(node.outputGeo(0)->pointCount());
    }
    const geo::Detail& out = *node.outputGeo(0);
    // The 999 inner columns of points lie between an even and an odd column of quads, and each of
    // their 1001 points splits in two: 1,002,001 + 999,999 = 2,002,000. The two outer columns
    // touch a single column of quads and stay as they are.
    if (out.pointCount() != (kSide + 1) * (kSide + 1) + (kSide - 1) * (kSide + 1) ||
        !out.findAttribute(geo::AttributeOwner::Point, "N")) {
        state.SkipWithError("the columns did not split apart, or N was not promoted");
    }
    state.SetItemsProcessed(state.iterations() * 4 * kSide * kSide);
}
BENCHMARK(BM_SplitPointsGridByNPromoted)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
