#pragma once

// Small geometries for the attribute transfer tests: points and primitives
// given as point lists.

#include <array>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "geo/normals/normals_test_geometry.h"

namespace zv::transfer_test {

using Prim = normals_test::Prim;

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
    normals_test::setPrims(d, prims);
}

}  // namespace zv::transfer_test
