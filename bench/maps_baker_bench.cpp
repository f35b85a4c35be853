// Normal and occlusion baking of a displaced grid traced against itself,
// against a plain rasteriser that fills the same texels from the same uv
// triangles and casts the same rays through the same face tree.
#include <benchmark/benchmark.h>
#include <tbb/parallel_invoke.h>
#include <tbb/task_arena.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "core/math/orient.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "displaced_triangles.h"
#include "geo/bake/bake_scene.h"
#include "geo/bake/bake_tile.h"
#include "geo/bake/finish.h"
#include "geo/bake/high_mesh.h"
#include "geo/bake/low_surface.h"
#include "geo/bake/output.h"
#include "geo/bake/ray_samples.h"
#include "geo/bake/texel_kernel.h"
#include "geo/bake/tiles.h"

namespace zv::bench {
namespace {

namespace gb = geo::bake;
using Vec3f = math::Vec3<float>;

constexpr int kCells = 224;  // 100352 triangles
constexpr int kRays = 50;

// A uv square of side 0.316 covers 10 % of the image.
constexpr double kSparseUvScale = 0.316;

// The grid's uv is its x and z, scaled by uvScale.
struct BakeFixture {
    // Prepares what a bake needs, with the same grid as low surface and high mesh. The order
    // matters: the low surface and high mesh fill the scene, bucketTiles reads it, and layoutTile
    // takes the faces of the first tile.
    explicit BakeFixture(double uvScale) : grid(&strings) {
        buildDisplacedTriangles(grid, kCells);
        geo::Attribute* uv =
            grid.addAttribute(geo::AttributeOwner::Point, "uv", geo::Storage::Float, 2, 0, nullptr);
        for (int64_t p = 0; p < grid.pointCount(); ++p) {
            uv->setFromDouble(p, 0, grid.P()->getAsDouble(p, 0) * uvScale);
            uv->setFromDouble(p, 1, grid.P()->getAsDouble(p, 2) * uvScale);
        }
        scene = makeTracked<gb::BakeScene>();
        gb::LowSurfaceInput input;
        input.surface = &grid;
        input.low = &grid;
        input.traceDistance = 0.2f;
        TrackedString message;
        gb::buildLowSurface(input, *scene, message);
        gb::buildHighMesh(grid, false, *scene);
        gb::TileBuckets buckets = gb::bucketTiles(*scene);
        // The faces are moved out of the buckets, which are not used again. Only tile 0 is laid
        // out, so the grid's uvs have to lie in that tile.
        gb::layoutTile(*scene, buckets.tiles[0], std::move(buckets.faces[0]), layout);
        // The rasteriser casts the same kRays per texel; the two must stay equal for the
        // comparison to hold.
        settings.occlusionRays = kRays;
        settings.occlusionDistance = 0.5f;
        settings.occlusionBias = 0.5f;
        settings.occlusionCone = 90 * gb::kDegreesToRadians;
    }

    // Declared before grid, which is constructed with its address and must be destroyed before it.
    StringsTable strings;
    geo::Detail grid;
    TrackedPtr<gb::BakeScene> scene;
    gb::TileLayout layout;
    gb::KernelSettings settings;
};

// Built on the first call and shared by the later ones, so the costly scene is made once per
// process.
BakeFixture& fixture() {
    static BakeFixture f(1.0);
    return f;
}

BakeFixture& sparseFixture() {
    static BakeFixture f(kSparseUvScale);
    return f;
}

// Bakes the normal and occlusion maps of f at size x size; with a finish
// settings, finishes them too.
void bake(int32_t size, BakeFixture& f = fixture(), const gb::FinishSettings* finish = nullptr) {
    // The map kinds must be set before the inputs are put together, because kindsOf reads them.
    // sampleTile then fills the coverage and the pixels, and finishMap needs both.
    TrackedVector<gb::BakeMap> maps(2);
    maps[0].kind = gb::kTangentNormalMap;
    maps[1].kind = gb::kOcclusionMap;
    gb::Resolution r;
    gb::supersample(size, size, 1, r);
    const gb::KernelInputs inputs{
        f.scene.get(), &f.settings, gb::kindsOf(maps), gb::highCentre(*f.scene), {}};
    TrackedVector<uint8_t> coverage;
    gb::sampleTile(inputs, f.layout, r, coverage, maps);
    if (finish) {
        for (gb::BakeMap& map : maps) {
            gb::finishMap(map, coverage, r, *finish);
        }
    }
    benchmark::DoNotOptimize(maps[1].pixels.data());
}

// Returns the zero vector for a zero-length input, where dividing by the length would give NaN.
Vec3f unit(const Vec3f& v) {
    const float l2 = math::lengthSquared(v);
    return l2 > 0 ? v / std::sqrt(l2) : Vec3f{};
}

// Bounding box and edge functions over each low triangle in uv, then the
// same interpolation and rays as the bake.
void rasterise(int32_t size) {
    BakeFixture& f = fixture();
    const gb::BakeScene& s = *f.scene;
    const geo::FaceBvh& tree = *s.bvhs[0];
    // Three floats per texel, starting at zero; a texel outside the triangles, or whose ray
    // misses, keeps that zero.
    TrackedVector<float> normal(3 * static_cast<size_t>(size) * static_cast<size_t>(size), 0.0f);
    TrackedVector<float> occlusion(normal.size(), 0.0f);
    const float cosTheta = std::cos(f.settings.occlusionCone);
    // faceEnds[face] is the face's first corner, so the list holds one more entry than there are
    // faces. Writing the test as face + 1 keeps an empty list from wrapping around. Each face is
    // taken to be a triangle with corners c0 to c0 + 2.
    for (size_t face = 0; face + 1 < s.faceEnds.size(); ++face) {
        const int32_t c0 = s.faceEnds[face];
        const Vec3f& a = s.cornerUv[static_cast<size_t>(c0)];
        const Vec3f& b = s.cornerUv[static_cast<size_t>(c0) + 1];
        const Vec3f& c = s.cornerUv[static_cast<size_t>(c0) + 2];
        // Twice the signed area of the uv triangle. Its sign follows the winding and cancels in
        // the weights below, so both windings work; zero has to be skipped, as the weights divide
        // by it.
        const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (area == 0.0f) {
            continue;
        }
        // The box is rounded outwards and clamped to the image: at size 128, u from 0.1 to 0.12
        // covers columns 12 to 16. The weight test drops the texels that this takes in needlessly.
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}) * size)));
        const int x1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}) * size)));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}) * size)));
        const int y1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}) * size)));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                // Samples are taken at texel centres, so column 0 of 128 lies at u = 0.5 / 128.
                const float u = (x + 0.5f) / size;
                const float v = (y + 0.5f) / size;
                // Barycentric weights from the edge functions. With a = (0, 0), b = (1, 0), c =
                // (0, 1) and the sample at (0.25, 0.5), w1 is 0.25, w2 is 0.5 and w0 is the
                // remaining 0.25.
                const float w1 = ((u - a.x) * (c.y - a.y) - (c.x - a.x) * (v - a.y)) / area;
                const float w2 = ((b.x - a.x) * (v - a.y) - (u - a.x) * (b.y - a.y)) / area;
                const float w0 = 1 - w1 - w2;
                // A weight of zero counts as inside, so a centre on a shared edge is taken by both
                // triangles and leaves no gap; the later hit overwrites the earlier one.
                if (w0 < 0 || w1 < 0 || w2 < 0) {
                    continue;
                }
                const auto blend = [&](const TrackedVector<Vec3f>& values) {
                    return values[static_cast<size_t>(c0)] * w0 + values[static_cast<size_t>(c0) + 1] * w1 +
                           values[static_cast<size_t>(c0) + 2] * w2;
                };
                const Vec3f P = blend(s.cornerP);
                const Vec3f R = blend(s.cornerRay);
                const Vec3f T = blend(s.cornerTangent);
                double t = 0, hu = 0, hv = 0;
                // The ray starts one R away from the low surface and runs back through it: o + 0.2
                // * d is P itself, and o + d lies four R beyond it.
                const Vec3f o = P + R;
                const Vec3f d = R * -5.0f;
                const int tri = tree.intersect({o.x, o.y, o.z}, {d.x, d.y, d.z}, t, hu, hv);
                // v grows upwards while row 0 is the top of the image, hence the flipped row. At
                // size 4, x = 1 and y = 0 give 3 * (3 * 4 + 1) = 39.
                const size_t i = 3 * (static_cast<size_t>(size - 1 - y) * static_cast<size_t>(size) + x);
                if (tri < 0) {
                    continue;
                }
                // triEnds gives the first corner of the triangle that was hit. hu and hv weigh the
                // second and third corners, and the first takes the rest.
                const size_t h = static_cast<size_t>(s.triEnds[static_cast<size_t>(tri)]);
                const float ha = static_cast<float>(hu);
                const float hb = static_cast<float>(hv);
                const Vec3f Ph =
                    s.triCornerP[h] * (1 - ha - hb) + s.triCornerP[h + 1] * ha + s.triCornerP[h + 2] * hb;
                const Vec3f Nh = unit(s.triCornerN[h] * (1 - ha - hb) + s.triCornerN[h + 1] * ha +
                                      s.triCornerN[h + 2] * hb);
                const Vec3f n = unit(R);
                const Vec3f tt = unit(T);
                // The hit normal in the frame of tangent, cross(n, tangent) and n, moved from
                // -1..1 to 0..1. A hit normal equal to n, with the tangent at right angles to it,
                // gives (0.5, 0.5, 1).
                normal[i] = math::dot(Nh, tt) * 0.5f + 0.5f;
                normal[i + 1] = math::dot(Nh, unit(math::cross(n, tt))) * 0.5f + 0.5f;
                normal[i + 2] = math::dot(Nh, n) * 0.5f + 0.5f;
                // Depends only on the hit normal, so it is worked out once and shared by the
                // texel's occlusion rays.
                const math::Mat3<float> turn = math::rotationBetween(Vec3f{1, 0, 0}, Nh);
                // Lifted slightly off the surface, so that the rays do not hit the triangle they
                // start from.
                const Vec3f origin = Ph + Nh * 0.001f;
                int hits = 0;
                for (int l = 0; l < kRays; ++l) {
                    // The factor 0.5 repeats the occlusionDistance set in the fixture; change both
                    // together.
                    const Vec3f dir = gb::coneDirection(gb::raySample(l, false), cosTheta, turn) * 0.5f;
                    hits += tree.occluded({origin.x, origin.y, origin.z}, {dir.x, dir.y, dir.z}) ? 1 : 0;
                }
                // The share of rays that got away: 10 hits out of 50 give 0.8.
                occlusion[i] = 1.0f - static_cast<float>(hits) / kRays;
            }
        }
    }
    benchmark::DoNotOptimize(occlusion.data());
}

void BM_MapsBakerOneThread(benchmark::State& state) {
    // An arena of one slot keeps the parallel loops inside the bake on the calling thread. It is
    // made outside the loop, so its set-up is not timed.
    tbb::task_arena one(1);
    for (auto _ : state) {
        one.execute([&] { bake(static_cast<int32_t>(state.range(0))); });
    }
    // Items are texels, so the reported rate can be compared across sizes: 128 x 128 counts 16384
    // per iteration.
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}

void BM_MapsBakerAllCores(benchmark::State& state) {
    for (auto _ : state) {
        bake(static_cast<int32_t>(state.range(0)));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}

void BM_RasteriseBaseline(benchmark::State& state) {
    for (auto _ : state) {
        rasterise(static_cast<int32_t>(state.range(0)));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}

// Finishing a map whose layout covers 10 % of the image (a band of
// squares), by Fill Average (0) or Diffuse Fill (2); time per texel should
// not grow with the size.
void BM_FinishSparse(benchmark::State& state) {
    const int32_t size = static_cast<int32_t>(state.range(0));
    gb::Resolution r;
    gb::supersample(size, size, 1, r);
    TrackedVector<uint8_t> coverage(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
    // Squares grow with the image, so the pattern stays the same at each size. At 1024 a cell is
    // 32 texels wide, giving 32 x 32 cells.
    const int32_t cell = std::max(1, size / 32);
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            // Takes 8 of the 32 cell columns and 14 of the 32 cell rows, so 112 of 1024 cells,
            // about 11 %, are covered.
            const bool square = (x / cell) % 4 == 0 && (y / cell) % 5 < 2;
            coverage[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] =
                square ? 1 : 0;
        }
    }
    gb::FinishSettings settings;
    settings.blendMethod = static_cast<int32_t>(state.range(1));
    for (auto _ : state) {
        // finishMap changes the pixels in place, so each iteration starts from a new map;
        // allocating and filling it is part of the measured time.
        gb::BakeMap map;
        map.kind = gb::kOcclusionMap;
        map.pixels.assign(3 * coverage.size(), 0.5f);
        gb::finishMap(map, coverage, r, settings);
        benchmark::DoNotOptimize(map.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * size * size);
}

// The whole bake, finishing included, on all cores: layout 0 is the dense
// grid with Fill Average, 1 and 2 the grid in 10 % of the image with Fill
// Average and Diffuse Fill. Time per texel should not grow with the size.
void BM_MapsBakerLinear(benchmark::State& state) {
    const int32_t size = static_cast<int32_t>(state.range(0));
    const int64_t layout = state.range(1);
    // Fetching the fixture here builds it before the timed loop if this is its first use.
    BakeFixture& f = layout == 0 ? fixture() : sparseFixture();
    gb::FinishSettings finish;
    finish.blendMethod = layout == 2 ? 2 : 0;
    for (auto _ : state) {
        bake(size, f, &finish);
    }
    state.SetItemsProcessed(state.iterations() * size * size);
}

// The stages around the kernel, each on one thread (argument 1) or on all
// cores (0), for their scaling.
template <class Stage>
void onThreads(int64_t threads, Stage&& stage) {
    // Any argument other than 1 runs the stage in the caller's own arena. Both ways return only
    // after the stage has ended, so stages may capture locals by reference.
    if (threads == 1) {
        tbb::task_arena one(1);
        one.execute(stage);
    } else {
        stage();
    }
}

// The scene of the dense fixture as the node builds it: low faces, then
// their tangents beside the high mesh and tile buckets, then the tile's uv
// tree.
void BM_BakeSceneSetUp(benchmark::State& state) {
    BakeFixture& f = fixture();
    for (auto _ : state) {
        onThreads(state.range(0), [&] {
            // The scene, buckets and layout live inside the stage, so freeing them is timed along
            // with building them.
            TrackedPtr<gb::BakeScene> scene = makeTracked<gb::BakeScene>();
            gb::LowSurfaceInput input;
            input.surface = &f.grid;
            input.low = &f.grid;
            input.traceDistance = 0.2f;
            TrackedString message;
            gb::buildLowFaces(input, *scene, message);
            gb::TileBuckets buckets;
            // The two branches run side by side once the low faces exist. Only the first touches
            // message and only the second writes buckets; bucketTiles stays behind buildHighMesh
            // in the same branch. Both have finished when the call returns, so layoutTile can take
            // the buckets.
            tbb::parallel_invoke([&] { gb::buildLowTangents(*scene, message); },
                                 [&] {
                                     gb::buildHighMesh(f.grid, false, *scene);
                                     buckets = gb::bucketTiles(*scene);
                                 });
            gb::TileLayout layout;
            gb::layoutTile(*scene, buckets.tiles[0], std::move(buckets.faces[0]), layout);
            benchmark::DoNotOptimize(layout.uvBvh.nodes().data());
        });
    }
}

// The two maps of a 1024 x 1024 bake of the dense fixture, kept with their
// coverage.
struct BakedMaps {
    // Samples the maps but does not finish them, so that the finishing and writing benchmarks can
    // each start from the same raw pixels.
    BakedMaps() {
        maps.resize(2);
        maps[0].kind = gb::kTangentNormalMap;
        maps[1].kind = gb::kOcclusionMap;
        gb::supersample(1024, 1024, 1, resolution);
        BakeFixture& f = fixture();
        const gb::KernelInputs inputs{
            f.scene.get(), &f.settings, gb::kindsOf(maps), gb::highCentre(*f.scene), {}};
        gb::sampleTile(inputs, f.layout, resolution, coverage, maps);
    }

    TrackedVector<gb::BakeMap> maps;
    TrackedVector<uint8_t> coverage;
    gb::Resolution resolution;
};

BakedMaps& bakedMaps() {
    static BakedMaps baked;
    return baked;
}

// Finishing both maps with Fill Average.
void BM_BakeFinish(benchmark::State& state) {
    BakedMaps& baked = bakedMaps();
    const gb::FinishSettings finish;
    for (auto _ : state) {
        // A new copy per iteration, because finishing works in place and would otherwise run on
        // maps already finished. The copy is timed too.
        TrackedVector<gb::BakeMap> maps = baked.maps;
        onThreads(state.range(0), [&] {
            for (gb::BakeMap& map : maps) {
                gb::finishMap(map, baked.coverage, baked.resolution, finish);
            }
        });
        benchmark::DoNotOptimize(maps[1].pixels.data());
    }
}

// Writing both finished maps as 16-bit PNG files.
void BM_BakeWrite(benchmark::State& state) {
    BakedMaps& baked = bakedMaps();
    // Finished once on a copy before the loop, which leaves the shared maps raw and only the
    // writing timed.
    TrackedVector<gb::BakeMap> maps = baked.maps;
    for (gb::BakeMap& map : maps) {
        gb::finishMap(map, baked.coverage, baked.resolution, gb::FinishSettings{});
    }
    // The process id keeps runs going on at the same time out of each other's files. Iterations
    // reuse the same two names, and the folder is removed after the loop.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zv_bench_bake_" + std::to_string(::getpid()));
    for (auto _ : state) {
        onThreads(state.range(0), [&] {
            for (size_t m = 0; m < maps.size(); ++m) {
                TrackedString reason;
                const TrackedString path = (folder / ("map" + std::to_string(m) + ".png")).string().c_str();
                gb::writeMapFile(maps[m], baked.resolution.width, baked.resolution.height, path, reason);
            }
        });
    }
    std::filesystem::remove_all(folder);
}

// Nine runs, each size with each layout, one iteration apiece. Real time is used here and below
// because the CPU time of the main thread would miss the work done by the other TBB threads.
BENCHMARK(BM_MapsBakerLinear)
    ->ArgsProduct({{1024, 2048, 4096}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The second argument goes straight into blendMethod, so it lists 0 and 2 and not the layout
// numbers used above.
BENCHMARK(BM_FinishSparse)
    ->ArgsProduct({{1024, 2048, 4096}, {0, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MapsBakerOneThread)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MapsBakerAllCores)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RasteriseBaseline)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
// The sizes between, for scaling over all cores.
BENCHMARK(BM_MapsBakerOneThread)
    ->Arg(512)
    ->Arg(1024)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MapsBakerAllCores)
    ->Arg(512)
    ->Arg(1024)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// For these three stages the argument selects the threads, not a size: 1 is one thread and 0 is
// all cores, so the ratio of the two times is the speed-up.
BENCHMARK(BM_BakeSceneSetUp)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BakeFinish)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BakeWrite)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
// The full size, one pass each: minutes on one thread.
BENCHMARK(BM_MapsBakerOneThread)->Arg(2048)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MapsBakerAllCores)->Arg(2048)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RasteriseBaseline)->Arg(2048)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv::bench
