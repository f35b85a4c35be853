/*
 * Converts between quaternions and row-vector rotation matrices, and multiplies quaternions. The
 * signs of the w terms in rotationOf and the order of the differences in quaternionOf belong
 * together and must change together. A round trip keeps the rotation but may negate all four
 * components, since q and -q give the same matrix.
 */
#include "core/math/quaternion.h"

#include <cmath>

namespace zv::math {

Mat3<double> rotationOf(const Quat& q) {
    const double n2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (n2 == 0.0) {
        return Mat3<double>{};
    }
    const double inv = 1.0 / std::sqrt(n2);
    const double x = q.x * inv, y = q.y * inv, z = q.z * inv, w = q.w * inv;
    return Mat3<double>{{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y),
                         2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x),
                         2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)}};
}

Quat quaternionOf(const Mat3<double>& m) {
    const double tr = m(0, 0) + m(1, 1) + m(2, 2);
    if (tr > -1e-5) {
        // For a rotation matrix the trace plus 1 is 4w², so s is 4w. The identity has trace 3,
        // giving s = 4 and w = 1.
        const double s = 2.0 * std::sqrt(tr + 1.0);
        return {(m(1, 2) - m(2, 1)) / s, (m(2, 0) - m(0, 2)) / s, (m(0, 1) - m(1, 0)) / s, s / 4.0};
    }
    // Here w² is below 1/4, so the largest of x², y² and z² is at least 1/4 and s in the chosen
    // branch is at least 2. A half turn about X has diagonal (1, -1, -1) and gives s = 4 and x =
    // 1.
    int branch;
    if (m(0, 0) < m(1, 1)) {
        branch = m(2, 2) > m(1, 1) ? 2 : 1;
    } else {
        branch = m(2, 2) > m(0, 0) ? 2 : 0;
    }
    if (branch == 0) {
        const double s = 2.0 * std::sqrt(1.0 + m(0, 0) - m(1, 1) - m(2, 2));
        return {s / 4.0, (m(1, 0) + m(0, 1)) / s, (m(2, 0) + m(0, 2)) / s, (m(1, 2) - m(2, 1)) / s};
    }
    if (branch == 1) {
        const double s = 2.0 * std::sqrt(1.0 + m(1, 1) - m(0, 0) - m(2, 2));
        return {(m(1, 0) + m(0, 1)) / s, s / 4.0, (m(2, 1) + m(1, 2)) / s, (m(2, 0) - m(0, 2)) / s};
    }
    const double s = 2.0 * std::sqrt(1.0 + m(2, 2) - m(0, 0) - m(1, 1));
    return {(m(0, 2) + m(2, 0)) / s, (m(1, 2) + m(2, 1)) / s, s / 4.0, (m(0, 1) - m(1, 0)) / s};
}

Quat multiply(const Quat& a, const Quat& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

}  // namespace zv::math
