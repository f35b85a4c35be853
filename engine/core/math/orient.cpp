/*
 * Builds rotations from directions. Where one direction is turned into another, the cross product
 * supplies axis and sine and the dot product the cosine; parallel directions leave no axis and
 * take their own path. orientToward builds a frame by making up perpendicular to the z axis, and
 * leaves the choice to dihedralFromZ when there is no up.
 */
#include "core/math/orient.h"

#include <cmath>

namespace zv::math {

namespace {

// Row r of the rotation by the angle (cosine c, sine s) about the unit axis k
// is the image of the r-th unit vector.
Mat3<float> rodrigues(const Vec3<float>& k, float c, float s) {
    Mat3<float> r;
    for (int row = 0; row < 3; ++row) {
        Vec3<float> e;
        e[row] = 1.0f;
        r.setRow(row, e * c + cross(k, e) * s + k * (dot(k, e) * (1.0f - c)));
    }
    return r;
}

}  // namespace

Vec3<double> rotateMinimal(const Vec3<double>& v, const Vec3<double>& from, const Vec3<double>& to) {
    const Vec3<double> axis = cross(from, to);
    const double s = length(axis);
    const double c = dot(from, to);
    if (s > 1e-12) {
        const Vec3<double> k = axis / s;
        return v * c + cross(k, v) * s + k * (dot(k, v) * (1.0 - c));
    }
    if (c > 0.0) {
        return v;
    }
    // Any axis perpendicular to from will do. Z × from vanishes when from lies along Z, and X then
    // takes its place.
    Vec3<double> k = cross(Vec3<double>{0, 0, 1}, from);
    if (lengthSquared(k) == 0.0) {
        k = cross(Vec3<double>{1, 0, 0}, from);
    }
    k = normalized(k);
    // The formula above with c = -1 and s = 0: about Z, v = (1, 0, 0) becomes (-1, 0, 0).
    return k * (2.0 * dot(k, v)) - v;
}

Mat3<double> dihedralFromZ(const Vec3<double>& n) {
    if (n.z + 1.0 <= 0.0) {
        return Mat3<double>{{-1, 0, 0, 0, 1, 0, 0, 0, -1}};
    }
    const double f = 1.0 / (1.0 + n.z);
    // The closed form needs no trigonometry. For n = (1, 0, 0), f is 1 and the rows are (0, 0,
    // -1), (0, 1, 0) and (1, 0, 0).
    return Mat3<double>{
        {1 - f * n.x * n.x, -f * n.x * n.y, -n.x, -f * n.x * n.y, 1 - f * n.y * n.y, -n.y, n.x, n.y, n.z}};
}

Mat3<double> orientToward(const Vec3<double>& dir, const Vec3<double>* up) {
    if (lengthSquared(dir) == 0.0) {
        return Mat3<double>{};
    }
    const Vec3<double> z = normalized(dir);
    if (!up || lengthSquared(*up) == 0.0) {
        return dihedralFromZ(z);
    }
    // Removes the part of up along z. An up parallel to z leaves nothing, so Y is tried and then
    // X; z cannot be parallel to both.
    Vec3<double> y = *up - z * dot(*up, z);
    if (lengthSquared(y) == 0.0) {
        y = Vec3<double>{0, 1, 0} - z * z.y;
    }
    if (lengthSquared(y) == 0.0) {
        y = Vec3<double>{1, 0, 0} - z * z.x;
    }
    y = normalized(y);
    Mat3<double> r;
    // This operand order makes the frame right-handed: y = (0, 1, 0) and z = (0, 0, 1) give x =
    // (1, 0, 0).
    r.setRow(0, cross(y, z));
    r.setRow(1, y);
    r.setRow(2, z);
    return r;
}

Mat3<float> rotationBetween(const Vec3<float>& a, const Vec3<float>& b) {
    const Vec3<float> na = normalized(a);
    const Vec3<float> nb = normalized(b);
    if (lengthSquared(na) == 0.0f || lengthSquared(nb) == 0.0f) {
        return Mat3<float>{};
    }
    const Vec3<float> axis = cross(na, nb);
    const float s = length(axis);
    const float c = dot(na, nb);
    if (static_cast<double>(s) >= 1e-12) {
        // Going through the angle yields a matching sine and cosine even where rounding left s and
        // c slightly off the unit circle.
        const float angle = std::atan2(s, c);
        return rodrigues(axis / s, std::cos(angle), std::sin(angle));
    }
    if (c > 0.0f) {
        return Mat3<float>{};
    }
    Vec3<float> k{-na.y, na.x, 0.0f};
    if (na.x * na.x + na.y * na.y == 0.0f) {
        k = {1.0f, 0.0f, 0.0f};
    } else {
        k = normalized(k);
    }
    constexpr float kPiF = 3.14159265358979323846f;
    return rodrigues(k, -1.0f, std::sin(kPiF));
}

}  // namespace zv::math
