#pragma once

// Small surfaces for the scattering tests: polygons from listed corners.

#include <array>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/page_attribute.h"
#include "core/strings_table.h"
#include "geo/scatter/input_surface.h"

namespace zv::geo::scatter::test {

using Corners = std::vector<std::array<double, 3>>;

// Appends one polygon with its own points.
inline void addPolygon(Detail& d, const Corners& corners, bool closed = true) {
    const int64_t p0 = d.pointCount();
    const int64_t v0 = d.vertexCount();
    const int64_t prim = d.primitiveCount();
    const auto n = static_cast<int64_t>(corners.size());
    d.setPointCount(p0 + n);
    d.setVertexAndPrimitiveCounts(v0 + n, prim + 1);
    for (int64_t k = 0; k < n; ++k) {
        for (int c = 0; c < 3; ++c) {
            d.P()->setFromDouble(p0 + k, c, corners[static_cast<size_t>(k)][static_cast<size_t>(c)]);
        }
        d.setVertexPoint(v0 + k, p0 + k);
    }
    d.setPrimitive(prim, v0, static_cast<int32_t>(n), closed);
}

// A rows x columns grid of unit quads in the plane z = 0.
inline void addQuadGrid(Detail& d, int rows, int columns) {
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            addPolygon(d, {{{double(c), double(r), 0},
                            {double(c), double(r + 1), 0},
                            {double(c + 1), double(r + 1), 0},
                            {double(c + 1), double(r), 0}}});
        }
    }
}

// An open polyline of n points along the x axis, bending in y.
inline void addCurve(Detail& d, int n) {
    Corners corners;
    for (int k = 0; k < n; ++k) {
        corners.push_back({0.01 * k, k % 2 ? 0.005 : 0.0, 0});
    }
    addPolygon(d, corners, false);
}

inline InputSurface surfaceOf(const Detail& d, const int64_t* map = nullptr) {
    InputSurface s;
    s.detail = &d;
    s.positions = &std::get<PageAttribute<float>>(d.P()->values);
    s.primitiveMap = map;
    return s;
}

}  // namespace zv::geo::scatter::test
