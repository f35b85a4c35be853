/*
 * Checks the parameters of a freshly built Chain without cooking it: the keys its ramps start
 * with, how weight instances are numbered and which values are clamped. The tests work on the
 * node's own parameter list, and the fixture builds a new node for each test, so edits don't carry
 * over.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/ramp.h"
#include "nodes/params/type_codes.h"
#include "sops/deform/chain.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

class ChainParmsTest : public testing::Test {
protected:
    StringsTable strings;
    Chain node{1, TrackedString("chain1"), &strings, 0};
};

TEST_F(ChainParmsTest, RampsHoldTheirDefaultKeys) {
    // first and last are the values at positions 0 and 1: taper is flat at 1, rotation rises from
    // 0 to 1 and the soften falloff drops from 1 to 0.
    const struct {
        const char* name;
        double first;
        double last;
        int32_t interp;
    } ramps[] = {
        {"taper_ramp", 1, 1, params::kRampLinear},
        {"rotate_ramp", 0, 1, params::kRampLinear},
        {"soften_fallofframp", 1, 0, params::kRampMonotoneCubic},
    };
    for (const auto& r : ramps) {
        const params::Ramp ramp = params::Ramp::fromParms(node.parms(), r.name);
        ASSERT_EQ(ramp.keys().size(), 2u) << r.name;
        EXPECT_EQ(ramp.keys()[0].pos, 0) << r.name;
        EXPECT_EQ(ramp.keys()[0].value, r.first) << r.name;
        EXPECT_EQ(ramp.keys()[1].pos, 1) << r.name;
        EXPECT_EQ(ramp.keys()[1].value, r.last) << r.name;
        EXPECT_EQ(ramp.keys()[0].interp, r.interp) << r.name;
        EXPECT_EQ(ramp.keys()[1].interp, r.interp) << r.name;
    }
}

TEST_F(ChainParmsTest, WeightInstancesAreNumberedFromOne) {
    params::ParmsList& list = node.parms();
    // setInstanceCount takes a position in the list, so the templates are scanned by name; -1
    // means that none matched.
    int32_t index = -1;
    for (int32_t i = 0; i < list.count(); ++i) {
        if (list.templateAt(i)->name == "numweights") {
            index = i;
        }
    }
    ASSERT_GE(index, 0);
    // No instance exists until the count is raised.
    EXPECT_EQ(list.findParm("piece1"), nullptr);
    ASSERT_TRUE(list.setInstanceCount(index, 2));
    for (int32_t n = 1; n <= 2; ++n) {
        const std::string suffix = std::to_string(n);
        const params::Parm* piece = list.findParm(("piece" + suffix).c_str());
        const params::Parm* weight = list.findParm(("weight" + suffix).c_str());
        ASSERT_NE(piece, nullptr) << n;
        ASSERT_NE(weight, nullptr) << n;
        // The default text is the instance's own number, so piece2 reads 2.
        EXPECT_EQ(piece->getString(0), suffix.c_str());
        EXPECT_EQ(params::readFloat(weight), 1.0);
    }
}

TEST_F(ChainParmsTest, UniformScaleIsClampedAtZeroOnly) {
    params::ParmsList& list = node.parms();
    list.findParm("uniformscale")->setNumeric(0, -2);
    list.findParm("numrepeats")->setNumeric(0, 50);
    // The -2 reads back as 0, while 50 repeats come back unchanged.
    EXPECT_EQ(params::readFloat(list, "uniformscale"), 0.0);
    EXPECT_EQ(params::readInt(list, "numrepeats"), 50);
}

}  // namespace
}  // namespace zv
