/*
 * Checks the parameter interface of OrientAlongCurve without cooking it: which limits a set value
 * is held to, and which parameters are hidden or disabled as others change. Both tests set values
 * on the fixture's node and read them back through its parameter list, so each assertion sees the
 * settings made before it in the same test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "nodes/params/type_codes.h"
#include "sops/curves/orient_along_curve.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::setParm;

class OrientAlongCurveParmsTest : public testing::Test {
protected:
    const params::Template* templateOf(const char* name) const {
        return sop_test::templateNamed(node.parms(), name);
    }
    // Reads component 0 only and dereferences the lookup directly, so the name must exist.
    double value(const char* name) const { return node.parms().findParm(name)->values[0]; }

    StringsTable strings;
    OrientAlongCurve node{1, TrackedString("orient1"), &strings, 0};
};

TEST_F(OrientAlongCurveParmsTest, StrictSidesClamp) {
    // Only the lower limit of "maxstretcharoundturns" is enforced here: 0.5 is stored as 1, while
    // 500 stays. The scale and the roll accept values beyond a usual slider range, such as -2 and
    // 400.
    const struct {
        const char* name;
        double set;
        double stored;
    } clamps[] = {
        {"maxstretcharoundturns", 0.5, 1},
        {"maxstretcharoundturns", 500, 500},
        {"scale", -2, -2},
        {"roll", 400, 400},
    };
    for (const auto& c : clamps) {
        setParm(node, c.name, 0, c.set);
        EXPECT_EQ(value(c.name), c.stored) << c.name << " " << c.set;
    }
}

TEST_F(OrientAlongCurveParmsTest, ConditionsFollowTheirParameters) {
    const params::ParmsList& list = node.parms();
    auto hidden = [&](const char* name) {
        return list.evalCondition(templateOf(name)->hideWhen);
    };
    auto disabled = [&](const char* name) {
        return list.evalCondition(templateOf(name)->disableWhen);
    };
    EXPECT_TRUE(hidden("upvector"));
    setParm(node, "upvectortype", 0, 5);
    EXPECT_FALSE(hidden("upvector"));
    EXPECT_TRUE(hidden("endupvector"));
    setParm(node, "useendupvector", 0, 1);
    EXPECT_FALSE(hidden("endupvector"));
    // "upvectortype" is still 5, so this shows that the tangent type alone can hide the up vector
    // again.
    setParm(node, "tangenttype", 0, 4);
    EXPECT_TRUE(hidden("upvector"));
    EXPECT_TRUE(disabled("continuousclosed"));
    EXPECT_TRUE(hidden("rollattrib"));
    // The roll attribute needs two settings: "applyroll" by itself reveals "roll", and "rollper"
    // at 2 then reveals "rollattrib".
    setParm(node, "applyroll", 0, 1);
    EXPECT_TRUE(hidden("rollattrib"));
    EXPECT_FALSE(hidden("roll"));
    setParm(node, "rollper", 0, 2);
    EXPECT_FALSE(hidden("rollattrib"));
    EXPECT_TRUE(disabled("xaxisname"));
    setParm(node, "outputxaxis", 0, 1);
    EXPECT_FALSE(disabled("xaxisname"));
    EXPECT_TRUE(hidden("curvaturescaleattrib"));
    setParm(node, "adjustupcurvature", 0, 1);
    EXPECT_TRUE(hidden("curvaturescaleattrib"));
    setParm(node, "enablecurvaturescaleattrib", 0, 1);
    EXPECT_FALSE(hidden("curvaturescaleattrib"));
}

}  // namespace
}  // namespace zv
