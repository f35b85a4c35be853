#pragma once

// Boxes, sheets and polygons for the mesh Boolean tests.

#include <cstdint>
#include <vector>

#include "geo/merge/merge_test_geometry.h"

namespace zv::test {

// Box corners in the order of addCube's unit cube.
inline std::vector<V3> boxCorners(V3 lo, V3 hi) {
    std::vector<V3> c;
    for (const V3& u : std::vector<V3>{
             {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}) {
        c.push_back({u[0] ? hi[0] : lo[0], u[1] ? hi[1] : lo[1], u[2] ? hi[2] : lo[2]});
    }
    return c;
}

inline const std::vector<std::vector<int64_t>>& boxFaces() {
    static const std::vector<std::vector<int64_t>> faces = {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1},
                                                            {2, 6, 7, 3}, {1, 5, 6, 2}, {0, 3, 7, 4}};
    return faces;
}

// An outward-facing box of six quads on eight shared points; skip leaves
// that face out (-1 none).
inline void addBox(geo::Detail& d, V3 lo, V3 hi, int skip = -1) {
    const int64_t b = addPoints(d, boxCorners(lo, hi));
    for (int f = 0; f < 6; ++f) {
        if (f == skip) {
            continue;
        }
        std::vector<int64_t> face;
        for (int64_t p : boxFaces()[static_cast<size_t>(f)]) {
            face.push_back(b + p);
        }
        addPolygon(d, face);
    }
}

// The same box with four points of its own per face (24 points).
inline void addSoupBox(geo::Detail& d, V3 lo, V3 hi) {
    const std::vector<V3> c = boxCorners(lo, hi);
    for (const auto& f : boxFaces()) {
        const int64_t b = addPoints(d, {c[static_cast<size_t>(f[0])], c[static_cast<size_t>(f[1])],
                                        c[static_cast<size_t>(f[2])], c[static_cast<size_t>(f[3])]});
        addPolygon(d, {b, b + 1, b + 2, b + 3});
    }
}

// One polygon over new points.
inline int64_t addFace(geo::Detail& d, const std::vector<V3>& corners) {
    const int64_t b = addPoints(d, corners);
    std::vector<int64_t> points;
    for (size_t i = 0; i < corners.size(); ++i) {
        points.push_back(b + static_cast<int64_t>(i));
    }
    return addPolygon(d, points);
}

}  // namespace zv::test
