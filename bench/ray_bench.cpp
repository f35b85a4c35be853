// The ray operator's hierarchy against the engine's face hierarchy on a
// displaced grid of about 100k triangles, one thread: the build, first hits
// of rays along (0, -1, 0) and nearest-surface queries.
#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "displaced_triangles.h"
#include "fixed_source.h"
#include "geo/bvh/face_bvh.h"
#include "geo/ray/point_hits.h"
#include "geo/ray/ray_cast.h"
#include "geo/ray/ray_scratch.h"

namespace zv {
namespace {

using math::Vec3;

// Mesh and the benchmarks that read it share this one grid size, so both hierarchies hold the same
// triangles.
constexpr int kCells = 224;  // 2 * 224^2 = 100,352 triangles
constexpr int kQueries = 16384;

// One input for both hierarchies: the Detail that buildScratch reads, and the same triangles as a
// flat corner list for FaceBvh. The strings table comes first because the Detail is constructed
// with its address.
struct Mesh {
    StringsTable strings;
    geo::Detail detail{&strings};
    geo::FaceBvh::Points soupPoints;
    // Starts with the single entry 0 and gains the running corner count after each triangle: 0, 3,
    // 6 and so on. Triangle i owns corners starts[i] to starts[i + 1] - 1, and the list is one
    // longer than ids.
    geo::FaceBvh::Ints starts{0};
    geo::FaceBvh::Ints ids;
    std::vector<Vec3<double>> origins;
    std::vector<Vec3<double>> queries;

    Mesh() {
        bench::buildDisplacedTriangles(detail, kCells);
        for (int64_t prim = 0; prim < detail.primitiveCount(); ++prim) {
            for (int k = 0; k < 3; ++k) {
                // The vertex number 3 * prim + k relies on the grid holding nothing but triangles
                // with consecutive vertices: primitive 2 reads vertices 6, 7 and 8. Points shared
                // by neighbours are repeated, three entries per triangle.
                const int64_t p = detail.vertexPoint.get(3 * prim + k, 0);
                soupPoints.push_back({detail.positions().get(p, 0), detail.positions().get(p, 1),
                                      detail.positions().get(p, 2)});
            }
            starts.push_back(static_cast<int>(soupPoints.size()));
            ids.push_back(static_cast<int>(prim));
        }
        // The fixed seed gives the same rays and query points on each run, so timings of the two
        // hierarchies stay comparable.
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> unit(0.001, 0.999);
        for (int q = 0; q < kQueries; ++q) {
            // Origins lie at height 1 and slightly inside the unit square, from 0.001 to 0.999,
            // which keeps the downward rays off its border. The query heights below run from
            // -0.499 to 0.499.
            origins.push_back({unit(rng), 1.0, unit(rng)});
            queries.push_back({unit(rng), unit(rng) - 0.5, unit(rng)});
        }
    }
};

// Built on the first call and shared afterwards. The benchmarks call it ahead of their timed loop,
// so its construction is not measured.
const Mesh& mesh() {
    static const Mesh m;
    return m;
}

// Runs the build steps in the order they depend on: the primitive list and the geometry pointer
// first, then positions, corner counts, gathered corners and at last the hierarchy. The Scratch
// keeps the address of the mesh, so the Detail must outlive the returned object.
std::unique_ptr<geo::ray::Scratch> buildScratch(const geo::Detail& mesh) {
    auto s = std::make_unique<geo::ray::Scratch>(nullptr);
    const int64_t n = mesh.primitiveCount();
    for (int32_t p = 0; p < n; ++p) {
        s->prims.push_back(p);
    }
    s->collisionGeometry = &mesh;
    s->copyPositions(mesh);
    s->countCorners(mesh);
    s->gatherCorners(mesh);
    s->build();
    return s;
}

void BM_RayHierarchyBuild(benchmark::State& state) {
    const Mesh& m = mesh();
    // The limit holds only while this object lives, so later benchmarks get their threads back
    // when the function returns.
    tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
    for (auto _ : state) {
        // The timed work includes filling the primitive list, copying positions and gathering
        // corners, and also freeing the previous Scratch, since s dies at the end of each
        // iteration.
        auto s = buildScratch(m.detail);
        benchmark::DoNotOptimize(s->nodes.data());
    }
}
BENCHMARK(BM_RayHierarchyBuild)->Unit(benchmark::kMillisecond);

// The same on every core: against the one-thread build, the build's scaling.
void BM_RayHierarchyBuildAllCores(benchmark::State& state) {
    const Mesh& m = mesh();
    for (auto _ : state) {
        auto s = buildScratch(m.detail);
        benchmark::DoNotOptimize(s->nodes.data());
    }
}
BENCHMARK(BM_RayHierarchyBuildAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();

// Times only the tree itself: the corner soup was laid out beforehand in Mesh, whereas
// BM_RayHierarchyBuild also pays for collecting its corners from the Detail.
void BM_FaceBvhBuild(benchmark::State& state) {
    const Mesh& m = mesh();
    tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
    for (auto _ : state) {
        geo::FaceBvh tree;
        tree.build(m.soupPoints, m.starts, m.ids);
        benchmark::DoNotOptimize(tree.nodes().data());
    }
}
BENCHMARK(BM_FaceBvhBuild)->Unit(benchmark::kMillisecond);

// Casts the rays one after another from a plain loop, with the hierarchy built outside the timing.
// A negative prim means a miss, so the comparison adds 1 per hit, and passing the sum to
// DoNotOptimize keeps the casts from being discarded.
void BM_RayProject(benchmark::State& state) {
    const Mesh& m = mesh();
    const auto s = buildScratch(m.detail);
    for (auto _ : state) {
        int hits = 0;
        for (const auto& o : m.origins) {
            hits += geo::ray::castRay(*s, o, {0, -1, 0}, false, 0, geo::ray::kInf).prim >= 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_RayProject)->Unit(benchmark::kMicrosecond);

// The counterpart of BM_RayProject on the same origins. The direction has length 4, so origin plus
// direction ends at y = 1 - 4 = -3, below the query heights used elsewhere.
void BM_FaceBvhFirstHit(benchmark::State& state) {
    const Mesh& m = mesh();
    geo::FaceBvh tree;
    tree.build(m.soupPoints, m.starts, m.ids);
    for (auto _ : state) {
        int hits = 0;
        for (const auto& o : m.origins) {
            double t;
            double u;
            double v;
            hits += tree.intersect(o, {0, -4, 0}, t, u, v) >= 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_FaceBvhFirstHit)->Unit(benchmark::kMicrosecond);

// Nearest-surface queries through findPointHits, which takes its points from a position attribute;
// the query list is therefore copied into a Detail first.
void BM_RayNearest(benchmark::State& state) {
    const Mesh& m = mesh();
    auto s = buildScratch(m.detail);
    StringsTable strings;
    geo::Detail points(&strings);
    points.setPointCount(kQueries);
    for (int q = 0; q < kQueries; ++q) {
        for (int c = 0; c < 3; ++c) {
            points.positions().set(q, c, static_cast<float>(m.queries[static_cast<size_t>(q)][c]));
        }
    }
    geo::ray::PointHitSettings settings;
    settings.P = &points.positions();
    settings.method = geo::ray::kMethodMinimum;
    settings.moves = false;
    // Prepares the hit arrays for kQueries points before findPointHits writes to them; done once,
    // outside the timing.
    s->resetHits(kQueries);
    for (auto _ : state) {
        // The last two arguments are the range of points to search, here all of them in a single
        // call.
        geo::ray::findPointHits(*s, settings, kQueries, 0, kQueries);
        benchmark::DoNotOptimize(s->hitPrim.data());
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_RayNearest)->Unit(benchmark::kMicrosecond);

void BM_FaceBvhNearest(benchmark::State& state) {
    const Mesh& m = mesh();
    geo::FaceBvh tree;
    tree.build(m.soupPoints, m.starts, m.ids);
    std::vector<Vec3<double>> queries;
    for (const auto& q : m.queries) {
        // Rounded to float and back because BM_RayNearest stores its queries in a float attribute;
        // both benchmarks then search from identical positions.
        queries.push_back({static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z)});
    }
    for (auto _ : state) {
        int found = 0;
        for (const auto& q : queries) {
            double u;
            double v;
            found += tree.nearest(q, std::numeric_limits<double>::infinity(), u, v) >= 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_FaceBvhNearest)->Unit(benchmark::kMicrosecond);

// The per-point search of 99,856 points projected along (0, -1, 0) on all
// cores onto 10,082, 100,352 and 999,698 triangles (71, 224 and 707 cells),
// the hierarchy built beforehand; on one thread onto 100,352 for the
// search's scaling.
struct SearchFixture {
    // Lays 316 * 316 = 99,856 points at the centres of a square grid at height 1. The first
    // coordinate is 0.5 / 316, about 0.0016, and the last 315.5 / 316, about 0.9984, so no point
    // sits on the border of the unit square.
    explicit SearchFixture(int32_t cells) {
        bench::buildDisplacedTriangles(mesh, cells);
        scratch = buildScratch(mesh);
        constexpr int side = 316;
        points.setPointCount(side * side);
        for (int i = 0; i < side; ++i) {
            for (int j = 0; j < side; ++j) {
                points.positions().set(i * side + j, 0, (i + 0.5f) / side);
                points.positions().set(i * side + j, 1, 1.0f);
                points.positions().set(i * side + j, 2, (j + 0.5f) / side);
            }
        }
        scratch->resetHits(points.pointCount());
    }

    // The order of the members matters: both Details are constructed with the address of strings,
    // and scratch points at mesh. Members are destroyed in reverse, so scratch goes first and
    // strings last.
    StringsTable strings;
    geo::Detail mesh{&strings};
    geo::Detail points{&strings};
    std::unique_ptr<geo::ray::Scratch> scratch;
};

// Shared body of the two search benchmarks; the caller decides the thread count. Method and
// direction stay at the defaults of PointHitSettings, and the items counted are points, not
// triangles.
void searchPoints(benchmark::State& state) {
    SearchFixture& f = bench::fixtureFor<SearchFixture>(static_cast<int32_t>(state.range(0)));
    geo::ray::PointHitSettings settings;
    settings.P = &f.points.positions();
    settings.moves = false;
    for (auto _ : state) {
        geo::ray::findAllPointHits(*f.scratch, settings, f.points.pointCount());
        benchmark::DoNotOptimize(f.scratch->hitPrim.data());
    }
    state.SetItemsProcessed(state.iterations() * f.points.pointCount());
}
void BM_RayPointSearch(benchmark::State& state) {
    searchPoints(state);
}
BENCHMARK(BM_RayPointSearch)->Arg(71)->Arg(224)->Arg(707)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RayPointSearchOneThread(benchmark::State& state) {
    // Must be set before searchPoints runs, so that the limit covers the whole timed loop.
    tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
    searchPoints(state);
}
BENCHMARK(BM_RayPointSearchOneThread)->Arg(224)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
