// The bake of the maps baker: the request checks, the scene, the kernel per
// UDIM tile, finishing, and the files or image planes it leaves.
#include <new>

#include "geo/bake/bake_scene.h"
#include "geo/bake/bake_tile.h"
#include "geo/bake/finish.h"
#include "geo/bake/high_mesh.h"
#include "geo/bake/low_surface.h"
#include "geo/bake/output.h"
#include "geo/bake/texel_kernel.h"
#include "geo/bake/tiles.h"
#include "nodes/params/parm_access.h"
#include "sops/bake/maps_baker.h"

namespace zv {

namespace {

namespace gb = geo::bake;

constexpr int32_t kCageMode = 2;
constexpr int32_t kCopyMode = 3;

// Everything a bake reads besides the geometry.
struct BakeRequest {
    bake::MapList maps;
    gb::Resolution resolution;
    gb::OutputTemplate output;
    gb::KernelSettings kernel;
    gb::FinishSettings finish;
    float traceDistance = 0.0f;
    bool bakeByName = false;
};

// Writes or keeps one finished map of one tile; false when its file failed.
bool deliverMap(gb::BakeMap& map, const BakeRequest& request, int32_t tile, bool writeFiles,
                TrackedVector<ImagePlane>& planes, TrackedString& message) {
    if (!writeFiles) {
        ImagePlane plane;
        plane.name = gb::planeName(map, request.output.usesUdim, tile);
        plane.pixels = std::move(map.pixels);
        plane.integer = gb::integerMap(map);
        planes.push_back(std::move(plane));
        return true;
    }
    const TrackedString path = gb::mapPath(request.output, map, tile);
    TrackedString reason = gb::pathRefusal(path, map.name);
    const bool written = reason.empty() && gb::writeMapFile(map, request.resolution.width,
                                                            request.resolution.height, path, reason);
    TrackedVector<float>().swap(map.pixels);
    if (!written) {
        message = "Cannot write " + path + ": " + reason;
    }
    return written;
}

}  // namespace

bool MapsBaker::bake(int32_t mapParmIndex, bool writeFiles, TrackedString& message,
                     TrackedVector<TrackedString>& warnings) {
    bool result = false;
    try {
        result = runBake(mapParmIndex, writeFiles, message, warnings);
    } catch (const std::bad_alloc&) {
        message = "Out of memory.";
    }
    MemoryTracker::trim();
    return result;
}

bool MapsBaker::runBake(int32_t mapParmIndex, bool writeFiles, TrackedString& message,
                        TrackedVector<TrackedString>& warnings) {
    BakeRequest request;
    if (!checkRequest(mapParmIndex, request.maps, request.resolution, warnings, message)) {
        return false;
    }
    const params::ParmsList& list = parms();
    request.output = gb::expandTemplate(params::ParmAccess(list, "sOutputFile").evalString(0),
                                        params::ParmAccess(list, "udimsuffix").evalString(0),
                                        params::ParmAccess(list, "outputudims").evalBool(0));
    request.kernel = bake::readKernelSettings(list);
    request.finish = bake::readFinishSettings(list);
    request.traceDistance = static_cast<float>(params::ParmAccess(list, "fMaxTraceDist").evalFloat(0));
    request.bakeByName = params::ParmAccess(list, "bakename").evalBool(0);

    const geo::Detail* low = inputGeo(0);
    const int32_t mode = request.kernel.tracingMode;
    const geo::Detail* high = inputGeo(1);
    if (!high || high->pointCount() < 1 || mode == kCopyMode) {
        high = low;
    }

    TrackedVector<ImagePlane> planes;
    bool result = true;
    {
        TrackedPtr<gb::BakeScene> scene = makeTracked<gb::BakeScene>();
        scene->customNames = request.maps.customNames;
        gb::LowSurfaceInput surface;
        surface.cage = mode == kCageMode;
        surface.surface = surface.cage ? inputGeo(2) : low;
        surface.low = low;
        surface.traceDistance = request.traceDistance;
        surface.bakeByName = request.bakeByName;
        surface.udim = request.output.usesUdim;
        if (!gb::buildLowSurface(surface, *scene, message)) {
            return false;
        }
        gb::buildHighMesh(*high, request.bakeByName, *scene);
        gb::TileBuckets buckets = gb::bucketTiles(*scene);
        const gb::KernelInputs inputs{scene.get(), &request.kernel, gb::kindsOf(request.maps.maps),
                                      gb::highCentre(*scene)};
        TrackedVector<gb::BakeMap>& maps = request.maps.maps;
        for (size_t t = 0; t < buckets.tiles.size(); ++t) {
            const int32_t tile = buckets.tiles[t];
            gb::TileLayout layout;
            gb::layoutTile(*scene, tile, std::move(buckets.faces[t]), layout);
            TrackedVector<uint8_t> coverage;
            gb::sampleTile(inputs, layout, request.resolution, coverage, maps);
            for (gb::BakeMap& map : maps) {
                gb::finishMap(map, coverage, request.resolution, request.finish);
                if (!deliverMap(map, request, tile, writeFiles, planes, message)) {
                    result = false;
                }
            }
        }
    }
    if (!writeFiles && result) {
        planes_.swap(planes);
        setBakedSize(request.resolution.width, request.resolution.height);
    }
    return result;
}

bool MapsBaker::renderImages(int32_t mapParmIndex, TrackedString& message) {
    image::Bytes().swap(memoryBuffer_);
    TrackedVector<ImagePlane>().swap(planes_);
    setBakedSize(0, 0);
    TrackedVector<TrackedString> warnings;
    if (bake(mapParmIndex, false, message, warnings)) {
        return true;
    }
    TrackedVector<ImagePlane>().swap(planes_);
    setBakedSize(0, 0);
    return false;
}

}  // namespace zv
