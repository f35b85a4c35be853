// The path deform operator on a grid of quads along one cubic NURBS curve of
// 64 spans, against a plain parallel loop over raw arrays that maps the same
// points onto the same curve (arc-length table, binary search, basis blend of
// the frames, offset); the same cook carrying a point vector and a point
// normal; grids of 1M and 10M points; 10,000 and 100,000 pieces of 10 points,
// each on two curves. The kernel alone over a 1000 x 1000 grid along a
// polyline helix, against a loop that finds each point's segment by a linear
// scan of the cumulative lengths with the same blend, orthonormalisation and
// offset, and the kernel along a helix of 100,000 vertices, where the scan
// costs about a hundred times more; the whole cook along the 1,000-vertex
// helix against the same scan over the cook's own frames and lengths.

#include <benchmark/benchmark.h>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/page_attribute.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "geo/curve/evaluate.h"
#include "geo/pathdeform/path_curves.h"
#include "geo/pathdeform/path_kernel.h"
#include "sops/deform/path_deform.h"

namespace zv {
namespace {

namespace pd = geo::pathdeform;

constexpr int32_t kSide = 1000;
constexpr float kPieceLength = 10.0f;

math::Vec3f unit(const math::Vec3f& v) {
    const float l2 = math::lengthSquared(v);
    return l2 > 0.0f ? v / std::sqrt(l2) : math::Vec3f{0, 0, 0};
}

// The positions of the points of a record's prepared curves.
std::vector<math::Vec3f> curvePoints(const pd::PathDeformScratch& s) {
    std::vector<math::Vec3f> curve;
    for (int64_t q = 0; q < s.curveGeo.pointCount(); ++q) {
        curve.push_back(pd::pointPosition(s.curveGeo, q));
    }
    return curve;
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
        curve = curvePoints(s);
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

// Maps the raw points onto curve c of s by a linear scan of its cumulative
// lengths, blending the frames of the segment found, into moved.
void mapByLinearScan(const pd::PathDeformScratch& s, const pd::PathCurve& c,
                     const std::vector<math::Vec3f>& curve, const std::vector<float>& raw,
                     std::vector<float>& moved) {
    const float* T = s.polylineLengths.data() + c.lengthStart;
    const int32_t n = c.sampleCount;
    const int64_t points = static_cast<int64_t>(raw.size() / 3);
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, points), [&](const tbb::blocked_range<int64_t>& r) {
        for (int64_t p = r.begin(); p < r.end(); ++p) {
            const float* in = raw.data() + 3 * p;
            const float target = c.length * std::clamp(in[2] / kPieceLength, 0.0f, 1.0f);
            int32_t k = 0;
            while (k < n - 2 && T[k + 1] < target) {
                ++k;
            }
            const float segment = T[k + 1] - T[k];
            const float t = segment == 0.0f ? 0.0f : (target - T[k]) / segment;
            const pd::Frame& a = s.frames[k];
            const pd::Frame& b = s.frames[k + 1];
            const math::Vec3f C = (1 - t) * curve[k] + t * curve[k + 1];
            const math::Vec3f tangent = unit((1 - t) * a.row(2) + t * b.row(2));
            const math::Vec3f upRow = (1 - t) * a.row(1) + t * b.row(1);
            const math::Vec3f up = unit(upRow - math::dot(upRow, tangent) * tangent);
            const math::Vec3f sideRow = (1 - t) * a.row(0) + t * b.row(0);
            const math::Vec3f side =
                unit(sideRow - math::dot(sideRow, tangent) * tangent - math::dot(sideRow, up) * up);
            const math::Vec3f out = C + in[0] * side + in[1] * up;
            float* o = moved.data() + 3 * p;
            o[0] = out.x;
            o[1] = out.y;
            o[2] = out.z;
        }
    });
}

// The same mapping by a linear scan of the cumulative lengths.
void runLinearScan(benchmark::State& state) {
    KernelFixture& f = bench::fixtureFor<KernelFixture>(static_cast<int32_t>(state.range(0)));
    const pd::PathCurve& c = f.s.curves[0];
    const int64_t points = f.grid.pointCount();
    for (auto _ : state) {
        mapByLinearScan(f.s, c, f.curve, f.raw, f.moved);
        benchmark::DoNotOptimize(f.moved.back());
    }
    state.SetItemsProcessed(state.iterations() * points);
}

// A grid of side x side points over x -0.5 .. 0.5 and z 0 .. 10 under quads.
void buildQuadGrid(geo::Detail& d, int32_t side) {
    const int64_t points = static_cast<int64_t>(side) * side;
    d.setPointCount(points);
    geo::PageAttribute<float>& p = d.positions();
    for (int32_t j = 0; j < side; ++j) {
        for (int32_t i = 0; i < side; ++i) {
            const int64_t n = static_cast<int64_t>(j) * side + i;
            p.set(n, 0, static_cast<float>(i) / (side - 1) - 0.5f);
            p.set(n, 2, kPieceLength * static_cast<float>(j) / (side - 1));
        }
    }
    const int64_t quads = static_cast<int64_t>(side - 1) * (side - 1);
    d.setVertexAndPrimitiveCounts(4 * quads, quads);
    int64_t q = 0;
    for (int32_t j = 0; j + 1 < side; ++j) {
        for (int32_t i = 0; i + 1 < side; ++i, ++q) {
            const int64_t a = static_cast<int64_t>(j) * side + i;
            const int64_t corners[] = {a, a + 1, a + 1 + side, a + side};
            d.setPrimitive(q, 4 * q, 4, true);
            for (int k = 0; k < 4; ++k) {
                d.setVertexPoint(4 * q + k, corners[k]);
            }
        }
    }
}

// A clamped cubic NURBS curve of 64 spans winding along x.
void buildNurbs(geo::Detail& d) {
    constexpr int32_t kSpans = 64;
    constexpr int32_t kCVs = kSpans + 3;
    d.setPointCount(kCVs);
    for (int32_t i = 0; i < kCVs; ++i) {
        d.P()->setFromDouble(i, 0, 0.5 * i);
        d.P()->setFromDouble(i, 1, std::sin(0.4 * i));
        d.P()->setFromDouble(i, 2, std::cos(0.3 * i));
    }
    std::vector<double> knots;
    for (int32_t k = 0; k < kCVs + 4; ++k) {
        knots.push_back(std::clamp(k - 3, 0, kSpans));
    }
    d.setVertexAndPrimitiveCounts(kCVs, 1);
    d.setCurvePrimitive(0, 1, 0, kCVs, false, 4, knots.data(), static_cast<int64_t>(knots.size()));
    for (int32_t v = 0; v < kCVs; ++v) {
        d.setVertexPoint(v, v);
    }
}

// A quad grid of side x side points on input 0 and a spine on input 1 of a
// path deform node measuring lengths in world units, with the grid's raw
// positions for the plain loops.
struct CookRig {
    template <class BuildSpine>
    CookRig(uint32_t id, int32_t side, BuildSpine&& buildSpine)
        : geometry(&strings), spine(&strings), node(id, TrackedString("pathdeform1"), &strings, 0) {
        buildQuadGrid(*geometry.output(), side);
        buildSpine(*spine.output());
        node.connect(0, &geometry, 0);
        node.connect(1, &spine, 0);
        node.findParm("curve_endunit")->setNumeric(0, 0);
        geo::Detail& d = *geometry.output();
        raw.resize(static_cast<size_t>(3 * d.pointCount()));
        d.positions().copyVec3Range(0, d.pointCount(), raw.data(), 3);
        moved.resize(raw.size());
    }
    StringsTable strings;
    bench::FixedSource geometry;
    bench::FixedSource spine;
    PathDeform node;
    std::vector<float> raw;
    std::vector<float> moved;
};

// The grid of side x side points along the NURBS curve.
struct CookFixture : CookRig {
    explicit CookFixture(int32_t side) : CookRig(3, side, buildNurbs) {}
};

// Cooks and releases the node once an iteration.
void cookEach(benchmark::State& state, CookRig& f) {
    for (auto _ : state) {
        f.node.cook();
        f.node.releaseCookBuffers();
        benchmark::DoNotOptimize(f.node.outputGeo(0)->pointCount());
    }
    state.SetItemsProcessed(state.iterations() * f.geometry.output()->pointCount());
}

void runCook(benchmark::State& state, bool attributes) {
    CookFixture& f = bench::fixtureFor<CookFixture>(static_cast<int32_t>(state.range(0)));
    geo::Detail& d = *f.geometry.output();
    const bool has = d.findAttribute(geo::AttributeOwner::Point, "v") != nullptr;
    if (attributes != has) {
        d.attributes(geo::AttributeOwner::Point).remove("v");
        d.attributes(geo::AttributeOwner::Point).remove("N");
        if (attributes) {
            const double up[] = {0, 1, 0};
            d.addAttribute(geo::AttributeOwner::Point, "v", geo::Storage::Float, 3, 3, up);
            d.addAttribute(geo::AttributeOwner::Point, "N", geo::Storage::Float, 3, 4, up);
        }
    }
    cookEach(state, f);
}

void runDefaultCook(benchmark::State& state) {
    runCook(state, false);
}

void runCookWithAttributes(benchmark::State& state) {
    runCook(state, true);
}

// The cook's mapping as a plain loop: binary search of the arc-length table,
// the basis blend of positions and frames, orthonormal rows and the offset.
void runNurbsLoop(benchmark::State& state) {
    CookFixture& f = bench::fixtureFor<CookFixture>(static_cast<int32_t>(state.range(0)));
    f.node.cook();
    const pd::PathDeformScratch& s = *f.node.cookScratch();
    const pd::CurveSampling& table = s.samplings[0];
    const geo::curve::Basis& basis = table.basis;
    const double k0 = basis.knots[basis.order - 1];
    const double kN = basis.knots[basis.count];
    const int64_t points = static_cast<int64_t>(f.raw.size() / 3);
    const std::vector<math::Vec3f> curve = curvePoints(s);
    for (auto _ : state) {
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, points), [&](const tbb::blocked_range<int64_t>& r) {
            double w[geo::curve::kMaxOrder];
            for (int64_t p = r.begin(); p < r.end(); ++p) {
                const float* in = f.raw.data() + 3 * p;
                const double target = table.s.back() * std::clamp(in[2] / kPieceLength, 0.0f, 1.0f);
                size_t i = static_cast<size_t>(std::upper_bound(table.s.begin(), table.s.end(), target) -
                                               table.s.begin());
                i = std::clamp<size_t>(i, 1, table.s.size() - 1);
                const double ds = table.s[i] - table.s[i - 1];
                const double t = ds > 0 ? (target - table.s[i - 1]) / ds : 0;
                const double u = table.u[i - 1] + (table.u[i] - table.u[i - 1]) * t;
                const float pf =
                    static_cast<float>((u - table.u.front()) / (table.u.back() - table.u.front()));
                const int64_t j = geo::curve::weights(basis, table.controlPoints, (kN - k0) * pf + k0, w);
                math::Vec3f C{0, 0, 0};
                math::Vec3f A{0, 0, 0};
                math::Vec3f B{0, 0, 0};
                math::Vec3f T{0, 0, 0};
                for (int32_t k = 0; k < basis.order; ++k) {
                    const int64_t q = (j + k) % basis.vertexCount;
                    const float wk = static_cast<float>(w[k]);
                    C += wk * curve[q];
                    A += wk * s.frames[q].row(0);
                    B += wk * s.frames[q].row(1);
                    T += wk * s.frames[q].row(2);
                }
                T = unit(T);
                const math::Vec3f U = unit(B - math::dot(B, T) * T);
                const math::Vec3f S = unit(A - math::dot(A, T) * T - math::dot(A, U) * U);
                const math::Vec3f out = C + in[0] * S + in[1] * U;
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

// A polyline helix of `vertices` points, four turns of radius 5 rising 20.
void buildHelixPolyline(geo::Detail& d, int32_t vertices) {
    d.setPointCount(vertices);
    for (int32_t i = 0; i < vertices; ++i) {
        const double t = static_cast<double>(i) / (vertices - 1);
        const double a = 8 * M_PI * t;
        d.P()->setFromDouble(i, 0, 5 * std::cos(a));
        d.P()->setFromDouble(i, 1, 5 * std::sin(a));
        d.P()->setFromDouble(i, 2, 20 * t);
    }
    d.setVertexAndPrimitiveCounts(vertices, 1);
    d.setPrimitive(0, 0, vertices, false);
    for (int32_t v = 0; v < vertices; ++v) {
        d.setVertexPoint(v, v);
    }
}

// The 1000 x 1000 grid cooked along a polyline helix of `vertices` points.
struct PolylineCookFixture : CookRig {
    explicit PolylineCookFixture(int32_t vertices)
        : CookRig(5, kSide, [vertices](geo::Detail& d) { buildHelixPolyline(d, vertices); }) {}
};

void runPolylineCook(benchmark::State& state) {
    cookEach(state, bench::fixtureFor<PolylineCookFixture>(static_cast<int32_t>(state.range(0))));
}

// The cook's polyline mapping as a plain loop over the cook's frames and
// lengths, finding each segment by a linear scan of the cumulative lengths.
void runPolylineCookScan(benchmark::State& state) {
    PolylineCookFixture& f = bench::fixtureFor<PolylineCookFixture>(static_cast<int32_t>(state.range(0)));
    f.node.cook();
    const pd::PathDeformScratch& s = *f.node.cookScratch();
    const pd::PathCurve& c = s.curves[0];
    const int64_t points = static_cast<int64_t>(f.raw.size() / 3);
    const std::vector<math::Vec3f> curve = curvePoints(s);
    for (auto _ : state) {
        mapByLinearScan(s, c, curve, f.raw, f.moved);
        benchmark::DoNotOptimize(f.moved.back());
    }
    state.SetItemsProcessed(state.iterations() * points);
}

// count pieces of 10 points in a row, each on two curves of its own key.
struct PiecesFixture {
    explicit PiecesFixture(int32_t count)
        : geometry(&strings), spine(&strings), node(4, TrackedString("pathdeform1"), &strings, 0) {
        geo::Detail& d = *geometry.output();
        const int64_t points = 10 * static_cast<int64_t>(count);
        d.setPointCount(points);
        geo::Attribute* name =
            d.addAttribute(geo::AttributeOwner::Point, "name", geo::Storage::Int, 1, 0, nullptr);
        for (int64_t p = 0; p < points; ++p) {
            d.positions().set(p, 0, static_cast<float>(p / 10));
            d.positions().set(p, 2, static_cast<float>(p % 10));
            name->setFromDouble(p, 0, static_cast<double>(p / 10));
        }
        geo::Detail& c = *spine.output();
        c.setPointCount(2);
        c.P()->setFromDouble(1, 0, 10);
        c.setVertexAndPrimitiveCounts(4 * static_cast<int64_t>(count), 2 * static_cast<int64_t>(count));
        geo::Attribute* key =
            c.addAttribute(geo::AttributeOwner::Primitive, "name", geo::Storage::Int, 1, 0, nullptr);
        for (int64_t r = 0; r < 2 * static_cast<int64_t>(count); ++r) {
            c.setPrimitive(r, 2 * r, 2, false);
            c.setVertexPoint(2 * r, 0);
            c.setVertexPoint(2 * r + 1, 1);
            key->setFromDouble(r, 0, static_cast<double>(r / 2));
        }
        node.connect(0, &geometry, 0);
        node.connect(1, &spine, 0);
        node.findParm("usepiece")->setNumeric(0, 1);
    }
    StringsTable strings;
    bench::FixedSource geometry;
    bench::FixedSource spine;
    PathDeform node;
};

void runPieces(benchmark::State& state) {
    PiecesFixture& f = bench::fixtureFor<PiecesFixture>(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        f.node.cook();
        f.node.releaseCookBuffers();
        benchmark::DoNotOptimize(f.node.outputGeo(0)->pointCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(runDefaultCook)
    ->Name("PathDeform/cook")
    ->Arg(1000)
    ->Arg(3163)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(runCookWithAttributes)
    ->Name("PathDeform/cookWithAttributes")
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(runNurbsLoop)
    ->Name("PathDeform/nurbsLoop")
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(runPieces)
    ->Name("PathDeform/pieces")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(runPolylineCook)
    ->Name("PathDeform/polylineCook")
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(runPolylineCookScan)
    ->Name("PathDeform/polylineCookLinearScan")
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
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
