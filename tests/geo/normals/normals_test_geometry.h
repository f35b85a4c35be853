#pragma once

// Small hand-made geometries for the normal tests.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/strings_table.h"

namespace zv::normals_test {

struct Prim {
    std::vector<int64_t> points;
    bool closed = true;
};

// Points is a list of anything indexed by component 0 to 2.
template <class Points>
void setPositions(geo::Detail& d, const Points& points) {
    d.setPointCount(static_cast<int64_t>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            d.P()->setFromDouble(static_cast<int64_t>(i), k, points[i][k]);
        }
    }
}

inline void setPositions(geo::Detail& d, const std::vector<math::Vec3<float>>& points) {
    setPositions<std::vector<math::Vec3<float>>>(d, points);
}

inline void setPrims(geo::Detail& d, const std::vector<Prim>& prims) {
    int64_t vertices = 0;
    for (const Prim& prim : prims) {
        vertices += static_cast<int64_t>(prim.points.size());
    }
    d.setVertexAndPrimitiveCounts(vertices, static_cast<int64_t>(prims.size()));
    int64_t v = 0;
    for (std::size_t i = 0; i < prims.size(); ++i) {
        d.setPrimitive(static_cast<int64_t>(i), v, static_cast<int32_t>(prims[i].points.size()),
                       prims[i].closed);
        for (const int64_t point : prims[i].points) {
            d.setVertexPoint(v++, point);
        }
    }
}

inline void build(geo::Detail& d, const std::vector<math::Vec3<float>>& points,
                  const std::vector<Prim>& prims) {
    setPositions(d, points);
    setPrims(d, prims);
}

// The cells of a side x side lattice of points (row-major): by (7r + 3c) mod
// period, a cell is split into two triangles (0), wound backwards (1) or a
// plain quad.
inline std::vector<Prim> latticeCells(int side, int period) {
    std::vector<Prim> prims;
    for (int r = 0; r + 1 < side; ++r) {
        for (int c = 0; c + 1 < side; ++c) {
            const int64_t p00 = int64_t{r} * side + c;
            const int64_t p01 = p00 + 1, p10 = p00 + side, p11 = p10 + 1;
            const int kind = (r * 7 + c * 3) % period;
            if (kind == 0) {
                prims.push_back({{p00, p01, p11}});
                prims.push_back({{p00, p11, p10}});
            } else if (kind == 1) {
                prims.push_back({{p00, p10, p11, p01}});
            } else {
                prims.push_back({{p00, p01, p11, p10}});
            }
        }
    }
    return prims;
}

// The unit cube [0, 1]^3 with its six faces wound clockwise seen from outside.
inline void buildCube(geo::Detail& d) {
    build(d, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
          {{{0, 1, 2, 3}},    // z = 0, facing -Z
           {{4, 7, 6, 5}},    // z = 1, facing +Z
           {{0, 4, 5, 1}},    // y = 0, facing -Y
           {{3, 2, 6, 7}},    // y = 1, facing +Y
           {{0, 3, 7, 4}},    // x = 0, facing -X
           {{1, 5, 6, 2}}});  // x = 1, facing +X
}

inline math::Vec3<double> unit(double x, double y, double z) {
    return math::normalized(math::Vec3<double>{x, y, z});
}

}  // namespace zv::normals_test
