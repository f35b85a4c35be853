// Subdivide ("stdcc") of a closed quad torus with "P" only, the whole cook on
// all cores and on one thread, at depths 2 and 3, at 100k and 400k quads, and
// with a two-float vertex "uv" seamed once around the tube; against a plain
// serial Catmull-Clark refiner over raw arrays (level-0 edges from one hash
// map, later edges from the child numbering, smooth rules, quads out).

#include <benchmark/benchmark.h>

#include <tbb/global_control.h>

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "nodes/params/parm.h"
#include "sops/mesh/subdivide.h"

namespace zv {
namespace {

using bench::FixedSource;

// rings × segments points of a torus, radii 2 and 0.5, one closed quad per
// grid cell; with uv, a vertex "uv" that jumps where the tube closes.
void buildTorus(geo::Detail& d, int64_t rings, int64_t segments, bool uv) {
    // The grid wraps in both directions, so n is the number of points and also the number of
    // quads.
    const int64_t n = rings * segments;
    d.clear();
    d.setPointCount(n);
    for (int64_t i = 0; i < rings; ++i) {
        for (int64_t j = 0; j < segments; ++j) {
            const double u = 2 * M_PI * i / rings;
            const double v = 2 * M_PI * j / segments;
            const int64_t p = i * segments + j;
            d.P()->setFromDouble(p, 0, (2 + 0.5 * std::cos(v)) * std::cos(u));
            d.P()->setFromDouble(p, 1, 0.5 * std::sin(v));
            d.P()->setFromDouble(p, 2, (2 + 0.5 * std::cos(v)) * std::sin(u));
        }
    }
    d.setVertexAndPrimitiveCounts(4 * n, n);
    // Stays null without uv, and the corner loop below tests the pointer instead of the flag.
    geo::Attribute* uvs =
        uv ? d.addAttribute(geo::AttributeOwner::Vertex, "uv", geo::Storage::Float, 2, 0, nullptr) : nullptr;
    for (int64_t i = 0; i < rings; ++i) {
        for (int64_t j = 0; j < segments; ++j) {
            const int64_t q = i * segments + j;
            // Corners are kept unwrapped: the point number takes the remainder but the uv does
            // not. With 250 segments, the quad at j = 249 has a corner at 250, which uses point
            // column 0 with a second uv component of 1, while the quad at j = 0 gives the same
            // points 0.
            const int64_t corners[4][2] = {{i, j}, {i, j + 1}, {i + 1, j + 1}, {i + 1, j}};
            d.setPrimitive(q, 4 * q, 4, true);
            for (int k = 0; k < 4; ++k) {
                d.setVertexPoint(4 * q + k, (corners[k][0] % rings) * segments + corners[k][1] % segments);
                if (uvs) {
                    uvs->setFromDouble(4 * q + k, 0, static_cast<double>(corners[k][0]) / rings);
                    uvs->setFromDouble(4 * q + k, 1, static_cast<double>(corners[k][1]) / segments);
                }
            }
        }
    }
}

// Key: rings * 2 + (uv ? 1 : 0); segments 250.
struct SubdivideTorus {
    explicit SubdivideTorus(int32_t key) : source(&strings) {
        // Key 801 means 400 rings with uv, hence 400 * 250 = 100000 quads.
        buildTorus(*source.output(), key / 2, 250, key % 2 != 0);
    }
    StringsTable strings;
    FixedSource source;
};

void cookTorus(benchmark::State& state, bool oneThread) {
    const auto rings = static_cast<int32_t>(state.range(0));
    SubdivideTorus& t = bench::fixtureFor<SubdivideTorus>(rings * 2 + static_cast<int32_t>(state.range(2)));
    Subdivide node(2, TrackedString("subdivide"), &t.strings, 0);
    node.connect(0, &t.source, 0);
    node.findParm("iterations")->setNumeric(0, static_cast<double>(state.range(1)));
    // Without oneThread the limit is set to the value already in force, so it changes nothing.
    const int threads =
        oneThread ? 1 : tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism);
    // The limit holds only while this object lives, so it must stay in scope around the cook loop.
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(threads));
    for (auto _ : state) {
        node.cook();
    }
    // Items are input quads, so the reported rate is per input quad whatever the depth.
    state.SetItemsProcessed(state.iterations() * t.source.output()->primitiveCount());
}

// Arguments: rings (250 segments each), depth, uv.
void BM_SubdivideTorus(benchmark::State& state) {
    cookTorus(state, false);
}
BENCHMARK(BM_SubdivideTorus)
    ->Args({400, 2, 0})
    ->Args({400, 2, 1})
    ->Args({1600, 2, 0})
    ->Args({400, 3, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SubdivideTorusOneThread(benchmark::State& state) {
    cookTorus(state, true);
}
BENCHMARK(BM_SubdivideTorusOneThread)
    ->Args({400, 2, 0})
    ->Args({400, 2, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A quad mesh in flat arrays: four points per quad, two end points per edge, three coordinates per
// point. quadEdges[4 * f + k] is the edge from corner k to corner k + 1 of quad f, and plainStep
// both relies on this order and reproduces it.
struct PlainLevel {
    int64_t points = 0;
    std::vector<int64_t> quads;
    std::vector<int64_t> quadEdges;
    std::vector<int64_t> edges;
    std::vector<double> x;
};

// One smooth Catmull-Clark step of a closed quad mesh.
void plainStep(const PlainLevel& in, PlainLevel& out) {
    const auto faces = static_cast<int64_t>(in.quads.size() / 4);
    const auto edgeCount = static_cast<int64_t>(in.edges.size() / 2);
    const int64_t p = in.points;
    // New points are numbered as old points, then one per face, then one per edge. A torus of
    // 100000 quads has 200000 edges, so one step gives 400000 points.
    out.points = p + faces + edgeCount;
    out.x.assign(3 * out.points, 0.0);
    // -1 marks a free slot. The first face to reach an edge takes slot 0 and the second slot 1;
    // the edge rule reads both unchecked, so every edge must have two faces.
    std::vector<int64_t> edgeFaces(2 * edgeCount, -1);
    std::vector<double> ringSum(3 * p, 0.0);
    std::vector<int> valence(p, 0);
    for (int64_t f = 0; f < faces; ++f) {
        for (int k = 0; k < 4; ++k) {
            const int64_t v = in.quads[4 * f + k];
            const int64_t e = in.quadEdges[4 * f + k];
            edgeFaces[2 * e + (edgeFaces[2 * e] < 0 ? 0 : 1)] = f;
            for (int c = 0; c < 3; ++c) {
                out.x[3 * (p + f) + c] += 0.25 * in.x[3 * v + c];
            }
        }
    }
    // Needs finished face points, which are complete only once all four corners have been added.
    for (int64_t f = 0; f < faces; ++f) {
        for (int k = 0; k < 4; ++k) {
            const int64_t v = in.quads[4 * f + k];
            for (int c = 0; c < 3; ++c) {
                ringSum[3 * v + c] += out.x[3 * (p + f) + c];
            }
        }
    }
    for (int64_t e = 0; e < edgeCount; ++e) {
        const int64_t a = in.edges[2 * e];
        const int64_t b = in.edges[2 * e + 1];
        const int64_t m = p + faces + e;
        for (int c = 0; c < 3; ++c) {
            // An edge point is the mean of the two end points and the two adjacent face points.
            out.x[3 * m + c] =
                0.25 * (in.x[3 * a + c] + in.x[3 * b + c] + out.x[3 * (p + edgeFaces[2 * e]) + c] +
                        out.x[3 * (p + edgeFaces[2 * e + 1]) + c]);
            // On top of the face points, ringSum gathers the neighbours along the edges, giving 2
            // * n terms for a point of valence n.
            ringSum[3 * a + c] += in.x[3 * b + c];
            ringSum[3 * b + c] += in.x[3 * a + c];
        }
        ++valence[a];
        ++valence[b];
    }
    for (int64_t v = 0; v < p; ++v) {
        const double n = valence[v];
        for (int c = 0; c < 3; ++c) {
            // The weights sum to one: for n = 4 the old position counts 1/2 and each of the eight
            // ring terms 1/16.
            out.x[3 * v + c] = (n - 2) / n * in.x[3 * v + c] + ringSum[3 * v + c] / (n * n);
        }
    }
    out.quads.resize(16 * faces);
    out.quadEdges.resize(16 * faces);
    // Each edge splits into two halves and each face adds four inner edges, with two entries per
    // edge.
    out.edges.resize(2 * (2 * edgeCount + 4 * faces));
    for (int64_t e = 0; e < edgeCount; ++e) {
        const int64_t m = p + faces + e;
        out.edges[4 * e] = m;
        out.edges[4 * e + 1] = in.edges[2 * e];
        out.edges[4 * e + 2] = m;
        out.edges[4 * e + 3] = in.edges[2 * e + 1];
    }
    // Half 2 * e touches the first end of edge e and 2 * e + 1 the second. If edge 5 joins points
    // 3 and 8, halfAt(5, 8) is 11.
    const auto halfAt = [&](int64_t e, int64_t v) {
        return 2 * e + (in.edges[2 * e] == v ? 0 : 1);
    };
    for (int64_t f = 0; f < faces; ++f) {
        for (int j = 0; j < 4; ++j) {
            const int64_t v = in.quads[4 * f + j];
            const int64_t ej = in.quadEdges[4 * f + j];
            // The edge arriving at corner j; for j = 0 this is edge 3 of the quad.
            const int64_t ep = in.quadEdges[4 * f + (j + 3) % 4];
            const int64_t q = 4 * f + j;
            // Inner edges are numbered after all the halves. Child j writes the one between the
            // face point and the midpoint of ej, and the next child refers to the same edge.
            const int64_t inner = 2 * edgeCount + q;
            // The child starts at the old corner and keeps the parent's winding, so its edges
            // below follow the same corner-to-next-corner order.
            out.quads[4 * q] = v;
            out.quads[4 * q + 1] = p + faces + ej;
            out.quads[4 * q + 2] = p + f;
            out.quads[4 * q + 3] = p + faces + ep;
            out.quadEdges[4 * q] = halfAt(ej, v);
            out.quadEdges[4 * q + 1] = inner;
            out.quadEdges[4 * q + 2] = 2 * edgeCount + 4 * f + (j + 3) % 4;
            out.quadEdges[4 * q + 3] = halfAt(ep, v);
            out.edges[2 * inner] = p + f;
            out.edges[2 * inner + 1] = p + faces + ej;
        }
    }
}

void BM_PlainRefiner(benchmark::State& state) {
    // The doubled key is even, which selects the torus without uv.
    SubdivideTorus& t = bench::fixtureFor<SubdivideTorus>(static_cast<int32_t>(state.range(0)) * 2);
    const geo::Detail& d = *t.source.output();
    const int depth = static_cast<int>(state.range(1));
    for (auto _ : state) {
        // Reading the mesh and building the edge map happen inside the timed loop, along with the
        // refinement.
        PlainLevel level;
        level.points = d.pointCount();
        level.x.resize(3 * level.points);
        for (int64_t i = 0; i < level.points; ++i) {
            for (int c = 0; c < 3; ++c) {
                level.x[3 * i + c] = d.P()->getAsDouble(i, c);
            }
        }
        level.quads.resize(d.vertexCount());
        level.quadEdges.resize(d.vertexCount());
        for (int64_t v = 0; v < d.vertexCount(); ++v) {
            level.quads[v] = d.vertexPoint.get(v, 0);
        }
        std::unordered_map<uint64_t, int64_t> edges;
        for (int64_t v = 0; v < d.vertexCount(); ++v) {
            const int64_t a = level.quads[v];
            // Next corner within the same quad, relying on quads starting at multiples of four: v
            // = 7 gives 4 + 0 = 4.
            const int64_t b = level.quads[(v & ~int64_t{3}) + ((v + 1) & 3)];
            // Ordering the ends gives both quads the same key whichever way they run along the
            // edge. Point numbers must fit in 32 bits.
            const uint64_t key =
                (static_cast<uint64_t>(std::min(a, b)) << 32) | static_cast<uint64_t>(std::max(a, b));
            // The candidate number is the count of edges so far. If the key is already present,
            // emplace keeps the earlier number and nothing is appended.
            const auto [it, added] = edges.emplace(key, static_cast<int64_t>(level.edges.size() / 2));
            if (added) {
                level.edges.push_back(a);
                level.edges.push_back(b);
            }
            level.quadEdges[v] = it->second;
        }
        for (int k = 0; k < depth; ++k) {
            PlainLevel next;
            plainStep(level, next);
            // Hands over the arrays without copying them, so only the latest level is kept.
            level = std::move(next);
        }
        benchmark::DoNotOptimize(level.x.data());
        benchmark::DoNotOptimize(level.quads.data());
    }
    state.SetItemsProcessed(state.iterations() * d.primitiveCount());
}
BENCHMARK(BM_PlainRefiner)->Args({400, 2})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
