#pragma once

#include "core/math/vec3.h"

namespace zv::math {

// Mean value coordinates of p in the polygon poly[0..n) projected into the
// plane of the unit normal normal; fills weights[0..n). A point on a corner or
// an edge gets that corner's or edge's weights; a zero weight sum gives 1/n
// everywhere. Nothing is written when n < 1.
void meanValueWeights(const Vec3<double>* poly, int n, const Vec3<double>& normal, const Vec3<double>& p,
                      double* weights);

}  // namespace zv::math
