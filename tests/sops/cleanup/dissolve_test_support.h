/*
 * A test fills input(), sets parameters, calls cook() and reads the result through out(),
 * primitives() or closedFlags(). Geometry and parameters persist between cooks of one test, while
 * GoogleTest builds a new fixture for each test.
 */
#pragma once

// The dissolve operator on an upstream source, with builders of quad grids
// and readers of the cooked primitives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cook_error.h"
#include "core/detail.h"
#include "core/strings_table.h"
#include "sops/cleanup/dissolve.h"
#include "sops/cleanup/fuse_test_support.h"
#include "sops/sop_test_support.h"

namespace zv::dissolve_test {

using fuse_test::addPrimitive;
using fuse_test::Points;
using fuse_test::setPoints;
using Prims = std::vector<std::vector<int64_t>>;

// Columns x rows unit quads in the plane z = 0, counter-clockwise, point
// (i, j) numbered j (columns + 1) + i; skipped quads (by number) are left out.
inline void setGrid(geo::Detail& d, int columns, int rows, const std::vector<int>& skipped = {}) {
    Points points;
    for (int j = 0; j <= rows; ++j) {
        for (int i = 0; i <= columns; ++i) {
            points.push_back({double(i), double(j), 0});
        }
    }
    setPoints(d, points);
    const int64_t w = columns + 1;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            // Its corner points are still there, so leaving out a quad does not shift point
            // numbers.
            if (std::find(skipped.begin(), skipped.end(), j * columns + i) != skipped.end()) {
                continue;
            }
            // With 3 columns, quad 4 has i = j = 1 and p = 5, hence corners 5 6 10 9.
            const int64_t p = j * w + i;
            addPrimitive(d, {p, p + 1, p + w + 1, p + w}, true);
        }
    }
}

// Keeps vertex order, so comparisons also depend on winding and on the starting vertex.
inline Prims primitivesOf(const geo::Detail& d) {
    Prims v;
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        v.push_back(sop_test::primPoints(d, p));
    }
    return v;
}

class DissolveTest : public testing::Test {
public:
    DissolveTest() : source(&strings, 9), node(11, TrackedString("dissolve1"), &strings, 0) {}

    void SetUp() override { ASSERT_TRUE(node.connect(0, &source, 0)); }

    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }

    // A throw is recorded as a fatal failure but leaves only this helper; the test body goes on.
    void cook() { ASSERT_NO_THROW(node.cook()); }
    void set(const char* name, double value) { sop_test::setParm(node, name, 0, value); }
    void setGroup(const char* text) { node.findParm("group")->setString(0, TrackedString(text)); }
    Prims primitives() const { return primitivesOf(out()); }
    // Runs parallel to primitives(), one flag per primitive.
    std::vector<bool> closedFlags() const {
        std::vector<bool> v;
        for (int64_t p = 0; p < out().primitiveCount(); ++p) {
            v.push_back(out().primitiveInfo(p).closed);
        }
        return v;
    }

    // Declared first because source and node are constructed with its address and must be
    // destroyed before it.
    StringsTable strings;
    sop_test::SourceSop source;
    Dissolve node;
};

}  // namespace zv::dissolve_test
