#pragma once

#include "core/math/vec3.h"

namespace zv::math {

// 3x3 matrix stored row by row: element [r][c] at 3r + c. Row vectors
// multiply on the left (v·M). Default-constructed as the identity.
template <class T>
struct Mat3 {
    T m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    constexpr T& operator()(int r, int c) { return m[3 * r + c]; }
    constexpr const T& operator()(int r, int c) const { return m[3 * r + c]; }

    constexpr Vec3<T> row(int r) const { return {m[3 * r], m[3 * r + 1], m[3 * r + 2]}; }
    constexpr Vec3<T> column(int c) const { return {m[c], m[3 + c], m[6 + c]}; }
    constexpr void setRow(int r, const Vec3<T>& v) {
        m[3 * r] = v.x;
        m[3 * r + 1] = v.y;
        m[3 * r + 2] = v.z;
    }
    constexpr void setColumn(int c, const Vec3<T>& v) {
        m[c] = v.x;
        m[3 + c] = v.y;
        m[6 + c] = v.z;
    }

    static constexpr Mat3 zero() { return Mat3{{0, 0, 0, 0, 0, 0, 0, 0, 0}}; }

    friend constexpr bool operator==(const Mat3&, const Mat3&) = default;
};

template <class T>
constexpr Mat3<T> operator*(const Mat3<T>& a, const Mat3<T>& b) {
    Mat3<T> r = Mat3<T>::zero();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            T s = 0;
            for (int k = 0; k < 3; ++k) {
                s += a(i, k) * b(k, j);
            }
            r(i, j) = s;
        }
    }
    return r;
}

// The row vector v times m.
template <class T>
constexpr Vec3<T> operator*(const Vec3<T>& v, const Mat3<T>& m) {
    return {v.x * m(0, 0) + v.y * m(1, 0) + v.z * m(2, 0), v.x * m(0, 1) + v.y * m(1, 1) + v.z * m(2, 1),
            v.x * m(0, 2) + v.y * m(1, 2) + v.z * m(2, 2)};
}

template <class T>
constexpr Mat3<T> transposed(const Mat3<T>& a) {
    Mat3<T> r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r(i, j) = a(j, i);
        }
    }
    return r;
}

// Determinant expanded along the first row.
template <class T>
constexpr T determinant(const Mat3<T>& a) {
    return a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) -
           a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
           a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
}

// The inverse by cofactors. A determinant of exactly 0 gives the zero matrix.
// The singular flag, when given, tells whether the determinant was 0.
Mat3<double> inverse(const Mat3<double>& a, bool* singular = nullptr);

// The orthogonal factor of the polar decomposition, by R = (R + R^-T) / 2
// from R = a: at most 64 steps, ending after a step that moved no element
// by 1e-15 or more. A singular matrix is halved at every step.
Mat3<double> polarRotation(const Mat3<double>& a);

}  // namespace zv::math
