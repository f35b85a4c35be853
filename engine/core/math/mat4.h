#pragma once

#include "core/math/mat3.h"
#include "core/math/vec3.h"

namespace zv::math {

// 4x4 matrix of doubles stored row by row: element [r][c] at 4r + c. Points
// are row vectors, p' = p·M, so the translation sits in elements 12, 13, 14
// and a·b applies a first. Default-constructed as the identity.
struct Mat4 {
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    constexpr double& operator()(int r, int c) { return m[4 * r + c]; }
    constexpr const double& operator()(int r, int c) const { return m[4 * r + c]; }

    // False as soon as an element differs from the identity's by more than
    // eps; a NaN element never counts as differing.
    bool isIdentity(double eps) const;

    // All sixteen elements equal (-0 equals +0; a NaN element never matches).
    bool operator==(const Mat4& o) const;
};

Mat4 operator*(const Mat4& a, const Mat4& b);

// The point p transformed by m (p·M with w = 1, computed in double).
template <class T>
Vec3<T> operator*(const Vec3<T>& p, const Mat4& m) {
    const double x = p.x, y = p.y, z = p.z;
    return {static_cast<T>(x * m.m[0] + y * m.m[4] + z * m.m[8] + m.m[12]),
            static_cast<T>(x * m.m[1] + y * m.m[5] + z * m.m[9] + m.m[13]),
            static_cast<T>(x * m.m[2] + y * m.m[6] + z * m.m[10] + m.m[14])};
}

// Gauss-Jordan inverse with partial pivoting; the identity when a pivot's
// magnitude falls below 1e-300.
Mat4 inverted(const Mat4& a);

Mat4 translate(const Vec3<double>& t);
Mat4 scale(const Vec3<double>& s);

// The upper-left 3x3 part.
Mat3<double> linear3(const Mat4& a);

// The 4x4 matrix with 3x3 part l, zero translation and last column (0, 0, 0, 1).
Mat4 fromLinear3(const Mat3<double>& l);

// a with its 3x3 part replaced by that part's polar rotation; unchanged when
// the 3x3 determinant's magnitude is below 1e-300.
Mat4 withoutScale(const Mat4& a);

}  // namespace zv::math
