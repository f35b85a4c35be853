// The bend operator on a grid of 1000 x 1000 points inside its capture
// region (bend 90, twist 90, linear taper 2, no Jacobians) against a plain
// tbb::parallel_for over raw float arrays that calls the same per-point
// routine into a preallocated array; both on one thread; the cook with a
// point "N" that follows the deformation; ten times the points; and a group
// of 1% of the points (10 pages) against all of them.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>

#include "core/detail.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "geo/deform/bend_points.h"
#include "geo/generators/grid.h"
#include "nodes/params/parm.h"
#include "sops/deform/bend.h"

namespace zv {
namespace {

// A rows x rows grid over z in [-1, 1]; with normals, a point "N" of (0, 1, 0).
void buildInput(geo::Detail& d, int32_t rows, bool normals) {
    geo::generators::GridShape shape;
    shape.rows = rows;
    shape.cols = rows;
    shape.size[0] = 2;
    shape.size[1] = 2;
    geo::generators::buildGrid(d, shape, nullptr);
    if (normals) {
        const double up[] = {0, 1, 0};
        d.addAttribute(geo::AttributeOwner::Point, "N", geo::Storage::Float, 3, 4, up);
    }
}

// The node must have a parameter of this name, because the result of findParm is used directly.
void setParm(NodeBase& node, const char* name, int component, double value) {
    node.findParm(name)->setNumeric(component, value);
}

struct Rig {
    Rig(int32_t rows, bool normals, const char* group) {
        buildInput(*source.output(), rows, normals);
        bend.connect(0, &source, 0);
        // Component 2 is z. Starting at z = -1 with a length of 2, the region ends at z = 1, which
        // are the grid's own bounds, so every point is bent. Change the grid size and these two
        // values together.
        setParm(bend, "origin", 2, -1);
        setParm(bend, "length", 0, 2);
        setParm(bend, "bend", 0, 90);
        setParm(bend, "enabletwist", 0, 1);
        setParm(bend, "twist", 0, 90);
        setParm(bend, "enabletaper", 0, 1);
        setParm(bend, "taper", 0, 2);
        // A null group leaves both group parameters at their defaults.
        if (group) {
            setParm(bend, "grouptype", 0, 3);
            bend.findParm("group")->setString(0, TrackedString(group));
        }
    }

    // Declared first because the source and the node below both take its address. Members are
    // destroyed in reverse order, so the table outlives them.
    StringsTable strings;
    bench::FixedSource source{&strings};
    Bend bend{2, TrackedString("bend1"), &strings, 0};
};

// The same settings as the rig's parameters give.
geo::deform::BendSettings rigSettings() {
    geo::deform::BendSettings s;
    // Origin, length and angles repeat the numbers set in Rig. A change to one side must be made
    // to the other, or the raw loop and the cook no longer do the same work.
    s.origin = {0, 0, -1};
    s.length = 2;
    s.frame = geo::deform::captureFrame({0, 0, 1}, 3, {0, 1, 0}, 0);
    // Derived from the frame, so it has to be set after it.
    s.frameTransposed = math::transposed(s.frame);
    s.bend.angle = 90;
    s.twist.enabled = true;
    s.twist.angle = 90;
    s.taper.enabled = true;
    s.taper.taper = 2;
    return s;
}

void runCook(benchmark::State& state, Rig& rig) {
    for (auto _ : state) {
        rig.bend.cook();
        benchmark::DoNotOptimize(rig.bend.outputGeo(0));
    }
    // Counts all points of the source, even when a group limits the bend. With 1000 rows each cook
    // adds 1,000,000 items, although the group case names only 10,240 points.
    state.SetItemsProcessed(state.iterations() * rig.source.output()->pointCount());
}

void runRawLoop(benchmark::State& state, int32_t rows) {
    // Widened before the multiplication, so that the product and the sizes below are computed in
    // 64 bits.
    const int64_t n = int64_t{rows} * rows;
    std::vector<float> in(3 * n);
    std::vector<float> out(3 * n);
    std::vector<float> captured(n);
    for (int64_t r = 0; r < rows; ++r) {
        for (int64_t c = 0; c < rows; ++c) {
            float* p = in.data() + 3 * (r * rows + c);
            // Columns run along x and rows along z, both from -1 to 1. With 1000 rows, c = 0 gives
            // -1 and c = 999 gives -1 + 1998 / 999 = 1. At least two rows are needed, since the
            // divisor is rows - 1.
            p[0] = -1 + 2.0f * c / (rows - 1);
            p[1] = 0;
            p[2] = -1 + 2.0f * r / (rows - 1);
        }
    }
    const geo::deform::BendSettings s = rigSettings();
    // Built once, outside the timing, and only read by the threads.
    const geo::deform::BendConstants k(s);
    for (auto _ : state) {
        // A range of 1024 points or fewer is not split further. Each index writes only its own
        // slots of out and captured, so the threads need no lock.
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, n, 1024), [&](const tbb::blocked_range<int64_t>& r) {
            for (int64_t i = r.begin(); i < r.end(); ++i) {
                geo::deform::BendPointValues v;
                v.position = {in[3 * i], in[3 * i + 1], in[3 * i + 2]};
                v.rest = v.position;
                const geo::deform::BendPointResult res = geo::deform::bendPoint(s, k, v, nullptr);
                out[3 * i] = res.position.x;
                out[3 * i + 1] = res.position.y;
                out[3 * i + 2] = res.position.z;
                captured[i] = res.capture;
            }
        });
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_BendCook(benchmark::State& state) {
    Rig rig(static_cast<int32_t>(state.range(0)), false, nullptr);
    runCook(state, rig);
}
// 3163 x 3163 is 10,004,569 points, about ten times the first size. Real time is used because the
// calling thread's CPU time would miss work done on other threads.
BENCHMARK(BM_BendCook)->Arg(1000)->Arg(3163)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BendRawLoop(benchmark::State& state) {
    runRawLoop(state, static_cast<int32_t>(state.range(0)));
}
BENCHMARK(BM_BendRawLoop)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BendCookOneThread(benchmark::State& state) {
    // The limit holds only while this object lives, so it is declared before the rig and stays in
    // force until after the last cook.
    const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
    Rig rig(1000, false, nullptr);
    runCook(state, rig);
}
BENCHMARK(BM_BendCookOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BendRawLoopOneThread(benchmark::State& state) {
    const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
    runRawLoop(state, 1000);
}
BENCHMARK(BM_BendRawLoopOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BendCookWithNormals(benchmark::State& state) {
    Rig rig(1000, true, nullptr);
    runCook(state, rig);
}
BENCHMARK(BM_BendCookWithNormals)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first 10 pages of the 1M-point grid.
void BM_BendCookGroup(benchmark::State& state) {
    // Both ends are included: 0 to 10239 is 10,240 points, or 10 pages of 1024.
    Rig rig(1000, false, "0-10239");
    runCook(state, rig);
}
BENCHMARK(BM_BendCookGroup)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
