// The per-cell phase of the Voronoi fracture alone: a geodesic sphere cut
// into the cells of seeded points uniform in its ball, the neighbours found
// and the input prepared before timing; and the neighbour phase alone, over
// sites filling the ball or lying on its surface.

#include <benchmark/benchmark.h>

#include <tbb/global_control.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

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

// Everything the cell phase reads is built here, ahead of the timed loop. The order matters: the
// scale is measured from the finished sphere, and the neighbour search needs both that scale and
// the sites.
struct CellFixture {
    explicit CellFixture(int32_t sites) : sphere(&strings) {
        geo::generators::SphereShape shape;
        shape.type = 0;
        shape.freq = 22;
        geo::generators::SphereBuilder().build(sphere, shape, nullptr);
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> u(-1, 1);
        // Rejection sampling: draws in the cube are kept if they fall in the unit ball, about 52
        // in 100. Each site takes three values, so 1000 sites end the loop at 3000.
        while (buffers.sites.size() < 3 * static_cast<size_t>(sites)) {
            const double x = u(rng);
            const double y = u(rng);
            const double z = u(rng);
            if (x * x + y * y + z * z <= 1) {
                buffers.sites.insert(buffers.sites.end(), {x, y, z});
            }
        }
        // The neighbour search works from workSites, while the cell phase is later given sites;
        // both must hold the same points in the same order, as the lists refer to sites by index.
        buffers.workSites = buffers.sites;
        scale = geo::fracture::measureFracture(sphere);
        // One list per site must exist before the search. This size also tells the benchmark which
        // site count the fixture was built for.
        buffers.neighbours.resize(static_cast<size_t>(sites));
        geo::fracture::runNeighbourPhase(buffers, scale.box, scale.length);
        geo::fracture::tidyNeighbourLists(buffers.neighbours);
        geo::fracture::prepareInput(sphere, prepared);
    }

    // Declared ahead of the sphere, which takes its address, so the table is constructed first and
    // destroyed last.
    StringsTable strings;
    geo::Detail sphere;
    geo::fracture::FractureScale scale{};
    geo::fracture::CookBuffers buffers;
    geo::fracture::PreparedInput prepared;
};

// Arguments: site count, one thread (1) or all (0), interior faces.
void BM_VoronoiCellPhase(benchmark::State& state) {
    // Kept between calls, since the library may run this function several times while it settles
    // on an iteration count. It is rebuilt only when the site count changes.
    static std::unique_ptr<CellFixture> fx;
    const auto sites = static_cast<int32_t>(state.range(0));
    if (!fx || fx->buffers.neighbours.size() != static_cast<size_t>(sites)) {
        // Frees the old fixture before building the new one, so that two never occupy memory
        // together.
        fx.reset();
        fx = std::make_unique<CellFixture>(sites);
    }
    // The limit holds as long as this object lives. It is set after the fixture is built, so only
    // the measured work is held to one thread; a null pointer leaves the default parallelism.
    std::unique_ptr<tbb::global_control> threads;
    if (state.range(1) != 0) {
        threads = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, 1);
    }
    const geo::fracture::CellInputs in = geo::fracture::makeCellInputs(
        fx->sphere, fx->prepared, fx->scale, fx->buffers.sites.data(), 0, state.range(2) != 0);
    // Each of the three limits is 2147483647, the largest int32 value, held in 64 bits.
    constexpr int64_t kMost = std::numeric_limits<int32_t>::max();
    const geo::fracture::OutputLimits limits{kMost, kMost, kMost};
    for (auto _ : state) {
        geo::fracture::buildCellPieces(fx->buffers.neighbours, in, limits, fx->buffers.cells);
        benchmark::DoNotOptimize(fx->buffers.cells.data());
    }
}
// Wall time is reported because the work may run on worker threads, which the calling thread's CPU
// time would miss.
BENCHMARK(BM_VoronoiCellPhase)
    ->Args({1000, 0, 1})
    ->Args({1000, 1, 1})
    ->Args({1000, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Sites scattered over the triangles of a geodesic sphere, by area.
void surfaceSites(int32_t sites, std::mt19937& rng, TrackedVector<double>& out) {
    StringsTable strings;
    geo::Detail sphere(&strings);
    geo::generators::SphereShape shape;
    shape.type = 0;
    shape.freq = 10;
    geo::generators::SphereBuilder().build(sphere, shape, nullptr);
    std::vector<std::array<double, 9>> triangles;
    std::vector<double> areas;
    for (int64_t p = 0; p < sphere.primitiveCount(); ++p) {
        const geo::PrimitiveInfo info = sphere.primitiveInfo(p);
        // Goes from the k-th vertex of the primitive to its point, then reads coordinate c of that
        // point's position.
        const auto corner = [&](int64_t k, int c) {
            return sphere.P()->getAsDouble(sphere.vertexPoint.get(info.start + k, 0), c);
        };
        // Splits the polygon into a fan around its first vertex: four vertices give (0, 1, 2) and
        // (0, 2, 3), and fewer than three give nothing.
        for (int64_t k = 1; k + 1 < info.vertexCount; ++k) {
            std::array<double, 9> t{};
            for (int c = 0; c < 3; ++c) {
                t[c] = corner(0, c);
                t[3 + c] = corner(k, c);
                t[6 + c] = corner(k + 1, c);
            }
            const double e[2][3] = {{t[3] - t[0], t[4] - t[1], t[5] - t[2]},
                                    {t[6] - t[0], t[7] - t[1], t[8] - t[2]}};
            const double n[3] = {e[0][1] * e[1][2] - e[0][2] * e[1][1], e[0][2] * e[1][0] - e[0][0] * e[1][2],
                                 e[0][0] * e[1][1] - e[0][1] * e[1][0]};
            triangles.push_back(t);
            // The cross product's length is twice the area. The factor can stay, since
            // discrete_distribution only uses the weights relative to their sum.
            areas.push_back(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]));
        }
    }
    std::discrete_distribution<size_t> pick(areas.begin(), areas.end());
    std::uniform_real_distribution<double> u(0, 1);
    for (int32_t i = 0; i < sites; ++i) {
        const std::array<double, 9>& t = triangles[pick(rng)];
        double a = u(rng);
        double b = u(rng);
        // Folds the far half of the parallelogram back onto the triangle, so the density stays
        // even: 0.8 and 0.7 become 0.2 and 0.3.
        if (a + b > 1) {
            a = 1 - a;
            b = 1 - b;
        }
        for (int c = 0; c < 3; ++c) {
            out.push_back(t[c] + a * (t[3 + c] - t[c]) + b * (t[6 + c] - t[c]));
        }
    }
}

// Arguments: site count, sites on a faceted sphere (1) or in its ball (0).
void BM_VoronoiNeighbourPhase(benchmark::State& state) {
    const auto sites = static_cast<int32_t>(state.range(0));
    std::mt19937 rng(9);
    geo::fracture::CookBuffers buffers;
    if (state.range(1) != 0) {
        surfaceSites(sites, rng, buffers.workSites);
    } else {
        std::uniform_real_distribution<double> u(-1, 1);
        while (buffers.workSites.size() < 3 * static_cast<size_t>(sites)) {
            const double x = u(rng);
            const double y = u(rng);
            const double z = u(rng);
            if (x * x + y * y + z * z <= 1) {
                buffers.workSites.insert(buffers.workSites.end(), {x, y, z});
            }
        }
    }
    // The cube around the unit ball is given directly instead of being measured; the length passed
    // below is its diagonal, 2 * sqrt(3), about 3.46.
    const double box[6] = {-1, -1, -1, 1, 1, 1};
    for (auto _ : state) {
        // Every iteration starts from empty lists, and this reset is timed. The lists are not
        // tidied afterwards, unlike in the fixture above.
        buffers.neighbours.assign(static_cast<size_t>(sites), {});
        geo::fracture::runNeighbourPhase(buffers, box, 2 * std::sqrt(3.0));
        benchmark::DoNotOptimize(buffers.neighbours.data());
    }
}
BENCHMARK(BM_VoronoiNeighbourPhase)
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace zv
