/*
 * Inverse and polar rotation of a 3x3 matrix, both resting on the inverse transpose. Cofactors
 * over the determinant already form that transpose, so inverse turns the result round once more,
 * while polarRotation averages with it as it is. Only a determinant of exactly 0 counts as
 * singular; a nearly singular matrix is still divided through and can give huge elements.
 */
#include "core/math/mat3.h"

#include <cmath>

namespace zv::math {

namespace {

// The cofactor matrix: element [r][c] is the signed minor of a[r][c].
Mat3<double> cofactors(const Mat3<double>& a) {
    Mat3<double> c;
    c(0, 0) = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
    c(0, 1) = -(a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0));
    c(0, 2) = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
    c(1, 0) = -(a(0, 1) * a(2, 2) - a(0, 2) * a(2, 1));
    c(1, 1) = a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0);
    c(1, 2) = -(a(0, 0) * a(2, 1) - a(0, 1) * a(2, 0));
    c(2, 0) = a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1);
    c(2, 1) = -(a(0, 0) * a(1, 2) - a(0, 2) * a(1, 0));
    c(2, 2) = a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0);
    return c;
}

// The inverse transpose (cofactors over the determinant); zero when the
// determinant is exactly 0.
Mat3<double> inverseTransposed(const Mat3<double>& a) {
    const double det = determinant(a);
    if (det == 0.0) {
        return Mat3<double>::zero();
    }
    const double f = 1.0 / det;
    Mat3<double> c = cofactors(a);
    for (double& e : c.m) {
        e *= f;
    }
    return c;
}

}  // namespace

Mat3<double> inverse(const Mat3<double>& a, bool* singular) {
    const double det = determinant(a);
    if (singular) {
        *singular = det == 0.0;
    }
    if (det == 0.0) {
        return Mat3<double>::zero();
    }
    return transposed(inverseTransposed(a));
}

Mat3<double> polarRotation(const Mat3<double>& a) {
    Mat3<double> r = a;
    for (int step = 0; step < 64; ++step) {
        // A rotation equals its own inverse transpose, so the averaging stops moving there. A
        // diagonal element 2 goes to (2 + 0.5) / 2 = 1.25, then to 1.025.
        const Mat3<double> it = inverseTransposed(r);
        bool settled = true;
        for (int i = 0; i < 9; ++i) {
            const double next = 0.5 * (r.m[i] + it.m[i]);
            // Written negated so that a NaN counts as unsettled.
            if (!(std::fabs(next - r.m[i]) < 1e-15)) {
                settled = false;
            }
            r.m[i] = next;
        }
        if (settled) {
            break;
        }
    }
    return r;
}

}  // namespace zv::math
