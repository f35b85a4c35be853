#pragma once

// The named output groups of the curve path: edge groups of the front and
// of the source curves (each also as a seam group) and the primitive group
// of the side quads. A group of a requested name that exists already is
// emptied and refilled.

#include <cstdint>

#include "core/detail.h"
#include "geo/extrude/curve_layout.h"
#include "geo/extrude/curve_settings.h"
#include "geo/extrude/extrude_scratch.h"

namespace zv::geo::extrude {

void makeCurveOutputGroups(Detail& output, const CurveSettings& settings, const CookScratch& s,
                           const CurveExtrudeCounts& counts);

}  // namespace zv::geo::extrude
