#pragma once

// Small geometries for the tests of the remeshing operator's parts.

#include <array>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/element_group.h"

namespace zv::geo::remesh::test {

// d becomes these points and closed polygons over them.
inline void setPolygons(Detail& d, const std::vector<std::array<double, 3>>& points,
                        const std::vector<std::vector<int64_t>>& polygons) {
    d.clear();
    d.setPointCount(static_cast<int64_t>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            d.P()->setFromDouble(static_cast<int64_t>(i), k, points[i][k]);
        }
    }
    int64_t vertices = 0;
    for (const std::vector<int64_t>& p : polygons) {
        vertices += static_cast<int64_t>(p.size());
    }
    d.setVertexAndPrimitiveCounts(vertices, static_cast<int64_t>(polygons.size()));
    int64_t v = 0;
    for (size_t q = 0; q < polygons.size(); ++q) {
        d.setPrimitive(static_cast<int64_t>(q), v, static_cast<int32_t>(polygons[q].size()), true);
        for (const int64_t point : polygons[q]) {
            d.setVertexPoint(v++, point);
        }
    }
}

// The members of the point group of that name, ascending.
inline std::vector<int64_t> pointGroupMembers(const Detail& d, const char* name) {
    std::vector<int64_t> members;
    const ElementGroup* group = d.groupTables[0].find(name);
    for (int64_t i = 0; group && i < group->bits.size(); ++i) {
        if (group->contains(i)) {
            members.push_back(i);
        }
    }
    return members;
}

}  // namespace zv::geo::remesh::test
