// The mesh Boolean of two offset spheres against the bare exact difference
// of the same triangles, and across sizes.

// As in the engine's exact-kernel files: GCC 12 misreads the inlined tests.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Surface_mesh.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "core/detail.h"
#include "geo/meshbool/meshbool.h"

namespace zv {
namespace {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;

// Compares two ways of subtracting one unit sphere from another of the same size. sphere() makes
// the triangles once in doubles; fill() writes them to a Detail for the engine's Boolean, and
// exactMesh() turns the same triangles into a CGAL mesh. rings() and segments() choose the
// resolution from the wanted triangle count, so both benchmarks get equal input at equal
// arguments.
struct Sphere {
    std::vector<std::array<double, 3>> points;
    std::vector<std::array<int, 3>> triangles;  // clockwise seen from outside
};

// A latitude-longitude sphere of 2 s (r - 1) triangles about centre.
Sphere sphere(int rings, int segments, std::array<double, 3> centre) {
    Sphere s;
    // Points are stored as the north pole, then the inner rings from north to south, then the
    // south pole. With 4 rings and 8 segments that is 1 + 3 * 8 + 1 = 26 points and 48 triangles.
    s.points.push_back({centre[0], centre[1], centre[2] + 1});
    for (int i = 1; i < rings; ++i) {
        const double theta = M_PI * i / rings;
        for (int j = 0; j < segments; ++j) {
            const double phi = 2 * M_PI * j / segments;
            s.points.push_back({centre[0] + std::sin(theta) * std::cos(phi),
                                centre[1] + std::sin(theta) * std::sin(phi), centre[2] + std::cos(theta)});
        }
    }
    const int south = static_cast<int>(s.points.size());
    s.points.push_back({centre[0], centre[1], centre[2] - 1});
    auto at = [&](int ring, int j) {
        // The modulo joins the last segment to the first: with 8 segments at(1, 8) is point 1
        // again. Without it the seam would run into the next ring's points.
        return 1 + (ring - 1) * segments + (j % segments);
    };
    for (int j = 0; j < segments; ++j) {
        s.triangles.push_back({0, at(1, j + 1), at(1, j)});
        s.triangles.push_back({south, at(rings - 1, j), at(rings - 1, j + 1)});
    }
    // The poles' fans are done, so only the rings - 2 bands between inner rings are left. Each
    // quad is split along the same diagonal, and both halves keep the clockwise order.
    for (int i = 1; i + 1 < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            s.triangles.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1)});
            s.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        }
    }
    return s;
}

void fill(geo::Detail& d, const Sphere& s) {
    d.setPointCount(static_cast<int64_t>(s.points.size()));
    for (size_t i = 0; i < s.points.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            d.P()->setFromDouble(static_cast<int64_t>(i), k, s.points[i][k]);
        }
    }
    const int64_t n = static_cast<int64_t>(s.triangles.size());
    // Each triangle gets three vertices of its own, so triangle t owns vertices 3t to 3t + 2; only
    // the points are shared.
    d.setVertexAndPrimitiveCounts(3 * n, n);
    for (int64_t t = 0; t < n; ++t) {
        for (int k = 0; k < 3; ++k) {
            d.setVertexPoint(3 * t + k, s.triangles[static_cast<size_t>(t)][k]);
        }
        d.setPrimitive(t, 3 * t, 3, true);
    }
}

// The same triangles as the engine hands them on: floats, wound outward.
Mesh exactMesh(const Sphere& s) {
    Mesh m;
    std::vector<Mesh::Vertex_index> v;
    for (const auto& p : s.points) {
        v.push_back(m.add_vertex(
            Kernel::Point_3(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]))));
    }
    for (const auto& t : s.triangles) {
        // Swapping the last two corners turns the clockwise triangles outward. CGAL takes the
        // orientation to tell the inside from the outside, so inward faces would describe the
        // space around the sphere.
        m.add_face(v[static_cast<size_t>(t[0])], v[static_cast<size_t>(t[2])], v[static_cast<size_t>(t[1])]);
    }
    return m;
}

// rings, segments: 2 s (r - 1) triangles per sphere.
int rings(int64_t triangles) {
    // Makes the segments about 2.5 times the ring steps. For 200000 triangles the root is 200, so
    // there are 201 rings and 500 segments, and 2 * 500 * 200 is exactly 200000.
    return static_cast<int>(std::lround(std::sqrt(triangles / 5.0))) + 1;
}
int segments(int64_t triangles) {
    // The division rounds down, so the count may fall short: 100000 gives 142 rings, 354 segments
    // and 99828 triangles. At least 2 triangles must be asked for, or rings() returns 1 and this
    // divides by zero.
    return static_cast<int>(triangles / (2 * (rings(triangles) - 1)));
}

void runDifference(benchmark::State& state) {
    const int64_t n = state.range(0);
    const Sphere sa = sphere(rings(n), segments(n), {0, 0, 0});
    // The centres are about 0.42 apart, less than the two radii together, so the surfaces cross.
    // The shift differs on each axis, so the two point grids do not line up.
    const Sphere sb = sphere(rings(n), segments(n), {0.31, 0.23, 0.17});
    StringsTable strings;
    geo::Detail a(&strings);
    geo::Detail b(&strings);
    fill(a, sa);
    fill(b, sb);
    geo::meshbool::Options options;
    options.parts.push_back(geo::meshbool::Part::AMinusB);
    for (auto _ : state) {
        geo::meshbool::Result result;
        TrackedString error;
        const bool ok =
            geo::meshbool::run({&a, nullptr, false}, {&b, nullptr, false}, options, result, error);
        if (!ok) {
            state.SkipWithError(error.c_str());
            // After SkipWithError the loop has to be left by hand.
            break;
        }
        benchmark::DoNotOptimize(result.polygons.data());
    }
    // Reports the triangles really made, which can be fewer than the argument.
    state.counters["triangles"] = static_cast<double>(sa.triangles.size());
}

void BM_MeshBoolDifference(benchmark::State& state) {
    runDifference(state);
}
BENCHMARK(BM_MeshBoolDifference)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_BareExactDifference(benchmark::State& state) {
    const int64_t n = state.range(0);
    const Sphere sa = sphere(rings(n), segments(n), {0, 0, 0});
    const Sphere sb = sphere(rings(n), segments(n), {0.31, 0.23, 0.17});
    for (auto _ : state) {
        // Corefinement changes its input meshes, so each iteration needs new ones; building them
        // is kept off the clock.
        state.PauseTiming();
        Mesh ma = exactMesh(sa);
        Mesh mb = exactMesh(sb);
        Mesh out;
        state.ResumeTiming();
        const bool ok = CGAL::Polygon_mesh_processing::corefine_and_compute_difference(ma, mb, out);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_BareExactDifference)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace zv
