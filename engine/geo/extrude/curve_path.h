#pragma once

// The curve path of an extrusion: the open curves of s.curvePrims extruded
// from input into strips of side quads in output.

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/extrude/curve_settings.h"
#include "geo/extrude/extrude_scratch.h"
#include "geo/extrude/face_path.h"

namespace zv::geo::extrude {

// On InvalidPointNormal message holds the reason. Nothing is written to
// output unless the result is Done.
FacePathResult cookCurves(Detail& output, const Detail& input, const CurveSettings& settings, CookScratch& s,
                          TrackedString& message);

}  // namespace zv::geo::extrude
