#pragma once

// Crease weights of the control mesh's edges, corner weights of its points
// and the hole marks of faces that touch its boundary. Weights are kept in
// 0..10; a NaN weight counts as 0.

#include "core/detail.h"
#include "geo/subdivide/level.h"

namespace zv::geo::subdivide {

// Every edge gets weight.
void setUniformEdgeWeight(Level& level, double weight);
// The vertex and primitive attributes "creaseweight" (string ones ignored):
// each corner raises the edge that leaves it to the larger of its vertex and
// face weights.
void applyCreaseAttributes(const Detail& in, Level& level);
// The point attribute "cornerweight" (a string one ignored) at each point's
// origin.
void applyCornerWeights(const Detail& in, Level& level);
// Marks every face with a corner on an end point of an edge of one face.
void markBoundaryHoles(const Incidence& incidence, Level& level);

}  // namespace zv::geo::subdivide
