#pragma once

// Discrete curvature: Gaussian curvature by angle defect, mean curvature by
// edge and fan-diagonal dihedral angles, principal values and curvedness
// derived from the two, and principal directions from an edge tensor.

#include "geo/measure/measure_context.h"

namespace zv::geo::measure {

// cornerAngle at each vertex and diagonalTerm of each fan diagonal of the
// valid polygon i; part of the primitive geometry pass.
void polygonCornerTerms(Context& c, const PrimitiveInfo& i);
// edgeTerm, pointMeanCurvature, pointGaussCurvature and, on primitives,
// primMeanCurvature and primGaussCurvature.
void curvaturePasses(Context& c);
// The scalar curvature of element e that its settings ask for.
double curvatureValue(const Context& c, int64_t e);
// Principal directions or vectors of every element into values.
void principalTensor(Context& c);

}  // namespace zv::geo::measure
