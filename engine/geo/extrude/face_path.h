#pragma once

// The face path of an extrusion: the selected closed polygons (s.facePrims,
// s.selectedMask) of input extruded into output.

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/extrude/extrude_scratch.h"
#include "geo/extrude/face_settings.h"

namespace zv::geo::extrude {

enum class FacePathResult { Done, InvalidPointNormal, TooManyElements };

// On InvalidPointNormal message holds the reason. Nothing is written to
// output unless the result is Done.
FacePathResult extrudeFaces(Detail& output, const Detail& input, const FaceSettings& settings, CookScratch& s,
                            TrackedString& message);

}  // namespace zv::geo::extrude
