#pragma once

// The triangulated mesh of the heat method: the used polygons split into
// triangles over local vertices, with edge lengths and twins, made
// intrinsically Delaunay by flipping edges on their lengths alone.

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "geo/attributes/distance_scratch.h"

namespace zv::geo::attributes {

// Fills s.usedPrimitives, triangles, pointLocal, localPoint, corners,
// lengths, twins and boundary, then flips; returns the mean edge length
// before the flips. Fails as computeHeatDistances does. The passes, the
// sort and the flips look at the stop.
double buildIntrinsicMesh(const Detail& d, DistanceScratch& s, const ElementGroup& domain, bool all,
                          const CookStop& stop = {});

// The cotangent of the angle opposite side a in a triangle of sides a, b,
// c; 0 for a degenerate triangle.
double cotangentOpposite(double a, double b, double c);

}  // namespace zv::geo::attributes
