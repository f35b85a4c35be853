/*
 * Turns a short list of primitives into a filled container, so a test can state its geometry
 * inline. build writes the points, sizes the vertex and primitive tables, then fills them
 * primitive by primitive; pointsOnX and range supply plain positions and index lists for it.
 */
#pragma once

// Hand-made containers of polygons and curves for the curve tests.

#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/math/vec3.h"

namespace zv::curve_test {

// kind 0 polygon, 1 NURBS, 2 Bezier (any other value is stored as given);
// one vertex per entry of points, naming that point.
struct Prim {
    int32_t kind;
    bool closed;
    std::vector<int64_t> points;
    // Polygons can leave this and knots unset; build ignores both for kind 0.
    int32_t order = 0;
    std::vector<double> knots = {};
};

inline void build(geo::Detail& d, const std::vector<math::Vec3d>& positions, const std::vector<Prim>& prims) {
    d.setPointCount(static_cast<int64_t>(positions.size()));
    geo::Attribute* P = d.P();
    for (std::size_t i = 0; i < positions.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            P->setFromDouble(static_cast<int64_t>(i), c, positions[i][c]);
        }
    }
    // Vertices are counted first because the tables are sized in one call, before any primitive is
    // set.
    int64_t vertices = 0;
    for (const Prim& p : prims) {
        vertices += static_cast<int64_t>(p.points.size());
    }
    d.setVertexAndPrimitiveCounts(vertices, static_cast<int64_t>(prims.size()));
    // Running vertex index: it is the primitive's start when the primitive is set, and the loop
    // over its points then moves it to the next start.
    int64_t v = 0;
    for (std::size_t i = 0; i < prims.size(); ++i) {
        const Prim& p = prims[i];
        const auto n = static_cast<int32_t>(p.points.size());
        if (p.kind == 0) {
            d.setPrimitive(static_cast<int64_t>(i), v, n, p.closed);
        } else {
            d.setCurvePrimitive(static_cast<int64_t>(i), p.kind, v, n, p.closed, p.order, p.knots.data(),
                                static_cast<int64_t>(p.knots.size()));
        }
        for (const int64_t point : p.points) {
            d.setVertexPoint(v++, point);
        }
    }
}

// Points 0 .. n - 1 at (i, 0, 0).
inline std::vector<math::Vec3d> pointsOnX(int n) {
    std::vector<math::Vec3d> out;
    for (int i = 0; i < n; ++i) {
        out.push_back({static_cast<double>(i), 0, 0});
    }
    return out;
}

// range(3, 5) gives 5, 6, 7; n of 0 or less gives an empty list.
inline std::vector<int64_t> range(int64_t n, int64_t from = 0) {
    std::vector<int64_t> out;
    for (int64_t i = 0; i < n; ++i) {
        out.push_back(from + i);
    }
    return out;
}

}  // namespace zv::curve_test
