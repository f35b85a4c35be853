// The resample operator on many open polylines of 8 points 1 apart with
// length 0.5 (15 points each), against a plain parallel loop that walks the
// same polylines' arc length and writes the same positions into a float
// array; and one long polyline, which makes a single chunk.

#include <benchmark/benchmark.h>

#include <tbb/parallel_for.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "nodes/params/parm.h"
#include "sops/curves/resample.h"

namespace zv {
namespace {

// Such a row is 7 long, so steps of 0.5 give 7 / 0.5 + 1 = 15 points. The 15 written out in
// BM_ResampleArcBaseline depends on this value and has to change with it.
constexpr int64_t kRowPoints = 8;

// rows polylines of kRowPoints points, or one polyline of rows points.
void buildRows(geo::Detail& d, int64_t rows, bool single) {
    const int64_t perRow = single ? rows : kRowPoints;
    const int64_t count = single ? 1 : rows;
    d.setPointCount(perRow * count);
    for (int64_t r = 0; r < count; ++r) {
        for (int64_t i = 0; i < perRow; ++i) {
            const int64_t p = r * perRow + i;
            // The single polyline spans x from 0 to 7 whatever its point count, following a sine
            // in y. It needs at least two points, because of the division by rows - 1.
            d.P()->setFromDouble(p, 0,
                                 single ? static_cast<double>(i) * 7.0 / (rows - 1) : static_cast<double>(i));
            d.P()->setFromDouble(p, 1, single ? std::sin(static_cast<double>(i) * 7.0 / (rows - 1)) : 0.0);
            d.P()->setFromDouble(p, 2, 7.0 * static_cast<double>(r) / static_cast<double>(count));
        }
    }
    d.setVertexAndPrimitiveCounts(perRow * count, count);
    for (int64_t r = 0; r < count; ++r) {
        d.setPrimitive(r, r * perRow, static_cast<int32_t>(perRow), false);
        for (int64_t i = 0; i < perRow; ++i) {
            d.setVertexPoint(r * perRow + i, r * perRow + i);
        }
    }
}

struct ResampleFixture {
    explicit ResampleFixture(int32_t key)
        : source(&strings), node(2, TrackedString("resample1"), &strings, 0) {
        // Undoes keyOf: key 200,001 means one polyline of 100,000 points, key 200,000 means
        // 100,000 polylines.
        buildRows(*source.output(), key / 2, key % 2 == 1);
        node.connect(0, &source, 0);
        node.findParm("length")->setNumeric(0, 0.5);
        // The long curve keeps about the same arc length at any point count, so its output stays
        // at a few hundred points or fewer while the input grows. Its input points lie far closer
        // together than this step.
        if (key % 2 == 1) {
            node.findParm("length")->setNumeric(0, 0.05);
        }
    }
    StringsTable strings;
    bench::FixedSource source;
    Resample node;
};

// The lowest bit separates the two shapes, so equal counts do not share a fixture. The largest key
// used, 2,000,001, fits in 32 bits.
int32_t keyOf(int64_t count, bool single) {
    return static_cast<int32_t>(count * 2 + (single ? 1 : 0));
}

void cookLoop(benchmark::State& state, bool single) {
    ResampleFixture& f = bench::fixtureFor<ResampleFixture>(keyOf(state.range(0), single));
    for (auto _ : state) {
        f.node.cook();
        benchmark::DoNotOptimize(f.node.outputGeo(0)->pointCount());
    }
    // Items are polylines in the one benchmark and input points of the single polyline in the
    // other.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ResamplePolylines(benchmark::State& state) {
    cookLoop(state, false);
}

void BM_ResampleLongPolyline(benchmark::State& state) {
    cookLoop(state, true);
}

// Even steps of 0.5 along each polyline's arc, with its last point, written
// as floats: what the cook does at the least.
void BM_ResampleArcBaseline(benchmark::State& state) {
    ResampleFixture& f = bench::fixtureFor<ResampleFixture>(keyOf(state.range(0), false));
    const geo::Detail& in = *f.source.output();
    // std::get throws if the positions are not stored as floats.
    const auto& p = std::get<geo::PageAttribute<float>>(in.P()->values);
    const int64_t rows = in.primitiveCount();
    const double step = 0.5;
    for (auto _ : state) {
        std::vector<float> out(static_cast<std::size_t>(rows) * 15 * 3);
        // Row r writes only its own 45 floats, so the tasks need no locking.
        tbb::parallel_for(int64_t{0}, rows, [&](int64_t r) {
            const geo::PrimitiveInfo info = in.primitiveInfo(r);
            float* o = out.data() + r * 15 * 3;
            // walked is the arc length at the start of the current segment and next the arc length
            // of the next sample; both carry over from segment to segment. The first unit segment
            // writes 0, 0.5 and 1, the other six write two points each, 15 in all.
            double walked = 0.0;
            double next = 0.0;
            int64_t written = 0;
            for (int32_t i = 0; i + 1 < info.vertexCount && written < 15; ++i) {
                const int64_t a = in.vertexPoint.get(info.start + i, 0);
                const int64_t b = in.vertexPoint.get(info.start + i + 1, 0);
                double d[3];
                double len = 0.0;
                for (int c = 0; c < 3; ++c) {
                    d[c] = static_cast<double>(p.get(b, c)) - p.get(a, c);
                    len += d[c] * d[c];
                }
                len = std::sqrt(len);
                // The small slack lets a sample that falls on a segment's end be written there
                // despite rounding; without it the last point at 7 could be lost. The check on
                // written keeps the row inside its slice.
                while (next <= walked + len + 1e-9 && written < 15) {
                    const double t = len > 0.0 ? (next - walked) / len : 0.0;
                    for (int c = 0; c < 3; ++c) {
                        o[written * 3 + c] = static_cast<float>(p.get(a, c) + t * d[c]);
                    }
                    ++written;
                    next += step;
                }
                walked += len;
            }
        });
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_ResamplePolylines)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall time is reported because TBB workers share the work, which the main thread's CPU time would
// miss.
BENCHMARK(BM_ResampleArcBaseline)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResampleLongPolyline)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
