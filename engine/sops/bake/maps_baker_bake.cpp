// The bake of the maps baker: the request checks, the scene, the kernel per
// UDIM tile, finishing, and the files or image planes it leaves.
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>

#include <algorithm>
#include <filesystem>
#include <new>
#include <string>

#include "geo/bake/bake_scene.h"
#include "geo/bake/bake_tile.h"
#include "geo/bake/finish.h"
#include "geo/bake/high_mesh.h"
#include "geo/bake/low_surface.h"
#include "geo/bake/output.h"
#include "geo/bake/texel_kernel.h"
#include "geo/bake/tiles.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/parm_reads.h"
#include "sops/bake/maps_baker.h"

namespace zv {

namespace {

namespace gb = geo::bake;

constexpr int32_t kCageMode = 2;
constexpr const char* kTooLarge = "The resolution is too large.";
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

// Keeps one finished map of one tile as an image plane.
void keepPlane(gb::BakeMap& map, const BakeRequest& request, int32_t tile,
               TrackedVector<ImagePlane>& planes) {
    ImagePlane plane;
    plane.name = gb::planeName(map, request.output.usesUdim, tile);
    plane.pixels = std::move(map.pixels);
    plane.integer = gb::integerMap(map);
    planes.push_back(std::move(plane));
}

// Writes one finished map of one tile to its file and frees its pixels;
// false with the message when the file failed.
bool writeMap(gb::BakeMap& map, const BakeRequest& request, int32_t tile, TrackedString& message) {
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

// The files of one tile's maps, written at once when no two name the same
// file (otherwise in order, so the last map of a file is the one kept);
// false with the last failing map's message when any failed.
bool writeMaps(TrackedVector<gb::BakeMap>& maps, const BakeRequest& request, int32_t tile,
               TrackedString& message) {
    TrackedVector<std::filesystem::path> paths;
    for (const gb::BakeMap& map : maps) {
        // Resolved through existing links, so two spellings of one file count as one.
        const std::filesystem::path path(std::string(gb::mapPath(request.output, map, tile)));
        std::error_code error;
        std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
        paths.push_back(error ? path.lexically_normal() : std::move(resolved));
    }
    std::sort(paths.begin(), paths.end());
    const bool distinct = std::adjacent_find(paths.begin(), paths.end()) == paths.end();
    TrackedVector<TrackedString> messages(maps.size());
    TrackedVector<uint8_t> written(maps.size(), 0);
    const auto write = [&](size_t m) {
        written[m] = writeMap(maps[m], request, tile, messages[m]) ? 1 : 0;
    };
    if (distinct) {
        tbb::parallel_for(size_t{0}, maps.size(), write);
    } else {
        for (size_t m = 0; m < maps.size(); ++m) {
            write(m);
        }
    }
    bool result = true;
    for (size_t m = 0; m < maps.size(); ++m) {
        if (!written[m]) {
            message = messages[m];
            result = false;
        }
    }
    return result;
}

}  // namespace

bool MapsBaker::bake(int32_t mapParmIndex, bool writeFiles, TrackedString& message,
                     TrackedVector<TrackedString>& warnings) {
    bool result = false;
    try {
        result = runBake(mapParmIndex, writeFiles, message, warnings);
    } catch (const std::bad_alloc&) {
        message = "Out of memory.";
    } catch (const CookError& error) {
        message = error.message;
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
    const auto mapCount = static_cast<int64_t>(request.maps.maps.size());
    if (!gb::bakeFits(mapCount, 1, request.resolution, false)) {
        message = kTooLarge;
        return false;
    }
    const CookStop stop = cookStop(*this);
    const params::ParmsList& list = parms();
    request.output =
        gb::expandTemplate(params::readText(list, "sOutputFile"), params::readText(list, "udimsuffix"),
                           params::readToggle(list, "outputudims"));
    request.kernel = bake::readKernelSettings(list);
    request.finish = bake::readFinishSettings(list);
    request.traceDistance = params::readSingle(list, "fMaxTraceDist");
    request.bakeByName = params::readToggle(list, "bakename");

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
        if (!gb::buildLowFaces(surface, *scene, message)) {
            return false;
        }
        // The tangents and the high part touch different parts of the scene.
        bool tangents = false;
        gb::TileBuckets buckets;
        tbb::parallel_invoke([&] { tangents = gb::buildLowTangents(*scene, message); },
                             [&] {
                                 gb::buildHighMesh(*high, request.bakeByName, *scene);
                                 buckets = gb::bucketTiles(*scene);
                             });
        if (!tangents) {
            return false;
        }
        if (!gb::bakeFits(mapCount, static_cast<int64_t>(buckets.tiles.size()), request.resolution,
                          !writeFiles)) {
            message = kTooLarge;
            return false;
        }
        const gb::KernelInputs inputs{scene.get(), &request.kernel, gb::kindsOf(request.maps.maps),
                                      gb::highCentre(*scene), stop};
        TrackedVector<gb::BakeMap>& maps = request.maps.maps;
        for (size_t t = 0; t < buckets.tiles.size(); ++t) {
            stop.check();
            const int32_t tile = buckets.tiles[t];
            gb::TileLayout layout;
            gb::layoutTile(*scene, tile, std::move(buckets.faces[t]), layout);
            TrackedVector<uint8_t> coverage;
            gb::sampleTile(inputs, layout, request.resolution, coverage, maps);
            for (gb::BakeMap& map : maps) {
                gb::finishMap(map, coverage, request.resolution, request.finish);
                if (!writeFiles) {
                    keepPlane(map, request, tile, planes);
                }
            }
            if (writeFiles && !writeMaps(maps, request, tile, message)) {
                result = false;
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
    geo::io::Bytes().swap(memoryBuffer_);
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
