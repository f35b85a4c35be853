// The path deformation kernel over a 1000 x 1000 grid of points laid along a
// polyline helix, against a plain parallel loop over raw arrays that finds
// each point's segment by a linear scan of the cumulative lengths and applies
// the same frame blend, orthonormalisation and offset; the kernel also along
// a helix of 100,000 vertices, where the scan costs about a hundred times
// more.

#include <benchmark/benchmark.h>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/page_attribute.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "geo/pathdeform/path_curves.h"
#include "geo/pathdeform/path_kernel.h"

namespace zv {
namespace {

namespace pd = geo::pathdeform;

constexpr int32_t kSide = 1000;
constexpr float kPieceLength = 10.0f;

math::Vec3f unit(const math::Vec3f& v) {
    const float l2 = math::lengthSquared(v);
    return l2 > 0.0f ? v / std::sqrt(l2) : math::Vec3f{0, 0, 0};
}

// A helix of `vertices` points, four turns of radius 5 rising 20, with frames
// whose tangent follows the segments and whose up leans to +Z.
void buildHelix(pd::PathDeformScratch& s, int32_t vertices) {
    geo::Detail& d = s.curveGeo;
    d.setPointCount(vertices);
    std::vector<math::Vec3f> at(static_cast<size_t>(vertices));
    for (int32_t i = 0; i < vertices; ++i) {
        const double t = static_cast<double>(i) / (vertices - 1);
        const double a = 8 * M_PI * t;
        at[i] = {static_cast<float>(5 * std::cos(a)), static_cast<float>(5 * std::sin(a)),
                 static_cast<float>(20 * t)};
        for (int c = 0; c < 3; ++c) {
            d.P()->setFromDouble(i, c, at[i][c]);
        }
    }
    d.setVertexAndPrimitiveCounts(vertices, 1);
    d.setPrimitive(0, 0, vertices, false);
    for (int32_t v = 0; v < vertices; ++v) {
        d.setVertexPoint(v, v);
    }
    s.frames.resize(static_cast<size_t>(vertices));
    s.frameScales.assign(static_cast<size_t>(vertices), math::Vec3f{1, 1, 1});
    for (int32_t i = 0; i < vertices; ++i) {
        const math::Vec3f tangent = unit(at[std::min(i + 1, vertices - 1)] - at[std::max(i - 1, 0)]);
        const math::Vec3f side = unit(math::cross(math::Vec3f{0, 0, 1}, tangent));
        s.frames[i].setRow(0, side);
        s.frames[i].setRow(1, math::cross(tangent, side));
        s.frames[i].setRow(2, tangent);
    }
    s.curveSelection.resize(1);
    s.curveSelection.setRange(0, 1, true);
    pd::buildCurveRecords(s, {});
    pd::PathCurve& c = s.curves[0];
    c.capturedLength = kPieceLength;
    c.curveEnd = 1;
}

// The grid across x and z in the aligned frame: x in -0.5 .. 0.5, z in 0 .. 10.
void buildGrid(geo::Detail& d) {
    d.setPointCount(static_cast<int64_t>(kSide) * kSide);
    geo::PageAttribute<float>& p = d.positions();
    for (int32_t j = 0; j < kSide; ++j) {
        for (int32_t i = 0; i < kSide; ++i) {
            const int64_t n = static_cast<int64_t>(j) * kSide + i;
            p.set(n, 0, static_cast<float>(i) / (kSide - 1) - 0.5f);
            p.set(n, 2, kPieceLength * static_cast<float>(j) / (kSide - 1));
        }
    }
}

struct KernelFixture {
    explicit KernelFixture(int32_t vertices) : s(&strings), grid(&strings), out(&strings) {
        buildHelix(s, vertices);
        buildGrid(grid);
        const int64_t n = grid.pointCount();
        s.pointSource.resize(static_cast<size_t>(n));
        s.pointCurve.assign(static_cast<size_t>(n), 0);
        s.captureZ.resize(static_cast<size_t>(n));
        for (int64_t p = 0; p < n; ++p) {
            s.pointSource[p] = static_cast<int32_t>(p);
            s.captureZ[p] = grid.positions().get(p, 2);
        }
        flags.assign(static_cast<size_t>(n), 0);
        in.scratch = &s;
        in.beforeStart = flags.data();
        in.afterEnd = flags.data();
        raw.resize(static_cast<size_t>(3 * n));
        grid.positions().copyVec3Range(0, n, raw.data(), 3);
        moved.resize(raw.size());
        const geo::Detail& c = s.curveGeo;
        for (int64_t q = 0; q < c.pointCount(); ++q) {
            curve.push_back(pd::pointPosition(c, q));
        }
    }
    StringsTable strings;
    pd::PathDeformScratch s;
    geo::Detail grid;
    geo::Detail out;
    pd::KernelInputs in;
    std::vector<uint8_t> flags;
    std::vector<float> raw;
    std::vector<float> moved;
    std::vector<math::Vec3f> curve;
};

void runKernel(benchmark::State& state) {
    KernelFixture& f = bench::fixtureFor<KernelFixture>(static_cast<int32_t>(state.range(0)));
    const int64_t n = f.grid.pointCount();
    for (auto _ : state) {
        state.PauseTiming();
        f.out = f.grid;
        f.in.positions = &f.out.positions();
        state.ResumeTiming();
        geo::parallelForPages(n, [&](int64_t first, int64_t last) { pd::deformPoints(f.in, first, last); });
        benchmark::DoNotOptimize(f.out.positions().get(n - 1, 0));
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The same mapping by a linear scan of the cumulative lengths.
void runLinearScan(benchmark::State& state) {
    KernelFixture& f = bench::fixtureFor<KernelFixture>(static_cast<int32_t>(state.range(0)));
    const pd::PathCurve& c = f.s.curves[0];
    const float* T = f.s.polylineLengths.data() + c.lengthStart;
    const int32_t n = c.sampleCount;
    const int64_t points = f.grid.pointCount();
    for (auto _ : state) {
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, points), [&](const tbb::blocked_range<int64_t>& r) {
            for (int64_t p = r.begin(); p < r.end(); ++p) {
                const float* in = f.raw.data() + 3 * p;
                const float target = c.length * std::clamp(in[2] / kPieceLength, 0.0f, 1.0f);
                int32_t k = 0;
                while (k < n - 2 && T[k + 1] < target) {
                    ++k;
                }
                const float segment = T[k + 1] - T[k];
                const float t = segment == 0.0f ? 0.0f : (target - T[k]) / segment;
                const pd::Frame& a = f.s.frames[k];
                const pd::Frame& b = f.s.frames[k + 1];
                const math::Vec3f C = (1 - t) * f.curve[k] + t * f.curve[k + 1];
                const math::Vec3f tangent = unit((1 - t) * a.row(2) + t * b.row(2));
                const math::Vec3f upRow = (1 - t) * a.row(1) + t * b.row(1);
                const math::Vec3f up = unit(upRow - math::dot(upRow, tangent) * tangent);
                const math::Vec3f sideRow = (1 - t) * a.row(0) + t * b.row(0);
                const math::Vec3f side =
                    unit(sideRow - math::dot(sideRow, tangent) * tangent - math::dot(sideRow, up) * up);
                const math::Vec3f out = C + in[0] * side + in[1] * up;
                float* o = f.moved.data() + 3 * p;
                o[0] = out.x;
                o[1] = out.y;
                o[2] = out.z;
            }
        });
        benchmark::DoNotOptimize(f.moved.back());
    }
    state.SetItemsProcessed(state.iterations() * points);
}

BENCHMARK(runKernel)
    ->Name("PathDeform/polylineKernel")
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(runLinearScan)
    ->Name("PathDeform/polylineLinearScan")
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace zv
