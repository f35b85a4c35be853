#pragma once

// One measurement of a geometry: runs the passes the settings need over the
// working set and writes the output attribute, the range group and the
// total attribute into the geometry.

#include "core/detail.h"
#include "geo/measure/measure_scratch.h"
#include "geo/measure/measure_settings.h"

namespace zv::geo::measure {

// The geometry has fewer than 2^31 points, vertices and primitives, and the
// sources were checked against the settings. Throws CookError
// kCookInterrupted once the settings' stop is requested.
void measureDetail(Detail& detail, const Settings& s, const Sources& sources, MeasureScratch& scratch);

}  // namespace zv::geo::measure
