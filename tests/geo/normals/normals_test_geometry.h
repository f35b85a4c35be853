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
