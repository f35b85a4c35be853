#pragma once

#include <cstdint>

#include "core/math/mat4.h"
#include "core/math/vec3.h"

namespace zv::math {

// Degrees to radians; radians to degrees divides by the same factor.
inline constexpr double kDegToRad = 0.017453292519943295;

// Transform order codes: the letters apply left to right (s scale and shear,
// r rotate, t translate). A code outside 0..5 means 0.
enum TransformOrder : int32_t { kSrt = 0, kStr = 1, kRst = 2, kRts = 3, kTsr = 4, kTrs = 5 };

// Rotate order codes: the axes in the order their rotations apply. A code
// outside 0..5 means 0.
enum RotateOrder : int32_t { kXyz = 0, kXzy = 1, kYxz = 2, kYzx = 3, kZxy = 4, kZyx = 5 };

// The parameters of one transform.
struct XformParms {
    int32_t transformOrder = kSrt;
    int32_t rotateOrder = kXyz;
    Vec3<double> translate;
    Vec3<double> rotate;  // Euler angles in degrees about x, y, z
    Vec3<double> scale{1, 1, 1};
    Vec3<double> shear;  // xy, xz, yz
    Vec3<double> pivot;
    Vec3<double> pivotRotate;  // degrees, always in the order xyz
    double uniformScale = 1;
};

// The three letters of a transform order code ("srt" for codes outside 0..5).
const char* transformOrderText(int32_t order);

// The product of the three single-axis rotations in the rotate order;
// anglesDeg[0] is always the angle about x.
Mat4 rotate(const Vec3<double>& anglesDeg, int32_t rotateOrder);

// The shear matrix: identity with [1][0] = xy, [2][0] = xz, [2][1] = yz.
Mat4 shearMatrix(const Vec3<double>& shear);

// translate(-pivot) · inverted(P) · M · P · translate(pivot), where M is the
// product of the steps in the transform order and P the pivot rotation.
Mat4 buildXform(const XformParms& parms);

// Takes m apart for the record's own orders, pivot and pivot rotation:
// writes translate, rotate, scale and uniformScale, leaves everything else.
// With keepNear the angles stay as close as possible to the record's current
// rotate values; without it they are reduced to [-180, 180].
void explodeXform(const Mat4& m, XformParms& parms, bool keepNear);

}  // namespace zv::math
