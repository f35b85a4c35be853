#pragma once

// The parts of a level split that both schemes share: the child's arrays
// sized to its shape, and its vertex points.

#include "geo/subdivide/level.h"
#include "geo/subdivide/refine.h"
#include "geo/subdivide/rules.h"

namespace zv::geo::subdivide {

// Every array sized, its entries left for the split to write; hole flags
// only when parent has them.
void sizeChild(const Level& parent, const LevelShape& shape, Level& child);
// Point p of parent stays p with its origin and its decayed sharpness.
void refineVertexPoints(const Level& parent, const Rules& rules, Level& child);

}  // namespace zv::geo::subdivide
