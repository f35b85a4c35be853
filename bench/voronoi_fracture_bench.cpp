// The Voronoi fracture of a geodesic sphere by points uniform in its ball,
// the neighbour lists given as input 1's edges ("useexisting", computed
// before timing), against a plain loop: every site's copy of the sphere
// clipped in turn by the bisector of each neighbour with the clip routine
// (site side kept, fill on), then all pieces merged.

#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "geo/clip/clip.h"
#include "geo/fracture/convex_cell.h"
#include "geo/generators/sphere.h"
#include "geo/merge/merge_details.h"
#include "sops/fracture/voronoi_fracture.h"

namespace zv {
namespace {

using Site = std::array<double, 3>;

std::vector<Site> sitesInBall(int count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<Site> sites;
    while (static_cast<int>(sites.size()) < count) {
        const Site p{u(rng), u(rng), u(rng)};
        if (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] <= 1.0) {
            sites.push_back(p);
        }
    }
    return sites;
}

// Voronoi neighbours by clipping a box cell with the bisectors of the
// nearest sites first, stopping once no farther site can cut the cell.
std::vector<std::vector<int32_t>> voronoiNeighbours(const std::vector<Site>& sites) {
    std::vector<std::vector<int32_t>> lists(sites.size());
    tbb::parallel_for(tbb::blocked_range<size_t>(0, sites.size()), [&](const tbb::blocked_range<size_t>& r) {
        geo::fracture::ConvexCell cell;
        std::vector<std::pair<double, int32_t>> order;
        for (size_t i = r.begin(); i != r.end(); ++i) {
            const Site& p = sites[i];
            order.clear();
            for (size_t j = 0; j < sites.size(); ++j) {
                if (j != i) {
                    const double d2 = (sites[j][0] - p[0]) * (sites[j][0] - p[0]) +
                                      (sites[j][1] - p[1]) * (sites[j][1] - p[1]) +
                                      (sites[j][2] - p[2]) * (sites[j][2] - p[2]);
                    order.emplace_back(d2, static_cast<int32_t>(j));
                }
            }
            std::sort(order.begin(), order.end());
            const double box[6] = {-1.1, -1.1, -1.1, 1.1, 1.1, 1.1};
            cell.initBox(box);
            for (const auto& [d2, j] : order) {
                double reach = 0;
                for (const geo::fracture::CellPoint& c : cell.points()) {
                    reach = std::max(reach, (c.x - p[0]) * (c.x - p[0]) + (c.y - p[1]) * (c.y - p[1]) +
                                                (c.z - p[2]) * (c.z - p[2]));
                }
                if (d2 > 4 * reach) {
                    break;
                }
                const Site& q = sites[static_cast<size_t>(j)];
                const double len = std::sqrt(d2);
                geo::fracture::CutPlane plane{
                    {(q[0] - p[0]) / len, (q[1] - p[1]) / len, (q[2] - p[2]) / len}, 0, j};
                plane.offset = plane.normal[0] * 0.5 * (p[0] + q[0]) + plane.normal[1] * 0.5 * (p[1] + q[1]) +
                               plane.normal[2] * 0.5 * (p[2] + q[2]);
                cell.clip(plane, 1e-12);
            }
            for (const geo::fracture::CellFace& f : cell.faces()) {
                if (f.neighbour >= 0) {
                    lists[i].push_back(f.neighbour);
                }
            }
            std::sort(lists[i].begin(), lists[i].end());
        }
    });
    return lists;
}

struct FractureFixture {
    explicit FractureFixture(int32_t key)
        : source(&strings), siteSource(&strings), node(3, TrackedString("fracture"), &strings, 0) {
        geo::SphereShape shape;
        shape.type = 0;
        shape.freq = key / 100000;
        geo::SphereBuilder().build(*source.output(), shape, nullptr);
        sites = sitesInBall(key % 100000, 7);
        neighbours = voronoiNeighbours(sites);
        geo::Detail& d = *siteSource.output();
        d.setPointCount(static_cast<int64_t>(sites.size()));
        int64_t edges = 0;
        for (size_t i = 0; i < sites.size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                d.P()->setFromDouble(static_cast<int64_t>(i), k, sites[i][static_cast<size_t>(k)]);
            }
            edges += static_cast<int64_t>(neighbours[i].size());
        }
        d.setVertexAndPrimitiveCounts(2 * edges, edges);
        int64_t e = 0;
        for (size_t i = 0; i < sites.size(); ++i) {
            for (const int32_t j : neighbours[i]) {
                d.setPrimitive(e, 2 * e, 2, false);
                d.setVertexPoint(2 * e, static_cast<int64_t>(i));
                d.setVertexPoint(2 * e + 1, j);
                ++e;
            }
        }
        node.connect(0, &source, 0);
        node.connect(1, &siteSource, 0);
        node.findParm("triangulation")->setNumeric(0, 3);
    }

    StringsTable strings;
    bench::FixedSource source;
    bench::FixedSource siteSource;
    VoronoiFracture node;
    std::vector<Site> sites;
    std::vector<std::vector<int32_t>> neighbours;
};

int32_t keyOf(const benchmark::State& state) {
    return static_cast<int32_t>(state.range(0) * 100000 + state.range(1));
}

void BM_VoronoiFractureCook(benchmark::State& state) {
    FractureFixture& fx = bench::fixtureFor<FractureFixture>(keyOf(state));
    const int threads = static_cast<int>(state.range(2));
    tbb::global_control limit(
        tbb::global_control::max_allowed_parallelism,
        threads > 0 ? static_cast<size_t>(threads) : tbb::this_task_arena::max_concurrency());
    for (auto _ : state) {
        fx.node.cook();
        benchmark::DoNotOptimize(fx.node.outputGeo(0));
    }
    const geo::Detail& out = *fx.node.outputGeo(0);
    state.counters["triangles"] = static_cast<double>(fx.source.output()->primitiveCount());
    state.counters["out_polygons"] = static_cast<double>(out.primitiveCount());
    std::vector<int32_t> cells(fx.node.cookBuffers()->primitiveCells.begin(),
                               fx.node.cookBuffers()->primitiveCells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    state.counters["pieces"] = static_cast<double>(cells.size());
}
BENCHMARK(BM_VoronoiFractureCook)
    ->Args({22, 1000, 0})
    ->Args({22, 1000, 1})
    ->Args({22, 10000, 0})
    ->Args({71, 1000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_VoronoiFractureClipLoop(benchmark::State& state) {
    FractureFixture& fx = bench::fixtureFor<FractureFixture>(keyOf(state));
    const geo::Detail& sphere = *fx.source.output();
    for (auto _ : state) {
        std::vector<std::unique_ptr<geo::Detail>> pieces;
        for (size_t i = 0; i < fx.sites.size(); ++i) {
            pieces.push_back(std::make_unique<geo::Detail>(&fx.strings));
        }
        tbb::enumerable_thread_specific<geo::clip::ClipScratch> scratches;
        tbb::parallel_for(
            tbb::blocked_range<size_t>(0, fx.sites.size(), 1), [&](const tbb::blocked_range<size_t>& r) {
                // Isolated: the clip's own parallel loops must not start
                // another site on this thread's scratch.
                tbb::this_task_arena::isolate([&] {
                    geo::clip::ClipScratch& s = scratches.local();
                    geo::Detail next(&fx.strings);
                    for (size_t i = r.begin(); i != r.end(); ++i) {
                        geo::Detail& piece = *pieces[i];
                        piece = sphere;
                        const Site& p = fx.sites[i];
                        for (const int32_t j : fx.neighbours[i]) {
                            if (piece.primitiveCount() == 0) {
                                break;
                            }
                            const Site& q = fx.sites[static_cast<size_t>(j)];
                            geo::clip::ClipSettings settings;
                            const double len =
                                std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) +
                                          (q[2] - p[2]) * (q[2] - p[2]));
                            for (int k = 0; k < 3; ++k) {
                                settings.plane.normal[k] =
                                    (q[static_cast<size_t>(k)] - p[static_cast<size_t>(k)]) / len;
                                settings.plane.origin[k] =
                                    0.5 * (p[static_cast<size_t>(k)] + q[static_cast<size_t>(k)]);
                            }
                            settings.keep = geo::clip::kKeepBelow;
                            settings.fill = true;
                            geo::clip::computeClipDistances(*piece.P(), settings.plane, 0, s.distances);
                            geo::clip::clipGeometry(next, piece, nullptr, settings, s);
                            piece = std::move(next);
                            next = geo::Detail(&fx.strings);
                        }
                    }
                });
            });
        std::vector<const geo::Detail*> sources;
        for (const auto& piece : pieces) {
            sources.push_back(piece.get());
        }
        geo::Detail merged(&fx.strings);
        mergeDetails(merged, sources.data(), static_cast<int>(sources.size()));
        benchmark::DoNotOptimize(merged.primitiveCount());
        int64_t nonEmpty = 0;
        for (const auto& piece : pieces) {
            nonEmpty += piece->primitiveCount() > 0 ? 1 : 0;
        }
        state.counters["pieces"] = static_cast<double>(nonEmpty);
        state.counters["out_polygons"] = static_cast<double>(merged.primitiveCount());
    }
}
BENCHMARK(BM_VoronoiFractureClipLoop)->Args({22, 1000})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
