#pragma once

// Small geometries for the attribute transfer tests: points and primitives
// given as point lists.

#include <array>
#include <cstdint>
#include <vector>

#include "core/detail.h"

namespace zv::transfer_test {

struct Prim {
    std::vector<int64_t> points;
    bool closed = true;
};

// d becomes the points and one primitive per entry, vertices in order.
inline void build(geo::Detail& d, const std::vector<std::array<double, 3>>& points,
                  const std::vector<Prim>& prims) {
    d.clear();
    d.setPointCount(static_cast<int64_t>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            d.P()->setFromDouble(static_cast<int64_t>(i), k, points[i][k]);
        }
    }
    int64_t vertices = 0;
    for (const Prim& p : prims) {
        vertices += static_cast<int64_t>(p.points.size());
    }
    d.setVertexAndPrimitiveCounts(vertices, static_cast<int64_t>(prims.size()));
    int64_t v = 0;
    for (size_t prim = 0; prim < prims.size(); ++prim) {
        d.setPrimitive(static_cast<int64_t>(prim), v, static_cast<int32_t>(prims[prim].points.size()),
                       prims[prim].closed);
        for (const int64_t p : prims[prim].points) {
            d.setVertexPoint(v++, p);
        }
    }
}

}  // namespace zv::transfer_test
