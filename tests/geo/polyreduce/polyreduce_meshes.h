#pragma once

// Small triangle meshes for the reducer tests.

#include <cmath>
#include <vector>

#include "geo/polyreduce/reducer.h"

namespace zv::geo::polyreduce::test {

// One polygon per triangle unless polygon starts are given.
inline Input mesh(const std::vector<math::Vec3d>& points, const std::vector<int32_t>& triangles,
                  std::vector<int32_t> polygonStarts = {}) {
    Input in;
    in.points.assign(points.begin(), points.end());
    in.triangles.assign(triangles.begin(), triangles.end());
    if (polygonStarts.empty()) {
        for (int32_t t = 0; t <= static_cast<int32_t>(triangles.size() / 3); ++t) {
            polygonStarts.push_back(t);
        }
    }
    in.polygonStarts.assign(polygonStarts.begin(), polygonStarts.end());
    return in;
}

// A square of side 2 in z = 0 cut into four triangles around its centre
// (point 0); corners 1 to 4 run counter-clockwise from (0, 0).
inline Input squareFan() {
    return mesh({{1, 1, 0}, {0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}},
                {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1});
}

// A closed fan: a hexagon's six triangles around point 0, lifted to a cone
// and closed underneath by a second fan around point 7.
inline Input closedHexagonFan() {
    std::vector<math::Vec3d> points = {{0, 0, 1}};
    for (int k = 0; k < 6; ++k) {
        const double a = k * 3.14159265358979323846 / 3;
        points.push_back({std::cos(a), std::sin(a), 0});
    }
    points.push_back({0, 0, -1});
    std::vector<int32_t> triangles;
    for (int32_t k = 0; k < 6; ++k) {
        const int32_t a = 1 + k;
        const int32_t b = 1 + (k + 1) % 6;
        triangles.insert(triangles.end(), {0, a, b});
    }
    for (int32_t k = 0; k < 6; ++k) {
        const int32_t a = 1 + k;
        const int32_t b = 1 + (k + 1) % 6;
        triangles.insert(triangles.end(), {7, b, a});
    }
    return mesh(points, triangles);
}

}  // namespace zv::geo::polyreduce::test
