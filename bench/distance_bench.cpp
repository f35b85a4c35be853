// DistanceAlongGeometry with the edge metric from one corner of a 1000 x
// 1000 grid, the whole cook, against a plain Dijkstra over the same
// primitive sides with std::priority_queue; conjugate-gradient iterations on
// the heat system of the same grid against Eigen's ConjugateGradient with
// its diagonal preconditioner on the same matrix; and the iterations of the
// three heat-method solves at 10k and 100k points.

#include <benchmark/benchmark.h>

#include <Eigen/IterativeLinearSolvers>
#include <Eigen/SparseCore>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <utility>
#include <vector>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "geo/attributes/distance_heat.h"
#include "geo/attributes/distance_heat_mesh.h"
#include "geo/attributes/distance_scratch.h"
#include "geo/attributes/distance_solver.h"
#include "geo/generators/grid.h"
#include "nodes/params/parm.h"
#include "sops/attributes/distance_along_geometry.h"

namespace zv {
namespace {

namespace ga = geo::attributes;
using bench::FixedSource;

void buildSquareGrid(geo::Detail& d, int32_t side) {
    geo::generators::GridShape shape;
    shape.rows = side;
    shape.cols = side;
    // One unit less than the point count per side makes the spacing exactly 1: 1,000 points span
    // 999 units.
    shape.size[0] = shape.size[1] = static_cast<float>(side - 1);
    geo::generators::buildGrid(d, shape, nullptr);
}

void BM_DistanceEdgeGrid(benchmark::State& state) {
    StringsTable strings;
    FixedSource source(&strings);
    buildSquareGrid(*source.output(), 1000);
    DistanceAlongGeometry node(2, TrackedString("distance"), &strings, 0);
    node.connect(0, &source, 0);
    // The start is point 0, a corner of the grid, the same start the plain Dijkstra uses.
    node.findParm("startpts")->setString(0, TrackedString("0"));
    node.findParm("distmetric")->setNumeric(0, 0);
    for (auto _ : state) {
        node.cook();
        // Releasing the buffers makes the next cook allocate them again, as the plain version does
        // with the vectors inside its loop.
        node.releaseCookBuffers();
    }
    state.SetItemsProcessed(state.iterations() * source.output()->pointCount());
}
BENCHMARK(BM_DistanceEdgeGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

// Positions and sides into raw arrays, then Dijkstra from point 0.
void BM_PlainDijkstraGrid(benchmark::State& state) {
    StringsTable strings;
    geo::Detail d(&strings);
    buildSquareGrid(d, 1000);
    const int64_t n = d.pointCount();
    const auto& p = std::get<geo::PageAttribute<float>>(d.P()->values);
    for (auto _ : state) {
        std::vector<double> xyz(3 * n);
        for (int64_t i = 0; i < n; ++i) {
            for (int k = 0; k < 3; ++k) {
                xyz[3 * i + k] = p.get(i, k);
            }
        }
        // Neighbours are stored in one flat array, with starts[u] to starts[u + 1] as the range of
        // point u. Counts go in one place too high, so that the running sum below turns them into
        // those starts.
        std::vector<int32_t> starts(n + 1, 0);
        std::vector<std::pair<int32_t, int32_t>> sides;
        for (int64_t q = 0; q < d.primitiveCount(); ++q) {
            const geo::PrimitiveInfo info = d.primitiveInfo(q);
            for (int32_t k = 0; k < info.vertexCount; ++k) {
                const auto a = static_cast<int32_t>(d.vertexPoint.get(info.start + k, 0));
                // The remainder wraps the last corner back to the first, which adds the closing
                // side: for a quad, k = 3 pairs corner 3 with corner 0.
                const auto b =
                    static_cast<int32_t>(d.vertexPoint.get(info.start + (k + 1) % info.vertexCount, 0));
                // A side shared by two quads is listed twice. The repeated neighbour costs an
                // extra comparison but cannot change a distance.
                sides.emplace_back(a, b);
                ++starts[a + 1];
                ++starts[b + 1];
            }
        }
        for (int64_t i = 0; i < n; ++i) {
            // Three points with 2, 3 and 1 neighbours hold 0, 2, 3, 1 before the sum and 0, 2, 5,
            // 6 after it.
            starts[i + 1] += starts[i];
        }
        // The cursors advance while the lists are filled. They are a copy because the search still
        // needs the unchanged starts.
        std::vector<int32_t> cursor(starts.begin(), starts.end() - 1);
        std::vector<int32_t> neighbours(starts[n]);
        for (const auto& [a, b] : sides) {
            neighbours[cursor[a]++] = b;
            neighbours[cursor[b]++] = a;
        }
        std::vector<double> dist(n, std::numeric_limits<double>::infinity());
        using Entry = std::pair<double, int32_t>;
        // std::greater puts the smallest distance on top, where the default order would give the
        // largest.
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
        dist[0] = 0;
        queue.emplace(0.0, 0);
        while (!queue.empty()) {
            const auto [du, u] = queue.top();
            queue.pop();
            // The queue cannot lower an entry's distance, so a better one is pushed beside the
            // old. When the old entry surfaces, its distance exceeds the stored one and it is
            // skipped.
            if (du > dist[u]) {
                continue;
            }
            for (int32_t e = starts[u]; e < starts[u + 1]; ++e) {
                const int32_t v = neighbours[e];
                const double dx = xyz[3 * v] - xyz[3 * u];
                const double dy = xyz[3 * v + 1] - xyz[3 * u + 1];
                const double dz = xyz[3 * v + 2] - xyz[3 * u + 2];
                const double candidate = du + std::sqrt(dx * dx + dy * dy + dz * dz);
                // The strict comparison keeps equally long paths from being queued again. On a
                // unit grid there are very many of them.
                if (candidate < dist[v]) {
                    dist[v] = candidate;
                    queue.emplace(candidate, v);
                }
            }
        }
        benchmark::DoNotOptimize(dist.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PlainDijkstraGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

// The positions and vertex points, as the operator reads them.
void readPointData(const geo::Detail& d, ga::DistanceScratch& s) {
    // Expects P to be stored as float. With any other storage std::get would throw.
    const auto& p = std::get<geo::PageAttribute<float>>(d.P()->values);
    for (int64_t i = 0; i < d.pointCount(); ++i) {
        // Values are appended, so the scratch must arrive with both arrays empty.
        s.positions.push_back({p.get(i, 0), p.get(i, 1), p.get(i, 2)});
    }
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        s.vertexPoint.push_back(static_cast<int32_t>(d.vertexPoint.get(v, 0)));
    }
}

// The heat operator M + t L of a square grid, as the heat method builds it,
// with a unit source at point 0.
struct HeatSystem {
    ga::DistanceScratch s;
    ga::SparseMatrix a;
    TrackedVector<double> b;
    double t = 0;

    explicit HeatSystem(int32_t side) {
        // The table and the grid are needed only during construction. The solvers later use just
        // the scratch, the matrix, the right-hand side and t.
        StringsTable strings;
        geo::Detail d(&strings);
        buildSquareGrid(d, side);
        const int64_t n = d.pointCount();
        geo::ElementGroup all(nullptr, {}, geo::AttributeOwner::Point, n, false, true);
        readPointData(d, s);
        const double h = ga::buildIntrinsicMesh(d, s, all, true);
        // The system has one unknown per entry of localPoint, which sets the size of the mass, the
        // matrix and the right-hand side.
        const size_t local = s.localPoint.size();
        s.mass.assign(local, 0.0);
        TrackedVector<ga::WeightedEdge> raw;
        for (size_t tri = 0; tri < s.corners.size(); tri += 3) {
            // Lengths run parallel to corners, three per triangle. Entry k is the side between the
            // other two corners, so it lies opposite corner k.
            const double* l = s.lengths.data() + tri;
            const double half = (l[0] + l[1] + l[2]) / 2;
            const double area =
                std::sqrt(std::max(0.0, half * (half - l[0]) * (half - l[1]) * (half - l[2])));
            for (int k = 0; k < 3; ++k) {
                // Each corner takes a third of the area, so the masses add up to the area of the
                // whole mesh.
                s.mass[s.corners[tri + k]] += area / 3;
                // Each triangle gives an edge half the cotangent of the angle facing it: 0.5 for
                // 45 degrees, 0 for a right angle. An edge between two triangles appears twice
                // here and is summed below.
                raw.push_back({ga::edgeKey(static_cast<uint32_t>(s.corners[tri + (k + 1) % 3]),
                                           static_cast<uint32_t>(s.corners[tri + (k + 2) % 3])),
                               0.5 * ga::cotangentOpposite(l[k], l[(k + 1) % 3], l[(k + 2) % 3])});
            }
        }
        // Sorting brings equal keys together, so the merge only has to look at the last edge it
        // kept.
        std::sort(raw.begin(), raw.end(), [](const auto& x, const auto& y) { return x.key < y.key; });
        for (const ga::WeightedEdge& e : raw) {
            if (!s.weightedEdges.empty() && s.weightedEdges.back().key == e.key) {
                s.weightedEdges.back().weight += e.weight;
            } else {
                s.weightedEdges.push_back(e);
            }
        }
        // The time step grows with the square of h: h = 1 gives t = 2.
        t = 2 * h * h;
        ga::buildSparseMatrix(static_cast<int64_t>(local), s.weightedEdges, a, true, t, s.mass);
        b.assign(local, 0.0);
        b[0] = 1;
    }

    Eigen::SparseMatrix<double, Eigen::RowMajor> toEigen() const {
        std::vector<Eigen::Triplet<double>> entries;
        for (size_t i = 0; i < b.size(); ++i) {
            // The diagonal is read from the finished matrix, so both solvers work with the same
            // values. The other entries are worked out again from the merged edges.
            entries.emplace_back(i, i, a.diagonal()[i]);
        }
        for (const ga::WeightedEdge& e : s.weightedEdges) {
            // The key packs two point numbers, one in each 32-bit half: 0x0000000300000007 stands
            // for points 3 and 7.
            const auto i = static_cast<int32_t>(e.key >> 32);
            const auto j = static_cast<int32_t>(e.key & 0xffffffffu);
            entries.emplace_back(i, j, -t * e.weight);
            // Each edge is entered in both directions, which keeps the matrix symmetric, as
            // conjugate gradients require.
            entries.emplace_back(j, i, -t * e.weight);
        }
        const auto n = static_cast<Eigen::Index>(b.size());
        Eigen::SparseMatrix<double, Eigen::RowMajor> m(n, n);
        m.setFromTriplets(entries.begin(), entries.end());
        return m;
    }
};

// Whole solves to a relative residual of 1e-13; items are iterations, so
// the rate is iterations per second.
void BM_HeatSolveIterations(benchmark::State& state) {
    HeatSystem system(1000);
    // The work vectors live outside the loop, so later solves can reuse their memory.
    TrackedVector<double> x, r, z, p, ap;
    int64_t iterations = 0;
    for (auto _ : state) {
        // Reset to zero so that no solve can begin from the previous answer and finish early.
        x.assign(system.b.size(), 0.0);
        iterations = ga::solvePreconditionedCG(system.a, system.b, x, nullptr, r, z, p, ap);
        benchmark::DoNotOptimize(x.data());
    }
    state.counters["cg_iterations"] = static_cast<double>(iterations);
    // Every pass solves the same system from zero, so the last iteration count stands for all of
    // them.
    state.SetItemsProcessed(state.iterations() * iterations);
}
BENCHMARK(BM_HeatSolveIterations)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EigenHeatSolveIterations(benchmark::State& state) {
    HeatSystem system(1000);
    const Eigen::SparseMatrix<double, Eigen::RowMajor> m = system.toEigen();
    // The map is a view of the system's own array, not a copy, so system must outlive it.
    const Eigen::Map<const Eigen::VectorXd> b(system.b.data(), static_cast<Eigen::Index>(system.b.size()));
    // Both triangles are named because toEigen fills both, so the product can run over the full
    // rows.
    Eigen::ConjugateGradient<Eigen::SparseMatrix<double, Eigen::RowMajor>, Eigen::Lower | Eigen::Upper,
                             Eigen::DiagonalPreconditioner<double>>
        cg;
    cg.setTolerance(1e-13);
    // The preconditioner is set up here, before the loop, so only the solve is timed.
    cg.compute(m);
    int64_t iterations = 0;
    for (auto _ : state) {
        Eigen::VectorXd x = cg.solve(b);
        iterations = cg.iterations();
        benchmark::DoNotOptimize(x.data());
    }
    state.counters["cg_iterations"] = static_cast<double>(iterations);
    state.SetItemsProcessed(state.iterations() * iterations);
}
BENCHMARK(BM_EigenHeatSolveIterations)->Unit(benchmark::kMillisecond)->UseRealTime();

// The three solves of the heat method on a side x side grid from one
// corner (whose heat the boundary solve holds at 0, so that it has nothing
// to do) or from the centre: first heat, boundary heat, potential, and the
// cap they run under.
void BM_HeatMethodSolves(benchmark::State& state) {
    StringsTable strings;
    geo::Detail d(&strings);
    const auto side = static_cast<int32_t>(state.range(0));
    buildSquareGrid(d, side);
    const int64_t n = d.pointCount();
    geo::ElementGroup all(nullptr, {}, geo::AttributeOwner::Point, n, false, true);
    geo::ElementGroup starts(nullptr, {}, geo::AttributeOwner::Point, n, false, true);
    // This product is the point in row side / 2 and column side / 2. For side 100 it is 50 * 101 =
    // 5050, which is row 50, column 50.
    starts.add(state.range(1) ? (side / 2) * (side + 1) : 0);
    ga::DistanceScratch s;
    readPointData(d, s);
    for (auto _ : state) {
        // Every distance goes back to infinity, so nothing from an earlier pass carries over. The
        // positions and vertex points were read once and stay as they are.
        s.distance.assign(static_cast<size_t>(n), std::numeric_limits<double>::infinity());
        ga::computeHeatDistances(d, s, all, true, starts, true);
    }
    state.counters["points"] = static_cast<double>(n);
    state.counters["heat"] = static_cast<double>(s.solveIterations[0]);
    state.counters["boundary_heat"] = static_cast<double>(s.solveIterations[1]);
    state.counters["potential"] = static_cast<double>(s.solveIterations[2]);
    // The cap is worked out here and not read from the solver, so the two must be kept in step. At
    // 10,000 points it is 100,000, and the floor of 200 matters only below 20 points.
    state.counters["cap"] = static_cast<double>(std::max<int64_t>(10 * n, 200));
}
// The first argument is the side, giving 10,000 points for 100 and 100,489 for 317. The second
// picks the corner with 0 or the centre with 1. One pass is enough, since the counters report
// solver iterations and not time.
BENCHMARK(BM_HeatMethodSolves)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({317, 0})
    ->Args({317, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace zv
