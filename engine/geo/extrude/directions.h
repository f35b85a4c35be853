#pragma once

// Extrusion directions and insets of every cluster: its normal, distance,
// inset, twist and divisions (scaled by the local attributes), one
// direction per front point, one inset vector per boundary point, the
// inset limits and their clamping.

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/extrude/extrude_scratch.h"
#include "geo/extrude/face_settings.h"

namespace zv::geo::extrude {

// False, with the reason in message, when point-normal mode asks for a
// normal attribute the input does not have.
bool computeDirections(const Detail& input, const FaceSettings& settings, CookScratch& s,
                       TrackedString& message);

}  // namespace zv::geo::extrude
