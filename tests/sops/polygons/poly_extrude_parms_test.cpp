/*
 * Checks PolyExtrude's parameters on a bare node, without connecting an input or cooking: the keys
 * its ramps start with, and what is stored when a value beyond a range is set.
 */
#include <gtest/gtest.h>

#include "nodes/params/ramp.h"
#include "sops/polygons/poly_extrude.h"
#include "sops/sop_test_support.h"

namespace zv::sop_test {
namespace {

class PolyExtrudeParmsTest : public testing::Test {
public:
    PolyExtrudeParmsTest() : node(3, TrackedString("polyextrude1"), &strings, 0) {}

    // Must stay declared before node, which is built with a pointer to it and has to be destroyed
    // first.
    StringsTable strings;
    PolyExtrude node;
};

TEST_F(PolyExtrudeParmsTest, RampsTakeTheirDefaultKeys) {
    struct Case {
        const char* ramp;
        double value;
    };
    for (const Case& c : {Case{"thicknessramp", 1.0}, Case{"twistramp", 0.5}}) {
        const params::Ramp ramp = params::Ramp::fromParms(node.parms(), c.ramp);
        ASSERT_EQ(ramp.keys().size(), 2u) << c.ramp;
        // The index doubles as the expected position, so the keys sit at 0 and 1; both hold the
        // same value.
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(ramp.keys()[k].pos, static_cast<double>(k)) << c.ramp;
            EXPECT_EQ(ramp.keys()[k].value, c.value) << c.ramp;
            EXPECT_EQ(ramp.keys()[k].interp, params::kRampCatmullRom) << c.ramp;
        }
    }
}

TEST_F(PolyExtrudeParmsTest, ClampedRangesClampAndSliderRangesDoNot) {
    struct Case {
        const char* name;
        double set, stored;
    };
    // 200 is stored as 180 and -1 as 0, while dist keeps its 5 because its range binds only the
    // slider.
    const Case cases[] = {{"cuspangle", 200, 180}, {"frontblend", -1, 0}, {"dist", 5, 5}};
    for (const Case& c : cases) {
        setParm(node, c.name, 0, c.set);
        EXPECT_EQ(node.findParm(c.name)->evalNumeric(0), c.stored) << c.name;
    }
}

}  // namespace
}  // namespace zv::sop_test
