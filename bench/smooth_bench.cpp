// Smooth of "P" on a closed quad torus, the whole cook on all cores, with the
// uniform and curvature-dominant weights, at 100k and 1M points and filter
// qualities 2 and 5, against 100 plain Laplacian sweeps of x += (mean of the
// neighbours - x) / 2 over raw arrays on one thread. The solver alone, with
// its iteration count and time per iteration, against one parallel sweep
// and against the distance solver's conjugate gradients on the same edges.

#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "geo/attributes/distance_solver.h"
#include "geo/smooth/graph.h"
#include "geo/smooth/solver.h"
#include "geo/smooth/staging.h"
#include "nodes/params/parm.h"
#include "sops/mesh/smooth.h"

namespace zv {
namespace {

using bench::FixedSource;

// rings × segments points of a torus, radii 2 and 0.5, with a ripple so that
// smoothing moves every point; one closed quad per grid cell.
void buildTorus(geo::Detail& d, int64_t rings, int64_t segments) {
    const int64_t n = rings * segments;
    d.clear();
    d.setPointCount(n);
    for (int64_t i = 0; i < rings; ++i) {
        for (int64_t j = 0; j < segments; ++j) {
            const double u = 2 * M_PI * i / rings;
            const double v = 2 * M_PI * j / segments;
            const double r = 0.5 + 0.01 * ((i * 7 + j * 13) % 5);
            const int64_t p = i * segments + j;
            d.P()->setFromDouble(p, 0, (2 + r * std::cos(v)) * std::cos(u));
            d.P()->setFromDouble(p, 1, r * std::sin(v));
            d.P()->setFromDouble(p, 2, (2 + r * std::cos(v)) * std::sin(u));
        }
    }
    d.setVertexAndPrimitiveCounts(4 * n, n);
    for (int64_t i = 0; i < rings; ++i) {
        for (int64_t j = 0; j < segments; ++j) {
            const int64_t q = i * segments + j;
            const int64_t i1 = (i + 1) % rings;
            const int64_t j1 = (j + 1) % segments;
            d.setPrimitive(q, 4 * q, 4, true);
            d.setVertexPoint(4 * q, i * segments + j);
            d.setVertexPoint(4 * q + 1, i * segments + j1);
            d.setVertexPoint(4 * q + 2, i1 * segments + j1);
            d.setVertexPoint(4 * q + 3, i1 * segments + j);
        }
    }
}

struct Torus {
    explicit Torus(int32_t side) : source(&strings) { buildTorus(*source.output(), side, side); }
    StringsTable strings;
    FixedSource source;
};

// Arguments: torus side (points per ring), method, filter quality.
void BM_SmoothTorus(benchmark::State& state) {
    Torus& t = bench::fixtureFor<Torus>(static_cast<int32_t>(state.range(0)));
    Smooth node(2, TrackedString("smooth"), &t.strings, 0);
    node.connect(0, &t.source, 0);
    node.findParm("method")->setNumeric(0, static_cast<double>(state.range(1)));
    node.findParm("filterquality")->setNumeric(0, static_cast<double>(state.range(2)));
    for (auto _ : state) {
        node.cook();
        node.releaseCookBuffers();
    }
    state.SetItemsProcessed(state.iterations() * t.source.output()->pointCount());
}
BENCHMARK(BM_SmoothTorus)
    ->Args({1000, 0, 2})
    ->Args({1000, 2, 2})
    ->Args({316, 0, 2})
    ->Args({1000, 0, 5})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The neighbours of every point of d, sorted, as compressed rows.
struct Adjacency {
    explicit Adjacency(int32_t side) {
        const geo::Detail& d = *bench::fixtureFor<Torus>(side).source.output();
        const int64_t n = d.pointCount();
        std::vector<std::vector<int64_t>> rows(n);
        for (int64_t q = 0; q < d.primitiveCount(); ++q) {
            for (int k = 0; k < 4; ++k) {
                const int64_t a = d.vertexPoint.get(4 * q + k, 0);
                const int64_t b = d.vertexPoint.get(4 * q + (k + 1) % 4, 0);
                rows[a].push_back(b);
                rows[b].push_back(a);
            }
        }
        start.assign(n + 1, 0);
        for (int64_t i = 0; i < n; ++i) {
            std::vector<int64_t>& r = rows[i];
            std::sort(r.begin(), r.end());
            r.erase(std::unique(r.begin(), r.end()), r.end());
            neighbours.insert(neighbours.end(), r.begin(), r.end());
            start[i + 1] = static_cast<int64_t>(neighbours.size());
        }
        x.resize(3 * n);
        for (int64_t i = 0; i < n; ++i) {
            for (int c = 0; c < 3; ++c) {
                x[3 * i + c] = d.P()->getAsDouble(i, c);
            }
        }
    }
    int64_t size() const { return static_cast<int64_t>(start.size()) - 1; }
    // x <- x + (mean of the neighbours - x) / 2 for the points [first, end).
    void sweep(const std::vector<double>& from, std::vector<double>& to, int64_t first, int64_t end) const {
        for (int64_t i = first; i < end; ++i) {
            double mean[3] = {0, 0, 0};
            for (int64_t e = start[i]; e < start[i + 1]; ++e) {
                for (int c = 0; c < 3; ++c) {
                    mean[c] += from[3 * neighbours[e] + c];
                }
            }
            const double k = static_cast<double>(start[i + 1] - start[i]);
            for (int c = 0; c < 3; ++c) {
                to[3 * i + c] = from[3 * i + c] + 0.5 * (mean[c] / k - from[3 * i + c]);
            }
        }
    }
    std::vector<int64_t> start;
    std::vector<int64_t> neighbours;
    std::vector<double> x;
};

// 100 sweeps on one thread over the adjacency built beforehand.
void BM_RawLaplacianSweeps(benchmark::State& state) {
    const Adjacency& a = bench::fixtureFor<Adjacency>(static_cast<int32_t>(state.range(0)));
    std::vector<double> x, next(a.x.size());
    for (auto _ : state) {
        x = a.x;
        for (int sweep = 0; sweep < 100; ++sweep) {
            a.sweep(x, next, 0, a.size());
            x.swap(next);
        }
        benchmark::DoNotOptimize(x.data());
    }
}
BENCHMARK(BM_RawLaplacianSweeps)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One sweep of the same loop on all cores.
void BM_ParallelLaplacianSweep(benchmark::State& state) {
    const Adjacency& a = bench::fixtureFor<Adjacency>(static_cast<int32_t>(state.range(0)));
    std::vector<double> next(a.x.size());
    for (auto _ : state) {
        tbb::parallel_for(
            tbb::blocked_range<int64_t>(0, a.size(), 1024),
            [&](const tbb::blocked_range<int64_t>& r) { a.sweep(a.x, next, r.begin(), r.end()); });
        benchmark::DoNotOptimize(next.data());
    }
}
BENCHMARK(BM_ParallelLaplacianSweep)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The point system of the defaults ("P", uniform weights, strength 10) set
// up once on the torus.
struct SmoothSystem {
    explicit SmoothSystem(int32_t key) {
        const geo::Detail& d = *bench::fixtureFor<Torus>(key & 0xffff).source.output();
        quality = key >> 16;
        geo::smooth::readPositions(d, s);
        s.primitiveGroup.resize(d.primitiveCount());
        s.constrainedGroup.resize(d.pointCount());
        geo::smooth::buildPointGraph(s, d, 0);
        geo::smooth::setPointFlags(s, d, true, 2);
        geo::smooth::setupSystem(s, 0, quality, kStrength, false);
        staged = s.positions;
    }
    static constexpr double kStrength = 10;
    int quality = 2;
    geo::smooth::Scratch s;
    TrackedVector<double> staged;
};

// Arguments: torus side, filter quality, components (1 solves x alone).
void BM_SmoothSolve(benchmark::State& state) {
    const int64_t side = state.range(0);
    const int quality = static_cast<int>(state.range(1));
    const int components = static_cast<int>(state.range(2));
    SmoothSystem& system = bench::fixtureFor<SmoothSystem>(static_cast<int32_t>(side | (quality << 16)));
    geo::smooth::Scratch& s = system.s;
    TrackedVector<double> values(static_cast<size_t>(s.count) * components);
    for (int i = 0; i < s.count; ++i) {
        for (int c = 0; c < components; ++c) {
            values[static_cast<size_t>(i) * components + c] = system.staged[3 * static_cast<size_t>(i) + c];
        }
    }
    int iterations = 0;
    for (auto _ : state) {
        s.pointValues = values;
        geo::smooth::solve(s, components, quality, SmoothSystem::kStrength, true);
        iterations = s.iterations;
    }
    state.counters["iterations"] = iterations;
    state.counters["s_per_iteration"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * iterations,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SmoothSolve)
    ->Args({1000, 2, 3})
    ->Args({1000, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The distance solver's conjugate gradients on (10 L + I) x = x0 over the
// same edges, L the uniform Laplacian, from x = 0.
void BM_DistanceSolverCG(benchmark::State& state) {
    const Adjacency& a = bench::fixtureFor<Adjacency>(static_cast<int32_t>(state.range(0)));
    const int64_t n = a.size();
    TrackedVector<geo::attributes::WeightedEdge> edges;
    for (int64_t i = 0; i < n; ++i) {
        for (int64_t e = a.start[i]; e < a.start[i + 1]; ++e) {
            if (a.neighbours[e] > i) {
                edges.push_back({geo::attributes::edgeKey(static_cast<uint32_t>(i),
                                                          static_cast<uint32_t>(a.neighbours[e])),
                                 1.0});
            }
        }
    }
    const TrackedVector<double> mass(n, 1.0);
    geo::attributes::SparseMatrix m;
    geo::attributes::buildSparseMatrix(n, edges, m, true, SmoothSystem::kStrength, mass);
    TrackedVector<double> b(n), x, r, z, p, ap;
    for (int64_t i = 0; i < n; ++i) {
        b[i] = a.x[3 * i];
    }
    int64_t iterations = 0;
    for (auto _ : state) {
        x.assign(n, 0.0);
        iterations = geo::attributes::solvePreconditionedCG(m, b, x, nullptr, r, z, p, ap);
    }
    state.counters["iterations"] = static_cast<double>(iterations);
    state.counters["s_per_iteration"] =
        benchmark::Counter(static_cast<double>(state.iterations() * iterations),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DistanceSolverCG)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
