/*
 * Checks the Sweep node's parameters without cooking: which values are clamped when set, what the
 * scale ramp holds by default, and that releasing buffers before a first cook leaves the node as
 * it was. The tests use a bare node with no inputs connected.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/strings_table.h"
#include "nodes/params/ramp.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_test_support.h"
#include "sops/surfaces/sweep.h"

namespace zv {
namespace {

using sop_test::setParm;

class SweepParmsTest : public testing::Test {
protected:
    const params::Template* templateOf(const char* name) const {
        return sop_test::templateNamed(node.parms(), name);
    }
    // Reads component 0 as stored, after clamping. The name must exist, because the lookup result
    // is dereferenced directly.
    double value(const char* name) const { return node.findParm(name)->values[0]; }

    StringsTable strings;
    Sweep node{1, TrackedString("sweep1"), &strings, 0};
};

TEST_F(SweepParmsTest, OnlyTheStrictEndsClamp) {
    const struct {
        const char* name;
        double set;
        double stored;
    } cases[] = {
        {"cols", 0, 1},
        {"cols", 50, 50},
        {"cols", -7, 1},
        {"capdivs", 0, 1},
        {"capdivs", 40, 40},
        {"maxstretcharoundturns", 0.5, 1},
        {"maxstretcharoundturns", 500, 500},
        {"scale", -2, -2},
        {"scale", 9, 9},
        {"radius", 3, 3},
        {"width", -1, -1},
        {"roll", 400, 400},
        {"fulltwists", 30, 30},
        {"capscale", 2, 2},
    };
    // One node serves the whole table. Only lower limits of 1 show: cols 0 and -7 are stored as 1
    // while 50 stays, and scale -2 is kept.
    for (const auto& c : cases) {
        setParm(node, c.name, 0, c.set);
        EXPECT_EQ(value(c.name), c.stored) << c.name << " " << c.set;
    }
}

TEST_F(SweepParmsTest, ScaleRampHoldsItsDefaultKeys) {
    const params::Ramp ramp = params::Ramp::fromParms(node.parms(), "scaleramp");
    // Asserted before the keys are indexed. Both end keys hold 1, so the default ramp is flat.
    ASSERT_EQ(ramp.keys().size(), 2u);
    EXPECT_EQ(ramp.keys()[0].pos, 0);
    EXPECT_EQ(ramp.keys()[0].value, 1);
    EXPECT_EQ(ramp.keys()[0].interp, params::kRampLinear);
    EXPECT_EQ(ramp.keys()[1].pos, 1);
    EXPECT_EQ(ramp.keys()[1].value, 1);
    EXPECT_EQ(ramp.keys()[1].interp, params::kRampLinear);
    EXPECT_EQ(templateOf("scaleramp")->rampKind, 0);
}

TEST_F(SweepParmsTest, ReleasingBuffersOfANodeThatNeverCookedChangesNothing) {
    // The second call covers buffers already released; the zero cook count shows that neither call
    // started a cook.
    node.releaseCookBuffers();
    node.releaseCookBuffers();
    EXPECT_EQ(node.cookScratch(), nullptr);
    EXPECT_EQ(node.cookCount(), 0);
}

}  // namespace
}  // namespace zv
