#pragma once

// Weights of the corners of an m-corner polygon at a hit's (u, v): bilinear
// for 4 corners, barycentric for 3, otherwise the perimeter position u with
// the centroid weight v.

#include <algorithm>
#include <cmath>

namespace zv::geo::ray {

inline void cornerWeights(int m, double u, double v, double* w) {
    if (m == 4) {
        w[0] = (1 - u) * (1 - v);
        w[1] = (1 - u) * v;
        w[2] = u * v;
        w[3] = u * (1 - v);
        return;
    }
    if (m == 3) {
        w[0] = 1 - u - v;
        w[1] = u;
        w[2] = v;
        return;
    }
    for (int j = 0; j < m; ++j) {
        w[j] = v / m;
    }
    const double s = (u < 0 ? 0.0 : std::min(u, 1.0)) * m;
    const int j = std::min(m - 1, static_cast<int>(std::floor(s)));
    const double f = s - j;
    w[j] += (1 - f) * (1 - v);
    w[(j + 1) % m] += f * (1 - v);
}

}  // namespace zv::geo::ray
