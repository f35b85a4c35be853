#pragma once

// The texel sampling kernel: for every sample of one tile's supersampled
// image, the low face under it, the matching point of the high mesh, and
// the value of every map there.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/memory_tracker.h"
#include "geo/bake/bake_map.h"
#include "geo/bake/bake_scene.h"
#include "geo/bake/bake_settings.h"
#include "geo/bake/high_mesh.h"
#include "geo/bake/tiles.h"

namespace zv::geo::bake {

// What every tile of one bake shares; read only while rows run.
struct KernelInputs {
    const BakeScene* scene = nullptr;
    const KernelSettings* settings = nullptr;
    MapKinds kinds;
    HighCentre centre;
    // Looked at by every block of samples and by the rays cast.
    CookStop stop;
};

// One tile's image: sample (x, y) at index (sampledHeight - 1 - y) x
// sampledWidth + x, so the top row holds the largest v.
struct TileImage {
    const TileLayout* layout = nullptr;
    int32_t sampledWidth = 0;
    int32_t sampledHeight = 0;
    // One byte per sample, 1 where a low face covers it.
    uint8_t* coverage = nullptr;
    // The maps whose pixels (3 floats per sample) the rows write.
    BakeMap* maps = nullptr;
    size_t mapCount = 0;
};

// Samples the columns [firstColumn, lastColumn) of rows [firstRow, lastRow)
// of the tile; each sample writes only its own coverage byte and pixels, so
// blocks may run in parallel. Throws CookError kCookInterrupted when the
// stop is requested.
void sampleTexelBlock(const KernelInputs& inputs, const TileImage& image, int32_t firstRow, int32_t lastRow,
                      int32_t firstColumn, int32_t lastColumn);

// The bias curve with parameter g applied to f; g = 0.5 leaves f as it is.
float biasValue(float f, float g);

}  // namespace zv::geo::bake
