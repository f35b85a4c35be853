// Smooth of "P" on a closed quad torus, the whole cook on all cores, with the
// uniform and curvature-dominant weights, at 100k and 1M points and filter
// qualities 2 and 5, against 100 plain Laplacian sweeps of x += (mean of the
// neighbours - x) / 2 over raw arrays on one thread.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "fixed_source.h"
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

// 100 sweeps over a compressed adjacency built beforehand from the same mesh.
void BM_RawLaplacianSweeps(benchmark::State& state) {
    Torus& t = bench::fixtureFor<Torus>(static_cast<int32_t>(state.range(0)));
    const geo::Detail& d = *t.source.output();
    const int64_t n = d.pointCount();
    std::vector<int64_t> start(n + 1, 0);
    std::vector<std::vector<int64_t>> rows(n);
    for (int64_t q = 0; q < d.primitiveCount(); ++q) {
        for (int k = 0; k < 4; ++k) {
            const int64_t a = d.vertexPoint.get(4 * q + k, 0);
            const int64_t b = d.vertexPoint.get(4 * q + (k + 1) % 4, 0);
            rows[a].push_back(b);
            rows[b].push_back(a);
        }
    }
    std::vector<int64_t> adjacency;
    for (int64_t i = 0; i < n; ++i) {
        std::vector<int64_t>& r = rows[i];
        std::sort(r.begin(), r.end());
        r.erase(std::unique(r.begin(), r.end()), r.end());
        adjacency.insert(adjacency.end(), r.begin(), r.end());
        start[i + 1] = static_cast<int64_t>(adjacency.size());
    }
    rows = {};
    std::vector<double> x(3 * n), next(3 * n);
    for (auto _ : state) {
        for (int64_t i = 0; i < n; ++i) {
            for (int c = 0; c < 3; ++c) {
                x[3 * i + c] = d.P()->getAsDouble(i, c);
            }
        }
        for (int sweep = 0; sweep < 100; ++sweep) {
            for (int64_t i = 0; i < n; ++i) {
                double mean[3] = {0, 0, 0};
                for (int64_t e = start[i]; e < start[i + 1]; ++e) {
                    for (int c = 0; c < 3; ++c) {
                        mean[c] += x[3 * adjacency[e] + c];
                    }
                }
                const double k = static_cast<double>(start[i + 1] - start[i]);
                for (int c = 0; c < 3; ++c) {
                    next[3 * i + c] = x[3 * i + c] + 0.5 * (mean[c] / k - x[3 * i + c]);
                }
            }
            x.swap(next);
        }
        benchmark::DoNotOptimize(x.data());
    }
}
BENCHMARK(BM_RawLaplacianSweeps)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
