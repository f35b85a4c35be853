#pragma once

// The conversion of metaballs (points of the group "metaball") into the
// closed polygon surface where their summed field is 1: the input without
// the metaball points that no vertex uses, then the surface's points and
// polygons with "P", optionally normals from the field gradient, and the
// input's real point attributes blended from the balls.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "geo/metaball/polygonise.h"

namespace zv::metaball {

// Point numbers stay below this.
inline constexpr int64_t kMaxPoints = int64_t{1} << 31;

struct ConvertSettings {
    // Per axis a step, which must be above 0, or a division count.
    AxisSpacing spacing[3];
    bool adjustBox = true;
    bool normals = true;
    // The points the last conversion made: room reserved for as many.
    int64_t expectedPoints = 0;
    CookStop stop;
};

// Replaces out by the conversion of the metaballs of in that selection holds
// (null: all of them). Throws CookError "Invalid step size.", "Too many grid
// divisions." or "Too many points."; out then holds the input's kept
// geometry. Throws CookError kCookInterrupted when the stop is requested.
void convertMetaballs(geo::Detail& out, const geo::Detail& in, const geo::ElementGroup* selection,
                      const ConvertSettings& settings, ConvertMetaScratch& s);

}  // namespace zv::metaball
