#pragma once

// Geodesic distances by the heat method: the polygons of the domain are
// triangulated, made intrinsically Delaunay by edge flips, and heat spread
// from the start points for a short time; the normalised heat gradient is
// integrated back into a distance by a Poisson solve. Each mesh piece is
// solved on its own.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "geo/attributes/distance_scratch.h"

namespace zv::geo::attributes {

// Writes s.distance for every point (s.positions and s.vertexPoint filled,
// distances +infinity on entry): the geodesic distance for points of the
// triangulated mesh, NaN in a piece without a start point, 0 for points
// outside the mesh. The mesh is made of the primitives with a point in
// domain, or of all when `all` is set. Fails with "Unsupported input type.
// Input must be a mesh." for a used primitive that is not a closed convex
// polygon of three or more points. The passes, sorts and solves look at the
// stop.
void computeHeatDistances(const Detail& d, DistanceScratch& s, const ElementGroup& domain, bool all,
                          const ElementGroup& starts, bool hasStarts, const CookStop& stop = {});

}  // namespace zv::geo::attributes
