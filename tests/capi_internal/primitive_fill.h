// Test geometry for the part views: primitives given as point lists.
#pragma once

#include <cstdint>
#include <vector>

#include "core/detail.h"

namespace zv::geo::test {

// One primitive: kind 0 polygon, 1 NURBS, 2 Bezier; one vertex per entry of
// points, naming that Detail point.
struct Prim {
    int32_t kind;
    bool closed;
    std::vector<int64_t> points;
    int32_t order = 0;
    std::vector<double> knots = {};
};

// Sets the point count and lays the primitives out in order.
inline void fill(Detail& d, int64_t pointCount, const std::vector<Prim>& prims) {
    int64_t vertices = 0;
    for (const Prim& p : prims) {
        vertices += static_cast<int64_t>(p.points.size());
    }
    d.setPointCount(pointCount);
    d.setVertexAndPrimitiveCounts(vertices, static_cast<int64_t>(prims.size()));
    int64_t v = 0;
    for (size_t i = 0; i < prims.size(); ++i) {
        const Prim& p = prims[i];
        const auto n = static_cast<int32_t>(p.points.size());
        if (p.kind == 0) {
            d.setPrimitive(static_cast<int64_t>(i), v, n, p.closed);
        } else {
            d.setCurvePrimitive(static_cast<int64_t>(i), p.kind, v, n, p.closed, p.order, p.knots.data(),
                                static_cast<int64_t>(p.knots.size()));
        }
        for (int64_t point : p.points) {
            d.setVertexPoint(v++, point);
        }
    }
}

}  // namespace zv::geo::test
