#pragma once
// The output of a carve from its plan: the kept input points in input order
// followed by the new points, the kept primitives and pieces in plan order,
// every attribute and group of the input carried over, and the new points at
// their exact curve positions.
#include "core/cook_stop.h"
#include "core/detail.h"
#include "geo/carve/carve_scratch.h"

namespace zv::geo::carve {

// Rebuilds out, a copy of in, from the plan in s; keepFreePoints keeps the
// points no input primitive uses. Throws CookError kCookInterrupted when
// stop is requested.
void buildCarveOutput(Detail& out, const Detail& in, bool keepFreePoints, CarveScratch& s,
                      const CookStop& stop = {});

}  // namespace zv::geo::carve
