// The clip operator on a geodesic sphere with point "Cd" and vertex "uv",
// cut at x = 0.1 keeping above with fill polygons, against a plain
// one-thread loop over raw arrays that measures the same distances, cuts
// each straddling triangle with one new point per cut edge and writes the
// same topology, positions, colours and uvs; the one-sided clip that cuts
// the path deformer's ends, on the same sphere with every primitive
// masked; and the fill of the walls of a plate with many round holes, with
// and without the fill polygons.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "geo/clip/one_side_clip.h"
#include "geo/generators/sphere.h"
#include "nodes/params/parm.h"
#include "sops/booleans/clip.h"

namespace zv {
namespace {

// Measures cutting a mesh with a plane in three ways and how the cost of closing the cut grows
// with the number of loops. SphereFixture holds one sphere both as geometry for the node and as
// flat arrays for RawClip, so the two cut the same triangles. RawClip shares points through two
// lookups, one by input point and one by edge, both reset at the start of each run. The plate
// benchmark builds its own input and switches the fill on or off, so the difference between its
// two times is the cost of the fill.
constexpr double kCutX = 0.1;
// Distances no larger than this count as exactly on the plane, which keeps RawClip from making
// tiny slivers beside a point that almost touches the cut.
constexpr double kTolerance = 0.00001;

// A geodesic sphere of 20 f^2 triangles with float3 point "Cd" and float2
// vertex "uv".
void buildSphere(geo::Detail& d, int32_t f) {
    geo::generators::SphereShape shape;
    shape.type = 0;
    shape.freq = f;
    geo::generators::SphereBuilder().build(d, shape, nullptr);
    geo::Attribute* cd = d.addAttribute(geo::AttributeOwner::Point, "Cd", geo::Storage::Float, 3, 0, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        for (int64_t k = 0; k < 3; ++k) {
            // Maps a coordinate from -1..1 to 0..1, so a point at x = 0.1 gets 0.55 in the first
            // channel. The colour varies over the surface, so the interpolation at cut edges has
            // real work to do.
            cd->setFromDouble(p, k, 0.5 + 0.5 * d.P()->getAsDouble(p, k));
        }
    }
    geo::Attribute* uv =
        d.addAttribute(geo::AttributeOwner::Vertex, "uv", geo::Storage::Float, 2, 0, nullptr);
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        // uv is stored per vertex but derived from the point, so all corners that meet at a point
        // hold equal values.
        const int64_t p = d.vertexPoint.get(v, 0);
        uv->setFromDouble(v, 0, 0.5 + 0.5 * d.P()->getAsDouble(p, 0));
        uv->setFromDouble(v, 1, 0.5 + 0.5 * d.P()->getAsDouble(p, 1));
    }
}

// The sphere as flat arrays: three floats of P and Cd per point, three
// points per triangle and two floats of uv per corner.
struct RawMesh {
    std::vector<float> P;
    std::vector<float> Cd;
    std::vector<float> uv;
    std::vector<int32_t> corners;
};

// Reads exactly three vertices from each primitive, so the input has to be all triangles, and it
// needs the Cd and uv that buildSphere adds. Triangle t then has its corners from index 3 * t and
// its uvs from 6 * t.
RawMesh rawMesh(const geo::Detail& d) {
    RawMesh m;
    const geo::Attribute* cd = d.findAttribute(geo::AttributeOwner::Point, TrackedString("Cd"));
    const geo::Attribute* uv = d.findAttribute(geo::AttributeOwner::Vertex, TrackedString("uv"));
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        for (int64_t k = 0; k < 3; ++k) {
            m.P.push_back(static_cast<float>(d.P()->getAsDouble(p, k)));
            m.Cd.push_back(static_cast<float>(cd->getAsDouble(p, k)));
        }
    }
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        const geo::PrimitiveInfo info = d.primitiveInfo(prim);
        for (int32_t k = 0; k < 3; ++k) {
            m.corners.push_back(static_cast<int32_t>(d.vertexPoint.get(info.start + k, 0)));
            m.uv.push_back(static_cast<float>(uv->getAsDouble(info.start + k, 0)));
            m.uv.push_back(static_cast<float>(uv->getAsDouble(info.start + k, 1)));
        }
    }
    return m;
}

// The output of the plain loop, its lists kept from one run to the next.
struct RawClip {
    std::vector<double> distances;
    std::vector<int32_t> pointMap;
    std::unordered_map<uint64_t, int32_t> cutEdges;
    std::vector<float> P;
    std::vector<float> Cd;
    std::vector<float> uv;
    std::vector<int32_t> counts;
    std::vector<int32_t> vertexPoints;

    // Gives an input point its output number on first use and returns the same number afterwards,
    // so triangles that share a point go on sharing it. The number comes from the length of P,
    // which is why P and Cd must always grow together.
    int32_t keptPoint(const RawMesh& m, int32_t p) {
        int32_t& out = pointMap[static_cast<size_t>(p)];
        if (out < 0) {
            out = static_cast<int32_t>(P.size() / 3);
            for (int k = 0; k < 3; ++k) {
                P.push_back(m.P[static_cast<size_t>(3 * p + k)]);
                Cd.push_back(m.Cd[static_cast<size_t>(3 * p + k)]);
            }
        }
        return out;
    }

    int32_t cutPoint(const RawMesh& m, int32_t a, int32_t b, float t) {
        // The lower point number goes in the upper 32 bits, so edge 5-9 has the same key from
        // either end and both triangles on it find one point.
        const uint64_t key = a < b ? (uint64_t(a) << 32) | uint32_t(b) : (uint64_t(b) << 32) | uint32_t(a);
        // The size is read before anything is appended, so it is the number of the point about to
        // be made. If the edge is already known, the stored number stands and t is ignored, so
        // callers must pass the same t for an edge every time.
        const auto [it, made] = cutEdges.try_emplace(key, static_cast<int32_t>(P.size() / 3));
        if (made) {
            for (int k = 0; k < 3; ++k) {
                const float pa = m.P[static_cast<size_t>(3 * a + k)];
                const float pb = m.P[static_cast<size_t>(3 * b + k)];
                const float ca = m.Cd[static_cast<size_t>(3 * a + k)];
                const float cb = m.Cd[static_cast<size_t>(3 * b + k)];
                P.push_back(pa + t * (pb - pa));
                Cd.push_back(ca + t * (cb - ca));
            }
        }
        return it->second;
    }

    void addVertex(int32_t point, const float* uvA, const float* uvB, float t) {
        vertexPoints.push_back(point);
        // Kept corners pass the same pointer twice with t = 0, which copies their uv unchanged.
        uv.push_back(uvA[0] + t * (uvB[0] - uvA[0]));
        uv.push_back(uvA[1] + t * (uvB[1] - uvA[1]));
    }

    void run(const RawMesh& m) {
        const size_t points = m.P.size() / 3;
        distances.resize(points);
        // -1 marks a point that has no output number yet; this has to be reset together with the
        // output lists, or the numbers would refer to points of the previous run.
        pointMap.assign(points, -1);
        cutEdges.clear();
        P.clear();
        Cd.clear();
        uv.clear();
        counts.clear();
        vertexPoints.clear();
        for (size_t p = 0; p < points; ++p) {
            const double d = static_cast<double>(m.P[3 * p]) - kCutX;
            // Snapping to exactly 0 makes such a point neither above nor below, which the strict
            // comparisons further down rely on.
            distances[p] = std::fabs(d) <= kTolerance ? 0 : d;
        }
        const size_t triangles = m.corners.size() / 3;
        for (size_t tri = 0; tri < triangles; ++tri) {
            const int32_t* c = &m.corners[3 * tri];
            const float* uvs = &m.uv[6 * tri];
            const double d[3] = {distances[size_t(c[0])], distances[size_t(c[1])], distances[size_t(c[2])]};
            const bool above = d[0] > 0 || d[1] > 0 || d[2] > 0;
            const bool below = d[0] < 0 || d[1] < 0 || d[2] < 0;
            // Drops triangles wholly below the plane and also those that only touch it or lie in
            // it.
            if (!above) {
                continue;
            }
            const size_t first = vertexPoints.size();
            // Visits each corner and then the edge leaving it, so the output keeps the direction
            // of the triangle. Distances 0.2, -0.1, 0.3 give corner 0, a cut on edge 0-1, a cut on
            // edge 1-2 and corner 2: a quad.
            for (int k = 0; k < 3; ++k) {
                const int n = (k + 1) % 3;
                if (d[k] >= 0) {
                    addVertex(keptPoint(m, c[k]), uvs + 2 * k, uvs + 2 * k, 0);
                }
                // Both signs are strict, so a corner on the plane is kept once by the test above
                // and never gets a second point from its edges. Opposite signs also mean the
                // divisor below can't be zero.
                if (below && ((d[k] > 0 && d[n] < 0) || (d[k] < 0 && d[n] > 0))) {
                    const auto t = static_cast<float>(d[k] / (d[k] - d[n]));
                    // The triangle on the other side may walk the edge the opposite way, so the
                    // fraction is turned to run from the lower point number. With corner 9 to 5
                    // and t = 0.25, edgeT is 0.75 from point 5. The uvs are passed in walking
                    // order and so keep t.
                    const float edgeT = c[k] < c[n] ? t : 1 - t;
                    const int32_t lo = c[k] < c[n] ? c[k] : c[n];
                    const int32_t hi = c[k] < c[n] ? c[n] : c[k];
                    addVertex(cutPoint(m, lo, hi, edgeT), uvs + 2 * k, uvs + 2 * n, t);
                }
            }
            counts.push_back(static_cast<int32_t>(vertexPoints.size() - first));
        }
    }
};

struct SphereFixture {
    explicit SphereFixture(int32_t f) : source(&strings), node(2, TrackedString("clip1"), &strings, 0) {
        buildSphere(*source.output(), f);
        raw = rawMesh(*source.output());
        node.connect(0, &source, 0);
        // The same constant that RawClip measures from, so both cut at one plane.
        node.findParm("dist")->setNumeric(0, kCutX);
        node.findParm("dofill")->setNumeric(0, 1);
    }
    StringsTable strings;
    bench::FixedSource source;
    Clip node;
    RawMesh raw;
};

// The whole cook; with range(1) the release of its buffers that the session
// runs after every cook.
void BM_ClipSphereCook(benchmark::State& state) {
    // A frequency of 224 gives 20 * 224 * 224 = 1,003,520 triangles, and 448 gives four times as
    // many.
    SphereFixture& fx = bench::fixtureFor<SphereFixture>(static_cast<int32_t>(state.range(0)));
    const bool release = state.range(1) != 0;
    for (auto _ : state) {
        fx.node.cook();
        if (release) {
            fx.node.releaseCookBuffers();
        }
        benchmark::DoNotOptimize(fx.node.outputGeo(0));
    }
    const geo::Detail& out = *fx.node.outputGeo(0);
    state.counters["triangles"] = static_cast<double>(fx.source.output()->primitiveCount());
    state.counters["out_points"] = static_cast<double>(out.pointCount());
    state.counters["out_polygons"] = static_cast<double>(out.primitiveCount());
}
BENCHMARK(BM_ClipSphereCook)
    ->Args({224, 1})
    ->Args({224, 0})
    ->Args({448, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ClipSpherePlainLoop(benchmark::State& state) {
    SphereFixture& fx = bench::fixtureFor<SphereFixture>(static_cast<int32_t>(state.range(0)));
    RawClip clip;
    for (auto _ : state) {
        clip.run(fx.raw);
        benchmark::DoNotOptimize(clip.vertexPoints.data());
    }
    state.counters["out_points"] = static_cast<double>(clip.P.size() / 3);
    state.counters["out_polygons"] = static_cast<double>(clip.counts.size());
}
BENCHMARK(BM_ClipSpherePlainLoop)->Arg(224)->Arg(448)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OneSideClipSphere(benchmark::State& state) {
    SphereFixture& fx = bench::fixtureFor<SphereFixture>(static_cast<int32_t>(state.range(0)));
    const geo::Detail& in = *fx.source.output();
    geo::clip::OneSideClip clip;
    // One entry per primitive of the input, all set, so no triangle is left out of the cut.
    clip.primMask.assign(static_cast<size_t>(in.primitiveCount()), 1);
    geo::Detail out(&fx.strings);
    for (auto _ : state) {
        clip.run(out, in, {static_cast<float>(kCutX), 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, true);
        benchmark::DoNotOptimize(out.P());
    }
    state.counters["out_points"] = static_cast<double>(out.pointCount());
    state.counters["out_polygons"] = static_cast<double>(out.primitiveCount());
}
BENCHMARK(BM_OneSideClipSphere)->Arg(224)->Unit(benchmark::kMillisecond)->UseRealTime();

// The walls of a plate from z = -1 to 1: an outer wall facing out around a
// grid of holes one unit apart, each hole a 32-sided wall of radius 0.3
// facing into it. Cut at z = 0 they leave one outer loop around every hole.
void buildPlateWalls(geo::Detail& d, int32_t holes) {
    // Finds the smallest grid width whose square is at least twice the number of holes, which
    // makes the plate about twice as wide as it is high. 200 holes give 20 columns and 10 rows;
    // 2000 give 64 and 32.
    int32_t columns = 1;
    while (columns * columns < 2 * holes) {
        ++columns;
    }
    const int32_t rows = (holes + columns - 1) / columns;
    // Appends one closed wall to what the detail already holds: a ring of n corners becomes 2n
    // points and n quads. The old counts are read before the detail grows, since the new points,
    // vertices and primitives are numbered from them.
    auto addWall = [&](const std::vector<std::array<double, 2>>& ring) {
        const int64_t first = d.pointCount();
        const auto n = static_cast<int64_t>(ring.size());
        d.setPointCount(first + 2 * n);
        for (int64_t i = 0; i < n; ++i) {
            for (int64_t level = 0; level < 2; ++level) {
                const int64_t p = first + 2 * i + level;
                d.P()->setFromDouble(p, 0, ring[static_cast<size_t>(i)][0]);
                d.P()->setFromDouble(p, 1, ring[static_cast<size_t>(i)][1]);
                d.P()->setFromDouble(p, 2, level ? 1.0 : -1.0);
            }
        }
        const int64_t start = d.vertexCount();
        const int64_t prim = d.primitiveCount();
        d.setVertexAndPrimitiveCounts(start + 4 * n, prim + n);
        for (int64_t i = 0; i < n; ++i) {
            const int64_t a = first + 2 * i;
            // The remainder joins the last corner back to the first, which closes the wall and so
            // makes its cut a closed loop.
            const int64_t b = first + 2 * ((i + 1) % n);
            // Point a is at the bottom and a + 1 right above it, so the quad goes along the bottom
            // edge, up, and back along the top.
            const int64_t quad[4] = {a, b, b + 1, a + 1};
            for (int64_t k = 0; k < 4; ++k) {
                d.setVertexPoint(start + 4 * i + k, quad[k]);
            }
            d.setPrimitive(prim + i, start + 4 * i, 4, true);
        }
    };
    // This ring turns clockwise seen from +z and the hole rings counterclockwise, which is what
    // makes the outer wall face out and the others face into their holes. It leaves 0.7 between
    // the plate's edge and the nearest hole.
    addWall({{-1, -1}, {-1, double(rows)}, {double(columns), double(rows)}, {double(columns), -1}});
    for (int32_t h = 0; h < holes; ++h) {
        std::vector<std::array<double, 2>> ring;
        for (int32_t k = 0; k < 32; ++k) {
            const double a = 2 * M_PI * k / 32;
            // The column is the remainder and the row the integer quotient: with 20 columns, hole
            // 45 is centred at (5, 2). Neighbouring holes are 0.4 apart, so their loops never
            // touch.
            ring.push_back({h % columns + 0.3 * std::cos(a), double(h / columns) + 0.3 * std::sin(a)});
        }
        addWall(ring);
    }
}

// range(0) holes; range(1) the fill on or off.
void BM_ClipPlateFill(benchmark::State& state) {
    StringsTable strings;
    bench::FixedSource source(&strings);
    buildPlateWalls(*source.output(), static_cast<int32_t>(state.range(0)));
    Clip node(2, TrackedString("clip1"), &strings, 0);
    node.connect(0, &source, 0);
    // The first component has to be cleared as well as the third set, or the plane would be
    // slanted instead of facing along z.
    node.findParm("dir")->setNumeric(0, 0);
    node.findParm("dir")->setNumeric(2, 1);
    node.findParm("dofill")->setNumeric(0, static_cast<double>(state.range(1)));
    for (auto _ : state) {
        node.cook();
        node.releaseCookBuffers();
        benchmark::DoNotOptimize(node.outputGeo(0));
    }
    const geo::Detail& out = *node.outputGeo(0);
    state.counters["out_polygons"] = static_cast<double>(out.primitiveCount());
    state.counters["out_vertices"] = static_cast<double>(out.vertexCount());
}
// 200 holes make 4 + 200 * 32 = 6,404 wall quads and 2000 make 64,004, so the pairs show how the
// fill scales when the loops grow tenfold.
BENCHMARK(BM_ClipPlateFill)
    ->Args({200, 0})
    ->Args({200, 1})
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace zv
