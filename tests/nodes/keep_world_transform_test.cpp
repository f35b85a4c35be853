/*
 * Checks that an object keeps its world transform when its parent changes. A test records the
 * world matrix, rewires the object, then hands the old matrix to keepWorldTransform, which solves
 * for the object's own parameters under the new parent. What the parameters cannot express, or may
 * not change, goes into the pre-transform, which applies after them and before the parent. Tests
 * therefore check both the resulting world and how it was split between the two.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

#include "core/math/xform.h"
#include "node_test_nodes.h"
#include "nodes/ch/manager.h"
#include "nodes/keep_world_transform.h"
#include "nodes/obj_null.h"
#include "nodes/object_node.h"

namespace zv {
namespace {

using Tab = ObjectNode::TransformTab;
using test::TabObject;

void setComponents(ObjectNode& node, const char* name, const math::Vec3<double>& v) {
    params::Parm* parm = node.findParm(name);
    ASSERT_NE(parm, nullptr) << name;
    for (int i = 0; i < 3; ++i) {
        parm->setNumeric(i, v[i]);
    }
}

// The node must declare every name used here. Both order parameters are set as well, since the
// same angles and offsets give another matrix under another order.
void setParms(ObjectNode& node, const math::XformParms& p) {
    node.findParm("xOrd")->setNumeric(0, p.transformOrder);
    node.findParm("rOrd")->setNumeric(0, p.rotateOrder);
    setComponents(node, "t", p.translate);
    setComponents(node, "r", p.rotate);
    setComponents(node, "s", p.scale);
    setComponents(node, "p", p.pivot);
    setComponents(node, "pr", p.pivotRotate);
    node.findParm("scale")->setNumeric(0, p.uniformScale);
}

::testing::AssertionResult nearMatrix(const math::Mat4& a, const math::Mat4& b, double eps) {
    for (int i = 0; i < 16; ++i) {
        // Written as a negated comparison so that a NaN element fails too; a plain test for a
        // difference above eps would let it pass.
        if (!(std::fabs(a.m[i] - b.m[i]) <= eps)) {
            return ::testing::AssertionFailure() << "element " << i << ": " << a.m[i] << " vs " << b.m[i];
        }
    }
    return ::testing::AssertionSuccess();
}

math::XformParms parms(math::Vec3<double> t, math::Vec3<double> r, math::Vec3<double> s = {1, 1, 1},
                       double uniform = 1) {
    math::XformParms p;
    p.translate = t;
    p.rotate = r;
    p.scale = s;
    p.uniformScale = uniform;
    return p;
}

// Works on a copy, so a call can wrap parms() directly inside the case table.
math::XformParms withPivot(math::XformParms p, int32_t order, int32_t rotateOrder, math::Vec3<double> pivot,
                           math::Vec3<double> pivotRotate) {
    p.transformOrder = order;
    p.rotateOrder = rotateOrder;
    p.pivot = pivot;
    p.pivotRotate = pivotRotate;
    return p;
}

// A missing oldParent means the child starts at the top level, and a missing newParent means it is
// cut loose. At least one must be given, because disconnecting an input that is already empty
// fails.
struct KeepCase {
    const char* name;
    std::optional<math::XformParms> oldParent;
    std::optional<math::XformParms> newParent;
    math::XformParms child;
    Tab tab;
    bool parametersTakeAll;  // no pre-transform is left
};

// GoogleTest finds this by argument type and prints the case name; without it a failure would show
// the raw bytes of the struct.
void PrintTo(const KeepCase& c, std::ostream* os) {
    *os << c.name;
}

class KeepWorldTransform : public ::testing::TestWithParam<KeepCase> {};

TEST_P(KeepWorldTransform, ReparentedObjectStaysInPlace) {
    const KeepCase& c = GetParam();
    ObjNull oldParent(1, TrackedString("old"), 0);
    ObjNull newParent(2, TrackedString("new"), 0);
    TabObject child("child", c.tab);
    if (c.oldParent) {
        setParms(oldParent, *c.oldParent);
        ASSERT_TRUE(child.connect(0, &oldParent, 0));
    }
    if (c.newParent) {
        setParms(newParent, *c.newParent);
    }
    setParms(child, c.child);
    // Taken after the child's parameters and old parent are in place and before the rewiring. The
    // new parent is already set up but not connected, so it has no part in this matrix.
    const math::Mat4 world = objectWorldTransform(&child);

    if (c.newParent) {
        ASSERT_TRUE(child.connect(0, &newParent, 0));
    } else {
        ASSERT_TRUE(child.disconnect(0));
    }
    // Has to follow the rewiring, since the parameters are solved against the parent that is
    // connected at this moment.
    keepWorldTransform(&child, world);

    EXPECT_TRUE(nearMatrix(objectWorldTransform(&child), world, 1e-4));
    // When the parameters suffice, the pre-transform must equal the identity exactly. Otherwise it
    // must differ by more than 1e-3, which rules out mere rounding.
    if (c.parametersTakeAll) {
        EXPECT_EQ(child.preTransform(), math::Mat4());
    } else {
        EXPECT_FALSE(child.preTransform().isIdentity(1e-3));
    }
    child.disconnectAll();
}

// Translations needs t = (11, 2, 3) - (0, 5, 0) = (11, -3, 3), which the parameters hold. Undoing
// a scale of (1, 3, 1) on a child turned by 45 degrees gives axes that are no longer
// perpendicular, a shear that translate, rotate and scale cannot form. In the camera case the
// factor 1/2 that cancels the parent's scale is expected in the pre-transform, whereas the
// standard tab takes the same factor into its parameters.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeepWorldTransform,
    ::testing::Values(
        KeepCase{"Translations", parms({10, 0, 0}, {0, 0, 0}), parms({0, 5, 0}, {0, 0, 0}),
                 parms({1, 2, 3}, {0, 0, 0}), Tab::Standard, true},
        KeepCase{"RotatedUniformlyScaledParent", parms({10, 0, 0}, {0, 0, 90}),
                 parms({0, 5, 0}, {30, 0, 0}, {1, 1, 1}, 2), parms({1, 2, 3}, {0, 45, 0}), Tab::Standard,
                 true},
        KeepCase{"PivotsAndOrders", std::nullopt, parms({-3, 1, 2}, {10, 20, 30}, {1, 1, 1}, 0.5),
                 withPivot(parms({1, 2, 3}, {15, 25, 35}, {2, 2, 2}), 3, 4, {1, 1, 0}, {0, 45, 0}),
                 Tab::Standard, true},
        KeepCase{"ToTheWorld", parms({1, 2, 3}, {0, 90, 0}, {1, 1, 1}, 3), std::nullopt,
                 parms({0, 1, 0}, {45, 0, 0}), Tab::Standard, true},
        KeepCase{"NonUniformParentScaleShears", std::nullopt, parms({0, 0, 0}, {0, 0, 0}, {1, 3, 1}),
                 parms({0, 0, 0}, {0, 0, 45}), Tab::Standard, false},
        KeepCase{"CameraUnderAScaledParent", std::nullopt, parms({0, 5, 0}, {0, 0, 0}, {1, 1, 1}, 2),
                 parms({1, 2, 3}, {0, 30, 0}), Tab::Camera, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The world is (1, 2, 3) + (0, 2, 0) = (1, 4, 3). Under a parent at x = 5 the local position must
// be (-4, 4, 3), and as the pre-transform still adds 2 in y, t becomes (-4, 2, 3). An existing
// pre-transform is thus taken into account, not folded into the parameters.
TEST(KeepWorldTransformParms, ParametersTakeTheChangeAndThePreTransformStays) {
    ObjNull parent(1, TrackedString("parent"), 0);
    ObjNull child(2, TrackedString("child"), 0);
    setParms(parent, parms({5, 0, 0}, {0, 0, 0}));
    setParms(child, parms({1, 2, 3}, {0, 0, 0}));
    math::Mat4 pre;
    pre.m[13] = 2;  // moves by (0, 2, 0) after the parameters
    child.setPreTransform(pre);
    const math::Mat4 world = objectWorldTransform(&child);

    ASSERT_TRUE(child.connect(0, &parent, 0));
    keepWorldTransform(&child, world);
    EXPECT_EQ(child.xformParms().translate, (math::Vec3<double>{-4, 2, 3}));
    EXPECT_EQ(child.preTransform(), pre);
    child.disconnectAll();
}

TEST(KeepWorldTransformParms, ChannelsKeepTheirValuesAndThePreTransformTakesTheRest) {
    // The resolver refuses every parameter reference, which is enough because the expression "1"
    // contains none.
    ch::Manager channels([](NodeBase*, const TrackedString&, ch::ParmRef&) { return false; });
    ObjNull parent(1, TrackedString("parent"), 0);
    ObjNull child(2, TrackedString("child"), 0);
    setParms(parent, parms({10, 0, 0}, {0, 0, 90}));
    params::Parm* t = child.findParm("t");
    // Drives only the x component of t, so the other components and the rotation stay free to
    // change.
    ASSERT_TRUE(channels.setExpression(&child, t, 0, "1", nullptr));
    const math::Mat4 world = objectWorldTransform(&child);

    ASSERT_TRUE(child.connect(0, &parent, 0));
    keepWorldTransform(&child, world);
    EXPECT_TRUE(nearMatrix(objectWorldTransform(&child), world, 1e-5));
    TrackedString text;
    EXPECT_TRUE(channels.expression(t, 0, &text));
    EXPECT_EQ(text, "1");
    // Seen from a parent at x = 10 turned by 90 degrees, the old place has x = 0 and a rotation of
    // -90. The rotation is free and takes its value, but x is held at 1 by the expression, so the
    // pre-transform has to make up the difference.
    EXPECT_EQ(child.xformParms().translate.x, 1.0);
    EXPECT_NEAR(child.xformParms().rotate.z, -90.0, 1e-4);
    EXPECT_FALSE(child.preTransform().isIdentity(1e-3));
    child.disconnectAll();
}

// Nothing is rewired here. Splitting a matrix into parameters and building it again leaves tiny
// differences, and these must be dropped, or each call would leave a pre-transform that is almost
// but not exactly the identity.
TEST(KeepWorldTransformParms, RoundingNoiseLeavesNoPreTransform) {
    ObjNull child(1, TrackedString("child"), 0);
    setParms(child, parms({0.1, 0.2, 0.3}, {10, 20, 30}, {1, 2, 3}));
    const math::Mat4 world = objectWorldTransform(&child);
    keepWorldTransform(&child, world);
    EXPECT_EQ(child.preTransform(), math::Mat4());
    // With no parent and no pre-transform, the parameters alone must give the world.
    EXPECT_TRUE(nearMatrix(child.parmTransform(), world, 1e-6));
}

}  // namespace
}  // namespace zv
