#pragma once

// What the distance tests share: a geometry built from points and
// polygons, with the scratch's point data filled as the operator fills it.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/strings_table.h"
#include "geo/attributes/distance_scratch.h"

namespace zv::geo::attributes::distance_test {

struct Poly {
    std::vector<int32_t> points;
    bool closed = true;
};

class DistanceGeometry : public testing::Test {
public:
    void build(const std::vector<std::array<double, 3>>& points, const std::vector<Poly>& polys) {
        d.clear();
        d.setPointCount(static_cast<int64_t>(points.size()));
        for (size_t i = 0; i < points.size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                d.P()->setFromDouble(static_cast<int64_t>(i), k, points[i][k]);
            }
        }
        int64_t vertices = 0;
        for (const Poly& p : polys) {
            vertices += static_cast<int64_t>(p.points.size());
        }
        d.setVertexAndPrimitiveCounts(vertices, static_cast<int64_t>(polys.size()));
        int64_t v = 0;
        for (size_t prim = 0; prim < polys.size(); ++prim) {
            const Poly& p = polys[prim];
            d.setPrimitive(static_cast<int64_t>(prim), v, static_cast<int32_t>(p.points.size()), p.closed);
            for (const int32_t point : p.points) {
                d.setVertexPoint(v++, point);
            }
        }
        s.positions.clear();
        for (const auto& p : points) {
            s.positions.push_back({p[0], p[1], p[2]});
        }
        s.vertexPoint.clear();
        for (const Poly& p : polys) {
            s.vertexPoint.insert(s.vertexPoint.end(), p.points.begin(), p.points.end());
        }
        s.distance.assign(points.size(), std::numeric_limits<double>::infinity());
        starts.resize(d.pointCount());
        starts.clear();
        domain.resize(d.pointCount());
        domain.clear();
    }

    void startAt(std::initializer_list<int64_t> points) {
        for (const int64_t p : points) {
            starts.add(p);
        }
    }

    StringsTable strings;
    Detail d{&strings};
    DistanceScratch s;
    ElementGroup starts{nullptr, "", AttributeOwner::Point, 0, false, true};
    ElementGroup domain{nullptr, "", AttributeOwner::Point, 0, false, true};
};

}  // namespace zv::geo::attributes::distance_test
