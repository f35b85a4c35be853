// The per-cell phase of the Voronoi fracture alone: a geodesic sphere cut
// into the cells of seeded points uniform in its ball, the neighbours found
// and the input prepared before timing; and the neighbour phase alone, over
// sites filling the ball or lying on its surface.

#include <benchmark/benchmark.h>

#include <tbb/global_control.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/fracture/cell_build.h"
#include "geo/fracture/cell_phase.h"
#include "geo/fracture/cook_buffers.h"
#include "geo/fracture/fracture_scale.h"
#include "geo/fracture/input_preparation.h"
#include "geo/fracture/neighbour_phase.h"
#include "geo/fracture/site_links.h"
#include "geo/generators/sphere.h"

namespace zv {
namespace {

struct CellFixture {
    explicit CellFixture(int32_t sites) : sphere(&strings) {
        geo::SphereShape shape;
        shape.type = 0;
        shape.freq = 22;
        geo::SphereBuilder().build(sphere, shape, nullptr);
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> u(-1, 1);
        while (buffers.sites.size() < 3 * static_cast<size_t>(sites)) {
            const double x = u(rng);
            const double y = u(rng);
            const double z = u(rng);
            if (x * x + y * y + z * z <= 1) {
                buffers.sites.insert(buffers.sites.end(), {x, y, z});
            }
        }
        buffers.workSites = buffers.sites;
        scale = geo::fracture::measureFracture(sphere);
        buffers.neighbours.resize(static_cast<size_t>(sites));
        geo::fracture::runNeighbourPhase(buffers, scale.box, scale.length);
        geo::fracture::tidyNeighbourLists(buffers.neighbours);
        geo::fracture::prepareInput(sphere, prepared);
    }

    StringsTable strings;
    geo::Detail sphere;
    geo::fracture::FractureScale scale{};
    geo::fracture::CookBuffers buffers;
    geo::fracture::PreparedInput prepared;
};

// Arguments: site count, one thread (1) or all (0), interior faces.
void BM_VoronoiCellPhase(benchmark::State& state) {
    static std::unique_ptr<CellFixture> fx;
    const auto sites = static_cast<int32_t>(state.range(0));
    if (!fx || fx->buffers.neighbours.size() != static_cast<size_t>(sites)) {
        fx.reset();
        fx = std::make_unique<CellFixture>(sites);
    }
    std::unique_ptr<tbb::global_control> threads;
    if (state.range(1) != 0) {
        threads = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, 1);
    }
    const geo::fracture::CellInputs in = geo::fracture::makeCellInputs(
        fx->sphere, fx->prepared, fx->scale, fx->buffers.sites.data(), 0, state.range(2) != 0);
    constexpr int64_t kMost = std::numeric_limits<int32_t>::max();
    const geo::fracture::OutputLimits limits{kMost, kMost, kMost};
    for (auto _ : state) {
        geo::fracture::buildCellPieces(fx->buffers.neighbours, in, limits, fx->buffers.cells);
        benchmark::DoNotOptimize(fx->buffers.cells.data());
    }
}
BENCHMARK(BM_VoronoiCellPhase)
    ->Args({1000, 0, 1})
    ->Args({1000, 1, 1})
    ->Args({1000, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Arguments: site count, sites on the sphere (1) or in its ball (0).
void BM_VoronoiNeighbourPhase(benchmark::State& state) {
    const auto sites = static_cast<int32_t>(state.range(0));
    const bool surface = state.range(1) != 0;
    std::mt19937 rng(9);
    std::normal_distribution<double> g;
    std::uniform_real_distribution<double> u(0, 1);
    geo::fracture::CookBuffers buffers;
    for (int32_t i = 0; i < sites; ++i) {
        const double d[3] = {g(rng), g(rng), g(rng)};
        const double r =
            (surface ? 1 : std::cbrt(u(rng))) / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        buffers.workSites.insert(buffers.workSites.end(), {d[0] * r, d[1] * r, d[2] * r});
    }
    const double box[6] = {-1, -1, -1, 1, 1, 1};
    for (auto _ : state) {
        buffers.neighbours.assign(static_cast<size_t>(sites), {});
        geo::fracture::runNeighbourPhase(buffers, box, 2 * std::sqrt(3.0));
        benchmark::DoNotOptimize(buffers.neighbours.data());
    }
}
BENCHMARK(BM_VoronoiNeighbourPhase)
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace zv
