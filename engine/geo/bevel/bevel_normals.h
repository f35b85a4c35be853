#pragma once

// Recomputes the normals of a bevel's output at the points it moved or made.

#include "core/detail.h"
#include "geo/bevel/bevel_scratch.h"

namespace zv::geo::bevel {

// Rewrites the first three components of a numeric vertex or point "N" of
// at least three components at every moved point, from the mean of the unit
// normals of the rebuilt, fillet and patch polygons around it. Nothing is
// made when out has no such "N".
void updateNormals(Detail& out, BevelScratch& s);

}  // namespace zv::geo::bevel
