/*
 * Checks how an object node turns its transform parameters into matrices, and matrices back into
 * parameters. Parameter values are read in single precision and built into a matrix, the
 * pre-transform is applied after it, and the world transform goes on through the objects connected
 * to input 0. Camera and light tabs change which parameters exist or show and how scale is
 * treated. The later tests go the other way, through setParmTransform and applyXformParms,
 * including components driven by a channel and numbers too large for a float.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/math/xform.h"
#include "node_test_nodes.h"
#include "nodes/ch/manager.h"
#include "nodes/geo_object.h"
#include "nodes/obj_null.h"
#include "nodes/object_node.h"
#include "nodes/params/builders.h"

namespace zv {
namespace {

using Tab = ObjectNode::TransformTab;
using test::TabObject;

// Sets a parameter of at least three components. A failed assertion leaves only this helper; the
// calling test runs on with the failure recorded.
void setVector(NodeBase& node, const char* name, double x, double y, double z) {
    params::Parm* parm = node.findParm(name);
    ASSERT_NE(parm, nullptr) << name;
    parm->setNumeric(0, x);
    parm->setNumeric(1, y);
    parm->setNumeric(2, z);
}

void setValue(NodeBase& node, const char* name, double v) {
    params::Parm* parm = node.findParm(name);
    ASSERT_NE(parm, nullptr) << name;
    parm->setNumeric(0, v);
}

// NaN for a missing parameter: it equals nothing, itself included, so the caller's comparison
// fails instead of a null pointer being read.
double value(const NodeBase& node, const char* name, int i) {
    const params::Parm* parm = node.findParm(name);
    return parm ? parm->evalNumeric(i) : NAN;
}

// The translation lies in the last row, elements 12 to 14. Points are therefore rows multiplied
// from the left, and in a product the leftmost matrix acts first.
math::Vec3<double> translationOf(const math::Mat4& m) {
    return {m.m[12], m.m[13], m.m[14]};
}

// Length of the matrix's x axis row.
double axisScale(const math::Mat4& m, int row) {
    // Only the first three columns count. A result of 1 means that this axis carries no scale.
    return std::sqrt(m(row, 0) * m(row, 0) + m(row, 1) * m(row, 1) + m(row, 2) * m(row, 2));
}

void expectNear(const math::Mat4& a, const math::Mat4& b, double eps = 1e-9) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(a.m[i], b.m[i], eps) << "element " << i;
    }
}

// Passing an eps of 0 demands exact equality, for values that are only copied and not computed.
void expectVector(const math::Vec3<double>& v, double x, double y, double z, double eps = 1e-9) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

TEST(ObjectNode, NewObjectsAreIdentityObjects) {
    ObjNull null(1, TrackedString("null1"), 0);
    const math::Mat4 identity;
    EXPECT_EQ(objectWorldTransform(&null), identity);
    EXPECT_EQ(null.localTransform(), identity);
    EXPECT_EQ(null.parmTransform(), identity);
    EXPECT_EQ(null.preTransform(), identity);
    EXPECT_EQ(null.inputCount(), 1);
    EXPECT_EQ(null.outputCount(), 1);
    EXPECT_EQ(null.inputLabel(0), "parent");
    // The node has one input, but asking for the label of a slot without one still gives a name,
    // numbered from 1.
    EXPECT_EQ(null.inputLabel(1), "Input 2");
    EXPECT_EQ(null.outputLabel(0), "Output 1");
    EXPECT_EQ(null.nodeType(), kObjectLevel);
    EXPECT_FALSE(null.acceptsChildren());
    EXPECT_FALSE(null.isNetwork());
    EXPECT_EQ(null.transformTab(), Tab::Standard);

    GeoObject geo(2, TrackedString("geo1"), 0);
    EXPECT_TRUE(geo.acceptsChildren());
    EXPECT_TRUE(geo.isNetwork());
    EXPECT_EQ(geo.nodeType(), kObjectLevel);
    EXPECT_EQ(geo.cookCount(), 0);
    // Calling cook() directly is enough to raise the count.
    geo.cook();
    EXPECT_EQ(geo.cookCount(), 1);
}

// Holds copies of the strings, so a row stays valid without the node it came from.
struct ParmRow {
    std::string name;
    int type;
    int size;
    std::string label;
    bool invisible;
};

std::vector<ParmRow> parmRows(const ObjectNode& node) {
    std::vector<ParmRow> rows;
    const params::ParmsList& list = node.parms();
    for (int32_t i = 0; i < list.count(); ++i) {
        const params::Template* t = list.templateAt(i);
        // The size comes from the parameter and the rest from its template; the same index leads
        // to both.
        rows.push_back(
            {std::string(t->name), t->type, list.parmAt(i)->size, std::string(t->label), t->invisible});
    }
    return rows;
}

std::vector<std::string> namesOf(const std::vector<ParmRow>& rows) {
    std::vector<std::string> names;
    for (const ParmRow& row : rows) {
        names.push_back(row.name);
    }
    return names;
}

// The pointer leads into the caller's vector and lives only as long as that does. Null means no
// such row, a result that some tests look for.
const ParmRow* rowNamed(const std::vector<ParmRow>& rows, const std::string& name) {
    for (const ParmRow& row : rows) {
        if (row.name == name) {
            return &row;
        }
    }
    return nullptr;
}

TEST(ObjectNodeParms, StandardTransformFolder) {
    GeoObject geo(1, TrackedString("geo1"), 0);
    const auto rows = parmRows(geo);
    const std::vector<std::string> expected = {"stdswitcher4_folders",
                                               "stdswitcher4",
                                               "xOrd",
                                               "rOrd",
                                               "t",
                                               "r",
                                               "s",
                                               "p",
                                               "pr",
                                               "scale",
                                               "pre_xform",
                                               "keeppos",
                                               "childcomp",
                                               "constraints_on",
                                               "constraints_path"};
    // Ends the test on a mismatch, because the fixed indexes below (2 for "xOrd", 5 for "r", 14
    // for the path) only make sense in this order.
    ASSERT_EQ(namesOf(rows), expected);

    const params::ParmsList& list = geo.parms();
    EXPECT_EQ(list.templateAt(0)->type, params::kTypeFolderSet);
    EXPECT_EQ(list.templateAt(1)->type, params::kTypeFolder);
    EXPECT_EQ(list.templateAt(1)->label, "Transform");
    EXPECT_EQ(list.templateAt(1)->parent, 0);
    // Fifteen rows less the set and the folder itself leave 13.
    EXPECT_EQ(list.templateAt(1)->childCount, 13);
    for (int32_t i = 2; i < list.count(); ++i) {
        EXPECT_EQ(list.templateAt(i)->parent, 1);
    }

    const params::Template* xOrd = list.templateAt(2);
    EXPECT_EQ(xOrd->type, params::kTypeMenu);
    EXPECT_TRUE(xOrd->joinNext);
    ASSERT_EQ(xOrd->menu.size(), 6u);
    // The parameter stores the index of the chosen entry, so the position of a token in the menu
    // is part of what a stored value means.
    EXPECT_EQ(xOrd->menu[5].token, "trs");
    EXPECT_EQ(xOrd->menu[5].label, "Trans Rot Scale");
    const params::Template* rOrd = list.templateAt(3);
    EXPECT_TRUE(rOrd->labelNone);
    EXPECT_EQ(rOrd->menu[3].token, "yzx");
    EXPECT_EQ(rOrd->menu[3].label, "Ry Rz Rx");

    const params::Template* r = list.templateAt(5);
    EXPECT_EQ(r->size, 3);
    EXPECT_TRUE(r->hasRange);
    EXPECT_EQ(r->max, 360.0);
    // Having a range does not make its ends strict: 360 is the upper end, but both flags stay 0.
    EXPECT_EQ(r->minStrict, 0);
    EXPECT_EQ(r->maxStrict, 0);
    // The range flag has to be on the parameter too, not just on its template.
    EXPECT_TRUE(list.parmAt(5)->hasRange);
    EXPECT_EQ(value(geo, "s", 2), 1.0);
    EXPECT_EQ(value(geo, "scale", 0), 1.0);
    EXPECT_FALSE(rowNamed(rows, "s")->invisible);
    EXPECT_EQ(rowNamed(rows, "p")->label, "Pivot Translate");

    const params::Template* pre = list.templateAt(10);
    EXPECT_EQ(pre->type, params::kTypeMenu);
    EXPECT_EQ(pre->menu[4].token, "extract");
    EXPECT_EQ(pre->menu[4].label, "Extract Pre-transform");
    EXPECT_EQ(list.templateAt(11)->type, params::kTypeToggle);
    EXPECT_EQ(value(geo, "keeppos", 0), 0.0);
    const params::Template* path = list.templateAt(14);
    EXPECT_EQ(path->type, params::kTypeString);
    // The path shows only once constraints are switched on.
    EXPECT_EQ(path->hideWhen, "{ constraints_on == 0 }");
}

TEST(ObjectNodeParms, CameraAndLightFolders) {
    TabObject camera("cam", Tab::Camera);
    const auto cameraRows = parmRows(camera);
    // The scale parameters exist but are hidden, so they can still be set and read by name, as the
    // world transform tests do.
    EXPECT_TRUE(rowNamed(cameraRows, "s")->invisible);
    EXPECT_TRUE(rowNamed(cameraRows, "scale")->invisible);
    EXPECT_FALSE(rowNamed(cameraRows, "p")->invisible);
    EXPECT_NE(rowNamed(cameraRows, "pr"), nullptr);

    TabObject light("light", Tab::Light);
    const auto lightRows = parmRows(light);
    // Null here means absent, not hidden: a light subclass that wants the parameter has to add it.
    EXPECT_EQ(rowNamed(lightRows, "pr"), nullptr);
    EXPECT_EQ(rowNamed(lightRows, "p")->label, "Pivot");
    EXPECT_TRUE(rowNamed(lightRows, "p")->invisible);
    EXPECT_TRUE(rowNamed(lightRows, "s")->invisible);
    EXPECT_TRUE(rowNamed(lightRows, "scale")->invisible);
}

TEST(ObjectNodeParms, SubclassTabJoinsTheTransformSet) {
    TabObject camera("cam", Tab::Camera);
    params::ParmsList& list = camera.parms();
    // Added straight after the base constructor, the new folder becomes a second tab of the set at
    // index 0 and does not open another set.
    params::addFolderParm(list, "render", "Render", params::kFolderTabs);
    list.endFolder();
    // The new folder is empty, so it is the last template in the list.
    EXPECT_EQ(list.templateAt(list.count() - 1)->parent, 0);
    EXPECT_EQ(list.templateAt(0)->childCount, 2);
}

TEST(ObjectNodeTransform, ParametersAreReadInSinglePrecision) {
    ObjNull null(1, TrackedString("n"), 0);
    // 0.1 has no exact binary form, so its float and double versions differ, and the comparisons
    // below can tell which one was used.
    setVector(null, "t", 0.1, 0.0, 0.0);
    const math::XformParms p = null.xformParms();
    EXPECT_EQ(p.translate.x, static_cast<double>(0.1f));
    EXPECT_NE(p.translate.x, 0.1);
    EXPECT_EQ(translationOf(objectWorldTransform(&null)).x, static_cast<double>(0.1f));
}

TEST(ObjectNodeTransform, ReadsOrdersPivotsAndUniformScale) {
    ObjNull null(1, TrackedString("n"), 0);
    // Nearly every number differs from the others, so a mix-up of two parameters or two components
    // shows.
    setVector(null, "t", 1, 2, 3);
    setVector(null, "r", 10, 20, 30);
    setVector(null, "s", 2, 3, 4);
    setVector(null, "p", 0.5, 0.25, 0.125);
    setVector(null, "pr", 5, 6, 7);
    setValue(null, "scale", 1.5);
    setValue(null, "xOrd", 4);
    setValue(null, "rOrd", 5);

    const math::XformParms p = null.xformParms();
    EXPECT_EQ(p.transformOrder, 4);
    EXPECT_EQ(p.rotateOrder, 5);
    expectVector(p.translate, 1, 2, 3, 0);
    expectVector(p.rotate, 10, 20, 30, 0);
    expectVector(p.scale, 2, 3, 4, 0);
    expectVector(p.pivot, 0.5, 0.25, 0.125, 0);
    expectVector(p.pivotRotate, 5, 6, 7, 0);
    // There is no shear parameter, so it must come out as 0.
    expectVector(p.shear, 0, 0, 0, 0);
    EXPECT_EQ(p.uniformScale, 1.5);
    EXPECT_EQ(null.parmTransform(), math::buildXform(p));
}

TEST(ObjectNodeTransform, OrdersBeyondTheIntRangeSaturate) {
    ObjNull null(1, TrackedString("n"), 0);
    // A plain cast of 1e12 to a 32-bit integer is undefined in C++, so the value has to be limited
    // to the range first.
    setValue(null, "xOrd", 1e12);
    setValue(null, "rOrd", -1e12);
    EXPECT_EQ(null.xformParms().transformOrder, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(null.xformParms().rotateOrder, std::numeric_limits<int32_t>::min());
    // Out-of-range orders act as "srt" and "xyz".
    EXPECT_EQ(null.parmTransform(), math::Mat4());
}

TEST(ObjectNodeTransform, PivotRotationKeepsThePivotInPlace) {
    ObjNull null(1, TrackedString("n"), 0);
    // The pivot is taken off before the turn and put back after it: (0, 0, 0) becomes (-1, 0, 0),
    // turns to (0, -1, 0) and ends at (1, -1, 0).
    setVector(null, "r", 0, 0, 90);
    setVector(null, "p", 1, 0, 0);
    // The origin turns a quarter about z around (1, 0, 0).
    expectVector(translationOf(objectWorldTransform(&null)), 1, -1, 0);
}

TEST(ObjectNodeWorld, ParentTranslationAdds) {
    ObjNull parent(1, TrackedString("parent"), 0);
    ObjNull child(2, TrackedString("child"), 0);
    setVector(parent, "t", 10, 0, 0);
    setVector(child, "t", 1, 2, 3);
    // Input 0 of the child reads output 0 of the parent, and this connection alone makes it the
    // parent.
    ASSERT_TRUE(child.connect(0, &parent, 0));
    expectVector(translationOf(objectWorldTransform(&child)), 11, 2, 3);
    // The link is dropped while both nodes are still alive.
    child.disconnectAll();
}

TEST(ObjectNodeWorld, ChainAppliesChildFirstThenEachAncestor) {
    ObjNull grand(1, TrackedString("grand"), 0);
    ObjNull parent(2, TrackedString("parent"), 0);
    GeoObject child(3, TrackedString("child"), 0);
    setVector(grand, "t", 0, 0, 5);
    setValue(grand, "scale", 2);
    setVector(parent, "r", 0, 0, 90);
    setVector(child, "t", 1, 0, 0);
    math::Mat4 pre;
    pre.m[13] = 1;  // the pre-transform moves by (0, 1, 0) after the parameters
    // The two steps of the child add up: its parameters move the origin to (1, 0, 0) and the
    // pre-transform then moves it to (1, 1, 0).
    child.setPreTransform(pre);
    ASSERT_TRUE(parent.connect(0, &grand, 0));
    ASSERT_TRUE(child.connect(0, &parent, 0));

    // (1, 1, 0), turned a quarter about z: (-1, 1, 0); doubled: (-2, 2, 0); moved up by 5.
    const math::Mat4 world = objectWorldTransform(&child);
    expectVector(translationOf(world), -2, 2, 5);
    // The factor 2 comes from the topmost object; rotation and translation leave the length of an
    // axis alone.
    EXPECT_NEAR(axisScale(world, 0), 2.0, 1e-12);
    // Child on the left, ancestors to its right, because the leftmost factor acts on a point
    // first.
    expectNear(world, child.localTransform() * parent.localTransform() * grand.localTransform());

    // A parent that is not an object ends the chain.
    test::RecordingNode sop("sop", 0, 1);
    // The top object now has an input, but the result must equal the one before, to the same
    // tolerance.
    ASSERT_TRUE(grand.connect(0, &sop, 0));
    expectVector(translationOf(objectWorldTransform(&child)), -2, 2, 5);
    child.disconnectAll();
    parent.disconnectAll();
    grand.disconnectAll();
}

// Both cases give identity without an error, so a caller need not check the kind of node
// beforehand.
TEST(ObjectNodeWorld, NonObjectsAndNullGiveIdentity) {
    test::RecordingNode sop("sop", 1, 1);
    EXPECT_EQ(objectWorldTransform(&sop), math::Mat4());
    EXPECT_EQ(objectWorldTransform(nullptr), math::Mat4());
}

TEST(ObjectNodeWorld, ALoopOfParentsEnds) {
    ObjNull a(1, TrackedString("a"), 0);
    ObjNull b(2, TrackedString("b"), 0);
    setVector(a, "t", 1, 0, 0);
    setVector(b, "t", 0, 1, 0);
    ASSERT_TRUE(a.connect(0, &b, 0));
    // The second connection closes the loop, and connect accepts it, so the walk up the parents
    // has to end by itself.
    ASSERT_TRUE(b.connect(0, &a, 0));
    // Each object counts once: (1, 0, 0) from the first and (0, 1, 0) from the second. Going round
    // again would add more.
    expectVector(translationOf(objectWorldTransform(&a)), 1, 1, 0);
    a.disconnectAll();
    b.disconnectAll();
}

TEST(ObjectNodeWorld, CameraIgnoresItsScale) {
    TabObject camera("cam", Tab::Camera);
    setVector(camera, "s", 2, 2, 2);
    setValue(camera, "scale", 3);
    setVector(camera, "t", 1, 2, 3);
    const math::Mat4 world = objectWorldTransform(&camera);
    for (int row = 0; row < 3; ++row) {
        EXPECT_NEAR(axisScale(world, row), 1.0, 1e-12);
    }
    expectVector(translationOf(world), 1, 2, 3);
    // Two views of the same parameters: transformParms gives the scale that the matrix uses,
    // forced to 1 for a camera, and xformParms the 2 that is stored.
    EXPECT_EQ(camera.transformParms().scale, (math::Vec3<double>{1, 1, 1}));
    EXPECT_EQ(camera.xformParms().scale, (math::Vec3<double>{2, 2, 2}));
}

TEST(ObjectNodeWorld, LightDropsParentScaleButKeepsRotationAndTranslation) {
    ObjNull parent(1, TrackedString("parent"), 0);
    TabObject light("light", Tab::Light);
    setValue(parent, "scale", 3);
    setVector(parent, "r", 0, 0, 90);
    setVector(parent, "t", 4, 0, 0);
    setVector(light, "t", 1, 0, 0);
    ASSERT_TRUE(light.connect(0, &parent, 0));

    // The parent's scale is taken out of the axes but not out of the position, so the light still
    // sits where the scaled parent puts it. Ignoring the parent's scale from the start would give
    // (4, 1, 0) and not (4, 3, 0).
    const math::Mat4 world = objectWorldTransform(&light);
    for (int row = 0; row < 3; ++row) {
        EXPECT_NEAR(axisScale(world, row), 1.0, 1e-12);
    }
    // The x axis turned a quarter about z.
    EXPECT_NEAR(world(0, 1), 1.0, 1e-12);
    // (1, 0, 0) scaled by 3, turned, moved: (4, 3, 0).
    expectVector(translationOf(world), 4, 3, 0);
    light.disconnectAll();
}

TEST(ObjectNodeWorld, LocalTransformOfLightHasNoScale) {
    TabObject light("light", Tab::Light);
    math::Mat4 pre;
    // Elements 0, 5 and 10 are the diagonal, so this is a scale by 5. It comes from the
    // pre-transform and not from a parameter, and must vanish all the same.
    pre.m[0] = pre.m[5] = pre.m[10] = 5;
    light.setPreTransform(pre);
    const math::Mat4 local = light.localTransform();
    for (int row = 0; row < 3; ++row) {
        EXPECT_NEAR(axisScale(local, row), 1.0, 1e-12);
    }
}

TEST(ObjectNodePreTransform, OnlyAChangeDirties) {
    ObjNull object(1, TrackedString("o"), 0);
    ObjNull child(2, TrackedString("c"), 0);
    ASSERT_TRUE(child.connect(0, &object, 0));
    // Versions are noted after connecting and compared by difference, so whatever connecting did
    // to them does not matter.
    const uint64_t version = object.dirtyLink().version;
    const uint64_t childVersion = child.dirtyLink().version;

    // The pre-transform is already identity, so setting it again must not count as a change.
    object.setPreTransform(math::Mat4());
    EXPECT_EQ(object.dirtyLink().version, version);

    math::Mat4 moved;
    moved.m[12] = 2;
    object.setPreTransform(moved);
    EXPECT_EQ(object.preTransform(), moved);
    EXPECT_EQ(object.dirtyLink().version, version + 1);
    // The change travels along the connection, since the child's world transform depends on its
    // parent.
    EXPECT_EQ(child.dirtyLink().version, childVersion + 1);
    object.setPreTransform(moved);
    EXPECT_EQ(object.dirtyLink().version, version + 1);
    child.disconnectAll();
}

TEST(ObjectNodeSetParmTransform, ScaleGoesToUniformScale) {
    ObjNull object(1, TrackedString("o"), 0);
    math::Mat4 pre;
    pre.m[12] = 9;
    // Set beforehand to show that setParmTransform writes the parameters alone and leaves the
    // pre-transform as it is.
    object.setPreTransform(pre);
    math::XformParms wanted;
    wanted.scale = {2, 4, 1};
    object.setParmTransform(math::buildXform(wanted));

    // The largest factor, 4, goes to the uniform scale, and each axis keeps its share of it: 2/4,
    // 4/4 and 1/4.
    EXPECT_NEAR(value(object, "s", 0), 0.5, 1e-6);
    EXPECT_NEAR(value(object, "s", 1), 1.0, 1e-6);
    EXPECT_NEAR(value(object, "s", 2), 0.25, 1e-6);
    EXPECT_NEAR(value(object, "scale", 0), 4.0, 1e-6);
    EXPECT_EQ(object.preTransform(), pre);
}

TEST(ObjectNodeSetParmTransform, RoundTripsThroughTheParameters) {
    ObjNull object(1, TrackedString("o"), 0);
    // The orders and the pivot are set first because setParmTransform keeps them and finds the
    // other values to suit them.
    setValue(object, "xOrd", 2);
    setValue(object, "rOrd", 3);
    setVector(object, "p", 1, 0, 0);
    // Starting from the node's own values gives the wanted matrix the same orders and pivot,
    // without which the round trip could not be expected to match.
    math::XformParms wanted = object.xformParms();
    wanted.translate = {1, -2, 3};
    wanted.rotate = {10, 20, 30};
    wanted.scale = {1, 2, 0.5};
    const math::Mat4 m = math::buildXform(wanted);
    object.setParmTransform(m);

    EXPECT_EQ(value(object, "xOrd", 0), 2);
    EXPECT_EQ(value(object, "p", 0), 1);
    // The tolerance is wider than the default because the values pass through single precision on
    // the way.
    expectNear(object.parmTransform(), m, 1e-5);
    // Stored in single precision.
    const double tx = value(object, "t", 0);
    // A double survives the trip to float and back unchanged only if it already held a float's
    // value.
    EXPECT_EQ(tx, static_cast<double>(static_cast<float>(tx)));
}

TEST(ObjectNodeApply, WritesOnlyFloatParameters) {
    ObjNull object(1, TrackedString("o"), 0);
    math::XformParms p;
    p.translate = {0.1, 0, 0};
    p.rotate = {1, 2, 3};
    p.scale = {4, 5, 6};
    p.uniformScale = 7;
    // The pivot and the transform order are filled in to show that they are not written: on the
    // node both stay 0.
    p.pivot = {8, 8, 8};
    p.transformOrder = 5;
    object.applyXformParms(p);

    EXPECT_EQ(value(object, "t", 0), static_cast<double>(0.1f));
    // Only the translation, rotation, scale and uniform scale arrive. A caller that needs a
    // matching pivot or order must set it itself.
    EXPECT_EQ(value(object, "r", 2), 3);
    EXPECT_EQ(value(object, "s", 1), 5);
    EXPECT_EQ(value(object, "scale", 0), 7);
    EXPECT_EQ(value(object, "p", 0), 0);
    EXPECT_EQ(value(object, "xOrd", 0), 0);
}

TEST(ObjectNodeApply, ComponentsWithAChannelKeepIt) {
    ch::Manager channels([](NodeBase*, const TrackedString&, ch::ParmRef&) { return false; });
    ObjNull object(1, TrackedString("o"), 0);
    params::Parm* t = object.findParm("t");
    // Puts an expression on the x component alone; y and z stay plain values.
    ASSERT_TRUE(channels.setExpression(&object, t, 0, "5", nullptr));
    EXPECT_EQ(object.xformParms().translate.x, 5.0);

    math::XformParms wanted;
    wanted.translate = {1, 2, 3};
    object.setParmTransform(math::buildXform(wanted));
    TrackedString text;
    // Checks the expression itself as well as its value, because a write that replaced the channel
    // with a number would lose the text.
    EXPECT_TRUE(channels.expression(t, 0, &text));
    EXPECT_EQ(text, "5");
    // The matrix asked for (1, 2, 3), and the node ends at (5, 2, 3): x still follows its
    // expression, so the result need not reproduce the matrix.
    EXPECT_EQ(value(object, "t", 0), 5.0);
    EXPECT_EQ(value(object, "t", 1), 2.0);
    EXPECT_EQ(value(object, "t", 2), 3.0);
}

TEST(ObjectNodeApply, BeyondSinglePrecisionRangeGivesInfinity) {
    ObjNull object(1, TrackedString("o"), 0);
    math::XformParms p;
    p.translate = {1e300, -1e300, 3.4028235e38};  // the last rounds down to FLT_MAX
    object.applyXformParms(p);
    // A value beyond the float range becomes infinity with its sign kept and is not held at the
    // largest float.
    EXPECT_EQ(value(object, "t", 0), INFINITY);
    EXPECT_EQ(value(object, "t", 1), -INFINITY);
    EXPECT_EQ(value(object, "t", 2), static_cast<double>(3.4028234663852886e38f));
}

}  // namespace
}  // namespace zv
