/*
 * Checks object transforms read through the C API against values worked out by hand, along with
 * the argument checks of the getter and the two converters. The fixture loads one family of
 * objects and looks up their ids, which the tests then query relative to the world, to each other
 * or to themselves. Matrices hold row vectors: elements 0, 4 and 8 start the axes and 12 starts
 * the translation. A matrix product therefore applies its left factor first.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "capi/object_transform_support.h"

namespace {

using Matrix = std::array<float, 16>;

// Sine and cosine of 45 degrees, half of a quarter turn, as they appear in the quaternion of such
// a turn.
constexpr float kHalfSqrt2 = 0.70710678f;

// A parent turned a quarter about z and moved by (10, 0, 0), its child moved
// by (1, 2, 3), a second root object, and a geometry operator.
const char* const kFamily =
    R"({"path": "/obj/parent", "type": "null", "parms": {"t": [10, 0, 0], "r": [0, 0, 90]}},
       {"path": "/obj/child", "type": "null", "parms": {"t": [1, 2, 3]},
        "inputs": [{"input": 0, "from": "/obj/parent", "output": 0}]},
       {"path": "/obj/other", "type": "geo", "parms": {"t": [0, 0, 4], "scale": 2}},
       {"path": "/obj/other/sop", "type": "subnet"})";

// Loads the family before each test and keeps the ids of its four nodes.
class ObjectTransformCalls : public ObjectGraph {
protected:
    // This override replaces the inherited set-up, which therefore has to be called first, before
    // load() uses the session.
    void SetUp() override {
        ObjectGraph::SetUp();
        load(kFamily);
        parent = id("parent");
        child = id("child");
        other = id("other");
        int32_t count = 0;
        // id() searches only the children of node 0, so the nested operator is fetched from its
        // own network's list. The count is checked first because the buffer below holds a single
        // id.
        ASSERT_EQ(zvComposeChildNodeList(session, other, 0, 0, 0, &count), ZV_RESULT_SUCCESS);
        ASSERT_EQ(count, 1);
        ASSERT_EQ(zvGetComposedChildNodeList(session, other, &sop, 1), ZV_RESULT_SUCCESS);
    }

    ZV_NodeId parent = -1, child = -1, other = -1, sop = -1;
};

// Compares as many floats as `expected` lists, so `actual` must point to at least that many. A
// tolerance of 0 demands equal values.
void expectValues(const float* actual, std::initializer_list<float> expected, float tolerance) {
    int i = 0;
    for (float e : expected) {
        EXPECT_NEAR(actual[i], e, tolerance) << "component " << i;
        ++i;
    }
}

// Quaternions are stored x, y, z, w, so no rotation is (0, 0, 0, 1).
void expectIdentity(const ZV_Transform& t) {
    expectValues(t.position, {0, 0, 0}, 0);
    expectValues(t.rotationQuaternion, {0, 0, 0, 1}, 0);
    expectValues(t.scale, {1, 1, 1}, 0);
    expectValues(t.shear, {0, 0, 0}, 0);
}

TEST_F(ObjectTransformCalls, WorldTransformOfAChild) {
    // Both 0 and -1 stand for the world.
    for (ZV_NodeId world : {0, -1}) {
        ZV_Transform t{};
        ASSERT_EQ(zvGetObjectTransform(session, child, world, 5, &t), ZV_RESULT_SUCCESS);
        // (1, 2, 3) turned a quarter about z is (-2, 1, 3).
        expectValues(t.position, {8, 1, 3}, 1e-5f);
        // A quaternion and its negation describe the same rotation, so the expected values take
        // the sign of the returned w. The rotation is the parent's alone, and its move by 10 along
        // x turns -2 into 8.
        const float sign = t.rotationQuaternion[3] < 0 ? -1.0f : 1.0f;
        expectValues(t.rotationQuaternion, {0, 0, sign * kHalfSqrt2, sign * kHalfSqrt2}, 1e-6f);
        expectValues(t.scale, {1, 1, 1}, 1e-6f);
        expectValues(t.shear, {0, 0, 0}, 1e-6f);
        EXPECT_EQ(t.transformOrder, 5);
    }
}

TEST_F(ObjectTransformCalls, RelativeToItsParentIsItsOwnTransform) {
    const ZV_Transform t = transform(child, parent);
    expectValues(t.position, {1, 2, 3}, 1e-5f);
    expectValues(t.scale, {1, 1, 1}, 1e-6f);
    // In a unit quaternion, w of 1 or -1 leaves nothing for x, y and z, so this alone shows there
    // is no rotation.
    EXPECT_NEAR(std::fabs(t.rotationQuaternion[3]), 1.0f, 1e-6f);
}

TEST_F(ObjectTransformCalls, RelativeToAnotherObjectMapsIntoItsSpace) {
    const ZV_Transform t = transform(child, other);
    // The other object doubles: the relative transform halves.
    expectValues(t.scale, {0.5f, 0.5f, 0.5f}, 1e-6f);
    // Going through the other object's space must end at the child's world matrix. The relative
    // position is (4, 0.5, -0.5); doubled and moved by (0, 0, 4) it becomes (8, 1, 3).
    EXPECT_TRUE(nearMatrix(multiplied(matrixOf(t), matrix(other)), matrix(child), 1e-5));
}

TEST_F(ObjectTransformCalls, RelativeToItselfIsTheIdentity) {
    // The comparison has no tolerance, so rounding left over from multiplying a matrix by its
    // inverse would fail here.
    for (ZV_NodeId node : {parent, child, other}) {
        for (int32_t order = 0; order < 6; ++order) {
            ZV_Transform t{};
            ASSERT_EQ(zvGetObjectTransform(session, node, node, order, &t), ZV_RESULT_SUCCESS);
            expectIdentity(t);
            EXPECT_EQ(t.transformOrder, order);
        }
    }
}

TEST_F(ObjectTransformCalls, PreTransformAndParameterOrdersFromTheDocument) {
    // Rotate, then translate, then scale; the pre-transform moves by (0, 0, 1) afterwards.
    load(R"({"path": "/obj/n", "type": "null", "parms": {"xOrd": "rts", "t": [1, 0, 0], "r": [0, 90, 0],
              "s": [2, 1, 1]}, "pretransform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1]})");
    const Matrix m = matrix(id("n"));
    // The x axis turned a quarter about y points down z; scaled along x it keeps its length.
    expectValues(&m[0], {0, 0, -1, 0}, 1e-6f);
    // The z axis turns onto x before the scale is applied, so it is the one stretched to 2.
    expectValues(&m[8], {2, 0, 0, 0}, 1e-6f);
    // The translation (1, 0, 0) comes before the scale and is doubled to (2, 0, 0); the
    // pre-transform then adds 1 along z.
    expectValues(&m[12], {2, 0, 1, 1}, 1e-6f);
}

// One set of arguments given to both converters, which must answer with the same result code.
struct CheckCase {
    const char* what;
    int32_t order;
    bool nullOut;
    bool badSession;
    ZV_Result expected;
};

TEST_F(ObjectTransformCalls, ConversionArgumentChecks) {
    const CheckCase cases[] = {
        {"valid", 5, false, false, ZV_RESULT_SUCCESS},
        {"order 6", 6, false, false, ZV_RESULT_INVALID_ARGUMENT},
        {"order -1", -1, false, false, ZV_RESULT_INVALID_ARGUMENT},
        {"null out", 0, true, false, ZV_RESULT_INVALID_ARGUMENT},
        {"no session", 0, false, true, ZV_RESULT_INVALID_SESSION},
        {"order before session", 6, false, true, ZV_RESULT_INVALID_ARGUMENT},
    };
    const Matrix identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const CheckCase& c : cases) {
        // An id well away from the open session's stands for a session that does not exist.
        const uint32_t id = c.badSession ? session + 1000 : session;
        ZV_Transform record{};
        record.transformOrder = c.order;
        // A zeroed record would scale everything to nothing, so the scale is set to 1 to leave the
        // order, output and session as the things under test.
        record.scale[0] = record.scale[1] = record.scale[2] = 1;
        Matrix out{};
        EXPECT_EQ(zvConvertTransformQuatToMatrix(id, &record, c.nullOut ? nullptr : out.data()), c.expected)
            << c.what;
        EXPECT_EQ(zvConvertMatrixToQuat(id, identity.data(), c.order, c.nullOut ? nullptr : &record),
                  c.expected)
            << c.what;
    }
    // The table covers null outputs; these two calls cover null inputs.
    ZV_Transform record{};
    Matrix out{};
    EXPECT_EQ(zvConvertTransformQuatToMatrix(session, nullptr, out.data()), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvConvertMatrixToQuat(session, nullptr, 5, &record), ZV_RESULT_INVALID_ARGUMENT);
}

TEST_F(ObjectTransformCalls, GetterArgumentAndNodeChecks) {
    struct NodeCase {
        const char* what;
        ZV_NodeId node;
        ZV_NodeId relativeTo;
        ZV_Result expected;
    };
    // The order and output are valid in each row, so the result depends on the nodes alone. A
    // geometry operator is refused even relative to itself, and -2 is refused although -1 means
    // the world.
    const NodeCase cases[] = {
        {"no such node", 999, 0, ZV_RESULT_INVALID_NODE},
        {"geometry operator", sop, 0, ZV_RESULT_INVALID_ARGUMENT},
        {"geometry operator relative to itself", sop, sop, ZV_RESULT_INVALID_ARGUMENT},
        {"root network", 0, 0, ZV_RESULT_INVALID_ARGUMENT},
        {"relative to no such node", child, 999, ZV_RESULT_INVALID_NODE},
        {"relative to a geometry operator", child, sop, ZV_RESULT_INVALID_ARGUMENT},
        {"relative to another negative id", child, -2, ZV_RESULT_INVALID_ARGUMENT},
        {"relative to an object", child, other, ZV_RESULT_SUCCESS},
    };
    for (const NodeCase& c : cases) {
        ZV_Transform t{};
        EXPECT_EQ(zvGetObjectTransform(session, c.node, c.relativeTo, 5, &t), c.expected) << c.what;
    }
    ZV_Transform t{};
    EXPECT_EQ(zvGetObjectTransform(session, child, 0, 6, &t), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvGetObjectTransform(session, child, 0, -1, &t), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvGetObjectTransform(session, child, 0, 5, nullptr), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvGetObjectTransform(session + 1000, child, 0, 5, &t), ZV_RESULT_INVALID_SESSION);
    // Session, node and order are all wrong here, and the order is the one reported.
    EXPECT_EQ(zvGetObjectTransform(session + 1000, 999, 0, 6, &t), ZV_RESULT_INVALID_ARGUMENT);
}

}  // namespace
