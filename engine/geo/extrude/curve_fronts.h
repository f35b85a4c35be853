#pragma once

// The per-curve steps of the curve path: one cluster per curve of
// s.curvePrims with its distance, twist and divisions, the offset direction
// and front point of every curve vertex (in reverse vertex order), the
// curve's frame, and its front twisted and transformed.

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/extrude/curve_settings.h"
#include "geo/extrude/extrude_scratch.h"

namespace zv::geo::extrude {

// False, with message set and the scratch untouched, when the point normal
// attribute that the settings ask for is unusable.
bool placeCurveFronts(const Detail& input, const CurveSettings& settings, CookScratch& s,
                      TrackedString& message);

}  // namespace zv::geo::extrude
