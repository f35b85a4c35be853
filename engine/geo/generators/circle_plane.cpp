/*
 * Maps 2D circle coordinates into the chosen axis plane, then scales, rotates and moves them into
 * place. The constructor folds rotation and scale into one matrix, so each point call costs only a
 * sign choice and a matrix product.
 */
#include "geo/generators/circle_plane.h"

#include <cmath>

namespace zv::geo::generators {

CirclePlane::CirclePlane(const CircleShape& p) : orient_(p.orient), reverse_(p.reverse) {
    float c[3];
    float s[3];
    for (int a = 0; a < 3; ++a) {
        c[a] = static_cast<float>(std::cos(p.rotate[a]));
        s[a] = static_cast<float>(std::sin(p.rotate[a]));
        center_[a] = p.center[a];
    }
    const float rx[3][3] = {{1, 0, 0}, {0, c[0], -s[0]}, {0, s[0], c[0]}};
    const float ry[3][3] = {{c[1], 0, s[1]}, {0, 1, 0}, {-s[1], 0, c[1]}};
    const float rz[3][3] = {{c[2], -s[2], 0}, {s[2], c[2], 0}, {0, 0, 1}};
    float zy[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            zy[i][j] = rz[i][0] * ry[0][j] + rz[i][1] * ry[1][j] + rz[i][2] * ry[2][j];
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The product is Z * Y * X, so a point turns about X first, then Y, then Z. The scale
            // leaves center_ alone.
            m_[i][j] = (zy[i][0] * rx[0][j] + zy[i][1] * rx[1][j] + zy[i][2] * rx[2][j]) * p.scale;
        }
    }
}

math::Vec3<float> CirclePlane::point(double a, double b) const {
    double l[3];
    switch (orient_) {
        case 1:
            l[0] = 0;
            l[1] = b;
            l[2] = reverse_ ? a : -a;
            // Reversing flips one axis sign: in the default plane, point(0, 1) lands at y = -1
            // instead of 1 before the matrix.
            break;
        case 2:
            l[0] = a;
            l[1] = 0;
            l[2] = reverse_ ? b : -b;
            break;
        default:
            l[0] = a;
            l[1] = reverse_ ? -b : b;
            l[2] = 0;
            break;
    }
    const float lx = static_cast<float>(l[0]);
    const float ly = static_cast<float>(l[1]);
    const float lz = static_cast<float>(l[2]);
    float w[3];
    for (int k = 0; k < 3; ++k) {
        // Float sums depend on their order, so regrouping these terms can change the last bits.
        w[k] = ((m_[k][0] * lx + center_[k]) + m_[k][1] * ly) + m_[k][2] * lz;
    }
    return {w[0], w[1], w[2]};
}

}  // namespace zv::geo::generators
