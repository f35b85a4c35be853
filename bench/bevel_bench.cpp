// PolyBevel of every edge of a grid of 317 x 317 and 1001 x 1001 points
// (99,856 and 1,000,000 quads), round, offset 0.01, 1 and 3 divisions,
// against copying the arrays of its output with memcpy; and a point bevel
// at the centre of a fan of 10,000 and 100,000 triangles, capped with 1
// division and patched with rings at 2; and a round bevel of 8 divisions
// of every edge of the 317 x 317 grid following the default ramp profile
// against the same bevel without one.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/detail.h"
#include "core/page_attribute.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "geo/generators/grid.h"
#include "sops/polygons/poly_bevel.h"

namespace zv {
namespace {

using bench::FixedSource;

struct GridBevel {
    explicit GridBevel(int32_t side) {
        geo::generators::GridShape shape;
        shape.rows = side;
        shape.cols = side;
        // One unit per quad: 317 points a side span 316 units, giving 316 x 316 = 99,856 quads.
        // The offset of 0.01 is therefore the same fraction of an edge at every grid size.
        shape.size[0] = static_cast<float>(side - 1);
        shape.size[1] = static_cast<float>(side - 1);
        geo::generators::buildGrid(*source.output(), shape, nullptr);
        node.connect(0, &source, 0);
        node.findParm("offset")->setNumeric(0, 0.01);
    }

    // Must stay ahead of the source and the node, which keep using its address until they are
    // destroyed.
    StringsTable strings;
    FixedSource source{&strings};
    PolyBevel node{2, TrackedString("polybevel"), &strings, 0};
};

// Copies every data page of a table into out, page by page.
template <class T>
size_t copyPages(const geo::PageAttribute<T>& table, std::vector<char>& out, size_t at) {
    const int64_t n = table.size();
    const int64_t t = table.tupleSize();
    for (int64_t first = 0; first < n; first += geo::kPageSize) {
        // The last page may be only partly filled, so the count is cut to the elements that
        // remain.
        const int64_t count = std::min<int64_t>(geo::kPageSize, n - first);
        // first is the index of a page's first element, so the shift turns it into the page's slot
        // number.
        const geo::PageSlot& slot = table.slot(first >> geo::kPageShift);
        const size_t bytes = static_cast<size_t>(count * t) * sizeof(T);
        // A constant slot is not copied. Its bytes in out stay as they were, but the offset below
        // still moves past them, so the layout does not depend on which pages are constant.
        if (!geo::isConstantSlot(slot)) {
            std::memcpy(out.data() + at, geo::PageAttribute<T>::pageValues(slot), bytes);
        }
        at += bytes;
    }
    // The offset just past this table, which the caller passes on as the start of the next one.
    return at;
}

size_t outputBytes(const geo::Detail& d) {
    // Room for what copyOutput lays out: 12 bytes a point for three floats of P, 8 a vertex for
    // vertexPoint, and 24 a primitive for its three tables together. A single quad with 4 points
    // takes 48 + 32 + 24 = 104 bytes. A table added to the copy needs its share here, or memcpy
    // runs past the buffer.
    return static_cast<size_t>(d.pointCount()) * 12 + static_cast<size_t>(d.vertexCount()) * 8 +
           static_cast<size_t>(d.primitiveCount()) * 24;
}

size_t copyOutput(const geo::Detail& d, std::vector<char>& out) {
    // P has to be stored as float for this std::get to succeed. The tables are then packed back to
    // back, each starting where the one before ended.
    size_t at = copyPages(std::get<geo::PageAttribute<float>>(d.P()->values), out, 0);
    at = copyPages(d.vertexPoint, out, at);
    at = copyPages(d.primStart, out, at);
    at = copyPages(d.primVertexCount, out, at);
    return copyPages(d.primClosed, out, at);
}

void BM_BevelGridRound(benchmark::State& state) {
    GridBevel& g = bench::fixtureFor<GridBevel>(static_cast<int32_t>(state.range(0)));
    // Set on every run, because the fixture is shared and may still hold the divisions of an
    // earlier one.
    g.node.findParm("divisions")->setNumeric(0, static_cast<double>(state.range(1)));
    for (auto _ : state) {
        g.node.cook();
        benchmark::DoNotOptimize(g.node.outputGeo(0)->primitiveCount());
    }
    state.counters["polygons"] = static_cast<double>(g.node.outputGeo(0)->primitiveCount());
}
BENCHMARK(BM_BevelGridRound)
    ->Args({317, 1})
    ->Args({317, 3})
    ->Args({1001, 1})
    ->Args({1001, 3})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_BevelGridOutputCopy(benchmark::State& state) {
    GridBevel& g = bench::fixtureFor<GridBevel>(static_cast<int32_t>(state.range(0)));
    g.node.findParm("divisions")->setNumeric(0, static_cast<double>(state.range(1)));
    // Cooked once, outside the timing, so that the output matches the divisions just set. No cook
    // runs in the loop, so the reference taken next stays on the same output.
    g.node.cook();
    const geo::Detail& out = *g.node.outputGeo(0);
    std::vector<char> buffer(outputBytes(out));
    for (auto _ : state) {
        benchmark::DoNotOptimize(copyOutput(out, buffer));
        // Makes the compiler treat the buffer's contents as read, so the copies cannot be dropped.
        benchmark::ClobberMemory();
    }
    // The full layout size, including the room of constant pages that were skipped.
    state.counters["bytes"] = static_cast<double>(buffer.size());
}
BENCHMARK(BM_BevelGridOutputCopy)
    ->Args({317, 1})
    ->Args({317, 3})
    ->Args({1001, 1})
    ->Args({1001, 3})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Its own fixture, so the profile source set here reaches no other
// benchmark.
struct ProfileGridBevel : GridBevel {
    explicit ProfileGridBevel(int32_t side) : GridBevel(side) {
        // The base constructor has already built the grid, connected it and set the offset.
        node.findParm("divisions")->setNumeric(0, 8);
    }
};

// range(1): 1 with the ramp profile, 0 without.
void BM_BevelGridProfile(benchmark::State& state) {
    ProfileGridBevel& g = bench::fixtureFor<ProfileGridBevel>(static_cast<int32_t>(state.range(0)));
    // Both registered cases use this one fixture, so the value is written each time, also when it
    // is 0.
    g.node.findParm("profilesource")->setNumeric(0, static_cast<double>(state.range(1)));
    for (auto _ : state) {
        g.node.cook();
        benchmark::DoNotOptimize(g.node.outputGeo(0)->primitiveCount());
    }
    state.counters["points"] = static_cast<double>(g.node.outputGeo(0)->pointCount());
}
BENCHMARK(BM_BevelGridProfile)->Args({317, 1})->Args({317, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

// A closed fan of triangles around point 0 at the origin.
struct FanBevel {
    explicit FanBevel(int32_t triangles) {
        geo::Detail& d = *source.output();
        // Point 0 is the centre and points 1 to triangles form the rim. Only x and y of the rim
        // are written below; the centre and every z keep the value P starts with.
        d.setPointCount(triangles + 1);
        auto& P = std::get<geo::PageAttribute<float>>(d.P()->values);
        for (int32_t i = 0; i < triangles; ++i) {
            // Starts with a double, so nothing is lost to integer division. With 10,000 triangles,
            // i = 2500 is a quarter turn and puts point 2501 at about (0, 1).
            const double a = 6.283185307179586 * i / triangles;
            P.set(i + 1, 0, static_cast<float>(std::cos(a)));
            P.set(i + 1, 1, static_cast<float>(std::sin(a)));
        }
        // The arrays need their final size before the loop fills them by index.
        d.setVertexAndPrimitiveCounts(3 * static_cast<int64_t>(triangles), triangles);
        for (int32_t i = 0; i < triangles; ++i) {
            d.setVertexPoint(3 * i, 0);
            d.setVertexPoint(3 * i + 1, i + 1);
            // The remainder closes the fan. With 10,000 triangles, the last one has i = 9999 and
            // joins points 0, 10000 and 1.
            d.setVertexPoint(3 * i + 2, (i + 1) % triangles + 1);
            d.setPrimitive(i, 3 * i, 3, true);
        }
        node.connect(0, &source, 0);
        // Half the length of the spokes, since the rim has radius 1.
        node.findParm("offset")->setNumeric(0, 0.5);
        node.findParm("grouptype")->setNumeric(0, 1);
        // Only the centre point is bevelled.
        node.findParm("group")->setString(0, TrackedString("0"));
    }

    StringsTable strings;
    FixedSource source{&strings};
    PolyBevel node{2, TrackedString("polybevel"), &strings, 0};
};

void BM_BevelFanCentre(benchmark::State& state) {
    FanBevel& f = bench::fixtureFor<FanBevel>(static_cast<int32_t>(state.range(0)));
    f.node.findParm("divisions")->setNumeric(0, static_cast<double>(state.range(1)));
    for (auto _ : state) {
        f.node.cook();
        benchmark::DoNotOptimize(f.node.outputGeo(0)->primitiveCount());
    }
    state.counters["points"] = static_cast<double>(f.node.outputGeo(0)->pointCount());
}
// Each pair is the number of triangles, then the divisions.
BENCHMARK(BM_BevelFanCentre)
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({10000, 2})
    ->Args({100000, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace zv
