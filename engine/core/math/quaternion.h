#pragma once

#include "core/math/mat3.h"

namespace zv::math {

// Rotation quaternion, components x, y, z, w (w last).
struct Quat {
    double x = 0;
    double y = 0;
    double z = 0;
    double w = 1;

    friend constexpr bool operator==(const Quat&, const Quat&) = default;
};

// The rotation matrix of q after normalisation; a quaternion of squared
// length exactly 0 gives the identity.
Mat3<double> rotationOf(const Quat& q);

// The quaternion of a rotation matrix, neither normalised nor sign-fixed:
// the trace branch when the trace is above -1e-5, else the branch of the
// largest diagonal element.
Quat quaternionOf(const Mat3<double>& m);

// The Hamilton product a·b. With row vectors its matrix is
// rotationOf(b)·rotationOf(a): b's rotation applies first.
Quat multiply(const Quat& a, const Quat& b);

}  // namespace zv::math
