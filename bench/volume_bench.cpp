// The distance field of a closed sphere against plain band distances from
// the face hierarchy; the field's growth from 100k to 1M triangles; and a
// sparse and a dense fill cook split into triangulation, field, generation
// and output, at two separations.

#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "core/detail.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "geo/bvh/face_bvh.h"
#include "geo/volume/field.h"
#include "geo/volume/point_positions.h"
#include "geo/volume/sdf.h"
#include "geo/volume/sparse_cells.h"
#include "geo/volume/triangle_soup.h"
#include "nodes/params/parm.h"
#include "sops/points/points_from_volume.h"

namespace zv {
namespace {

namespace vol = geo::volume;

// A closed latitude-longitude sphere of radius 1 and 2 x rings x rings
// triangles (the pole rings fold to points).
void fillSphere(geo::Detail& d, int rings) {
    // Half as many rows as columns, because latitude spans pi and longitude 2 pi, which keeps the
    // angular steps equal.
    const int columns = rings;
    const int rows = rings / 2;
    // One more ring of points than rows of faces, as both poles have a ring of their own. All
    // points of a pole ring share one position but keep separate numbers.
    const int64_t points = int64_t{rows + 1} * columns;
    d.setPointCount(points);
    for (int r = 0; r <= rows; ++r) {
        const double theta = std::numbers::pi * r / rows;
        for (int c = 0; c < columns; ++c) {
            const double phi = 2 * std::numbers::pi * c / columns;
            const int64_t p = int64_t{r} * columns + c;
            d.P()->setFromDouble(p, 0, std::sin(theta) * std::cos(phi));
            d.P()->setFromDouble(p, 1, std::cos(theta));
            d.P()->setFromDouble(p, 2, std::sin(theta) * std::sin(phi));
        }
    }
    // Two triangles per cell: 316 rings give 2 * 158 * 316 = 99,856, and 1000 rings give
    // 1,000,000.
    const int64_t triangles = int64_t{2} * rows * columns;
    d.setVertexAndPrimitiveCounts(3 * triangles, triangles);
    int64_t t = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int64_t a = int64_t{r} * columns + c;
            // The modulo joins the last column to the first, so the sphere closes without doubled
            // points along a seam. With 316 columns, the last cell of row 0 has a = 315 and b = 0,
            // and its triangles are 315 0 316 and 315 316 631.
            const int64_t b = int64_t{r} * columns + (c + 1) % columns;
            const int64_t corners[2][3] = {{a, b, b + columns}, {a, b + columns, a + columns}};
            for (const auto& tri : corners) {
                for (int k = 0; k < 3; ++k) {
                    d.setVertexPoint(3 * t + k, tri[k]);
                }
                d.setPrimitive(t, 3 * t, 3, true);
                ++t;
            }
        }
    }
}

// Rings for about 100k and 1M triangles.
int ringsFor(int64_t triangles) {
    return triangles >= 1000000 ? 1000 : 316;
}

struct Sphere {
    explicit Sphere(int32_t triangles) : source(&strings) {
        fillSphere(*source.output(), ringsFor(triangles));
        // Leaves the triangles in voxel units, so at a separation of 0.02 the sphere of radius 1
        // is 50 voxels in radius.
        vol::buildTriangleSoup(*source.output(), kSep, soup);
        // Kept apart from soup, so that each build can be handed its own copy of the same
        // triangles.
        copy = soup.staging;
    }
    static constexpr double kSep = 0.02;
    StringsTable strings;
    bench::FixedSource source;
    vol::Sdf soup;
    TrackedVector<vol::Tri> copy;
};

// Goes through fixtureFor, so the benchmarks ask for a sphere by its triangle count and do not
// build one themselves.
Sphere& sphere(int64_t triangles) {
    return bench::fixtureFor<Sphere>(static_cast<int32_t>(triangles));
}

// Runs body on that many threads, on all of them for 0.
template <class Body>
void onThreads(int64_t threads, Body&& body) {
    // For 0 the body runs in the caller's arena with whatever threads that has. Otherwise a
    // temporary arena caps the parallel work inside it, with the calling thread as one of its
    // slots.
    if (threads <= 0) {
        body();
    } else {
        tbb::task_arena(static_cast<int>(threads)).execute(body);
    }
}

// range(0): triangles; range(1): threads, 0 for all.
void BM_SdfBuild(benchmark::State& state) {
    Sphere& s = sphere(state.range(0));
    vol::Sdf sdf;
    for (auto _ : state) {
        // The build gets a fresh vector in each pass, and the pause keeps the copying of up to a
        // million triangles out of the result.
        state.PauseTiming();
        TrackedVector<vol::Tri> tris = s.copy;
        state.ResumeTiming();
        onThreads(state.range(1), [&] { sdf.build(tris, 3, 3, Sphere::kSep); });
    }
    state.counters["triangles"] = static_cast<double>(s.copy.size());
    // A brick holds 8 x 8 x 8 = 512 values, so this is the number of bricks that have values.
    state.counters["bricks"] = static_cast<double>(sdf.values.size() / 512);
}
BENCHMARK(BM_SdfBuild)
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The face hierarchy over the same triangles in voxel units.
struct Hierarchy {
    // Three points of its own for each triangle, nothing shared. starts has one entry more than
    // ids: triangle f covers points starts[f] up to starts[f + 1], so two triangles give 0, 3, 6.
    geo::FaceBvh::Points points;
    geo::FaceBvh::Ints starts;
    geo::FaceBvh::Ints ids;
    geo::FaceBvh bvh;

    explicit Hierarchy(const TrackedVector<vol::Tri>& tris) {
        for (const vol::Tri& t : tris) {
            starts.push_back(static_cast<int>(points.size()));
            for (const math::Vec3d& c : {t.a, t.b, t.c}) {
                points.push_back({static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)});
            }
            ids.push_back(static_cast<int>(ids.size()));
        }
        starts.push_back(static_cast<int>(points.size()));
    }
};

void BM_FaceBvhBuild(benchmark::State& state) {
    Sphere& s = sphere(state.range(0));
    // The input arrays are filled once before timing; the loop rebuilds the same bvh from them.
    Hierarchy h(s.copy);
    for (auto _ : state) {
        onThreads(state.range(1), [&] { h.bvh.build(h.points, h.starts, h.ids); });
    }
}
BENCHMARK(BM_FaceBvhBuild)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Unsigned nearest-face distances of every voxel of the field's valued
// bricks, the hierarchy built once outside the loop.
void BM_BandNearestBaseline(benchmark::State& state) {
    Sphere& s = sphere(state.range(0));
    Hierarchy h(s.copy);
    h.bvh.build(h.points, h.starts, h.ids);
    vol::Sdf sdf;
    TrackedVector<vol::Tri> tris = s.copy;
    // Built only to learn which bricks the field gives values to, so the baseline answers for the
    // same voxels.
    sdf.build(tris, 3, 3, Sphere::kSep);
    TrackedVector<int64_t> valued;
    for (size_t b = 0; b < sdf.brickSlots.size(); ++b) {
        // A negative slot marks a brick without values, which is left out.
        if (sdf.brickSlots[b] >= 0) {
            valued.push_back(static_cast<int64_t>(b));
        }
    }
    TrackedVector<float> out(valued.size() * 512);
    const auto nearestOfEveryVoxel = [&] {
        // Split by brick. Each one writes only its own 512 entries of out, so the threads need no
        // lock.
        tbb::parallel_for(
            tbb::blocked_range<size_t>(0, valued.size()), [&](const tbb::blocked_range<size_t>& r) {
                for (size_t v = r.begin(); v != r.end(); ++v) {
                    int64_t x0 = 0;
                    int64_t y0 = 0;
                    int64_t z0 = 0;
                    sdf.brickFirstVoxel(valued[v], x0, y0, z0);
                    for (int k = 0; k < 512; ++k) {
                        // k packs the position in the brick with z in the lowest three bits, then
                        // y, then x: k = 83 is 1 * 64 + 2 * 8 + 3, the voxel (1, 2, 3).
                        const math::Vec3d p{static_cast<double>(x0 + (k >> 6)),
                                            static_cast<double>(y0 + ((k >> 3) & 7)),
                                            static_cast<double>(z0 + (k & 7))};
                        double u = 0;
                        double w = 0;
                        const int f = h.bvh.nearest(p, sdf.maxBand, u, w);
                        // No face within the band gives a negative f, and the voxel then takes the
                        // band's width. Otherwise closest returns a squared distance, hence the
                        // root.
                        out[v * 512 + static_cast<size_t>(k)] =
                            f < 0 ? static_cast<float>(sdf.maxBand)
                                  : static_cast<float>(
                                        std::sqrt(geo::FaceBvh::closest(h.points, h.starts, f, p, u, w)));
                    }
                }
            });
    };
    for (auto _ : state) {
        onThreads(state.range(1), nearestOfEveryVoxel);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bricks"] = static_cast<double>(valued.size());
}
BENCHMARK(BM_BandNearestBaseline)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A whole cook of the 100k sphere; range(0): separation in 1/1000, range(1):
// 1 sparse, 0 dense.
struct FillScene {
    explicit FillScene(int32_t)
        : sphere(100000), node(2, TrackedString("pointsfromvolume1"), &sphere.strings, 0) {
        node.connect(0, &sphere.source, 0);
    }
    // Declared before node, which takes the address of its strings and is connected to its source;
    // the node is also destroyed first.
    Sphere sphere;
    PointsFromVolume node;
};

void BM_PointsFromVolumeCook(benchmark::State& state) {
    FillScene& s = bench::fixtureFor<FillScene>(1);
    // The node is shared with BM_PointsFromVolumeShell and its parameters last from run to run, so
    // each benchmark sets the ones it varies. An argument of 20 means a separation of 0.02.
    s.node.findParm("particlesep")->setNumeric(0, static_cast<double>(state.range(0)) / 1000);
    s.node.findParm("pointmethod")->setNumeric(0, static_cast<double>(state.range(1)));
    for (auto _ : state) {
        s.node.cook();
    }
    state.counters["points"] = static_cast<double>(s.node.outputGeo(0)->pointCount());
}
BENCHMARK(BM_PointsFromVolumeCook)
    ->Args({20, 1})
    ->Args({10, 1})
    ->Args({20, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same with a scattered shell merged after the lattice; range(0):
// separation in 1/1000.
void BM_PointsFromVolumeShell(benchmark::State& state) {
    FillScene& s = bench::fixtureFor<FillScene>(1);
    s.node.findParm("particlesep")->setNumeric(0, static_cast<double>(state.range(0)) / 1000);
    s.node.findParm("pointmethod")->setNumeric(0, 1);
    s.node.findParm("doscatter")->setNumeric(0, 1);
    for (auto _ : state) {
        s.node.cook();
    }
    // Switched off again because BM_PointsFromVolumeCook uses the same node and does not set this
    // parameter itself.
    s.node.findParm("doscatter")->setNumeric(0, 0);
    state.counters["points"] = static_cast<double>(s.node.outputGeo(0)->pointCount());
}
BENCHMARK(BM_PointsFromVolumeShell)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The sparse cook's stages; range(0): separation in 1/1000.
void BM_SparseStages(benchmark::State& state) {
    Sphere& s = sphere(100000);
    const double sep = static_cast<double>(state.range(0)) / 1000;
    // 0 times the triangulation, 1 the field, 2 the generation of points and 3 the output.
    const int stage = static_cast<int>(state.range(1));
    vol::Sdf sdf;
    vol::FieldBounds bounds;
    bounds.voxelSize = sep;
    for (int a = 0; a < 3; ++a) {
        // The bounds are in voxels, so the unit sphere spans -50 to 50 at a separation of 0.02 and
        // -100 to 100 at 0.01.
        bounds.min[a] = -1 / sep;
        bounds.max[a] = 1 / sep;
    }
    vol::SparseParms parms;
    parms.sep = sep;
    // Runs the first three stages once untimed, so whichever stage is measured finds the results
    // of those before it.
    vol::buildTriangleSoup(*s.source.output(), sep, sdf);
    sdf.build(sdf.staging, 3, 3, sep);
    vol::fillSparse(sdf, bounds, parms);
    geo::Detail out(&s.strings);
    for (auto _ : state) {
        switch (stage) {
            case 0:
                vol::buildTriangleSoup(*s.source.output(), sep, sdf);
                break;
            case 1: {
                state.PauseTiming();
                TrackedVector<vol::Tri> tris = s.copy;
                // The stored triangles are in voxels of kSep. At a separation of 0.01 the factor
                // is 2, taking the radius from 50 to 100 voxels; at 0.02 it is 1. This happens
                // while the timer is paused.
                for (vol::Tri& t : tris) {
                    t.a = t.a * (Sphere::kSep / sep);
                    t.b = t.b * (Sphere::kSep / sep);
                    t.c = t.c * (Sphere::kSep / sep);
                }
                state.ResumeTiming();
                sdf.build(tris, 3, 3, sep);
                break;
            }
            case 2:
                // Starts each pass from no points, so the count does not carry over from the fill
                // before.
                sdf.points.clear();
                vol::fillSparse(sdf, bounds, parms);
                break;
            default:
                // A new, empty detail in each pass, so its creation is part of the output time.
                // The points are stored as three numbers each, hence the division by 3.
                out = geo::Detail(&s.strings);
                vol::writePointPositions(static_cast<int64_t>(sdf.points.size() / 3), sdf, out);
                break;
        }
    }
    state.counters["points"] = static_cast<double>(sdf.points.size() / 3);
}
// Two separations by four stages, eight runs in all.
BENCHMARK(BM_SparseStages)
    ->ArgsProduct({{20, 10}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace zv
