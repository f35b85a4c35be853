/*
 * Product, inverse, and the building and taking apart of 4x4 row-vector transforms. withoutScale
 * lifts out the 3x3 part with linear3, has polarRotation turn it into an orthogonal matrix and
 * writes that into a copy, so translation and last column survive. The builders start from the
 * default identity and set only the elements that differ.
 */
#include "core/math/mat4.h"

#include <cmath>
#include <utility>

namespace zv::math {

bool Mat4::isIdentity(double eps) const {
    for (int i = 0; i < 16; ++i) {
        // The diagonal sits at 0, 5, 10 and 15, the multiples of 5.
        const double id = (i % 5 == 0) ? 1.0 : 0.0;
        if (std::fabs(m[i] - id) > eps) {
            return false;
        }
    }
    return true;
}

bool Mat4::operator==(const Mat4& o) const {
    for (int i = 0; i < 16; ++i) {
        if (!(m[i] == o.m[i])) {
            return false;
        }
    }
    return true;
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) {
                s += a(i, k) * b(k, j);
            }
            r(i, j) = s;
        }
    }
    return r;
}

Mat4 inverted(const Mat4& a) {
    // The left half starts as a, the right half as the identity. Row operations that reduce the
    // left half to the identity turn the right half into the inverse.
    double w[4][8];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            w[r][c] = a(r, c);
            w[r][c + 4] = (r == c) ? 1.0 : 0.0;
        }
    }
    for (int c = 0; c < 4; ++c) {
        // Swapping in the row with the largest element of the column avoids dividing by a zero or
        // tiny diagonal. Rows above c are finished and must not be candidates.
        int pivot = c;
        double best = std::fabs(w[c][c]);
        for (int r = c + 1; r < 4; ++r) {
            const double v = std::fabs(w[r][c]);
            if (v > best) {
                best = v;
                pivot = r;
            }
        }
        if (best < 1e-300) {
            return Mat4{};
        }
        if (pivot != c) {
            for (int k = 0; k < 8; ++k) {
                std::swap(w[pivot][k], w[c][k]);
            }
        }
        // Copied first, because the loop overwrites w[c][c] on its way; f below is copied for the
        // same reason.
        const double p = w[c][c];
        for (int k = 0; k < 8; ++k) {
            w[c][k] /= p;
        }
        for (int r = 0; r < 4; ++r) {
            if (r == c) {
                continue;
            }
            const double f = w[r][c];
            if (f == 0.0) {
                continue;
            }
            for (int k = 0; k < 8; ++k) {
                w[r][k] -= f * w[c][k];
            }
        }
    }
    Mat4 out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out(r, c) = w[r][c + 4];
        }
    }
    return out;
}

Mat4 translate(const Vec3<double>& t) {
    Mat4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Mat4 scale(const Vec3<double>& s) {
    Mat4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

Mat3<double> linear3(const Mat4& a) {
    Mat3<double> l;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            l(r, c) = a(r, c);
        }
    }
    return l;
}

Mat4 fromLinear3(const Mat3<double>& l) {
    Mat4 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r(i, j) = l(i, j);
        }
    }
    return r;
}

Mat4 withoutScale(const Mat4& a) {
    const Mat3<double> l = linear3(a);
    // Too flat a 3x3 part has no usable inverse transpose for polarRotation to average with. A
    // mirrored part passes this test and stays mirrored, since the polar factor keeps the sign of
    // the determinant.
    if (std::fabs(determinant(l)) < 1e-300) {
        return a;
    }
    const Mat3<double> rot = polarRotation(l);
    Mat4 r = a;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r(i, j) = rot(i, j);
        }
    }
    return r;
}

}  // namespace zv::math
