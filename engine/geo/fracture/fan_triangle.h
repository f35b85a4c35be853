// The area of one triangle of a polygon's fan, shared by the centroid and piece-centre measures.
#pragma once

#include <array>
#include <cmath>

namespace zv::geo::fracture {

inline double fanTriangleArea(const std::array<double, 3>& x0, const std::array<double, 3>& a,
                              const std::array<double, 3>& b) {
    const double u[3] = {a[0] - x0[0], a[1] - x0[1], a[2] - x0[2]};
    const double w[3] = {b[0] - x0[0], b[1] - x0[1], b[2] - x0[2]};
    const double cx = u[1] * w[2] - u[2] * w[1];
    const double cy = u[2] * w[0] - u[0] * w[2];
    const double cz = u[0] * w[1] - u[1] * w[0];
    return 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
}

}  // namespace zv::geo::fracture
