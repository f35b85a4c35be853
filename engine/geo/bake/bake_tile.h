#pragma once

// One tile of a bake: its coverage mask and map pixels, sampled in parallel
// over small square blocks.

#include <cstdint>

#include "core/memory_tracker.h"
#include "geo/bake/bake_map.h"
#include "geo/bake/bake_settings.h"
#include "geo/bake/texel_kernel.h"
#include "geo/bake/tiles.h"

namespace zv::geo::bake {

// Sizes coverage to the supersampled image and every map's pixels to three
// floats per sample, all 0, then runs the kernel over every block.
void sampleTile(const KernelInputs& inputs, const TileLayout& layout, const Resolution& resolution,
                TrackedVector<uint8_t>& coverage, TrackedVector<BakeMap>& maps);

}  // namespace zv::geo::bake
