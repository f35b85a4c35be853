#pragma once

// Small geometries for the tests of the reduction input and weights.

#include <array>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/cleanup/polyreduce_input.h"
#include "geo/cleanup/polyreduce_scratch.h"

namespace zv::geo::cleanup::test {

using Points = std::vector<std::array<double, 3>>;

struct Prim {
    std::vector<int64_t> points;
    bool closed = true;
};

inline void build(Detail& d, const Points& points, const std::vector<Prim>& prims) {
    d.clear();
    d.setPointCount(static_cast<int64_t>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            d.P()->setFromDouble(static_cast<int64_t>(i), k, points[i][static_cast<size_t>(k)]);
        }
    }
    int64_t vertices = 0;
    for (const Prim& p : prims) {
        vertices += static_cast<int64_t>(p.points.size());
    }
    d.setVertexAndPrimitiveCounts(vertices, static_cast<int64_t>(prims.size()));
    int64_t v = 0;
    for (size_t q = 0; q < prims.size(); ++q) {
        d.setPrimitive(static_cast<int64_t>(q), v, static_cast<int32_t>(prims[q].points.size()),
                       prims[q].closed);
        for (const int64_t p : prims[q].points) {
            d.setVertexPoint(v++, p);
        }
    }
}

// A flat columns x rows grid of unit quads, point (i, j) numbered
// j (columns + 1) + i.
inline void quadGrid(Detail& d, int columns, int rows) {
    Points points;
    for (int j = 0; j <= rows; ++j) {
        for (int i = 0; i <= columns; ++i) {
            points.push_back({double(i), double(j), 0});
        }
    }
    std::vector<Prim> prims;
    const int64_t w = columns + 1;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            const int64_t p = j * w + i;
            prims.push_back({{p, p + 1, p + w + 1, p + w}});
        }
    }
    build(d, points, prims);
}

// The reducer input of every closed polygon, on its own positions.
inline void prepare(const Detail& d, PolyReduceScratch& s) {
    triangulateSelection(d, nullptr, s);
    setWorkingPositions(d, s);
    lockPassThroughPoints(d, s);
}

}  // namespace zv::geo::cleanup::test
