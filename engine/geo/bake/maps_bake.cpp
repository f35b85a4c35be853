/*
 * Runs one bake from geometry to finished maps. The low faces are built first, the tangents and
 * the high mesh then fill the same scene side by side, and the UDIM tiles are sampled in turn. The
 * request's maps serve as pixel buffers that each tile overwrites, so a tile's maps must be
 * finished and written or kept before the next tile is sampled.
 */
#include "geo/bake/maps_bake.h"

#include <tbb/parallel_invoke.h>

#include <utility>

#include "geo/bake/bake_scene.h"
#include "geo/bake/bake_tile.h"
#include "geo/bake/finish.h"
#include "geo/bake/high_mesh.h"
#include "geo/bake/low_surface.h"
#include "geo/bake/texel_kernel.h"
#include "geo/bake/tile_files.h"
#include "geo/bake/tiles.h"

namespace zv::geo::bake {

namespace {

// These must agree with the tracing switch of the texel kernel, where 3 copies the low polygons
// and 2 falls into the default ray case.
constexpr int32_t kCageMode = 2;
constexpr int32_t kCopyMode = 3;
constexpr const char* kTooLarge = "The resolution is too large.";

}  // namespace

bool bakeMaps(const BakeInputs& inputs, BakeRequest& request, const CookStop& stop, const KeepMap* keep,
              TrackedString& message) {
    const auto mapCount = static_cast<int64_t>(request.maps.maps.size());
    // Counts a single tile, because the real number is known only after bucketing; a hopeless size
    // is refused before any geometry is built.
    if (!bakeFits(mapCount, 1, request.resolution, false)) {
        message = kTooLarge;
        return false;
    }
    const Detail* low = inputs.low;
    const int32_t mode = request.kernel.tracingMode;
    const Detail* high = inputs.high;
    if (!high || high->pointCount() < 1 || mode == kCopyMode) {
        high = low;
    }

    TrackedPtr<BakeScene> scene = makeTracked<BakeScene>();
    scene->customNames = request.maps.customNames;
    LowSurfaceInput surface;
    surface.cage = mode == kCageMode;
    surface.surface = surface.cage ? inputs.cage : low;
    surface.low = low;
    surface.traceDistance = request.traceDistance;
    surface.bakeByName = request.bakeByName;
    surface.udim = request.output.usesUdim;
    // Has to finish before the parallel part: the tangents read the low corners it fills, and the
    // high side adds to the piece numbering it starts.
    if (!buildLowFaces(surface, *scene, message)) {
        return false;
    }
    // The tangents and the high part touch different parts of the scene.
    bool tangents = false;
    TileBuckets buckets;
    // Either side may run on another thread: each makes the stop current
    // for the shared passes and trees it runs.
    tbb::parallel_invoke(
        [&] {
            const CookStopScope current(stop);
            // This side alone writes message; the other task must not touch it while both run.
            tangents = buildLowTangents(*scene, message);
        },
        [&] {
            const CookStopScope current(stop);
            buildHighMesh(*high, request.bakeByName, *scene);
            buckets = bucketTiles(*scene);
        });
    if (!tangents) {
        return false;
    }
    if (!bakeFits(mapCount, static_cast<int64_t>(buckets.tiles.size()), request.resolution,
                  keep != nullptr)) {
        message = kTooLarge;
        return false;
    }
    const KernelInputs kernel{scene.get(), &request.kernel, kindsOf(request.maps.maps), highCentre(*scene),
                              stop};
    TrackedVector<BakeMap>& maps = request.maps.maps;
    bool result = true;
    for (size_t t = 0; t < buckets.tiles.size(); ++t) {
        stop.check();
        const int32_t tile = buckets.tiles[t];
        TileLayout layout;
        // The bucket's face list is moved into the layout, so a bucket can be used for one pass
        // only.
        layoutTile(*scene, tile, std::move(buckets.faces[t]), layout);
        TrackedVector<uint8_t> coverage;
        sampleTile(kernel, layout, request.resolution, coverage, maps);
        for (BakeMap& map : maps) {
            finishMap(map, coverage, request.resolution, request.finish, stop);
            if (keep) {
                (*keep)(map, tile);
            }
        }
        // A failed write is remembered and the loop goes on, so later tiles still come out. With
        // keep set no file is written here.
        if (!keep && !writeTileMaps(maps, request.output, request.resolution, tile, message, stop)) {
            result = false;
        }
    }
    return result;
}

}  // namespace zv::geo::bake
