#pragma once
// Clipping of a path deform's output at the planes of its curves' ends:
// what the deformation placed before a start or past an end is cut away.
#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "geo/pathdeform/path_deform_scratch.h"

namespace zv::geo::pathdeform {

// Rebuilds output without the parts on the far side of the start plane
// (clipStart) and the end plane (clipEnd) of each point's curve: flagged
// primitives are cut, flagged free points dropped. Kept points and
// primitives keep their order; points made by the cuts follow. The loops
// look at the stop.
void clipCurveEnds(PathDeformScratch& s, Detail& output, const uint8_t* flagStart, const uint8_t* flagEnd,
                   bool clipStart, bool clipEnd, const CookStop& stop = {});

}  // namespace zv::geo::pathdeform
