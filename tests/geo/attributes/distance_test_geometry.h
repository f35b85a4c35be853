/*
 * Gives the distance tests a fixture that keeps a geometry and the solver's scratch in step.
 * Building replaces points, polygons and scratch arrays together and empties both point groups, so
 * starts and domain points are added afterwards. A test may build several times and begins afresh
 * each time.
 */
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
#include "geo/normals/normals_test_geometry.h"

namespace zv::geo::attributes::distance_test {

using Poly = normals_test::Prim;

class DistanceGeometry : public testing::Test {
public:
    void build(const std::vector<std::array<double, 3>>& points, const std::vector<Poly>& polys) {
        d.clear();
        normals_test::setPositions(d, points);
        normals_test::setPrims(d, polys);
        s.positions.clear();
        for (const auto& p : points) {
            s.positions.push_back({p[0], p[1], p[2]});
        }
        s.vertexPoint.clear();
        // Corners are listed polygon after polygon, in the order in which the primitives were set.
        for (const Poly& p : polys) {
            s.vertexPoint.insert(s.vertexPoint.end(), p.points.begin(), p.points.end());
        }
        s.distance.assign(points.size(), std::numeric_limits<double>::infinity());
        // The groups must have the new point count before members are added, and clearing drops
        // members left from an earlier build.
        starts.resize(d.pointCount());
        starts.clear();
        domain.resize(d.pointCount());
        domain.clear();
    }

    void startAt(std::initializer_list<int64_t> points) {
        // Adds to the starts already there; only a build or a clear removes them.
        for (const int64_t p : points) {
            starts.add(p);
        }
    }

    // Declared before the Detail, which holds a pointer to it, so the table is built first and
    // destroyed last.
    StringsTable strings;
    Detail d{&strings};
    DistanceScratch s;
    ElementGroup starts{nullptr, "", AttributeOwner::Point, 0, false, true};
    ElementGroup domain{nullptr, "", AttributeOwner::Point, 0, false, true};
};

}  // namespace zv::geo::attributes::distance_test
