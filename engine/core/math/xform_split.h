#pragma once

// Shared steps of taking a transform matrix apart.

#include "core/math/mat3.h"
#include "core/math/mat4.h"
#include "core/math/vec3.h"

namespace zv::math::xform_split {

struct LinearSplit {
    Vec3<double> scale;  // x scale negated for a mirrored matrix
    Vec3<double> shear;
    Mat3<double> q;  // orthonormal rotation factor
};

// Whether s stands before r in the order's text.
bool scaleFirst(const char* order);

// Modified Gram-Schmidt of a's rows 0, 1, 2 (scale first) or columns
// 2, 1, 0 (rotation first), with the sign fix for a negative determinant.
LinearSplit splitLinear(const Mat3<double>& a, bool scaleFirst);

// The translation parameter of the order for a matrix whose last row starts
// with tPrime, whose 3x3 part is a and whose rotation factor is q.
Vec3<double> translationOf(const Vec3<double>& tPrime, const Mat3<double>& a, const Mat3<double>& q,
                           const char* order);

// The product of the step matrices in the order's letters, from the identity.
Mat4 stepProduct(const char* order, const Mat4& scaleShear, const Mat4& rotation, const Mat4& translation);

}  // namespace zv::math::xform_split
