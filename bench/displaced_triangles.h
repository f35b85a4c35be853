/*
 * Replaces a container's contents with a displaced triangle grid. Points are written first,
 * numbered i * side + j, and the triangles then refer to them by that same numbering, so the two
 * loops must agree on it.
 */
#pragma once

// A unit square in the XZ plane cut into cells x cells squares of two
// triangles each, displaced in Y by a gentle wave.

#include <cmath>
#include <cstdint>

#include "core/detail.h"

namespace zv::bench {

inline float waveHeight(float x, float z) {
    return 0.1f * std::sin(7 * x) * std::cos(5 * z);
}

inline void buildDisplacedTriangles(geo::Detail& d, int cells) {
    // Cells must be at least 1, because positions are divided by it. Two cells give 3 x 3 points
    // and 8 triangles.
    const int side = cells + 1;
    d.clear();
    d.setPointCount(int64_t{side} * side);
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            const float x = static_cast<float>(i) / cells;
            const float z = static_cast<float>(j) / cells;
            const int64_t p = int64_t{i} * side + j;
            d.positions().set(p, 0, x);
            d.positions().set(p, 1, waveHeight(x, z));
            d.positions().set(p, 2, z);
        }
    }
    const int64_t tris = int64_t{2} * cells * cells;
    d.setVertexAndPrimitiveCounts(3 * tris, tris);
    int64_t prim = 0;
    for (int i = 0; i < cells; ++i) {
        for (int j = 0; j < cells; ++j) {
            const int a = i * side + j;
            // Both triangles share the diagonal from a to a + side + 1. With side 3 and a = 0 they
            // are 0, 1, 4 and 0, 4, 3.
            const int corners[2][3] = {{a, a + 1, a + side + 1}, {a, a + side + 1, a + side}};
            for (const auto& tri : corners) {
                d.setPrimitive(prim, 3 * prim, 3, true);
                for (int k = 0; k < 3; ++k) {
                    d.setVertexPoint(3 * prim + k, tri[k]);
                }
                ++prim;
            }
        }
    }
}

}  // namespace zv::bench
