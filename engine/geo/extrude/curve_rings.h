#pragma once

// After the per-curve steps of the curve path: the intermediate rings of
// every curve's sides, the arc-length fractions of the side texture
// coordinates, and the thickness of the fronts.

#include <cstdint>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/extrude/curve_settings.h"
#include "geo/extrude/extrude_scratch.h"

namespace zv::geo::extrude {

// ringFirst gets each curve's first entry in s.ringSrcPoints.
void placeCurveRings(const Detail& input, const CurveSettings& settings, CookScratch& s,
                     TrackedVector<int32_t>& ringFirst);

}  // namespace zv::geo::extrude
