// The Voronoi fracture of a geodesic sphere by seeded points uniform in its
// ball: the cook, against a plain loop that clips each site's copy of the
// sphere by the bisector of each of its neighbours with the plane clip (fill
// on, the site's side kept) and merges the pieces; the neighbour phase
// alone; and the output stage alone on the cooked pieces.

#include <benchmark/benchmark.h>

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "core/cook_error.h"
#include "core/detail.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "geo/clip/clip.h"
#include "geo/fracture/cook_buffers.h"
#include "geo/fracture/fracture_scale.h"
#include "geo/fracture/neighbour_phase.h"
#include "geo/fracture/site_links.h"
#include "geo/generators/sphere.h"
#include "geo/merge/merge_details.h"
#include "sops/fracture/fracture_output.h"
#include "sops/fracture/voronoi_fracture.h"

namespace zv {
namespace {

// Triangles 20 f^2 ("freq" f) and sites packed in one key.
int32_t fixtureKey(int32_t freq, int32_t sites) {
    return freq * 100000 + sites;
}

std::vector<double> pointsInBall(int32_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<double> points;
    while (points.size() < 3 * static_cast<size_t>(n)) {
        const double x = u(rng);
        const double y = u(rng);
        const double z = u(rng);
        if (x * x + y * y + z * z <= 1) {
            points.insert(points.end(), {x, y, z});
        }
    }
    return points;
}

struct FractureFixture {
    explicit FractureFixture(int32_t key)
        : sphere(&strings), sites(&strings), node(3, TrackedString("voronoifracture1"), &strings, 0) {
        geo::generators::SphereShape shape;
        shape.type = 0;
        shape.freq = key / 100000;
        geo::generators::SphereBuilder().build(*sphere.output(), shape, nullptr);
        const std::vector<double> points = pointsInBall(key % 100000, 5);
        geo::Detail& s = *sites.output();
        const int64_t n = static_cast<int64_t>(points.size() / 3);
        s.setPointCount(n);
        for (int64_t i = 0; i < n; ++i) {
            for (int k = 0; k < 3; ++k) {
                s.P()->setFromDouble(i, k, points[static_cast<size_t>(3 * i + k)]);
            }
        }
        node.connect(0, &sphere, 0);
        node.connect(1, &sites, 0);
        scale = geo::fracture::measureFracture(*sphere.output());
        buffers.sites.assign(points.begin(), points.end());
        buffers.workSites = buffers.sites;
    }

    // The Voronoi neighbours of every site, sorted.
    void findNeighbours() {
        buffers.neighbours.clear();
        buffers.neighbours.resize(buffers.workSites.size() / 3);
        geo::fracture::runNeighbourPhase(buffers, scale.box, scale.length);
        geo::fracture::tidyNeighbourLists(buffers.neighbours);
    }

    StringsTable strings;
    bench::FixedSource sphere;
    bench::FixedSource sites;
    VoronoiFracture node;
    geo::fracture::FractureScale scale{};
    geo::fracture::CookBuffers buffers;
};

void BM_VoronoiFractureCook(benchmark::State& state) {
    const int32_t key =
        fixtureKey(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    FractureFixture& fx = bench::fixtureFor<FractureFixture>(key);
    std::unique_ptr<tbb::global_control> threads;
    if (state.range(2) != 0) {
        threads = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, 1);
    }
    fx.node.findParm("createinteriorsurfaces")->setNumeric(0, static_cast<double>(state.range(3)));
    for (auto _ : state) {
        try {
            fx.node.cook();
        } catch (const CookError& e) {
            state.SkipWithError(e.message ? e.message : "Cook error");
            break;
        }
        fx.node.releaseCookBuffers();
        benchmark::DoNotOptimize(fx.node.outputGeo(0));
    }
    state.counters["triangles"] = static_cast<double>(fx.sphere.output()->primitiveCount());
}
BENCHMARK(BM_VoronoiFractureCook)
    ->Args({22, 1000, 0, 1})
    ->Args({22, 1000, 1, 1})
    ->Args({22, 10000, 0, 1})
    ->Args({71, 1000, 0, 1})
    ->Args({22, 1000, 0, 0})
    ->Args({22, 10000, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Each site's copy of the sphere clipped by the bisector of each neighbour,
// then all pieces merged; the neighbours are found before timing.
void BM_VoronoiFractureClipLoop(benchmark::State& state) {
    const int32_t key =
        fixtureKey(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    FractureFixture& fx = bench::fixtureFor<FractureFixture>(key);
    fx.findNeighbours();
    std::unique_ptr<tbb::global_control> threads;
    if (state.range(2) != 0) {
        threads = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, 1);
    }
    const geo::Detail& sphere = *fx.sphere.output();
    const double* sites = fx.buffers.sites.data();
    const int64_t siteCount = static_cast<int64_t>(fx.buffers.sites.size() / 3);
    int64_t pieces = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<geo::Detail>> cells(static_cast<size_t>(siteCount));
        tbb::parallel_for(
            tbb::blocked_range<int64_t>(0, siteCount, 1), [&](const tbb::blocked_range<int64_t>& r) {
                geo::clip::ClipScratch scratch;
                for (int64_t i = r.begin(); i < r.end(); ++i) {
                    auto piece = std::make_unique<geo::Detail>(&fx.strings);
                    *piece = sphere;
                    auto next = std::make_unique<geo::Detail>(&fx.strings);
                    const double* p = sites + 3 * i;
                    for (int32_t j : fx.buffers.neighbours[static_cast<size_t>(i)]) {
                        const double* q = sites + 3 * static_cast<int64_t>(j);
                        const double d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
                        const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                        geo::clip::ClipSettings settings;
                        for (int k = 0; k < 3; ++k) {
                            settings.plane.normal[k] = d[k] / l;
                            settings.plane.origin[k] = 0.5 * (p[k] + q[k]);
                        }
                        settings.keep = geo::clip::kKeepBelow;
                        settings.fill = true;
                        geo::clip::computeClipDistances(*piece->P(), settings.plane, 0, scratch.distances);
                        geo::clip::clipGeometry(*next, *piece, nullptr, settings, scratch);
                        piece.swap(next);
                        if (piece->primitiveCount() == 0) {
                            break;
                        }
                    }
                    if (fx.buffers.neighbours[static_cast<size_t>(i)].empty()) {
                        *piece = geo::Detail(&fx.strings);
                    }
                    cells[static_cast<size_t>(i)] = std::move(piece);
                }
            });
        std::vector<const geo::Detail*> sources;
        for (const auto& c : cells) {
            if (c->primitiveCount() > 0) {
                sources.push_back(c.get());
            }
        }
        pieces = static_cast<int64_t>(sources.size());
        geo::Detail merged(&fx.strings);
        geo::merge::mergeDetails(merged, sources.data(), static_cast<int>(sources.size()));
        benchmark::DoNotOptimize(merged.primitiveCount());
    }
    state.counters["triangles"] = static_cast<double>(sphere.primitiveCount());
    state.counters["pieces"] = static_cast<double>(pieces);
}
BENCHMARK(BM_VoronoiFractureClipLoop)
    ->Args({22, 1000, 0})
    ->Args({22, 1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Numbers, names, groups with interior normals, the constraint network and
// the output attributes, run again on a copy of the cooked pieces.
void BM_VoronoiFractureOutputStage(benchmark::State& state) {
    const int32_t key =
        fixtureKey(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    FractureFixture& fx = bench::fixtureFor<FractureFixture>(key);
    fx.node.findParm("createinteriorsurfaces")->setNumeric(0, static_cast<double>(state.range(2)));
    try {
        fx.node.cook();
    } catch (const CookError& e) {
        state.SkipWithError(e.message ? e.message : "Cook error");
        return;
    }
    const geo::Detail& cooked = *fx.node.outputGeo(0);
    OutputSettings settings;
    settings.interiorSurfaces = state.range(2) != 0;
    settings.naming.prefix = "piece";
    TrackedString message;
    for (auto _ : state) {
        state.PauseTiming();
        geo::Detail pieces(&fx.strings);
        pieces = cooked;
        geo::fracture::CookBuffers buffers = *fx.node.cookBuffers();
        geo::Detail network(&fx.strings);
        state.ResumeTiming();
        if (!finishPieces(fx.node.id(), &fx.strings, fx.node.parms(), settings, *fx.sites.output(), buffers,
                          pieces, network, message)) {
            state.SkipWithError(message.c_str());
            break;
        }
        benchmark::DoNotOptimize(network.primitiveCount());
    }
}
BENCHMARK(BM_VoronoiFractureOutputStage)
    ->Args({22, 1000, 1})
    ->Args({22, 1000, 0})
    ->Args({22, 10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The neighbour phase alone: grid, search and tidy lists.
void BM_VoronoiFractureNeighbours(benchmark::State& state) {
    const int32_t key = fixtureKey(22, static_cast<int32_t>(state.range(0)));
    FractureFixture& fx = bench::fixtureFor<FractureFixture>(key);
    std::unique_ptr<tbb::global_control> threads;
    if (state.range(1) != 0) {
        threads = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, 1);
    }
    for (auto _ : state) {
        fx.findNeighbours();
        benchmark::DoNotOptimize(fx.buffers.neighbours.data());
    }
    int64_t links = 0;
    for (const auto& l : fx.buffers.neighbours) {
        links += static_cast<int64_t>(l.size());
    }
    state.counters["mean_neighbours"] =
        static_cast<double>(links) / static_cast<double>(fx.buffers.neighbours.size());
}
BENCHMARK(BM_VoronoiFractureNeighbours)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({10000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace zv
