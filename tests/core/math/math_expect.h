/*
 * Tolerance comparisons for vectors and matrices that return a gtest AssertionResult, so that a
 * failing EXPECT_TRUE prints both operands. The near overloads compare element by element and stop
 * at the first mismatch, and the describe overloads format the values for the message.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "core/math/mat3.h"
#include "core/math/mat4.h"
#include "core/math/vec3.h"

namespace zv::math::testing {

template <class T>
std::string describe(const Vec3<T>& v) {
    std::ostringstream s;
    // 17 significant digits tell any two different doubles apart, so a last-bit mismatch is
    // visible in the message.
    s.precision(17);
    s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return s.str();
}

inline std::string describe(const double* m, int n) {
    std::ostringstream s;
    s.precision(17);
    for (int i = 0; i < n; ++i) {
        s << (i ? ", " : "") << m[i];
    }
    return s.str();
}

template <class T>
::testing::AssertionResult near(const Vec3<T>& a, const Vec3<T>& b, double tol) {
    for (int i = 0; i < 3; ++i) {
        // Written as !(difference <= tol) so that NaN counts as a mismatch; difference > tol would
        // let it pass. The bound is inclusive, so a tol of 0 asks for equal values.
        if (!(std::fabs(static_cast<double>(a[i]) - static_cast<double>(b[i])) <= tol)) {
            return ::testing::AssertionFailure() << describe(a) << " vs " << describe(b);
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult near(const Mat4& a, const Mat4& b, double tol) {
    for (int i = 0; i < 16; ++i) {
        if (!(std::fabs(a.m[i] - b.m[i]) <= tol)) {
            return ::testing::AssertionFailure()
                   << "element " << i << ": [" << describe(a.m, 16) << "] vs [" << describe(b.m, 16) << "]";
        }
    }
    return ::testing::AssertionSuccess();
}

template <class T>
::testing::AssertionResult near(const Mat3<T>& a, const Mat3<T>& b, double tol) {
    for (int i = 0; i < 9; ++i) {
        if (!(std::fabs(static_cast<double>(a.m[i]) - static_cast<double>(b.m[i])) <= tol)) {
            // describe takes doubles, so the elements are widened first, which loses nothing for
            // float.
            double da[9], db[9];
            for (int k = 0; k < 9; ++k) {
                da[k] = a.m[k];
                db[k] = b.m[k];
            }
            return ::testing::AssertionFailure()
                   << "element " << i << ": [" << describe(da, 9) << "] vs [" << describe(db, 9) << "]";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace zv::math::testing
