/*
 * Checks how readXformParms turns named node parameters into a math::XformParms, and what
 * addXformOrderMenus declares. The fixture builds a fresh ParmSop for each test, so values written
 * through findParm never reach another test. The names are passed in the order transform order,
 * rotate order, translate, rotate, scale, shear, uniform scale, pivot, pivot rotate. Some are
 * null, undeclared or of the wrong kind on purpose, to pin down the fallback values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/math/xform.h"
#include "core/strings_table.h"
#include "nodes/params/builders.h"
#include "nodes/params/type_codes.h"
#include "nodes/sop_node.h"
#include "sops/transform_parms.h"

namespace zv {
namespace {

// A node with one parameter of each kind that transforms read.
class ParmSop : public SopNode {
public:
    explicit ParmSop(StringsTable* strings) : SopNode(5, TrackedString("parms"), strings, 0, 0, 1) {
        params::ParmsList& list = parms();
        addXformOrderMenus(list, "xo", "Transform Order", "ro", "Rotate Order");
        // 0.1 and 3.3 have no exact binary form, so narrowing to float changes them and shows up
        // in a comparison; -2 survives unchanged.
        const double t[3] = {0.1, -2, 3.3};
        params::addFloatParm(list, "t", "T", t, 3);
        // Two components only, so that reading it as a three-component vector runs out at z.
        const double two[2] = {5, 6};
        params::addFloatParm(list, "short", "Short", two, 2);
        const int ints[3] = {1, 2, 3};
        params::addIntParm(list, "ints", "Ints", ints, 3);
        const double one = 0.7;
        params::addFloatParm(list, "us", "Uniform", &one, 1);
        params::addToggleParm(list, "flag", "Flag", 1);
        const double pv[3] = {7, 8, 9};
        params::addFloatParm(list, "pv", "Pivot", pv, 3);
    }
};

class ReadXformParmsTest : public testing::Test {
protected:
    // Declared before node, which is constructed with its address, so the table also outlives the
    // node.
    StringsTable strings;
    ParmSop node{&strings};
};

TEST_F(ReadXformParmsTest, ReadsNamedParametersRoundedToSinglePrecision) {
    node.findParm("xo")->setNumeric(0, 4);
    node.findParm("ro")->setNumeric(0, 5);
    // "t" feeds translate, rotate and pivot rotate alike, while "ints" stands in the shear slot to
    // offer the wrong kind.
    const math::XformParms p = readXformParms(node, "xo", "ro", "t", "t", "short", "ints", "us", "pv", "t");
    EXPECT_EQ(p.transformOrder, 4);
    EXPECT_EQ(p.rotateOrder, 5);
    // The float is widened back to double, giving about 0.1000000015, hence the inequality with
    // 0.1 on the next line.
    EXPECT_EQ(p.translate.x, static_cast<double>(0.1f));
    EXPECT_NE(p.translate.x, 0.1);
    EXPECT_EQ(p.translate.z, static_cast<double>(3.3f));
    EXPECT_EQ(p.rotate.y, -2);
    EXPECT_EQ(p.scale.x, 5);
    EXPECT_EQ(p.scale.y, 6);
    EXPECT_EQ(p.scale.z, 0) << "a component beyond the parameter reads 0";
    EXPECT_EQ(p.shear.x, 0) << "an integer parameter is no float";
    EXPECT_EQ(p.uniformScale, static_cast<double>(0.7f));
    EXPECT_EQ(p.pivot.y, 8);
    EXPECT_EQ(p.pivotRotate.x, static_cast<double>(0.1f));
}

TEST_F(ReadXformParmsTest, MissingNamesReadAsZeroExceptTheUniformScale) {
    const math::XformParms p =
        readXformParms(node, nullptr, "t", nullptr, "missing", nullptr, nullptr, nullptr, "pv", nullptr);
    EXPECT_EQ(p.transformOrder, 0);
    EXPECT_EQ(p.rotateOrder, 0) << "an order needs an integer-valued parameter";
    EXPECT_EQ(p.translate, (math::Vec3<double>{0, 0, 0}));
    EXPECT_EQ(p.rotate, (math::Vec3<double>{0, 0, 0}));
    EXPECT_EQ(p.scale, (math::Vec3<double>{0, 0, 0}));
    EXPECT_EQ(p.uniformScale, 1);
    EXPECT_EQ(p.pivot, (math::Vec3<double>{0, 0, 0})) << "pivot needs both names";
    // The toggle holds 1 and "ints" starts with 1, so both serve as orders. The same toggle in the
    // uniform scale slot must give 0, neither its own 1 nor the default 1 of a null name.
    const math::XformParms q =
        readXformParms(node, "flag", "ints", "t", "t", "t", "t", "flag", nullptr, "pv");
    EXPECT_EQ(q.transformOrder, 1);
    EXPECT_EQ(q.rotateOrder, 1);
    EXPECT_EQ(q.uniformScale, 0) << "a named uniform scale that is not a float reads 0";
    EXPECT_EQ(q.pivotRotate, (math::Vec3<double>{0, 0, 0}));
}

TEST_F(ReadXformParmsTest, OutOfRangeOrdersSaturate) {
    // Reads the parameters anew on each call, because the stored value changes between the checks.
    const auto order = [&] {
        return readXformParms(node, "ints", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr)
            .transformOrder;
    };
    // The parameter stores doubles even for integers, so a value far beyond int32_t can be
    // planted. Converting it directly would be undefined behaviour in C++, so the reader has to
    // clamp first.
    node.findParm("ints")->values[0] = 1e300;
    EXPECT_EQ(order(), std::numeric_limits<int32_t>::max());
    node.findParm("ints")->values[0] = -1e300;
    EXPECT_EQ(order(), std::numeric_limits<int32_t>::min());
    // NaN compares false with both bounds, so it needs a result of its own.
    node.findParm("ints")->values[0] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(order(), 0);
}

TEST(XformOrderMenusTest, DeclaresBothMenus) {
    params::ParmsList list;
    addXformOrderMenus(list, "xOrd", "Transform Order", "rOrd", "Rotate Order");
    ASSERT_EQ(list.count(), 2);
    const params::Template* order = list.templateAt(0);
    const params::Template* rotate = list.templateAt(1);
    EXPECT_EQ(order->name, "xOrd");
    EXPECT_EQ(order->label, "Transform Order");
    EXPECT_EQ(order->type, params::kTypeMenu);
    EXPECT_TRUE(order->joinNext);
    EXPECT_FALSE(order->labelNone);
    EXPECT_EQ(rotate->name, "rOrd");
    EXPECT_TRUE(rotate->labelNone);
    EXPECT_FALSE(rotate->joinNext);
    const char* orders[] = {"srt", "str", "rst", "rts", "tsr", "trs"};
    const char* rotations[] = {"xyz", "xzy", "yxz", "yzx", "zxy", "zyx"};
    ASSERT_EQ(order->menu.size(), 6u);
    ASSERT_EQ(rotate->menu.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        // A value equals its entry's position: transform order 4 is "tsr", and rotate order 5 is
        // "zyx".
        EXPECT_EQ(order->menu[i].value, static_cast<int32_t>(i));
        EXPECT_EQ(order->menu[i].token, orders[i]);
        EXPECT_EQ(rotate->menu[i].token, rotations[i]);
    }
    EXPECT_EQ(order->menu[5].label, "Trans Rot Scale");
    EXPECT_EQ(rotate->menu[2].label, "Ry Rx Rz");
    EXPECT_EQ(list.parmAt(0)->values[0], 0);
    EXPECT_EQ(list.parmAt(1)->values[0], 0);
}

}  // namespace
}  // namespace zv
