#pragma once

#include "core/math/mat3.h"
#include "core/math/vec3.h"

namespace zv::math {

// The minimum-norm least-squares solution of a·x = b for a symmetric a, by
// Jacobi eigen-decomposition; eigenvalues at or below 1e-9 times the largest
// magnitude are dropped. a is working storage: on return its diagonal holds
// the eigenvalues, its other elements are unspecified.
Vec3<double> minNormSolve(Mat3<double>& a, const Vec3<double>& b);

}  // namespace zv::math
