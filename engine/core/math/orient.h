#pragma once

#include "core/math/mat3.h"
#include "core/math/vec3.h"

namespace zv::math {

// v turned by the smallest rotation that takes the unit direction from to the
// unit direction to (neither is normalised here). Opposite directions give a
// half turn about an axis perpendicular to from.
Vec3<double> rotateMinimal(const Vec3<double>& v, const Vec3<double>& from, const Vec3<double>& to);

// A rotation whose last row is the unit vector n (it takes +Z to n); a half
// turn about Y when n.z + 1 <= 0.
Mat3<double> dihedralFromZ(const Vec3<double>& n);

// A frame with rows x, y, z whose z axis is dir normalised and whose y axis
// leans towards up. Without an up vector (null or zero) it is
// dihedralFromZ(z); a zero dir gives the identity.
Mat3<double> orientToward(const Vec3<double>& dir, const Vec3<double>* up = nullptr);

// A float rotation R with (unit a)·R = unit b; a and b may have any length.
// A zero direction gives the identity; opposite directions a half turn.
Mat3<float> rotationBetween(const Vec3<float>& a, const Vec3<float>& b);

}  // namespace zv::math
