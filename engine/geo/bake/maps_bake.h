#pragma once

// The bake of a maps baker: the scene of LOW and HIGH, the texel kernel per
// UDIM tile, finishing, and the files or kept maps it leaves.

#include <cstdint>
#include <functional>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/bake/bake_map.h"
#include "geo/bake/bake_settings.h"
#include "geo/bake/output.h"

namespace zv::geo::bake {

struct MapList {
    TrackedVector<BakeMap> maps;
    // The attribute names of the custom attribute maps, duplicates kept.
    TrackedVector<TrackedString> customNames;
};

// Everything a bake reads besides the geometry.
struct BakeRequest {
    MapList maps;
    Resolution resolution;
    OutputTemplate output;
    KernelSettings kernel;
    FinishSettings finish;
    float traceDistance = 0.0f;
    bool bakeByName = false;
};

struct BakeInputs {
    const Detail* low = nullptr;
    // Null, pointless or in copy mode: LOW bakes from itself.
    const Detail* high = nullptr;
    // Traced from in cage mode.
    const Detail* cage = nullptr;
};

// Takes one finished map of one tile when the maps stay in memory.
using KeepMap = std::function<void(BakeMap& map, int32_t tile)>;

// Bakes the request's maps tile by tile into the files its output template
// names (keep null) or hands each finished map to keep. False with "The
// resolution is too large." when the buffers would not fit, the scene's
// message, or the last failed file's message; after a failed file write the
// other maps are still written.
bool bakeMaps(const BakeInputs& inputs, BakeRequest& request, const CookStop& stop, const KeepMap* keep,
              TrackedString& message);

}  // namespace zv::geo::bake
