/*
 * Fills a scratch record's working geometry and its point and primitive groups, so that derived
 * tests can run the path deform steps directly on known data.
 */
#pragma once
// A path deform record over hand-made working geometry, with everything
// selected unless a test narrows it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/strings_table.h"
#include "geo/curve/curve_test_geometry.h"
#include "geo/pathdeform/path_curves.h"
#include "geo/pathdeform/path_deform_scratch.h"

namespace zv::path_deform_test {

namespace pd = geo::pathdeform;

class PathDeformFixture : public testing::Test {
protected:
    void build(const std::vector<math::Vec3d>& points, const std::vector<curve_test::Prim>& prims) {
        curve_test::build(s.workGeo, points, prims);
        s.pointGroup.resize(s.workGeo.pointCount());
        s.pointGroup.setRange(0, s.workGeo.pointCount(), true);
        s.primGroup.resize(s.workGeo.primitiveCount());
        s.primGroup.setRange(0, s.workGeo.primitiveCount(), true);
    }
    // Replaces the contents of both groups. build has to come first, since it sizes them to the
    // geometry.
    void select(const std::vector<int64_t>& points, const std::vector<int64_t>& prims) {
        s.pointGroup.clear();
        s.primGroup.clear();
        for (const int64_t p : points) {
            s.pointGroup.add(p);
        }
        for (const int64_t p : prims) {
            s.primGroup.add(p);
        }
    }
    math::Vec3f at(int64_t point) const { return pd::pointPosition(s.workGeo, point); }

    // Declared before s, whose constructor takes its address, so the table is built first and
    // outlives the scratch.
    StringsTable strings;
    pd::PathDeformScratch s{&strings};
};

}  // namespace zv::path_deform_test
