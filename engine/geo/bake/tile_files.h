#pragma once

// The files of one UDIM tile's finished maps.

#include <cstdint>

#include "core/memory_tracker.h"
#include "geo/bake/bake_map.h"
#include "geo/bake/bake_settings.h"
#include "geo/bake/output.h"

namespace zv::geo::bake {

// Writes each map to its file and frees its pixels: all at once when no two
// name the same file (otherwise in order, so the last map of a file is the
// one kept). False with the last failing map's message ("Cannot write " the
// path ": " the reason) when any failed; the others are still written.
// Throws CookError kCookInterrupted when the stop is requested.
bool writeTileMaps(TrackedVector<BakeMap>& maps, const OutputTemplate& output, const Resolution& resolution,
                   int32_t tile, TrackedString& message, const CookStop& stop);

}  // namespace zv::geo::bake
