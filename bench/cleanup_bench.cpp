// The fuse operator with its defaults on random pairs of near points in a
// unit cube (65,536, 100,000 and 1,000,000 points) on all threads, against
// a single-threaded hash-grid baseline of the same clustering; the 65,536
// pairs with a NaN snap distance, which snaps nothing, against the same
// pairs at the default distance; and 20,000 coincident points fusing into
// one, with the tracker's allocated total.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <unordered_map>
#include <vector>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "nodes/params/parm.h"
#include "nodes/sop_node.h"
#include "sops/cleanup/fuse.h"

namespace zv {
namespace {

using bench::FixedSource;

// n / 2 random pairs in the unit cube, the two points of a pair within
// 1e-4. Pair centres lie in cells of a jittered lattice, far enough apart
// that the clusters are exactly the pairs whichever rule joins them.
std::vector<std::array<float, 3>> randomPairs(int64_t n) {
    // The fixed seed gives the same points on each call with the same n, so the operator and the
    // baseline work on identical input.
    std::mt19937 rng(7);
    const int64_t pairs = n / 2;
    // Cells per side, rounded up so that m * m * m holds at least every pair. For n = 1,000,000
    // there are 500,000 pairs, whose cube root is about 79.4, so m is 80 and a cell is 0.0125
    // wide.
    const auto m = static_cast<int64_t>(std::ceil(std::cbrt(static_cast<double>(pairs))));
    const double cell = 1.0 / static_cast<double>(m);
    // Neighbouring centres stay at least 0.4 of a cell apart: 0.005 for a million points, well
    // above the distance of 0.001 that the baseline joins at. With more points the cells shrink,
    // and this margin has to be checked again.
    std::uniform_real_distribution<double> inCell(-0.3 * cell, 0.3 * cell);
    // At most 3e-5 on each axis, so the two points of a pair are no more than about 5.2e-5 apart.
    std::uniform_real_distribution<float> jitter(-3e-5f, 3e-5f);
    std::vector<std::array<float, 3>> points;
    for (int64_t i = 0; i < pairs; ++i) {
        // Splits the pair number into lattice coordinates. With m = 80, pair 6500 lies in cell
        // (20, 1, 1), as 6500 = 1 * 6400 + 1 * 80 + 20.
        const int64_t c[3] = {i % m, (i / m) % m, i / (m * m)};
        std::array<float, 3> a{};
        for (size_t k = 0; k < 3; ++k) {
            a[k] = static_cast<float>((static_cast<double>(c[k]) + 0.5) * cell + inCell(rng));
        }
        points.push_back(a);
        points.push_back({a[0] + jitter(rng), a[1] + jitter(rng), a[2] + jitter(rng)});
    }
    // Pairs in random order, so that point numbers do not follow space.
    std::vector<int64_t> order(static_cast<size_t>(pairs));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<std::array<float, 3>> shuffled;
    for (const int64_t i : order) {
        // The two points of a pair stay next to each other; only the order of the pairs is random.
        shuffled.push_back(points[static_cast<size_t>(2 * i)]);
        shuffled.push_back(points[static_cast<size_t>(2 * i + 1)]);
    }
    return shuffled;
}

void fill(geo::Detail& d, const std::vector<std::array<float, 3>>& points) {
    d.setPointCount(static_cast<int64_t>(points.size()));
    // Writes straight into the float pages instead of converting each value through setFromDouble;
    // std::get throws if the positions are stored in another type.
    auto& p = std::get<geo::PageAttribute<float>>(d.P()->values);
    for (size_t i = 0; i < points.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            p.set(static_cast<int64_t>(i), k, points[i][static_cast<size_t>(k)]);
        }
    }
}

// Cells of twice the snap distance, a 27-cell search, union-find and
// averaged positions; returns the number of points left.
int64_t baselineFuse(const std::vector<std::array<float, 3>>& points, double distance,
                     std::vector<std::array<double, 3>>& fused) {
    // With cells this wide, two points within the distance are never more than one cell apart on
    // an axis, so the 27 cells around a point hold all its partners. At distance 0.001, x values
    // 0.0039 and 0.0041 fall in cells 1 and 2.
    const double h = 2 * distance;
    // Different cells may share a key, which only lengthens a list: the distance test below still
    // decides. A cell number of -1 wraps to a large unsigned value, which is well defined and the
    // same on insertion and lookup.
    auto key = [](int64_t x, int64_t y, int64_t z) {
        return static_cast<uint64_t>(x) * 73856093u ^ static_cast<uint64_t>(y) * 19349663u ^
               static_cast<uint64_t>(z) * 83492791u;
    };
    std::unordered_map<uint64_t, std::vector<int32_t>> cells;
    const auto n = static_cast<int32_t>(points.size());
    for (int32_t i = 0; i < n; ++i) {
        const auto& p = points[static_cast<size_t>(i)];
        // floor, unlike a plain cast, rounds down below zero too, so the cells either side of zero
        // are as wide as the others.
        cells[key(static_cast<int64_t>(std::floor(p[0] / h)), static_cast<int64_t>(std::floor(p[1] / h)),
                  static_cast<int64_t>(std::floor(p[2] / h)))]
            .push_back(i);
    }
    std::vector<int32_t> parent(static_cast<size_t>(n));
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](int32_t a) {
        while (parent[static_cast<size_t>(a)] != a) {
            // Links a to its grandparent and moves there, which shortens the path for later calls.
            // With 9 -> 5 -> 2, find(9) points 9 at 2 and returns 2.
            a = parent[static_cast<size_t>(a)] = parent[static_cast<size_t>(parent[static_cast<size_t>(a)])];
        }
        return a;
    };
    for (int32_t i = 0; i < n; ++i) {
        const auto& p = points[static_cast<size_t>(i)];
        const auto cx = static_cast<int64_t>(std::floor(p[0] / h));
        const auto cy = static_cast<int64_t>(std::floor(p[1] / h));
        const auto cz = static_cast<int64_t>(std::floor(p[2] / h));
        for (int64_t x = cx - 1; x <= cx + 1; ++x) {
            for (int64_t y = cy - 1; y <= cy + 1; ++y) {
                for (int64_t z = cz - 1; z <= cz + 1; ++z) {
                    const auto it = cells.find(key(x, y, z));
                    if (it == cells.end()) {
                        continue;
                    }
                    for (const int32_t j : it->second) {
                        const auto& q = points[static_cast<size_t>(j)];
                        const double dx = p[0] - q[0];
                        const double dy = p[1] - q[1];
                        const double dz = p[2] - q[2];
                        // j > i tests each pair from one side only and keeps a point from being
                        // matched with itself.
                        if (j > i && std::sqrt(dx * dx + dy * dy + dz * dz) <= distance) {
                            const int32_t a = find(i);
                            const int32_t b = find(j);
                            // The higher root is hung under the lower, so a cluster's root is its
                            // lowest point number. If both points already have the same root, the
                            // line writes back the value that is there.
                            parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
                        }
                    }
                }
            }
        }
    }
    std::vector<int32_t> count(static_cast<size_t>(n), 0);
    fused.assign(static_cast<size_t>(n), {0, 0, 0});
    int64_t left = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t r = find(i);
        // A point that is its own root stands for one cluster, so left counts the clusters,
        // unjoined points included.
        left += r == i ? 1 : 0;
        ++count[static_cast<size_t>(r)];
        for (size_t k = 0; k < 3; ++k) {
            fused[static_cast<size_t>(r)][k] += points[static_cast<size_t>(i)][k];
        }
    }
    return left;
}

void BM_FuseRandomPairs(benchmark::State& state) {
    StringsTable strings;
    FixedSource source(&strings);
    const std::vector<std::array<float, 3>> points = randomPairs(state.range(0));
    fill(*source.output(), points);
    Fuse fuse(2, TrackedString("fuse"), &strings, 0);
    fuse.connect(0, &source, 0);
    for (auto _ : state) {
        fuse.cook();
        benchmark::DoNotOptimize(fuse.outputGeo(0)->pointCount());
    }
    // Guards the measurement: unless half the points are left, the run reports an error instead of
    // a time that belongs to different work.
    if (fuse.outputGeo(0)->pointCount() != state.range(0) / 2) {
        state.SkipWithError("the pairs did not fuse into one point each");
    }
    state.counters["points_left"] = static_cast<double>(fuse.outputGeo(0)->pointCount());
    // The rate is in input points per second, so the sizes can be compared with one another.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FuseRandomPairs)
    ->Arg(65536)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_FuseNaNDistance(benchmark::State& state) {
    StringsTable strings;
    FixedSource source(&strings);
    fill(*source.output(), randomPairs(state.range(0)));
    Fuse fuse(2, TrackedString("fuse"), &strings, 0);
    fuse.connect(0, &source, 0);
    // Every ordered comparison with NaN is false, so no pair can count as near enough. This must
    // come before the first cook for the whole run to use it.
    fuse.findParm("tol3d")->values[0] = std::nan("");
    for (auto _ : state) {
        fuse.cook();
        benchmark::DoNotOptimize(fuse.outputGeo(0)->pointCount());
    }
    // Here the full point count has to survive, unlike BM_FuseRandomPairs, where half of it does.
    if (fuse.outputGeo(0)->pointCount() != state.range(0)) {
        state.SkipWithError("points snapped at a NaN distance");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FuseNaNDistance)->Arg(65536)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FuseBaseline(benchmark::State& state) {
    const std::vector<std::array<float, 3>> points = randomPairs(state.range(0));
    std::vector<std::array<double, 3>> fused;
    int64_t left = 0;
    for (auto _ : state) {
        // Passing through float makes the distance the float nearest to 0.001, about
        // 0.0010000000475, before it is widened to double again.
        left = baselineFuse(points, static_cast<float>(0.001), fused);
        benchmark::DoNotOptimize(fused.data());
    }
    if (left != state.range(0) / 2) {
        state.SkipWithError("the baseline did not join the pairs");
    }
    state.counters["points_left"] = static_cast<double>(left);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FuseBaseline)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FuseCoincident(benchmark::State& state) {
    StringsTable strings;
    FixedSource source(&strings);
    // With every point in one place, all 20000 * 19999 / 2 = 199,990,000 pairs are within reach,
    // which makes visible any memory that grows with the number of pairs.
    fill(*source.output(), std::vector<std::array<float, 3>>(20000, {0.5f, 0.5f, 0.5f}));
    Fuse fuse(2, TrackedString("fuse"), &strings, 0);
    fuse.connect(0, &source, 0);
    uint64_t grown = 0;
    for (auto _ : state) {
        const uint64_t before = MemoryTracker::allocated_bytes.load();
        fuse.cook();
        // Read before the buffers are released, so it covers the cook alone. Each iteration
        // overwrites it, and the counter shows the last one.
        grown = MemoryTracker::allocated_bytes.load() - before;
        fuse.releaseCookBuffers();
    }
    state.counters["points_left"] = static_cast<double>(fuse.outputGeo(0)->pointCount());
    state.counters["allocated_MB"] = static_cast<double>(grown) / 1e6;
}
BENCHMARK(BM_FuseCoincident)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
