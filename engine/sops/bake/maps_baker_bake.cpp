// The bake of the maps baker: the request checks, the settings, and the
// image planes it keeps.
#include <new>

#include "geo/bake/maps_bake.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/parm_reads.h"
#include "sops/bake/maps_baker.h"

namespace zv {

namespace {

namespace gb = geo::bake;
using sops::bake::readFinishSettings;
using sops::bake::readKernelSettings;

}  // namespace

// Turns the two exception types caught here into a message; result is then still false, because
// the assignment never took place.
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
    // Comes after runBake() has returned, when its request and local planes are already destroyed.
    MemoryTracker::trim();
    return result;
}

bool MapsBaker::runBake(int32_t mapParmIndex, bool writeFiles, TrackedString& message,
                        TrackedVector<TrackedString>& warnings) {
    gb::BakeRequest request;
    // Must come first: it fills the maps and the resolution of the request and confirms that the
    // LOW input exists.
    if (!checkRequest(mapParmIndex, request.maps, request.resolution, warnings, message)) {
        return false;
    }
    const params::ParmsList& list = parms();
    request.output =
        gb::expandTemplate(params::readText(list, "sOutputFile"), params::readText(list, "udimsuffix"),
                           params::readToggle(list, "outputudims"));
    request.kernel = readKernelSettings(list);
    request.finish = readFinishSettings(list);
    request.traceDistance = params::readSingle(list, "fMaxTraceDist");
    request.bakeByName = params::readToggle(list, "bakename");

    // Collected locally and swapped into the node only after bakeMaps() succeeds, so a bake that
    // fails half way leaves no partial set in planes_.
    TrackedVector<ImagePlane> planes;
    const gb::KeepMap keep = [&](gb::BakeMap& map, int32_t tile) {
        ImagePlane plane;
        plane.name = gb::planeName(map, request.output.usesUdim, tile);
        // Moved, not copied, so the map's own pixels must not be read afterwards.
        plane.pixels = std::move(map.pixels);
        plane.integer = gb::integerMap(map);
        planes.push_back(std::move(plane));
    };
    const gb::BakeInputs inputs{inputGeo(0), inputGeo(1), inputGeo(2)};
    // The null callback is what asks for files instead of planes.
    if (!gb::bakeMaps(inputs, request, cookStop(*this), writeFiles ? nullptr : &keep, message)) {
        return false;
    }
    if (!writeFiles) {
        planes_.swap(planes);
        setBakedSize(request.resolution.width, request.resolution.height);
    }
    return true;
}

// The old planes and buffer are freed before the bake, so their memory is available to it.
// Warnings are collected because bake() needs a list, then dropped, as this call has no way to
// return them.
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
