/*
 * Checks how an edit of an object node's parameters moves its transform between those parameters
 * and the stored pre-transform, and how such an edit can leave connected children where they are.
 * The tests write values through small helpers, take the world matrix, run an edit and compare the
 * world matrix with the earlier one. An edit is opened before the parameters it covers are
 * written, told of a menu choice through menuSet where there is one, and closed with finish before
 * results are read. A table covers the menu actions, and separate tests cover keyed channels,
 * cameras, child compensation, rounding and null input.
 */
#include "nodes/object_parm_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/math/xform.h"
#include "node_test_nodes.h"
#include "nodes/ch/manager.h"
#include "nodes/obj_null.h"

namespace zv {
namespace {

using Tab = ObjectNode::TransformTab;
using Vec = math::Vec3<double>;

// The parameter must exist on the node, because the result of findParm is used without a check.
// This writes plain values and opens no edit of its own, so a test that wants the write tracked
// has to open one first.
void setEditVector(ObjectNode& node, const char* name, const Vec& v) {
    for (int i = 0; i < 3; ++i) {
        node.findParm(name)->setNumeric(i, v[i]);
    }
}

// Reads evaluated values, so a component driven by a channel comes back as what the channel
// yields. The keyed test relies on this to read 4 in x after the other components were cleared.
Vec vectorOf(const ObjectNode& node, const char* name) {
    const params::Parm* p = node.findParm(name);
    return {p->evalNumeric(0), p->evalNumeric(1), p->evalNumeric(2)};
}

::testing::AssertionResult nearMatrix(const math::Mat4& a, const math::Mat4& b, double eps) {
    for (int i = 0; i < 16; ++i) {
        // The comparison is negated rather than written as a greater-than test so that a NaN
        // element fails: any comparison with NaN is false, and the negation turns that into a
        // failure.
        if (!(std::fabs(a.m[i] - b.m[i]) <= eps)) {
            return ::testing::AssertionFailure() << "element " << i << ": " << a.m[i] << " vs " << b.m[i];
        }
    }
    return ::testing::AssertionSuccess();
}

// A zero vector gives the identity, so the table rows with a zero pre vector start without any
// pre-transform.
math::Mat4 translation(const Vec& t) {
    return math::translate(t);
}

// One integer write of "pre_xform" as the value setter performs it.
void choose(ObjectNode& node, int action) {
    // The order matters: the edit is opened before the value is written, menuSet then reports the
    // choice, and finish closes the edit. Callers may read the node as soon as this returns.
    ObjectParmEdit edit(&node);
    node.findParm("pre_xform")->setNumeric(0, action);
    edit.menuSet("pre_xform");
    edit.finish();
}

// One row of the action table: the state written before the choice and the state expected after
// it. The pre-transform after the choice is checked just for being the identity or not; its exact
// content is covered indirectly by the world comparison.
struct ActionCase {
    const char* name;
    // The number written to pre_xform. In the table 0 to 5 each have an effect, while 9 stands for
    // a value that matches no action and must change nothing.
    int action;
    Vec t, r, s;
    double uniform;
    Vec pre;  // translation of the pre-transform before
    Vec tAfter, rAfter, sAfter;
    double uniformAfter;
    bool identityAfter;  // the pre-transform ends as the identity
    // False means the world matrix has to differ, not that it goes unchecked.
    bool worldKept;
};

class PreTransformAction : public ::testing::TestWithParam<ActionCase> {};

// Sets up a node from the row, records its world matrix, makes the choice and then checks
// parameters, pre-transform and world in turn. Checking all three catches a value that was cleared
// from the parameters without being carried into the pre-transform.
TEST_P(PreTransformAction, MovesTransformBetweenParametersAndPreTransform) {
    const ActionCase& c = GetParam();
    ObjNull node(1, TrackedString("n"), 0);
    setEditVector(node, "t", c.t);
    setEditVector(node, "r", c.r);
    setEditVector(node, "s", c.s);
    node.findParm("scale")->setNumeric(0, c.uniform);
    node.setPreTransform(translation(c.pre));
    // Taken after every starting value, including the pre-transform, is in place, since this is
    // the reference for the comparison at the end.
    const math::Mat4 world = objectWorldTransform(&node);

    choose(node, c.action);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(vectorOf(node, "t")[i], c.tAfter[i], 1e-5) << "t" << i;
        // Rotation gets a tolerance ten times wider than translation and scale.
        EXPECT_NEAR(vectorOf(node, "r")[i], c.rAfter[i], 1e-4) << "r" << i;
        EXPECT_NEAR(vectorOf(node, "s")[i], c.sAfter[i], 1e-5) << "s" << i;
    }
    EXPECT_NEAR(node.findParm("scale")->evalNumeric(0), c.uniformAfter, 1e-6);
    // This comparison is exact, so Extract and Reset must leave a true identity and not a matrix
    // that is merely close to one.
    EXPECT_EQ(node.preTransform() == math::Mat4(), c.identityAfter);
    EXPECT_EQ(nearMatrix(objectWorldTransform(&node), world, 1e-5), c.worldKept);
}

// Action 0 clears translate, rotate, scale and uniform scale together; 1, 2 and 3 clear translate,
// rotate, or both scales. All four keep the world by filling the pre-transform. Extract goes the
// other way: t (1,0,0) with a pre-transform of (0,2,0) becomes t (1,2,0) and the identity. Reset
// drops the same pre-transform without moving it into t, so t stays (1,0,0) and the object jumps
// by 2 in y. The row with 9 keeps both t and the pre-transform.
INSTANTIATE_TEST_SUITE_P(Actions, PreTransformAction,
                         ::testing::Values(ActionCase{"Clean",
                                                      0,
                                                      {5, 1, 0},
                                                      {0, 0, 30},
                                                      {2, 2, 2},
                                                      1.5,
                                                      {0, 0, 0},
                                                      {0, 0, 0},
                                                      {0, 0, 0},
                                                      {1, 1, 1},
                                                      1,
                                                      false,
                                                      true},
                                           ActionCase{"CleanTranslates",
                                                      1,
                                                      {5, 0, 0},
                                                      {0, 0, 0},
                                                      {1, 1, 1},
                                                      1,
                                                      {0, 0, 0},
                                                      {0, 0, 0},
                                                      {0, 0, 0},
                                                      {1, 1, 1},
                                                      1,
                                                      false,
                                                      true},
                                           ActionCase{"CleanRotates",
                                                      2,
                                                      {1, 0, 0},
                                                      {0, 90, 0},
                                                      {1, 1, 1},
                                                      1,
                                                      {0, 0, 0},
                                                      {1, 0, 0},
                                                      {0, 0, 0},
                                                      {1, 1, 1},
                                                      1,
                                                      false,
                                                      true},
                                           ActionCase{"CleanScales",
                                                      3,
                                                      {1, 0, 0},
                                                      {0, 0, 0},
                                                      {2, 3, 4},
                                                      2,
                                                      {0, 0, 0},
                                                      {1, 0, 0},
                                                      {0, 0, 0},
                                                      {1, 1, 1},
                                                      1,
                                                      false,
                                                      true},
                                           ActionCase{"Extract",
                                                      4,
                                                      {1, 0, 0},
                                                      {0, 0, 0},
                                                      {1, 1, 1},
                                                      1,
                                                      {0, 2, 0},
                                                      {1, 2, 0},
                                                      {0, 0, 0},
                                                      {1, 1, 1},
                                                      1,
                                                      true,
                                                      true},
                                           ActionCase{"Reset",
                                                      5,
                                                      {1, 0, 0},
                                                      {0, 0, 0},
                                                      {1, 1, 1},
                                                      1,
                                                      {0, 2, 0},
                                                      {1, 0, 0},
                                                      {0, 0, 0},
                                                      {1, 1, 1},
                                                      1,
                                                      true,
                                                      false},
                                           ActionCase{"OtherValue",
                                                      9,
                                                      {1, 0, 0},
                                                      {0, 0, 0},
                                                      {1, 1, 1},
                                                      1,
                                                      {0, 2, 0},
                                                      {1, 0, 0},
                                                      {0, 0, 0},
                                                      {1, 1, 1},
                                                      1,
                                                      false,
                                                      true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The second choice writes the same number as the first, so an edit that acted just on a changed
// menu value would miss it. The pre-transform must also accumulate instead of being replaced: 5
// from the first round plus 3 from the second gives 8 in x.
TEST(ObjectParmEditTest, TheSameChoiceTwiceActsTwice) {
    ObjNull node(1, TrackedString("n"), 0);
    setEditVector(node, "t", {5, 0, 0});
    choose(node, 1);
    setEditVector(node, "t", {3, 0, 0});
    choose(node, 1);
    EXPECT_EQ(vectorOf(node, "t"), (Vec{0, 0, 0}));
    EXPECT_EQ(node.preTransform().m[12], 8.0);
}

// Component x of t is driven by a key and y holds a plain value, so t starts as (4,2,0). Cleaning
// has to leave x to its channel and move y alone.
TEST(ObjectParmEditTest, AKeyedTranslateKeepsItsKeys) {
    ch::Manager channels([](NodeBase*, const TrackedString&, ch::ParmRef&) { return false; });
    ObjNull node(1, TrackedString("n"), 0);
    params::Parm* t = node.findParm("t");
    ch::Key key;
    key.value = key.inValue = 4.0;
    // Without the key in place the rest of the test would pass through the unkeyed path, hence the
    // hard stop here.
    ASSERT_TRUE(channels.setKeys(&node, t, 0, ch::KeyList{key}));
    t->setNumeric(1, 2.0);
    const math::Mat4 world = objectWorldTransform(&node);

    choose(node, 0);
    ch::KeyList keys;
    ASSERT_TRUE(channels.keys(t, 0, &keys));
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].value, 4.0);
    // x still reads 4 from its key while y was cleared. The pre-transform therefore takes 0 in x
    // and 2 in y; taking the 4 as well would count it twice and shift the object.
    EXPECT_EQ(vectorOf(node, "t"), (Vec{4, 0, 0}));
    EXPECT_TRUE(nearMatrix(objectWorldTransform(&node), world, 1e-6));
    EXPECT_EQ(node.preTransform().m[12], 0.0);
    EXPECT_EQ(node.preTransform().m[13], 2.0);
}

// Choice 0 has to bring both s and the uniform scale of a camera back to 1, while translate
// (1,2,3) is absorbed and the camera's world matrix holds.
TEST(ObjectParmEditTest, ACameraResetsItsHiddenScaleOnClean) {
    test::TabObject camera("cam", Tab::Camera);
    setEditVector(camera, "s", {3, 3, 3});
    camera.findParm("scale")->setNumeric(0, 2.0);
    setEditVector(camera, "t", {1, 2, 3});
    // Read after the scale writes, so the reference already includes whatever effect they have on
    // a camera.
    const math::Mat4 world = objectWorldTransform(&camera);
    choose(camera, 0);
    EXPECT_EQ(vectorOf(camera, "s"), (Vec{1, 1, 1}));
    EXPECT_EQ(camera.findParm("scale")->evalNumeric(0), 1.0);
    EXPECT_TRUE(nearMatrix(objectWorldTransform(&camera), world, 1e-6));
}

// Runs the same parent move with compensation on and off. One child is translated and the other
// rotated, so both kinds of local transform are covered, and the off pass proves that the children
// would really have moved.
TEST(ObjectParmEditTest, ChildCompensationKeepsChildrenInPlaceOnlyWhenOn) {
    for (const bool compensate : {true, false}) {
        ObjNull parent(1, TrackedString("parent"), 0);
        ObjNull first(2, TrackedString("first"), 0);
        ObjNull second(3, TrackedString("second"), 0);
        ASSERT_TRUE(first.connect(0, &parent, 0));
        ASSERT_TRUE(second.connect(0, &parent, 0));
        setEditVector(first, "t", {1, 0, 0});
        setEditVector(second, "r", {0, 45, 0});
        parent.findParm("childcomp")->setNumeric(0, compensate ? 1 : 0);
        const math::Mat4 firstWorld = objectWorldTransform(&first);
        const math::Mat4 secondWorld = objectWorldTransform(&second);

        // One edit spans two parameter writes, a translate and a rotate, and the children are
        // compared after the single finish. The edit is still in scope during the checks, so the
        // result cannot depend on its destructor.
        ObjectParmEdit edit(&parent);
        setEditVector(parent, "t", {0, 5, 0});
        parent.findParm("r")->setNumeric(2, 30.0);
        edit.finish();
        EXPECT_EQ(nearMatrix(objectWorldTransform(&first), firstWorld, 1e-5), compensate);
        EXPECT_EQ(nearMatrix(objectWorldTransform(&second), secondWorld, 1e-5), compensate);
        // The children are detached while the parent still exists, before the nodes go out of
        // scope at the end of the pass.
        first.disconnectAll();
        second.disconnectAll();
    }
}

// A parent shift of 1e-7 is tiny but not zero. The child's pre-transform must end as the exact
// identity instead of collecting rounding noise, which is why no tolerance is used.
TEST(ObjectParmEditTest, ACompensationWithinRoundingStoresTheIdentity) {
    ObjNull parent(1, TrackedString("parent"), 0);
    ObjNull child(2, TrackedString("child"), 0);
    ASSERT_TRUE(child.connect(0, &parent, 0));
    parent.findParm("childcomp")->setNumeric(0, 1);
    setEditVector(child, "t", {0.1, 0.2, 0.3});
    setEditVector(child, "r", {10, 20, 30});

    ObjectParmEdit edit(&parent);
    setEditVector(parent, "t", {1e-7, 0, 0});
    edit.finish();
    EXPECT_EQ(child.preTransform(), math::Mat4());
    // The child's own translate is expected to differ from what was written, which shows that
    // compensation did run and was not skipped for so small a move.
    EXPECT_NE(vectorOf(child, "t"), (Vec{0.1, 0.2, 0.3}));
    child.disconnectAll();
}

// Records the names handed to menuAction in one string, each followed by a semicolon, so a single
// comparison checks order, count and duplicates.
class MenuRecordingNode : public test::TabObject {
public:
    MenuRecordingNode() : TabObject("menu", Tab::Standard) {}
    void menuAction(const char* name) override { names += std::string(name) + ";"; }
    std::string names;
};

// Ordinary menu names reach the node in call order. The pre-transform menu is held back because
// the edit deals with it itself, and a null name is dropped.
TEST(ObjectParmEditTest, MenuSetPassesEveryNameButThePreTransformMenu) {
    MenuRecordingNode node;
    ObjectParmEdit edit(&node);
    edit.menuSet("resMenu");
    edit.menuSet("pre_xform");
    edit.menuSet(nullptr);
    edit.menuSet("xOrd");
    EXPECT_EQ(node.names, "resMenu;xOrd;");

    // An edit must also accept a node of this other test type and a null node. No expectation
    // follows: getting through menuSet and finish without a crash is the check.
    test::RecordingNode sop("sop", 1, 1);
    ObjectParmEdit none(&sop);
    none.menuSet("anything");
    none.finish();
    ObjectParmEdit null(nullptr);
    null.menuSet("pre_xform");
    null.finish();
}

}  // namespace
}  // namespace zv
