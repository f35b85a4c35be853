#pragma once

// A PolyExtrude node on a source the test fills; cook() cooks as the session
// does (cook, then release) and expects no failure.

#include <gtest/gtest.h>

#include "core/detail.h"
#include "core/strings_table.h"
#include "sops/polygons/poly_extrude.h"
#include "sops/sop_test_support.h"

namespace zv::polyextrude_test {

class PolyExtrudeFixture : public testing::Test {
public:
    PolyExtrudeFixture() : source(&strings, 9), node(11, TrackedString("polyextrude1"), &strings, 0) {}

    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    void set(const char* name, double value) { sop_test::setParm(node, name, 0, value); }
    void cook() {
        ASSERT_EQ(sop_test::cookFailure(node), "no failure");
        node.releaseCookBuffers();
    }

    StringsTable strings;
    sop_test::SourceSop source;
    PolyExtrude node;
};

}  // namespace zv::polyextrude_test
