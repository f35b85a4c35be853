/*
 * Puts a Scatter node behind a source operator whose output detail the test fills by hand. A test
 * adds geometry through in(), sets parameters by name, calls cook() and then reads the result with
 * out() or values(). Geometry and parameters have to be in place before cook(), since the readers
 * just look at what the last cook left. The source and the node share one string table owned by
 * the fixture.
 */
#pragma once

// A Scatter node on an upstream operator whose geometry the test builds.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/scatter/scatter_fixture.h"
#include "sops/points/scatter.h"
#include "sops/sop_test_support.h"

namespace zv::scatter_test {

using geo::scatter::test::addPolygon;
using geo::scatter::test::Corners;

// rows x columns unit quads at z = 0, sharing their corner points.
inline void addGrid(geo::Detail& d, int rows, int columns) {
    // Starting from the present counts makes the grid append, so a detail that already holds
    // geometry can take one.
    const int64_t p0 = d.pointCount();
    d.setPointCount(p0 + (rows + 1) * (columns + 1));
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= columns; ++c) {
            const int64_t p = p0 + r * (columns + 1) + c;
            d.P()->setFromDouble(p, 0, c);
            d.P()->setFromDouble(p, 1, r);
        }
    }
    const int64_t v0 = d.vertexCount();
    const int64_t prim0 = d.primitiveCount();
    d.setVertexAndPrimitiveCounts(v0 + 4 * rows * columns, prim0 + rows * columns);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int64_t q = r * columns + c;
            const int64_t corner = p0 + r * (columns + 1) + c;
            // The corners run up the column, across and back down. For a single quad that is
            // points 0, 2, 3, 1, an order the transfer tests depend on.
            const int64_t points[] = {corner, corner + columns + 1, corner + columns + 2, corner + 1};
            for (int k = 0; k < 4; ++k) {
                d.setVertexPoint(v0 + 4 * q + k, points[k]);
            }
            d.setPrimitive(prim0 + q, v0 + 4 * q, 4, true);
        }
    }
}

class ScatterTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(node.connect(0, &source, 0)); }
    geo::Detail& in() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    const geo::Detail& cook() {
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ(sop_test::cookFailure(node), "no failure");
        return out();
    }
    std::vector<double> values(const char* name, int component = 0,
                               geo::AttributeOwner owner = geo::AttributeOwner::Point) const {
        std::vector<double> v;
        const geo::Attribute* a = out().findAttribute(owner, name);
        EXPECT_NE(a, nullptr) << name;
        // A missing attribute reports a failure and gives an empty vector, so check the size
        // before indexing.
        for (int64_t p = 0; a && p < (owner == geo::AttributeOwner::Detail ? 1 : out().pointCount()); ++p) {
            v.push_back(a->getAsDouble(p, component));
        }
        return v;
    }
    void set(const char* name, double value) { sop_test::setParm(node, name, 0, value); }
    void text(const char* name, const char* value) { sop_test::setText(node, name, value); }

    // Declared first, so it is built before the source and the node that take its address and
    // destroyed after them.
    StringsTable strings;
    sop_test::SourceSop source{&strings, 7};
    Scatter node{1, TrackedString("scatter1"), &strings, 0};
};

}  // namespace zv::scatter_test
