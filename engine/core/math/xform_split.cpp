/*
 * Takes the 3x3 part of a transform apart into scale, shear and rotation, recovers the
 * translation, and multiplies step matrices together. Vectors are rows, so the leftmost matrix of
 * a product applies first. The order text decides whether splitLinear works on rows or columns,
 * and translationOf needs the rotation factor that comes out of it.
 */
#include "core/math/xform_split.h"

#include <cmath>
#include <cstring>

namespace zv::math::xform_split {

bool scaleFirst(const char* order) {
    return std::strchr(order, 's') < std::strchr(order, 'r');
}

LinearSplit splitLinear(const Mat3<double>& a, bool scaleFirst) {
    Vec3<double> v[3];
    if (scaleFirst) {
        v[0] = a.row(0);
        v[1] = a.row(1);
        v[2] = a.row(2);
    } else {
        v[0] = a.column(2);
        v[1] = a.column(1);
        v[2] = a.column(0);
    }

    Vec3<double> q[3];
    double len[3];
    for (int i = 0; i < 3; ++i) {
        Vec3<double> u = v[i];
        for (int j = 0; j < i; ++j) {
            u -= dot(u, q[j]) * q[j];
        }
        const double l2 = dot(u, u);
        len[i] = std::sqrt(l2);
        // A zero vector stays zero with length 0; ratio then yields 0 for the shears divided by
        // that length.
        if (l2 > 0.0) {
            u = u / len[i];
        }
        q[i] = u;
    }

    auto ratio = [](double num, double den) {
        return den == 0.0 ? 0.0 : num / den;
    };
    const Vec3<double> v2Reduced = v[2] - dot(v[2], q[0]) * q[0];

    LinearSplit out;
    if (scaleFirst) {
        out.scale = {len[0], len[1], len[2]};
        // Rows (2,0,0), (3,3,0), (0,0,1) give lengths 2, 3, 1 and xy = 3 / 3 = 1.
        out.shear = {ratio(dot(v[1], q[0]), len[1]), ratio(dot(v[2], q[0]), len[2]),
                     ratio(dot(v2Reduced, q[1]), len[2])};
        out.q.setRow(0, q[0]);
        out.q.setRow(1, q[1]);
        out.q.setRow(2, q[2]);
    } else {
        out.scale = {len[2], len[1], len[0]};
        out.shear = {ratio(dot(v2Reduced, q[1]), len[1]), ratio(dot(v[2], q[0]), len[0]),
                     ratio(dot(v[1], q[0]), len[0])};
        out.q.setColumn(2, q[0]);
        out.q.setColumn(1, q[1]);
        out.q.setColumn(0, q[2]);
    }

    if (dot(out.q.row(0), cross(out.q.row(1), out.q.row(2))) < 0.0) {
        out.scale.x = -out.scale.x;
        if (scaleFirst) {
            out.q.setRow(0, -out.q.row(0));
            // Rows 1 and 2 contain these shears as multiples of q's row 0, so they must change
            // sign with it to keep the product equal to a.
            out.shear.x = -out.shear.x;
            out.shear.y = -out.shear.y;
        } else {
            // Column 0 was reduced last, so no shear is measured along it and the shears keep
            // their signs.
            out.q.setColumn(0, -out.q.column(0));
        }
    }
    return out;
}

Vec3<double> translationOf(const Vec3<double>& tPrime, const Mat3<double>& a, const Mat3<double>& q,
                           const char* order) {
    // n gathers the steps that follow the translation and have carried it along, so tPrime = t ·
    // n. Orders ending in t leave it the identity.
    Mat4 n;
    if (order[0] == 't') {
        n = fromLinear3(a);
    } else if (std::strcmp(order, "str") == 0) {
        n = fromLinear3(q);
    } else if (std::strcmp(order, "rts") == 0) {
        n = inverted(fromLinear3(q)) * fromLinear3(a);
    }
    return tPrime * inverted(n);
}

Mat4 stepProduct(const char* order, const Mat4& scaleShear, const Mat4& rotation, const Mat4& translation) {
    Mat4 m;
    for (const char* c = order; *c; ++c) {
        if (*c == 's') {
            m = m * scaleShear;
        } else if (*c == 'r') {
            m = m * rotation;
        } else {
            m = m * translation;
        }
    }
    return m;
}

}  // namespace zv::math::xform_split
