/*
 * Checks an edit scope that keeps an object in place in the world while its parent changes.
 * Constructing the scope on a node records its world transform, the test then rewires or moves
 * things, and finish rewrites the object's parameters to restore that record if its "keeppos"
 * switch is on. The order matters: a scope built after the rewiring would record the new place.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "node_test_nodes.h"
#include "nodes/keep_position_edit.h"
#include "nodes/obj_null.h"
#include "nodes/object_node.h"

namespace zv {
namespace {

void setVector(NodeBase& node, const char* name, double x, double y, double z) {
    params::Parm* parm = node.findParm(name);
    // A fatal assertion leaves only this helper, and the calling test goes on.
    ASSERT_NE(parm, nullptr) << name;
    parm->setNumeric(0, x);
    parm->setNumeric(1, y);
    parm->setNumeric(2, z);
}

math::Vec3<double> translationOf(const math::Mat4& m) {
    // The translation occupies elements 12 to 14 of the flat matrix.
    return {m.m[12], m.m[13], m.m[14]};
}

// A child of `first` with t = (1, 2, 3), and a second parent.
class KeepPositionEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        setVector(first, "t", 10, 0, 0);
        setVector(second, "t", 0, 0, 7);
        setVector(child, "t", 1, 2, 3);
        ASSERT_TRUE(child.connect(0, &first, 0));
    }
    // Cuts the connections while all three nodes are still alive.
    void TearDown() override { child.disconnectAll(); }

    void keeppos(double v) { child.findParm("keeppos")->setNumeric(0, v); }

    ObjNull first{1, TrackedString("first"), 0};
    ObjNull second{2, TrackedString("second"), 0};
    ObjNull child{3, TrackedString("child"), 0};
};

TEST_F(KeepPositionEditTest, OnKeepsTheWorldAcrossAReparent) {
    keeppos(1);
    KeepPositionEdit edit(&child);
    ASSERT_TRUE(child.connect(0, &second, 0));
    edit.finish();
    EXPECT_EQ(translationOf(objectWorldTransform(&child)), (math::Vec3<double>{11, 2, 3}));
    // The world is (10, 0, 0) + (1, 2, 3) = (11, 2, 3). Under second, at (0, 0, 7), this needs t =
    // (11, 2, 3 - 7).
    EXPECT_EQ(child.xformParms().translate, (math::Vec3<double>{11, 2, -4}));
}

TEST_F(KeepPositionEditTest, OnKeepsTheWorldWhenTheParentIsCut) {
    keeppos(1);
    KeepPositionEdit edit(&child);
    ASSERT_TRUE(child.disconnect(0));
    edit.finish();
    EXPECT_EQ(child.xformParms().translate, (math::Vec3<double>{11, 2, 3}));
}

// The switch is off by default, so t stays and the world becomes (1, 2, 3) + (0, 0, 7).
TEST_F(KeepPositionEditTest, OffLetsTheObjectFollowItsParent) {
    KeepPositionEdit edit(&child);
    ASSERT_TRUE(child.connect(0, &second, 0));
    edit.finish();
    EXPECT_EQ(child.xformParms().translate, (math::Vec3<double>{1, 2, 3}));
    EXPECT_EQ(translationOf(objectWorldTransform(&child)), (math::Vec3<double>{1, 2, 10}));
}

TEST_F(KeepPositionEditTest, FinishRestoresTheWorldOfConstruction) {
    keeppos(1);
    KeepPositionEdit edit(&child);
    setVector(first, "t", -5, 0, 0);  // moved after the snapshot: finish makes up for it
    edit.finish();
    EXPECT_EQ(translationOf(objectWorldTransform(&child)), (math::Vec3<double>{11, 2, 3}));
    edit.finish();
    // With first at -5, x must be 11 + 5 = 16. The second finish finds the world already right and
    // must not add the correction of 15 again.
    EXPECT_EQ(child.xformParms().translate, (math::Vec3<double>{16, 2, 3}));
}

// The child's own switch is on, but neither scope was built on it. A node that is not an object
// and a null node are both accepted and leave the child alone.
TEST_F(KeepPositionEditTest, EditsOnOtherNodesDoNothing) {
    keeppos(1);
    test::RecordingNode sop("sop", 1, 1);
    KeepPositionEdit onSop(&sop);
    KeepPositionEdit onNull(nullptr);
    ASSERT_TRUE(child.connect(0, &second, 0));
    onSop.finish();
    onNull.finish();
    EXPECT_EQ(child.xformParms().translate, (math::Vec3<double>{1, 2, 3}));
    EXPECT_EQ(child.preTransform(), math::Mat4());
}

TEST(ObjectSwitch, OnMeansNotZero) {
    ObjNull node(1, TrackedString("n"), 0);
    EXPECT_FALSE(node.switchOn("keeppos"));
    node.findParm("keeppos")->setNumeric(0, 1);
    EXPECT_TRUE(node.switchOn("keeppos"));
    // Values other than 1 count as on too. Unknown and null names answer false instead of failing.
    node.findParm("pre_xform")->setNumeric(0, 4);
    EXPECT_TRUE(node.switchOn("pre_xform"));
    EXPECT_FALSE(node.switchOn("nosuchparm"));
    EXPECT_FALSE(node.switchOn(nullptr));
    node.findParm("t")->setNumeric(0, 1);
    EXPECT_FALSE(node.switchOn("t"));  // a float parameter is no switch
}

}  // namespace
}  // namespace zv
