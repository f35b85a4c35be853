/*
 * Checks reading and writing parameter values, and the actions that some int writes set off.
 * Values sit in flat int, float and string arrays for each node, so the tests look up a
 * parameter's record for its start and then read or write at that index. The first group covers
 * result codes, clipped reads, string writes and the lifetime of string handles. The later two use
 * their own set-ups: a box feeding an xform whose buttons are pressed, and a null object whose
 * transform is moved into and out of its pre-transform. Several tests compare world transforms
 * from before and after a write.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "capi/parm_test_support.h"

namespace {

class ParmValues : public ParmSession {
protected:
    ZV_Transform world(ZV_NodeId node) {
        ZV_Transform t{};
        // EXPECT is used because ASSERT cannot appear in a function that returns a value.
        EXPECT_EQ(zvGetObjectTransform(session, node, -1, 0, &t), ZV_RESULT_SUCCESS);
        return t;
    }
};

TEST_F(ParmValues, ResultCodesInCheckOrder) {
    const ZV_NodeId null = create(0, "null", "null1");
    const uint32_t noSession = 0xFFFFFFFFu;
    int32_t i = 0;
    float f = 0.0f;
    struct Case {
        const char* what;
        ZV_Result got;
        ZV_Result want;
    };
    // As the calls are made with several faults at once, the table fixes the order of the checks
    // for writes as well as reads. A negative index is refused before the session is looked at,
    // while an index past the end is found only once the node is known and gives FAILURE.
    const Case cases[] = {
        {"int read null", zvGetParmIntValues(noSession, 999, nullptr, 0, 1), ZV_RESULT_INVALID_ARGUMENT},
        {"int read count", zvGetParmIntValues(noSession, 999, &i, 0, -1), ZV_RESULT_INVALID_ARGUMENT},
        {"int read session", zvGetParmIntValues(noSession, 999, &i, 0, 1), ZV_RESULT_INVALID_SESSION},
        {"int read node", zvGetParmIntValues(session, 999, &i, 0, 1), ZV_RESULT_INVALID_NODE},
        {"int read past", zvGetParmIntValues(session, null, &i, INT32_MAX, INT32_MAX), ZV_RESULT_FAILURE},
        {"int write start", zvSetParmIntValues(noSession, 999, &i, -1, 1), ZV_RESULT_INVALID_ARGUMENT},
        {"int write session", zvSetParmIntValues(noSession, 999, &i, 0, 1), ZV_RESULT_INVALID_SESSION},
        {"int write node", zvSetParmIntValues(session, 999, &i, 0, 1), ZV_RESULT_INVALID_NODE},
        {"float write null", zvSetParmFloatValues(noSession, 999, nullptr, 0, 1), ZV_RESULT_INVALID_ARGUMENT},
        {"float write node", zvSetParmFloatValues(session, 999, &f, 0, 1), ZV_RESULT_INVALID_NODE},
        {"float write past", zvSetParmFloatValues(session, null, &f, INT32_MAX, 1), ZV_RESULT_FAILURE},
        {"string read null", zvGetParmStringValues(noSession, 999, 0, nullptr, 0, 1),
         ZV_RESULT_INVALID_ARGUMENT},
        {"string read node", zvGetParmStringValues(session, 999, 0, &i, 0, 1), ZV_RESULT_INVALID_NODE},
        {"string write index", zvSetParmStringValue(noSession, 999, "x", -1, 0), ZV_RESULT_INVALID_ARGUMENT},
        {"string write component", zvSetParmStringValue(noSession, 999, "x", 0, -1),
         ZV_RESULT_INVALID_ARGUMENT},
        {"string write session", zvSetParmStringValue(noSession, 999, "x", 0, 0), ZV_RESULT_INVALID_SESSION},
        {"string write node", zvSetParmStringValue(session, 999, "x", 0, 0), ZV_RESULT_INVALID_NODE},
        {"string write past", zvSetParmStringValue(session, null, "x", INT32_MAX, 0), ZV_RESULT_FAILURE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.want) << c.what;
    }
}

TEST_F(ParmValues, ReadsStopAtTheEndOfTheArray) {
    const ZV_NodeId light = create(0, "hlight", "light1");
    int32_t length = 0;
    // Value starts grow with the record order, so the last record holding ints marks the end of
    // the array. If it starts at 40 with size 2, the length is 42. A switcher counts as one int
    // whatever its size.
    for (const ZV_ParmInfo& r : records(light)) {
        if (r.intValueStart >= 0) {
            length = r.intValueStart + (r.type == ZV_PARMTYPE_SWITCHER ? 1 : r.size);
        }
    }
    ASSERT_GT(length, 2);
    std::vector<int32_t> values(6, -77);
    // Six values are requested where two are left. The call succeeds, fills the first two entries
    // and leaves the -77 markers in the other four.
    ASSERT_EQ(zvGetParmIntValues(session, light, values.data(), length - 2, 6), ZV_RESULT_SUCCESS);
    for (size_t k = 2; k < values.size(); ++k) {
        EXPECT_EQ(values[k], -77) << k;
    }
    EXPECT_EQ(values[0], intAt(light, length - 2));
}

TEST_F(ParmValues, MenuActionOfAnObjectRunsAfterAnIntWrite) {
    const ZV_NodeId cam = create(0, "cam", "cam1");
    const ZV_ParmInfo res = record(cam, "res");
    // The menu write itself must copy the chosen resolution into res; no cook is requested between
    // the write and the read.
    setInt(cam, record(cam, "resMenu").intValueStart, 5);  // "720 486 0.9"
    int32_t size[2] = {0, 0};
    ASSERT_EQ(zvGetParmIntValues(session, cam, size, res.intValueStart, 2), ZV_RESULT_SUCCESS);
    EXPECT_EQ(size[0], 720);
    EXPECT_EQ(size[1], 486);
}

TEST_F(ParmValues, PreTransformChoiceKeepsTheWorldTransform) {
    const ZV_NodeId null = create(0, "null", "null1");
    const int32_t t = record(null, "t").floatValueStart;
    setFloats(null, t, {1.0f, 2.0f, 3.0f});
    EXPECT_FLOAT_EQ(world(null).position[1], 2.0f);

    // The translation moves out of the parameters into the pre-transform, so t reads zero while
    // the object stays at (1, 2, 3).
    setInt(null, record(null, "pre_xform").intValueStart, 1);  // clean translates
    for (int c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(floatAt(null, t + c), 0.0f) << c;
    }
    const ZV_Transform after = world(null);
    EXPECT_FLOAT_EQ(after.position[0], 1.0f);
    EXPECT_FLOAT_EQ(after.position[1], 2.0f);
    EXPECT_FLOAT_EQ(after.position[2], 3.0f);
}

TEST_F(ParmValues, ChildCompensationThroughFloatWrites) {
    const ZV_NodeId parent = create(0, "null", "parent");
    const ZV_NodeId child = create(0, "null", "child");
    ASSERT_EQ(zvConnectNodeInput(session, child, 0, parent, 0), ZV_RESULT_SUCCESS);
    const int32_t t = record(parent, "t").floatValueStart;
    setFloats(parent, t, {0.0f, 5.0f, 0.0f});
    EXPECT_FLOAT_EQ(world(child).position[1], 5.0f);

    // Compensation is switched on only after the child has followed its parent to 5. From here on,
    // moving the parent to 9 must leave the child at 5 in world space.
    setInt(parent, record(parent, "childcomp").intValueStart, 1);
    setFloats(parent, t, {0.0f, 9.0f, 0.0f});
    EXPECT_FLOAT_EQ(world(parent).position[1], 9.0f);
    EXPECT_NEAR(world(child).position[1], 5.0f, 1e-5);
}

TEST_F(ParmValues, StringWrites) {
    const ZV_NodeId light = create(0, "hlight", "light1");
    const ZV_ParmInfo mask = record(light, "shadowmask");
    ASSERT_GE(mask.stringValueStart, 0);
    EXPECT_EQ(stringAt(light, mask.stringValueStart), "*");
    // Writing addresses a string by parameter id and component, whereas reading uses its position
    // in the flat string array.
    EXPECT_EQ(zvSetParmStringValue(session, light, "geo*", mask.id, 0), ZV_RESULT_SUCCESS);
    EXPECT_EQ(stringAt(light, mask.stringValueStart), "geo*");
    // Component 1 is accepted but changes nothing, so a SUCCESS here does not prove that a value
    // was stored.
    EXPECT_EQ(zvSetParmStringValue(session, light, "x", mask.id, 1), ZV_RESULT_SUCCESS);
    EXPECT_EQ(stringAt(light, mask.stringValueStart), "geo*");
    // A null value is stored as an empty string.
    EXPECT_EQ(zvSetParmStringValue(session, light, nullptr, mask.id, 0), ZV_RESULT_SUCCESS);
    EXPECT_EQ(stringAt(light, mask.stringValueStart), "");

    const ZV_ParmInfo blur = record(light, "areamapblur");
    const float before = floatAt(light, blur.floatValueStart);
    // A string written to a float parameter is neither parsed nor refused: the call succeeds and
    // the number stays as it was. Only an index past the last parameter fails.
    EXPECT_EQ(zvSetParmStringValue(session, light, "3", blur.id, 0), ZV_RESULT_SUCCESS);
    EXPECT_EQ(floatAt(light, blur.floatValueStart), before);
    EXPECT_EQ(zvSetParmStringValue(session, light, "x", static_cast<int32_t>(records(light).size()), 0),
              ZV_RESULT_FAILURE);
}

TEST_F(ParmValues, ASecondReadReleasesTheHandlesOfTheFirst) {
    const ZV_NodeId light = create(0, "hlight", "light1");
    const int32_t start = record(light, "shadowmask").stringValueStart;
    int32_t first = -1;
    int32_t second = -1;
    ASSERT_EQ(zvGetParmStringValues(session, light, 0, &first, start, 1), ZV_RESULT_SUCCESS);
    // The value is changed between the two reads so that the second handle can be told from the
    // first by its text.
    ASSERT_EQ(zvSetParmStringValue(session, light, "other", record(light, "shadowmask").id, 0),
              ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvGetParmStringValues(session, light, 0, &second, start, 1), ZV_RESULT_SUCCESS);
    EXPECT_EQ(text(second), "other");
    // If the second read had reused the handle number, looking up the first would succeed and say
    // nothing about its release.
    ASSERT_NE(first, second);
    int32_t length = 0;
    EXPECT_EQ(zvGetStringBufLength(session, first, &length), ZV_RESULT_INVALID_ARGUMENT);
}

}  // namespace

namespace {

// A box centred at (2, 4, 0) feeding an xform.
class ButtonWrites : public ParmSession {
protected:
    void SetUp() override {
        ParmSession::SetUp();
        const ZV_NodeId geo = create(0, "geo", "geo1");
        box = create(geo, "box", "box1");
        xform = create(geo, "xform", "xform1");
        ASSERT_EQ(zvConnectNodeInput(session, xform, 0, box, 0), ZV_RESULT_SUCCESS);
        // The box centre is off the origin so that the centroid buttons have visible, non-zero
        // results to write.
        setFloats(box, record(box, "t").floatValueStart, {2.0f, 4.0f, 0.0f});
    }
    std::vector<float> floats(ZV_NodeId node, const char* name) {
        const int32_t start = record(node, name).floatValueStart;
        return {floatAt(node, start), floatAt(node, start + 1), floatAt(node, start + 2)};
    }
    ZV_NodeId box = -1;
    ZV_NodeId xform = -1;
};

TEST_F(ButtonWrites, ButtonsArePressedWhateverTheValueAfterTheOtherWrites) {
    const ZV_ParmInfo centroid = record(xform, "movecentroid");
    const ZV_ParmInfo pivot = record(xform, "movepivot");
    const ZV_ParmInfo normals = record(xform, "updatenmls");
    // The writes below address the two centroid buttons as values[0] and values[1], which holds
    // only while they are neighbours in the int array. The normals toggle must come later, as it
    // is the last value of the same write.
    ASSERT_EQ(pivot.intValueStart, centroid.intValueStart + 1);
    ASSERT_GT(normals.intValueStart, pivot.intValueStart);
    // The span includes both ends: starts of 4 and 9, say, would need 9 - 4 + 1 = 6 values.
    std::vector<int32_t> values(static_cast<size_t>(normals.intValueStart - centroid.intValueStart + 1));
    // The ints between the buttons and the toggle are read first so that the write puts them back
    // unchanged.
    ASSERT_EQ(zvGetParmIntValues(session, xform, values.data(), centroid.intValueStart,
                                 static_cast<int32_t>(values.size())),
              ZV_RESULT_SUCCESS);
    // Zero would leave an ordinary toggle off, but being part of the write is enough to press a
    // button.
    values[0] = 0;
    values[1] = 0;
    values.back() = 1;
    ASSERT_EQ(zvSetParmIntValues(session, xform, values.data(), centroid.intValueStart,
                                 static_cast<int32_t>(values.size())),
              ZV_RESULT_SUCCESS);
    EXPECT_EQ(intAt(xform, normals.intValueStart), 1);
    // The pivot lands on the centre of the incoming box, and the translation is its negative,
    // which brings that centre to the origin: 2 - 2 = 0 and 4 - 4 = 0.
    EXPECT_EQ(floats(xform, "p"), (std::vector<float>{2.0f, 4.0f, 0.0f}));
    EXPECT_EQ(floats(xform, "t"), (std::vector<float>{-2.0f, -4.0f, 0.0f}));
}

}  // namespace

namespace {

// A null object at t (1, 2, 3), r (0, 30, 0), s (2, 2, 2).
class PreTransformActions : public ParmSession {
protected:
    void SetUp() override {
        ParmSession::SetUp();
        null = create(0, "null", "null1");
        t = record(null, "t").floatValueStart;
        r = record(null, "r").floatValueStart;
        s = record(null, "s").floatValueStart;
        action = record(null, "pre_xform").intValueStart;
        restore();
    }
    // No pre-transform, and the parameters of the set-up.
    void restore() {
        // Dropping the pre-transform keeps the result of one case from adding to the parameters of
        // the next.
        setInt(null, action, 5);
        setFloats(null, t, {1.0f, 2.0f, 3.0f});
        setFloats(null, r, {0.0f, 30.0f, 0.0f});
        setFloats(null, s, {2.0f, 2.0f, 2.0f});
    }
    std::vector<float> vec(int32_t start) {
        return {floatAt(null, start), floatAt(null, start + 1), floatAt(null, start + 2)};
    }
    ZV_Transform world() {
        ZV_Transform out{};
        EXPECT_EQ(zvGetObjectTransform(session, null, -1, 0, &out), ZV_RESULT_SUCCESS);
        return out;
    }
    static void expectNear(const ZV_Transform& a, const ZV_Transform& b) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(a.position[c], b.position[c], 1e-4) << c;
            EXPECT_NEAR(a.scale[c], b.scale[c], 1e-4) << c;
        }
        // A quaternion and its negative describe the same rotation, so the absolute dot product is
        // compared with 1 instead of the components. Two rotations 30 degrees apart would give
        // cos(15 degrees), about 0.966, and fail.
        double dot = 0.0;
        for (int c = 0; c < 4; ++c) {
            dot += static_cast<double>(a.rotationQuaternion[c]) * b.rotationQuaternion[c];
        }
        EXPECT_NEAR(std::abs(dot), 1.0, 1e-4);
    }
    static void expectVec(const std::vector<float>& got, const std::vector<float>& want) {
        for (size_t c = 0; c < 3; ++c) {
            EXPECT_NEAR(got[c], want[c], 1e-4) << c;
        }
    }
    ZV_NodeId null = -1;
    int32_t t = -1;
    int32_t r = -1;
    int32_t s = -1;
    int32_t action = -1;
};

TEST_F(PreTransformActions, CleaningKeepsTheWorldTransform) {
    struct Case {
        int32_t action;
        std::vector<float> t;
        std::vector<float> r;
        std::vector<float> s;
    };
    // Choice 0 cleans the whole transform, and 1, 2 and 3 clean only translation, rotation or
    // scale. A cleaned part returns to its neutral value, which is 0 for t and r but 1 for s.
    const Case cases[] = {
        {0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {1, {0, 0, 0}, {0, 30, 0}, {2, 2, 2}},
        {2, {1, 2, 3}, {0, 0, 0}, {2, 2, 2}},
        {3, {1, 2, 3}, {0, 30, 0}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        restore();
        // The reference is taken after restore, so it describes the untouched set-up and not the
        // state left by the previous case.
        const ZV_Transform before = world();
        setInt(null, action, c.action);
        expectVec(vec(t), c.t);
        expectVec(vec(r), c.r);
        expectVec(vec(s), c.s);
        expectNear(world(), before);
    }
}

TEST_F(PreTransformActions, ExtractAndResetAfterAClean) {
    const ZV_Transform before = world();
    setInt(null, action, 0);
    setInt(null, action, 4);  // the pre-transform goes back into the parameters
    expectVec(vec(t), {1, 2, 3});
    expectVec(vec(r), {0, 30, 0});
    // Extraction may split the scale between s and the uniform scale, so only the product is
    // checked: 2 * 1 and 1 * 2 are equally right.
    const float uniform = floatAt(null, record(null, "scale").floatValueStart);
    for (const float c : vec(s)) {
        EXPECT_NEAR(c * uniform, 2.0f, 1e-4);
    }
    expectNear(world(), before);

    // Cleaning again moves the transform out of the parameters, so dropping the pre-transform
    // leaves nothing and the object ends at the origin.
    setInt(null, action, 0);
    setInt(null, action, 5);  // the pre-transform is dropped
    expectVec(vec(t), {0, 0, 0});
    EXPECT_NEAR(world().position[0], 0.0f, 1e-6);
}

TEST_F(PreTransformActions, TheSameChoiceTwiceActsTwice) {
    setInt(null, action, 1);
    setFloats(null, t, {5.0f, 0.0f, 0.0f});
    const ZV_Transform moved = world();
    // The parameter already holds 1, yet writing 1 again must fold the new translation of 5 into
    // the pre-transform. The action therefore follows the write and not a change of value;
    // skipping equal writes would leave t at 5.
    setInt(null, action, 1);
    expectVec(vec(t), {0, 0, 0});
    expectNear(world(), moved);
}

}  // namespace
