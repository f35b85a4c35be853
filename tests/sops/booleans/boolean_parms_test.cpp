/*
 * Checks the parameter interface of a Boolean node without cooking or connecting anything. Tests
 * store numbers in parameters, then evaluate the hide and disable conditions taken from the
 * parameter templates against those stored values, or read the numbers back. Each test starts from
 * a fresh node, so some checks depend on default values and on the order in which parameters are
 * changed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "nodes/params/parm.h"
#include "nodes/params/type_codes.h"
#include "sops/booleans/boolean.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using namespace params;

class BooleanParms : public testing::Test {
protected:
    StringsTable strings;
    Boolean node{1, TrackedString("boolean1"), &strings, 0};

    bool holds(const char* condition) const { return node.parms().evalCondition(condition); }
    const Template& templ(const char* name) const {
        for (int32_t i = 0; i < node.parms().count(); ++i) {
            if (node.parms().templateAt(i)->name == name) {
                return *node.parms().templateAt(i);
            }
        }
        // Records the failure, then returns the first template so that the caller still gets a
        // valid reference.
        ADD_FAILURE() << name;
        return *node.parms().templateAt(0);
    }
};

// Conditions name a menu token while the parameter stores a number, so "seam" has to match a
// stored 6 and "resolve" a stored 9.
TEST_F(BooleanParms, ConditionsFollowTheStoredValues) {
    const struct {
        const char* token;
        double stored;
    } operations[] = {{"seam", 6}, {"detect", 8}, {"resolve", 9}, {"subtract", 2}};
    for (const auto& op : operations) {
        node.findParm("booleanop")->setNumeric(0, op.stored);
        EXPECT_TRUE(holds((std::string("{ booleanop == ") + op.token + " }").c_str())) << op.token;
        EXPECT_EQ(node.findParm("booleanop")->evalNumeric(0), op.stored);
    }
    // Relies on "subtract" being the last entry of the loop above: the row is shown for that
    // operation and hidden once union is stored.
    EXPECT_FALSE(holds(templ("subtractchoices").hideWhen.c_str()));
    node.findParm("booleanop")->setNumeric(0, 0);
    EXPECT_TRUE(holds(templ("subtractchoices").hideWhen.c_str()));

    EXPECT_FALSE(holds(templ("removeinlinepoints").hideWhen.c_str()));
    node.findParm("detriangulate")->setNumeric(0, 0);
    EXPECT_TRUE(holds(templ("removeinlinepoints").hideWhen.c_str()));

    // Every group name starts disabled and follows its toggle.
    int pairs = 0;
    // Stops one short of the end because each toggle is paired with the template right after it,
    // which holds the group name.
    for (int32_t i = 0; i + 1 < node.parms().count(); ++i) {
        const Template& t = *node.parms().templateAt(i);
        if (t.type != kTypeToggle || !t.labelNone) {
            continue;
        }
        const Template& name = *node.parms().templateAt(i + 1);
        EXPECT_TRUE(holds(name.disableWhen.c_str())) << name.name;
        node.findParm(t.name.c_str())->setNumeric(0, 1);
        EXPECT_FALSE(holds(name.disableWhen.c_str())) << name.name;
        ++pairs;
    }
    // Without a count, the loop would also pass if it matched no toggle at all.
    EXPECT_EQ(pairs, 18);
}

// Values outside the slider range are stored as given, not clamped, negative ones included.
TEST_F(BooleanParms, DepthsAndThresholdAcceptValuesBeyondTheirSliders) {
    node.findParm("adepth")->setNumeric(1, 50);
    node.findParm("bdepth")->setNumeric(0, -3);
    node.findParm("lengththreshold")->setNumeric(0, 25);
    EXPECT_EQ(node.findParm("adepth")->evalNumeric(1), 50);
    EXPECT_EQ(node.findParm("bdepth")->evalNumeric(0), -3);
    EXPECT_EQ(node.findParm("lengththreshold")->evalNumeric(0), 25);
}

// Input indices start at 0 while the labels count from 1, so index 2 reads "Input 3".
TEST_F(BooleanParms, LabelsBeyondTheTwoInputsFallBackToTheDefault) {
    EXPECT_EQ(node.inputLabel(2), "Input 3");
    EXPECT_EQ(node.inputLabel(5), "Input 6");
}

}  // namespace
}  // namespace zv
