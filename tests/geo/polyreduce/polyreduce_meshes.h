#pragma once

// Small triangle meshes for the reducer tests.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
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

// A flat n x n grid of points in z = 0 (point j n + i at (i, j)), one quad
// polygon of two triangles per cell.
inline Input quadGrid(int32_t n) {
    std::vector<math::Vec3d> points;
    for (int32_t j = 0; j < n; ++j) {
        for (int32_t i = 0; i < n; ++i) {
            points.push_back({static_cast<double>(i), static_cast<double>(j), 0});
        }
    }
    std::vector<int32_t> triangles;
    std::vector<int32_t> starts;
    for (int32_t j = 0; j + 1 < n; ++j) {
        for (int32_t i = 0; i + 1 < n; ++i) {
            const int32_t a = j * n + i;
            starts.push_back(static_cast<int32_t>(triangles.size() / 3));
            triangles.insert(triangles.end(), {a, a + 1, a + n + 1, a, a + n + 1, a + n});
        }
    }
    starts.push_back(static_cast<int32_t>(triangles.size() / 3));
    return mesh(points, triangles, starts);
}

// An n x n grid of points over a bumpy height field (point j n + i at
// (i, j, h)); each cell's two triangles form one polygon, or with
// cellsPerPolygon > 1 that many cells of a row form one polygon, or with 0
// every triangle is its own polygon.
inline Input bumpyGrid(int32_t n, int32_t cellsPerPolygon = 1) {
    std::vector<math::Vec3d> points;
    for (int32_t j = 0; j < n; ++j) {
        for (int32_t i = 0; i < n; ++i) {
            const double h = 2 * std::sin(0.31 * i) * std::cos(0.23 * j) + 0.5 * std::sin(0.9 * i + 1.3 * j);
            points.push_back({static_cast<double>(i), static_cast<double>(j), h});
        }
    }
    std::vector<int32_t> triangles;
    std::vector<int32_t> starts;
    int32_t cell = 0;
    for (int32_t j = 0; j + 1 < n; ++j) {
        for (int32_t i = 0; i + 1 < n; ++i, ++cell) {
            const int32_t a = j * n + i;
            if (cellsPerPolygon == 0) {
                starts.push_back(static_cast<int32_t>(triangles.size() / 3));
                starts.push_back(static_cast<int32_t>(triangles.size() / 3) + 1);
            } else if (i % cellsPerPolygon == 0) {
                starts.push_back(static_cast<int32_t>(triangles.size() / 3));
            }
            triangles.insert(triangles.end(), {a, a + 1, a + n + 1, a, a + n + 1, a + n});
        }
    }
    starts.push_back(static_cast<int32_t>(triangles.size() / 3));
    return mesh(points, triangles, starts);
}

// An icosahedron split levels times, pushed out to a bumpy sphere; one
// polygon per triangle, wound outward.
inline Input bumpySphere(int levels) {
    const double t = (1 + std::sqrt(5.0)) / 2;
    std::vector<math::Vec3d> points = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                       {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                       {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    std::vector<int32_t> triangles = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                                      4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                                      6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
    for (int level = 0; level < levels; ++level) {
        std::vector<int32_t> next;
        std::vector<std::pair<uint64_t, int32_t>> mids;
        auto mid = [&](int32_t a, int32_t b) {
            const uint64_t key =
                (static_cast<uint64_t>(std::min(a, b)) << 32) | static_cast<uint32_t>(std::max(a, b));
            for (const auto& m : mids) {
                if (m.first == key) {
                    return m.second;
                }
            }
            const math::Vec3d& p = points[static_cast<size_t>(a)];
            const math::Vec3d& q = points[static_cast<size_t>(b)];
            points.push_back((p + q) * 0.5);
            mids.push_back({key, static_cast<int32_t>(points.size() - 1)});
            return mids.back().second;
        };
        for (size_t i = 0; i < triangles.size(); i += 3) {
            const int32_t a = triangles[i];
            const int32_t b = triangles[i + 1];
            const int32_t c = triangles[i + 2];
            const int32_t ab = mid(a, b);
            const int32_t bc = mid(b, c);
            const int32_t ca = mid(c, a);
            next.insert(next.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        triangles = next;
    }
    for (math::Vec3d& p : points) {
        const double length = std::sqrt(math::dot(p, p));
        const double r = 1 + 0.1 * std::sin(5 * p.x / length) * std::cos(4 * p.y / length);
        p = p * (r / length);
    }
    return mesh(points, triangles);
}

}  // namespace zv::geo::polyreduce::test
