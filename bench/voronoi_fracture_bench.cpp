// The Voronoi fracture of a geodesic sphere by seeded points uniform in its
// ball or on its surface: the cook, against a plain loop that clips each site's copy of the
// sphere by the bisector of each of its neighbours with the plane clip (fill
// on, the site's side kept) and merges the pieces; the neighbour phase
// alone; and the output stage alone on the cooked pieces.

#include <benchmark/benchmark.h>

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>

#include <algorithm>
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
#include "geo/fracture/fracture_output.h"
#include "geo/fracture/fracture_scale.h"
#include "geo/fracture/neighbour_phase.h"
#include "geo/fracture/site_links.h"
#include "geo/generators/sphere.h"
#include "geo/merge/merge_details.h"
#include "sops/fracture/voronoi_fracture.h"

namespace zv {
namespace {

// Triangles 20 f^2 ("freq" f), the sites' layout and their count (below a
// million) packed in one key.
enum SiteLayout : int32_t { kInBall = 0, kOnSurface = 1 };

// Frequency 22 with 20000 surface sites gives 221020000. A site count of a million or more would
// carry into the layout digit, and a frequency above 214 would overflow int32.
int32_t fixtureKey(int32_t freq, int32_t sites, SiteLayout layout = kInBall) {
    return freq * 10000000 + layout * 1000000 + sites;
}

// Returns three values per point, in x, y, z order. The generator is local, so the same count and
// seed give the same points on every call.
std::vector<double> pointsInBall(int32_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<double> points;
    // Tests the size before each draw, so rejected draws simply cost another round; n points end
    // the loop at exactly 3n values.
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

// Points uniform over the area of the triangles of surface.
std::vector<double> pointsOnSurface(const geo::Detail& surface, int32_t n, unsigned seed) {
    // Corners holds nine values per triangle and areaSums one, both in primitive order, so one
    // index serves both. Only the first three vertices of a primitive are read: the surface must
    // consist of triangles.
    std::vector<double> corners;
    std::vector<double> areaSums;
    double total = 0;
    for (int64_t t = 0; t < surface.primitiveCount(); ++t) {
        const geo::PrimitiveInfo info = surface.primitiveInfo(t);
        double c[9];
        for (int v = 0; v < 3; ++v) {
            const int64_t point = surface.vertexPoint.get(info.start + v, 0);
            for (int k = 0; k < 3; ++k) {
                c[3 * v + k] = surface.P()->getAsDouble(point, k);
            }
        }
        const double a[3] = {c[3] - c[0], c[4] - c[1], c[5] - c[2]};
        const double b[3] = {c[6] - c[0], c[7] - c[1], c[8] - c[2]};
        const double x = a[1] * b[2] - a[2] * b[1];
        const double y = a[2] * b[0] - a[0] * b[2];
        const double z = a[0] * b[1] - a[1] * b[0];
        // Entry t is the area of triangles 0 to t together. Areas are never negative, so the sums
        // never fall, which the binary search below relies on.
        total += 0.5 * std::sqrt(x * x + y * y + z * z);
        areaSums.push_back(total);
        corners.insert(corners.end(), c, c + 9);
    }
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<double> points;
    for (int32_t i = 0; i < n; ++i) {
        // Picks a triangle with probability proportional to its area. With areas 1 and 3 the sums
        // are 1 and 4: a draw of 0.2 becomes 0.8 and finds triangle 0, a draw of 0.5 becomes 2 and
        // finds triangle 1.
        const auto t = static_cast<size_t>(
            std::lower_bound(areaSums.begin(), areaSums.end(), u(rng) * total) - areaSums.begin());
        // The clamp holds the index to the last triangle if the search runs off the end.
        const double* c = &corners[9 * std::min(t, areaSums.size() - 1)];
        double s = u(rng);
        double r = u(rng);
        // Without this fold half of the points would land outside the triangle, in the other half
        // of the parallelogram. For example, 0.9 and 0.4 become 0.1 and 0.6, whose sum is below 1.
        if (s + r > 1) {
            s = 1 - s;
            r = 1 - r;
        }
        for (int k = 0; k < 3; ++k) {
            points.push_back(c[k] + s * (c[3 + k] - c[k]) + r * (c[6 + k] - c[k]));
        }
    }
    return points;
}

// Holds a node wired to its two inputs, plus separate buffers for running the neighbour phase
// without the node. The sphere is built first, because the surface layout samples its triangles
// and the scale is measured from it.
struct FractureFixture {
    explicit FractureFixture(int32_t key)
        : sphere(&strings), sites(&strings), node(3, TrackedString("voronoifracture1"), &strings, 0) {
        geo::generators::SphereShape shape;
        shape.type = 0;
        // Reverses fixtureKey by integer division: 221020000 gives frequency 22 here, count 20000
        // from the remainder below, and layout 1 from 221 % 10.
        shape.freq = key / 10000000;
        geo::generators::SphereBuilder().build(*sphere.output(), shape, nullptr);
        const int32_t count = key % 1000000;
        // Both layouts use the same seed, so a key always describes the same set of sites.
        const std::vector<double> points = key / 1000000 % 10 == kOnSurface
                                               ? pointsOnSurface(*sphere.output(), count, 5)
                                               : pointsInBall(count, 5);
        geo::Detail& s = *sites.output();
        const int64_t n = static_cast<int64_t>(points.size() / 3);
        // The points must exist before their positions can be written.
        s.setPointCount(n);
        for (int64_t i = 0; i < n; ++i) {
            for (int k = 0; k < 3; ++k) {
                s.P()->setFromDouble(i, k, points[static_cast<size_t>(3 * i + k)]);
            }
        }
        // Input 0 is the geometry to break and input 1 the sites. Both are members declared ahead
        // of the node, so they are destroyed after it.
        node.connect(0, &sphere, 0);
        node.connect(1, &sites, 0);
        scale = geo::fracture::measureFracture(*sphere.output());
        // The buffers take the generated doubles directly rather than reading them back from the
        // sites' position attribute.
        buffers.sites.assign(points.begin(), points.end());
        buffers.workSites = buffers.sites;
    }

    // The Voronoi neighbours of every site, sorted.
    void findNeighbours() {
        // Clearing first matters on repeated calls: with an unchanged site count, resize alone
        // would leave the previous lists in place.
        buffers.neighbours.clear();
        buffers.neighbours.resize(buffers.workSites.size() / 3);
        geo::fracture::runNeighbourPhase(buffers, scale.box, scale.length);
        geo::fracture::tidyNeighbourLists(buffers.neighbours);
    }

    // The sphere, the sites and the node are all given this table's address, so it has to be the
    // first member, destroyed after them.
    StringsTable strings;
    bench::FixedSource sphere;
    bench::FixedSource sites;
    VoronoiFracture node;
    geo::fracture::FractureScale scale{};
    // Serves the clip loop and the neighbour measurements. The output stage copies the node's own
    // buffers instead.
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
    // The fixture is held by reference and may outlive this run, so the switch is set each time
    // rather than left at whatever the node holds.
    fx.node.findParm("createinteriorsurfaces")->setNumeric(0, static_cast<double>(state.range(3)));
    for (auto _ : state) {
        try {
            fx.node.cook();
        } catch (const CookError& e) {
            // SkipWithError only marks the run as failed and does not leave the loop, hence the
            // break. The message may be null, so a fixed text stands in.
            state.SkipWithError(e.message ? e.message : "Cook error");
            break;
        }
        // Runs inside the timed loop, so the release counts towards each cook's time.
        fx.node.releaseCookBuffers();
        benchmark::DoNotOptimize(fx.node.outputGeo(0));
    }
    // Frequency 22 gives 20 * 22 * 22 = 9680 triangles, and 71 gives 100820.
    state.counters["triangles"] = static_cast<double>(fx.sphere.output()->primitiveCount());
}
// The arguments are sphere frequency, site count, one thread (1) or all (0), and interior faces on
// or off.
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
    // Comes before the thread limit, so the one-thread setting affects only the clipping and
    // merging.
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
        // One slot per site, allocated up front: each task writes only the slots of its own range,
        // so the vector needs no lock.
        std::vector<std::unique_ptr<geo::Detail>> cells(static_cast<size_t>(siteCount));
        tbb::parallel_for(
            tbb::blocked_range<int64_t>(0, siteCount, 1), [&](const tbb::blocked_range<int64_t>& r) {
                // One scratch object per range, reused for all clips in it and never shared
                // between tasks.
                geo::clip::ClipScratch scratch;
                for (int64_t i = r.begin(); i < r.end(); ++i) {
                    auto piece = std::make_unique<geo::Detail>(&fx.strings);
                    *piece = sphere;
                    // Clipping reads one detail and writes the other. The swap then makes the
                    // result the next input and frees the former input to take the next output.
                    auto next = std::make_unique<geo::Detail>(&fx.strings);
                    const double* p = sites + 3 * i;
                    for (int32_t j : fx.buffers.neighbours[static_cast<size_t>(i)]) {
                        const double* q = sites + 3 * static_cast<int64_t>(j);
                        const double d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
                        const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                        geo::clip::ClipSettings settings;
                        for (int k = 0; k < 3; ++k) {
                            // The normal points from the site to its neighbour, so the part below
                            // the plane is the site's side. For sites at x = 0 and x = 2 the plane
                            // passes through x = 1 and the piece keeps x below 1.
                            settings.plane.normal[k] = d[k] / l;
                            settings.plane.origin[k] = 0.5 * (p[k] + q[k]);
                        }
                        settings.keep = geo::clip::kKeepBelow;
                        settings.fill = true;
                        geo::clip::computeClipDistances(*piece->P(), settings.plane, 0, scratch.distances);
                        geo::clip::clipGeometry(*next, *piece, nullptr, settings, scratch);
                        piece.swap(next);
                        // Further planes can only remove material, so once nothing is left the
                        // remaining neighbours are skipped.
                        if (piece->primitiveCount() == 0) {
                            break;
                        }
                    }
                    // With no neighbours no plane was applied and the piece is still the whole
                    // sphere. It is replaced by an empty detail, which the merge then leaves out.
                    if (fx.buffers.neighbours[static_cast<size_t>(i)].empty()) {
                        *piece = geo::Detail(&fx.strings);
                    }
                    cells[static_cast<size_t>(i)] = std::move(piece);
                }
            });
        // Gathered in site order after the parallel loop, so the merge order does not depend on
        // which task finished first. The pointers are borrowed from cells, which lives until the
        // iteration ends.
        std::vector<const geo::Detail*> sources;
        for (const auto& c : cells) {
            if (c->primitiveCount() > 0) {
                sources.push_back(c.get());
            }
        }
        // Counts cells that kept some geometry, so it can be lower than the site count. The value
        // of the last iteration is reported.
        pieces = static_cast<int64_t>(sources.size());
        // The merged detail and all cells are destroyed at the end of the loop body, so freeing
        // them is part of the measured time.
        geo::Detail merged(&fx.strings);
        mergeDetails(merged, sources.data(), static_cast<int>(sources.size()));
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
        // One cook ahead of timing supplies the input. Its buffers are not released here, because
        // every iteration copies them.
        fx.node.cook();
    } catch (const CookError& e) {
        state.SkipWithError(e.message ? e.message : "Cook error");
        return;
    }
    const geo::Detail& cooked = *fx.node.outputGeo(0);
    geo::fracture::OutputSettings settings;
    // Has to agree with the switch the node was cooked with, so both come from the same argument.
    settings.interiorSurfaces = state.range(2) != 0;
    settings.namePrefix = "piece";
    settings.groups.interiorName = "inside";
    settings.groups.exteriorName = "outside";
    TrackedString message;
    for (auto _ : state) {
        // The stage works on the pieces and buffers it is given, so each iteration gets new copies
        // and an empty network, made with the clock stopped. Their destruction at the end of the
        // body falls within the timing.
        state.PauseTiming();
        geo::Detail pieces(&fx.strings);
        pieces = cooked;
        geo::fracture::CookBuffers buffers = *fx.node.cookBuffers();
        geo::Detail network(&fx.strings);
        state.ResumeTiming();
        // A false result comes with its reason in message; the run is then marked as failed and
        // the loop left.
        if (!geo::fracture::finishPieces(&fx.strings, settings, *fx.sites.output(), buffers, pieces, network,
                                         message)) {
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

// The cook and the neighbour phase alone for many sites in the ball or on
// the sphere's surface, where every cell reaches the centre.
void BM_VoronoiFractureSiteLayout(benchmark::State& state) {
    // The layout travels as a plain integer argument, so the enum values 0 and 1 are part of the
    // registration below.
    const auto layout = static_cast<SiteLayout>(state.range(1));
    FractureFixture& fx =
        bench::fixtureFor<FractureFixture>(fixtureKey(22, static_cast<int32_t>(state.range(0)), layout));
    // Chooses between two measurements on the same fixture: the search with tidied lists, or the
    // whole cook including the release of its buffers. No thread limit is set for either.
    const bool neighboursOnly = state.range(2) != 0;
    for (auto _ : state) {
        if (neighboursOnly) {
            fx.findNeighbours();
            benchmark::DoNotOptimize(fx.buffers.neighbours.data());
            continue;
        }
        try {
            fx.node.cook();
        } catch (const CookError& e) {
            state.SkipWithError(e.message ? e.message : "Cook error");
            break;
        }
        fx.node.releaseCookBuffers();
        benchmark::DoNotOptimize(fx.node.outputGeo(0));
    }
    if (neighboursOnly) {
        // 32 bits of the lists' hash, which a double holds exactly: the same
        // lists from one build to the next.
        uint64_t hash = 14695981039346656037ull;
        // Takes in every index in list order, so a changed, missing or reordered neighbour is
        // expected to alter the result. It runs after the loop, untimed, on the last iteration's
        // lists.
        for (const auto& l : fx.buffers.neighbours) {
            for (const int32_t j : l) {
                hash = (hash ^ static_cast<uint64_t>(j)) * 1099511628211ull;
            }
            // Marks the end of each list, so that {1}, {2} and {1, 2}, {} feed in different
            // sequences. No index can equal the marker, which is above the int32 range.
            hash = (hash ^ 0xffffffffull) * 1099511628211ull;
        }
        state.counters["lists_hash"] = static_cast<double>(hash >> 32);
    }
}
// The product of the three value sets gives eight runs, each count in both layouts and both modes.
BENCHMARK(BM_VoronoiFractureSiteLayout)
    ->ArgNames({"sites", "surface", "neighbours_only"})
    ->ArgsProduct({{20000, 100000}, {kInBall, kOnSurface}, {0, 1}})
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
        // Resetting the lists and tidying them are timed along with the search.
        fx.findNeighbours();
        benchmark::DoNotOptimize(fx.buffers.neighbours.data());
    }
    // A pair of sites that list each other counts twice, once from each side, so the quotient
    // below is the average list length and not the number of pairs per site.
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
