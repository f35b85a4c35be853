#pragma once

// Finishing one map of one tile: thickness normalisation, quantisation,
// filling the uncovered samples, downsampling and gamma.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/memory_tracker.h"
#include "geo/bake/bake_map.h"
#include "geo/bake/bake_settings.h"

namespace zv::geo::bake {

// Rounds every float to the map's bit depth (1/255 for depth 0, 1/65535
// otherwise, negatives to 0, above 1 to 1); floating-point maps and float
// height maps stay as they are.
void quantise(BakeMap& map, const CookStop& stop = {});

// Replaces every uncovered sample by the value of the nearest filled ones,
// front by front, until all are filled; flood takes the first filled
// neighbour, otherwise their mean.
void padEdges(TrackedVector<float>& pixels, const TrackedVector<uint8_t>& coverage, int32_t width,
              int32_t height, bool flood, const CookStop& stop = {});

// Push-pull over an image pyramid: every uncovered sample takes the fill of
// the covered ones around it.
void diffuseFill(TrackedVector<float>& pixels, const TrackedVector<uint8_t>& coverage, int32_t width,
                 int32_t height, const CookStop& stop = {});

// The finished map: its pixels become W x H samples. Every pass looks at
// the stop by its samples or rows, every fill by its rounds; throws
// CookError kCookInterrupted when it is requested.
void finishMap(BakeMap& map, const TrackedVector<uint8_t>& coverage, const Resolution& resolution,
               const FinishSettings& settings, const CookStop& stop = {});

}  // namespace zv::geo::bake
