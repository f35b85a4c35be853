#pragma once

#include <cstdint>

#include "core/math/mat4.h"
#include "core/math/quaternion.h"
#include "core/math/vec3.h"

namespace zv::math {

// A transform as translation, rotation quaternion, scale and shear
// (thirteen doubles, in this order).
struct TrsQuat {
    Vec3<double> translate;
    Quat rotation;
    Vec3<double> scale{1, 1, 1};
    Vec3<double> shear;  // xy, xz, yz
};

// The steps of the transform order (no pivot, no uniform scale).
Mat4 composeTrs(const TrsQuat& trs, int32_t transformOrder);

// The inverse of composeTrs for the same order: composeTrs(decomposeTrs(m, o), o)
// gives m back for every m with last column (0, 0, 0, 1) and a non-singular
// 3x3 part. A negative determinant comes out as a negative x scale.
TrsQuat decomposeTrs(const Mat4& m, int32_t transformOrder);

}  // namespace zv::math
