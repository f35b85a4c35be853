// The remeshing operator's whole cook against the remesher alone on the same
// input, on a displaced sphere carrying attributes of every class, and the
// cost of kept geometry on a large quad grid with a small region remeshed.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "core/detail.h"
#include "fixed_source.h"
#include "geo/remesh/remesh_input.h"
#include "sops/mesh/remesh.h"

namespace zv {
namespace {

using bench::FixedSource;

// A sphere of rings - 1 point rings of segments points and two poles, the
// triangles fanned at the poles: 2 segments (rings - 1) triangles.
void buildSphere(geo::Detail& d, int64_t rings, int64_t segments) {
    // For 126 rings and 200 segments this is 125 * 200 + 2 = 25,002 points. The rings fill the
    // indices from 0 and the poles take the last two.
    const int64_t points = (rings - 1) * segments + 2;
    d.clear();
    d.setPointCount(points);
    const double pi = 3.141592653589793;
    auto place = [&](int64_t p, double theta, double phi) {
        // The displacement stays within 5 percent of the unit radius. It vanishes at both poles
        // with sin(9 * theta), and a whole number of waves in phi lets the last segment meet the
        // first.
        const double r = 1 + 0.05 * std::sin(9 * theta) * std::cos(7 * phi);
        d.positions().set(p, 0, static_cast<float>(r * std::sin(theta) * std::cos(phi)));
        d.positions().set(p, 1, static_cast<float>(r * std::cos(theta)));
        d.positions().set(p, 2, static_cast<float>(r * std::sin(theta) * std::sin(phi)));
    };
    for (int64_t i = 1; i < rings; ++i) {
        for (int64_t j = 0; j < segments; ++j) {
            place((i - 1) * segments + j, pi * static_cast<double>(i) / static_cast<double>(rings),
                  2 * pi * static_cast<double>(j) / static_cast<double>(segments));
        }
    }
    place(points - 2, 0, 0);
    place(points - 1, pi, 0);
    // Two fans of segments triangles and rings - 2 bands of 2 * segments each add up to this; add
    // below has to be called exactly that often to fill the counts.
    const int64_t triangles = 2 * segments * (rings - 1);
    d.setVertexAndPrimitiveCounts(3 * triangles, triangles);
    int64_t t = 0;
    auto add = [&](int64_t a, int64_t b, int64_t c) {
        // Triangle t owns vertices 3t to 3t + 2, the layout meanEdgeLength relies on.
        d.setPrimitive(t, 3 * t, 3, true);
        d.setVertexPoint(3 * t, a);
        d.setVertexPoint(3 * t + 1, b);
        d.setVertexPoint(3 * t + 2, c);
        ++t;
    };
    for (int64_t j = 0; j < segments; ++j) {
        // The wrap joins the last segment to the ring's first point, so the seam needs no
        // duplicate points.
        const int64_t j1 = (j + 1) % segments;
        // The fans list j and j1 in opposite order, so that both agree in orientation with the
        // bands between them.
        add(points - 2, j1, j);
        add(points - 1, (rings - 2) * segments + j, (rings - 2) * segments + j1);
        for (int64_t i = 0; i + 2 < rings; ++i) {
            const int64_t a = i * segments + j;
            const int64_t b = i * segments + j1;
            add(a, b, b + segments);
            add(a, b + segments, a + segments);
        }
    }
    const double zero[3] = {0, 0, 0};
    geo::Attribute* n = d.addAttribute(geo::AttributeOwner::Point, "N", geo::Storage::Float, 3, 0, zero);
    geo::Attribute* f = d.addAttribute(geo::AttributeOwner::Point, "weight", geo::Storage::Float, 1, 0, zero);
    for (int64_t p = 0; p < points; ++p) {
        for (int64_t c = 0; c < 3; ++c) {
            n->setFromDouble(p, c, d.P()->getAsDouble(p, c));
        }
        f->setFromDouble(p, 0, d.P()->getAsDouble(p, 1));
    }
    geo::Attribute* uv = d.addAttribute(geo::AttributeOwner::Vertex, "uv", geo::Storage::Float, 3, 0, zero);
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        const int64_t p = d.vertexPoint.get(v, 0);
        uv->setFromDouble(v, 0, d.P()->getAsDouble(p, 0));
        uv->setFromDouble(v, 1, d.P()->getAsDouble(p, 2));
    }
    geo::Attribute* id = d.addAttribute(geo::AttributeOwner::Primitive, "id", geo::Storage::Int, 1, 0, zero);
    for (int64_t q = 0; q < triangles; ++q) {
        id->setFromDouble(q, 0, static_cast<double>(q % 7));
    }
}

// On a closed mesh an edge is visited from both of its triangles, which leaves the mean unchanged.
// The detail must hold triangles only, with consecutive vertices, and at least one of them, as the
// sum is divided by the vertex count.
double meanEdgeLength(const geo::Detail& d) {
    double sum = 0;
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        // The next corner within the triangle: vertices 3, 4, 5 pair with 4, 5, 3.
        const int64_t w = v % 3 == 2 ? v - 2 : v + 1;
        const int64_t a = d.vertexPoint.get(v, 0);
        const int64_t b = d.vertexPoint.get(w, 0);
        double s = 0;
        for (int64_t c = 0; c < 3; ++c) {
            const double e = d.P()->getAsDouble(a, c) - d.P()->getAsDouble(b, c);
            s += e * e;
        }
        sum += std::sqrt(s);
    }
    return sum / static_cast<double>(d.vertexCount());
}

// Argument: thousands of triangles, 50 or 200.
struct RemeshSphere {
    explicit RemeshSphere(int32_t kilo) : source(&strings) {
        const int64_t segments = kilo == 50 ? 200 : 400;
        // 50 gives 50,000 / 400 + 1 = 126 rings and 200 gives 200,000 / 800 + 1 = 251. Both
        // divisions are exact, so the triangle count is met.
        buildSphere(*source.output(), int64_t{kilo} * 1000 / (2 * segments) + 1, segments);
        // Measured on the finished sphere, so buildSphere has to come first.
        target = 1.5 * meanEdgeLength(*source.output());
    }
    // Declared ahead of source, which is given its address: members are destroyed in reverse
    // order, so the table outlives the source.
    StringsTable strings;
    FixedSource source;
    double target = 0;
};

void BM_RemeshCookSphere(benchmark::State& state) {
    RemeshSphere& s = bench::fixtureFor<RemeshSphere>(static_cast<int32_t>(state.range(0)));
    Remesh node(2, TrackedString("remesh"), &s.strings, 0);
    node.connect(0, &s.source, 0);
    // The iteration count and target size must equal those of BM_RemeshEngineSphere, or the two
    // times cannot be compared.
    node.findParm("iterations")->setNumeric(0, 3);
    node.findParm("targetsize")->setNumeric(0, s.target);
    for (auto _ : state) {
        node.cook();
        // Releasing is timed together with the cook, as releaseWork is in the engine benchmark.
        node.releaseCookBuffers();
    }
    state.SetItemsProcessed(state.iterations() * s.source.output()->primitiveCount());
}
BENCHMARK(BM_RemeshCookSphere)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RemeshEngineSphere(benchmark::State& state) {
    RemeshSphere& s = bench::fixtureFor<RemeshSphere>(static_cast<int32_t>(state.range(0)));
    const geo::Detail& in = *s.source.output();
    geo::remesh::Scratch scratch;
    // Selection and input filling run once, ahead of the timed loop, so their cost shows up only
    // in the cook benchmark. Each run then starts from the same scratch.input.
    geo::remesh::selectRemeshedPrimitives(in, nullptr, scratch);
    geo::remesh::fillInputGeometry(in, false, scratch);
    geo::remesh::Options options;
    options.iterations = 3;
    options.targetSize = s.target;
    for (auto _ : state) {
        scratch.remesher.run(scratch.input, options);
        scratch.remesher.releaseWork();
    }
    state.SetItemsProcessed(state.iterations() * in.primitiveCount());
}
BENCHMARK(BM_RemeshEngineSphere)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 1000 x 1000 quad grid with primitive group "block" of 20 x 20 quads and
// an empty group "none".
struct BlockGrid {
    explicit BlockGrid(int32_t side) : source(&strings) {
        geo::Detail& d = *source.output();
        const int64_t n = side;
        d.setPointCount((n + 1) * (n + 1));
        for (int64_t j = 0; j <= n; ++j) {
            for (int64_t i = 0; i <= n; ++i) {
                d.positions().set(j * (n + 1) + i, 0, static_cast<float>(i));
                d.positions().set(j * (n + 1) + i, 1, static_cast<float>(j));
            }
        }
        d.setVertexAndPrimitiveCounts(4 * n * n, n * n);
        for (int64_t j = 0; j < n; ++j) {
            for (int64_t i = 0; i < n; ++i) {
                const int64_t q = j * n + i;
                // Point rows are one longer than quad rows: with n = 1000, the first quad of row 1
                // is q = 1000 but its first point is 1001.
                const int64_t a = j * (n + 1) + i;
                d.setPrimitive(q, 4 * q, 4, true);
                d.setVertexPoint(4 * q, a);
                d.setVertexPoint(4 * q + 1, a + 1);
                d.setVertexPoint(4 * q + 2, a + n + 2);
                d.setVertexPoint(4 * q + 3, a + n + 1);
            }
        }
        geo::ElementGroup* block = d.addGroup(geo::AttributeOwner::Primitive, "block", false, false);
        block->resize(n * n);
        for (int64_t j = 0; j < 20; ++j) {
            // The end is exclusive, giving 20 quads in each of 20 rows, 400 in all. A side below
            // 20 would let a range run into the next row.
            block->setRange(j * n, j * n + 20, true);
        }
        d.addGroup(geo::AttributeOwner::Primitive, "none", false, false)->resize(n * n);
    }
    StringsTable strings;
    FixedSource source;
};

// Argument: 1 remeshes the block, 0 the empty group.
void BM_RemeshGridBlock(benchmark::State& state) {
    BlockGrid& g = bench::fixtureFor<BlockGrid>(1000);
    Remesh node(2, TrackedString("remesh"), &g.strings, 0);
    node.connect(0, &g.source, 0);
    node.findParm("group")->setString(0, TrackedString(state.range(0) ? "block" : "none"));
    // Half the unit edge of the quads, so the block is asked for a finer mesh than it has.
    node.findParm("targetsize")->setNumeric(0, 0.5);
    for (auto _ : state) {
        node.cook();
        node.releaseCookBuffers();
    }
}
BENCHMARK(BM_RemeshGridBlock)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
