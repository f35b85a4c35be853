/*
 * Fills a Detail from plain lists of positions and primitives, clearing it first and setting its
 * counts before its values, and builds a unit cube that way.
 */
#pragma once

// Small geometries for the cell and assembly tests.

#include <array>
#include <cstdint>
#include <vector>

#include "core/detail.h"

namespace zv::geo::fracture::test {

// Holds indices into the point list given alongside. As closed defaults to true, the cube's faces
// can be written as bare index lists.
struct Primitive {
    std::vector<int64_t> points;
    bool closed = true;
};

inline void setGeometry(Detail& d, const std::vector<std::array<double, 3>>& points,
                        const std::vector<Primitive>& primitives) {
    d.clear();
    d.setPointCount(static_cast<int64_t>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            d.P()->setFromDouble(static_cast<int64_t>(i), k, points[i][static_cast<size_t>(k)]);
        }
    }
    int64_t vertices = 0;
    for (const Primitive& p : primitives) {
        vertices += static_cast<int64_t>(p.points.size());
    }
    d.setVertexAndPrimitiveCounts(vertices, static_cast<int64_t>(primitives.size()));
    // Runs on across primitives, so each starts at the vertex after the previous one's last: 0, 4,
    // 8 and so on up to 20 for the cube.
    int64_t v = 0;
    for (size_t k = 0; k < primitives.size(); ++k) {
        d.setPrimitive(static_cast<int64_t>(k), v, static_cast<int32_t>(primitives[k].points.size()),
                       primitives[k].closed);
        for (const int64_t p : primitives[k].points) {
            d.setVertexPoint(v++, p);
        }
    }
}

// The unit cube [0, 1]^3, outward quads.
inline void setUnitCube(Detail& d) {
    // The quad at z = 0 is listed 0, 3, 2, 1, clockwise from above, so that it faces down.
    setGeometry(
        d, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
        {{{0, 3, 2, 1}}, {{4, 5, 6, 7}}, {{0, 1, 5, 4}}, {{1, 2, 6, 5}}, {{2, 3, 7, 6}}, {{3, 0, 4, 7}}});
}

}  // namespace zv::geo::fracture::test
