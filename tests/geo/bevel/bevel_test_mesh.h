#pragma once

// Small polygon meshes for the bevel tests.

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "geo/curve/curve_test_geometry.h"

namespace zv::geo::bevel::test {

inline curve_test::Prim polygon(std::vector<int64_t> points) {
    return {0, true, std::move(points)};
}

// rows x cols points in the plane z = 0, point r * cols + c at (c, r, 0),
// joined as quads wound counter-clockwise seen from +z, row by row.
inline void buildGridMesh(Detail& d, int rows, int cols) {
    std::vector<math::Vec3d> points;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            points.push_back({static_cast<double>(c), static_cast<double>(r), 0});
        }
    }
    std::vector<curve_test::Prim> prims;
    for (int r = 0; r + 1 < rows; ++r) {
        for (int c = 0; c + 1 < cols; ++c) {
            const int64_t p = r * cols + c;
            prims.push_back(polygon({p, p + 1, p + 1 + cols, p + cols}));
        }
    }
    curve_test::build(d, points, prims);
}

// Two unit quads side by side along x whose second one is turned up about
// their shared edge (points 1 and 4) by `degrees`.
inline void buildFoldedStrip(Detail& d, double degrees) {
    const double a = degrees * 0.017453292519943295;
    std::vector<math::Vec3d> points;
    for (int y = 0; y < 2; ++y) {
        points.push_back({0, static_cast<double>(y), 0});
        points.push_back({1, static_cast<double>(y), 0});
        points.push_back({1 + std::cos(a), static_cast<double>(y), std::sin(a)});
    }
    curve_test::build(d, points, {polygon({0, 1, 4, 3}), polygon({1, 2, 5, 4})});
}

// The unit cube, faces wound counter-clockwise seen from outside.
inline void buildCube(Detail& d) {
    curve_test::build(
        d, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
        {polygon({0, 3, 2, 1}), polygon({4, 5, 6, 7}), polygon({0, 1, 5, 4}), polygon({2, 3, 7, 6}),
         polygon({0, 4, 7, 3}), polygon({1, 2, 6, 5})});
}

}  // namespace zv::geo::bevel::test
