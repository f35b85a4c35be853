/*
 * Exercises animation keys and expressions on parameters through the C API. The fixture gives each
 * test a fresh null object with a three-component float parameter and a string parameter; tests
 * write curves, single keys or expressions to them and read the result back through the helpers.
 * Two write paths are contrasted: the simple records merge into the keys already there, the full
 * records replace the curve and clear an expression. Much of the rest pins down which bad
 * arguments give which error code, and that refused calls leave output and stored state as they
 * were.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "capi/capi_test_support.h"

namespace {

// A null object with a spare float vector "v" and a spare string "label".
class KeysTest : public CapiSession {
protected:
    // The base set-up has to run first, because the calls here already use the session. A failed
    // ASSERT in SetUp keeps the test body from running with an index still at -1.
    void SetUp() override {
        CapiSession::SetUp();
        object = create(0, "null", "null1");
        ZV_SpareParmTemplate r{};
        r.type = ZV_PARMTYPE_FLOAT;
        r.name = "v";
        r.size = 3;
        ASSERT_EQ(zvAddSpareParm(session, object, &r, -1, &v), ZV_RESULT_SUCCESS);
        r.type = ZV_PARMTYPE_STRING;
        r.name = "label";
        r.size = 1;
        ASSERT_EQ(zvAddSpareParm(session, object, &r, -1, &label), ZV_RESULT_SUCCESS);
    }

    // Asks for the count first and skips the read when it is 0, because zvGetAnimCurve refuses a
    // length of 0. An empty vector therefore means a component without keys.
    std::vector<ZV_KeyframeEx> keys(int32_t index, int32_t component) {
        int32_t count = -1;
        EXPECT_EQ(zvGetAnimCurveKeyCount(session, object, index, component, &count), ZV_RESULT_SUCCESS);
        std::vector<ZV_KeyframeEx> out(static_cast<size_t>(count > 0 ? count : 0));
        if (count > 0) {
            EXPECT_EQ(zvGetAnimCurve(session, object, index, component, out.data(), 0, count),
                      ZV_RESULT_SUCCESS);
        }
        return out;
    }

    int32_t keyCount(ZV_NodeId node, int32_t index, int32_t component) {
        int32_t count = -1;
        EXPECT_EQ(zvGetAnimCurveKeyCount(session, node, index, component, &count), ZV_RESULT_SUCCESS);
        return count;
    }

    double valueAt(int32_t index, int32_t component, double time) {
        // NaN compares unequal to everything, so a call that reports success without writing a
        // value still fails the caller's check.
        double value = std::nan("");
        EXPECT_EQ(zvGetAnimCurveValues(session, object, index, component, &time, &value, 1),
                  ZV_RESULT_SUCCESS);
        return value;
    }

    // Builds a key with flat tangents. The incoming value is a field of its own and has to follow
    // `value`, and automatic slopes, which a created key has switched on, are turned off so the
    // slopes stay as set.
    ZV_KeyframeEx exKey(double time, double value) {
        ZV_KeyframeEx key = zvKeyframeEx_Create();
        key.time = time;
        key.value = value;
        key.inValue = value;
        key.autoSlope = 0;
        return key;
    }

    ZV_NodeId object = -1;
    int32_t v = -1;
    int32_t label = -1;
};

TEST_F(KeysTest, CreatedKeyAndFunctionCodes) {
    const ZV_KeyframeEx key = zvKeyframeEx_Create();
    EXPECT_EQ(key.time, 0.0);
    EXPECT_EQ(key.value + key.inValue + key.slope + key.inSlope + key.accel + key.inAccel, 0.0);
    // Four flags that add up to 4: the three ties and the automatic slope all start at 1.
    EXPECT_EQ(key.tieValue + key.tieSlope + key.tieAccel + key.autoSlope, 4);
    EXPECT_EQ(key.function, ZV_KEYFRAME_BEZIER);
    EXPECT_EQ(key.functionParameter, 1.0);

    const struct {
        int32_t given;
        int32_t stored;
    } codes[] = {{13, 0}, {-1, 0}, {12, 12}, {6, 6}, {1, 1}};
    for (const auto& c : codes) {
        ZV_KeyframeEx k = exKey(1, 2);
        k.function = c.given;
        k.functionParameter = 2.5;
        ASSERT_EQ(zvSetAnimCurveEx(session, object, v, 0, &k, 1), ZV_RESULT_SUCCESS) << c.given;
        // One key is expected in each round, since the full record drops the key of the round
        // before.
        const std::vector<ZV_KeyframeEx> out = keys(v, 0);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].function, c.stored) << c.given;
        EXPECT_EQ(out[0].functionParameter, 2.5);
    }
}

TEST_F(KeysTest, SimpleKeysTieTheirSlopeOnlyWhenTheTangentsAreEqual) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The tie is set by comparing the two tangents. 0.5 and 0.5 tie, 0.25 and 0.75 do not, and NaN
    // is unequal even to itself, so that pair stays untied too.
    const struct {
        float in, out;
        uint8_t tied;
    } cases[] = {{0.5f, 0.5f, 1}, {0.25f, 0.75f, 0}, {nan, nan, 0}};
    for (const auto& c : cases) {
        // Resets the curve to keys at 0 and 2, which also removes the middle key of the previous
        // case. The simple call then adds its key at 1 between them, giving three.
        const ZV_KeyframeEx ends[] = {exKey(0, 0), exKey(2, 4)};
        ASSERT_EQ(zvSetAnimCurveEx(session, object, v, 1, ends, 2), ZV_RESULT_SUCCESS);
        const ZV_Keyframe key{1.0f, 2.0f, c.in, c.out};
        ASSERT_EQ(zvSetAnimCurve(session, object, v, 1, &key, 1), ZV_RESULT_SUCCESS) << c.in;
        const std::vector<ZV_KeyframeEx> out = keys(v, 1);
        ASSERT_EQ(out.size(), 3u) << c.in;
        EXPECT_EQ(out[1].time, 1.0);
        EXPECT_EQ(out[1].value, 2.0);
        EXPECT_EQ(out[1].inValue, 2.0);
        EXPECT_EQ(out[1].tieValue, 1);
        EXPECT_EQ(out[1].tieSlope, c.tied) << c.in;
        EXPECT_EQ(out[1].function, ZV_KEYFRAME_BEZIER);
        // A NaN slope would fail an equality check even if stored correctly, so that case skips
        // it. Otherwise `out` lands in slope and `in` in inSlope.
        if (!std::isnan(c.in)) {
            EXPECT_EQ(out[1].slope, static_cast<double>(c.out));
            EXPECT_EQ(out[1].inSlope, static_cast<double>(c.in));
        }
        EXPECT_EQ(out[0].time, 0.0);
        EXPECT_EQ(out[2].time, 2.0);
    }

    // The full record replaces every key.
    const ZV_KeyframeEx only = exKey(1, 2);
    ASSERT_EQ(zvSetAnimCurveEx(session, object, v, 1, &only, 1), ZV_RESULT_SUCCESS);
    EXPECT_EQ(keys(v, 1).size(), 1u);
}

TEST_F(KeysTest, EmptyCurvesAndComponentsThatTakeNoKeys) {
    ASSERT_EQ(zvSetParmExpression(session, object, "3", v, 2), ZV_RESULT_SUCCESS);
    uint8_t has = 0;
    // An empty simple curve has nothing to merge, so it succeeds and the expression stays.
    EXPECT_EQ(zvSetAnimCurve(session, object, v, 2, nullptr, 0), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvParmHasExpression(session, object, "v", 2, &has), ZV_RESULT_SUCCESS);
    EXPECT_EQ(has, 1);
    // An empty full curve replaces what is there with nothing: the expression goes, but its value
    // 3 remains as the plain value.
    EXPECT_EQ(zvSetAnimCurveEx(session, object, v, 2, nullptr, 0), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvParmHasExpression(session, object, "v", 2, &has), ZV_RESULT_SUCCESS);
    EXPECT_EQ(has, 0);
    EXPECT_EQ(valueAt(v, 2, 0), 3);

    // A string parameter takes no keys, and even an empty curve is refused for it.
    EXPECT_EQ(zvSetAnimCurve(session, object, label, 0, nullptr, 0), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvSetAnimCurveEx(session, object, label, 0, nullptr, 0), ZV_RESULT_INVALID_ARGUMENT);
    const ZV_Keyframe one{0, 1, 0, 0};
    // Each call from here has one bad argument: a negative count, a null array with a count of 1,
    // component 3 where 0 to 2 exist, an unknown parameter, an unknown node and an unknown
    // session.
    EXPECT_EQ(zvSetAnimCurve(session, object, v, 0, &one, -1), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvSetAnimCurve(session, object, v, 0, nullptr, 1), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvSetAnimCurve(session, object, v, 3, &one, 1), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvSetAnimCurve(session, object, 100000, 0, &one, 1), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvSetAnimCurve(session, 9999, v, 0, &one, 1), ZV_RESULT_INVALID_NODE);
    EXPECT_EQ(zvSetAnimCurve(9999, object, v, 0, &one, 1), ZV_RESULT_INVALID_SESSION);
}

// The parameter and component that hold keys.
struct Keyed {
    int32_t index = -1;
    int32_t component = -1;
};

TEST_F(KeysTest, TransformComponentCodes) {
    const ZV_Keyframe curve[] = {{0, 1, 0, 0}, {1, 2, 0, 0}};
    // Indexed by code, so 13 slots cover 0 to 12. The slots of the refused codes 6 to 9 stay empty
    // and must not be read.
    std::vector<std::vector<int32_t>> owner(13);
    for (int32_t code = -1; code <= 13; ++code) {
        const bool accepted = (code >= 0 && code <= 5) || (code >= 10 && code <= 12);
        // A new object for each code, so that keys from an earlier code cannot show up in the
        // scan. Adding 1 keeps the minus sign of code -1 out of the name.
        ZV_NodeId fresh = create(0, "null", ("t" + std::to_string(code + 1)).c_str());
        ASSERT_EQ(zvSetTransformAnimCurve(session, fresh, code, curve, 2),
                  accepted ? ZV_RESULT_SUCCESS : ZV_RESULT_INVALID_ARGUMENT)
            << code;
        if (!accepted) {
            continue;
        }
        Keyed keyed;
        for (int32_t i = 0; i < info(fresh).parmCount; ++i) {
            for (int32_t c = 0; c < 3; ++c) {
                int32_t count = 0;
                // Parameters with fewer than three components, or none that hold keys, make this
                // call fail or count 0; both are passed over.
                if (zvGetAnimCurveKeyCount(session, fresh, i, c, &count) == ZV_RESULT_SUCCESS && count > 0) {
                    EXPECT_EQ(keyed.index, -1) << "one component only, code " << code;
                    keyed = {i, c};
                }
            }
        }
        // Codes 0 to 2, 3 to 5 and 10 to 12 each map to components 0 to 2. Code 5 gives 5 % 10 % 3
        // = 2, and code 11 gives 11 % 10 % 3 = 1.
        EXPECT_EQ(keyed.component, code % 10 % 3) << code;
        ZV_KeyframeEx out[2];
        ASSERT_EQ(zvGetAnimCurve(session, fresh, keyed.index, keyed.component, out, 0, 2), ZV_RESULT_SUCCESS);
        // The simple records carry no function, so the call picks it: codes 3 to 5, the rotations,
        // get QLINEAR and the others BEZIER.
        const int32_t function = code >= 3 && code <= 5 ? ZV_KEYFRAME_QLINEAR : ZV_KEYFRAME_BEZIER;
        EXPECT_EQ(out[0].function, function) << code;
        EXPECT_EQ(out[1].function, function) << code;
        owner[static_cast<size_t>(code)] = {keyed.index, keyed.component};
    }
    // Three parameters, "t", "r" and "s", in that order.
    EXPECT_EQ(owner[0][0], owner[2][0]);
    EXPECT_LT(owner[0][0], owner[3][0]);
    EXPECT_EQ(owner[3][0], owner[5][0]);
    EXPECT_LT(owner[5][0], owner[10][0]);
    EXPECT_EQ(owner[10][0], owner[12][0]);

    const ZV_NodeId geo = create(0, "geo", "geo1");
    const ZV_NodeId box = create(geo, "box", "box1");
    // The box lives inside a geo object and is not an object itself, so transform codes do not
    // apply. Once deleted, the same id is reported as an invalid node instead.
    EXPECT_EQ(zvSetTransformAnimCurve(session, box, 0, curve, 2), ZV_RESULT_INVALID_ARGUMENT);
    ASSERT_EQ(zvDeleteNode(session, box), ZV_RESULT_SUCCESS);
    EXPECT_EQ(zvSetTransformAnimCurve(session, box, 0, curve, 2), ZV_RESULT_INVALID_NODE);
    EXPECT_EQ(zvSetTransformAnimCurve(session, object, 0, nullptr, 1), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvSetTransformAnimCurve(9999, object, 0, curve, 2), ZV_RESULT_INVALID_SESSION);
}

TEST_F(KeysTest, AddingRemovingAndSettingSingleKeys) {
    ASSERT_EQ(zvSetParmExpression(session, object, "5", v, 0), ZV_RESULT_SUCCESS);
    // Component -1 stands for the whole vector. Each component gets a key with the value it has at
    // that time: 5 from the expression on the first, 0 on the other two.
    ASSERT_EQ(zvAddKeyframe(session, object, v, -1, 0.5), ZV_RESULT_SUCCESS);
    for (int32_t c = 0; c < 3; ++c) {
        const std::vector<ZV_KeyframeEx> k = keys(v, c);
        ASSERT_EQ(k.size(), 1u) << c;
        EXPECT_EQ(k[0].time, 0.5);
        EXPECT_DOUBLE_EQ(k[0].value, c == 0 ? 5.0 : 0.0) << c;
    }
    // A key already there: nothing changes.
    ASSERT_EQ(zvAddKeyframe(session, object, v, 0, 0.5 + 1e-7), ZV_RESULT_SUCCESS);
    EXPECT_EQ(keys(v, 0).size(), 1u);

    EXPECT_EQ(zvAddKeyframe(session, object, label, -1, 0.5), ZV_RESULT_INVALID_ARGUMENT);
    // Asking a string parameter for its key count is still valid and gives 0, even though it
    // cannot be keyed.
    EXPECT_EQ(keyCount(object, label, 0), 0);
    EXPECT_EQ(zvAddKeyframe(session, object, 100000, -1, 0.5), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvAddKeyframe(session, 9999, v, -1, 0.5), ZV_RESULT_INVALID_NODE);
    EXPECT_EQ(zvAddKeyframe(session, object, v, 0, std::nan("")), ZV_RESULT_INVALID_ARGUMENT);

    ZV_KeyframeEx key = exKey(2, 7);
    EXPECT_EQ(zvSetKeyframe(session, object, v, 1, nullptr), ZV_RESULT_INVALID_ARGUMENT);
    // Setting a key where none exists adds it; setting it again at time 2 overwrites it. With the
    // key from 0.5 the component ends up with two, and the one at 2 holds 8.
    ASSERT_EQ(zvSetKeyframe(session, object, v, 1, &key), ZV_RESULT_SUCCESS);
    key.value = 8;
    key.inValue = 8;
    ASSERT_EQ(zvSetKeyframe(session, object, v, 1, &key), ZV_RESULT_SUCCESS);
    std::vector<ZV_KeyframeEx> k = keys(v, 1);
    ASSERT_EQ(k.size(), 2u);
    EXPECT_EQ(k[1].value, 8);

    // No key sits at time 1, so removal is an error here and not a silent success.
    EXPECT_EQ(zvRemoveKeyframe(session, object, v, 1, 1.0), ZV_RESULT_INVALID_ARGUMENT);
    ASSERT_EQ(zvRemoveKeyframe(session, object, v, 1, 2.0), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvRemoveKeyframe(session, object, v, 1, 0.5), ZV_RESULT_SUCCESS);
    EXPECT_EQ(keyCount(object, v, 1), 0);
    EXPECT_EQ(zvRemoveKeyframe(session, 9999, v, 1, 0.5), ZV_RESULT_INVALID_NODE);
}

TEST_F(KeysTest, ReadingRangesAndValuesAtOtherTimes) {
    ZV_KeyframeEx two[] = {exKey(0, 0), exKey(1, 10)};
    two[0].function = ZV_KEYFRAME_LINEAR;
    ASSERT_EQ(zvSetAnimCurveEx(session, object, v, 0, two, 2), ZV_RESULT_SUCCESS);

    ZV_KeyframeEx out[2];
    // A marker that shows whether a refused read has touched the buffer.
    out[0].time = -42;
    // Two keys from start 1 would reach past the end of a two-key curve; the range is refused as a
    // whole, not shortened.
    EXPECT_EQ(zvGetAnimCurve(session, object, v, 0, out, 1, 2), ZV_RESULT_INVALID_ARGUMENT);
    // Start plus length does not fit in 32 bits here, so the range check must hold up without
    // relying on that sum.
    EXPECT_EQ(zvGetAnimCurve(session, object, v, 0, out, INT32_MAX, 1), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(out[0].time, -42);
    ASSERT_EQ(zvGetAnimCurve(session, object, v, 0, out, 1, 1), ZV_RESULT_SUCCESS);
    EXPECT_EQ(out[0].time, 1);
    ASSERT_EQ(zvGetAnimCurve(session, object, v, 0, out, 0, 2), ZV_RESULT_SUCCESS);
    EXPECT_EQ(out[0].time, 0);
    EXPECT_EQ(out[1].value, 10);
    // Checks before the session.
    EXPECT_EQ(zvGetAnimCurve(9999, object, v, 0, nullptr, 0, 1), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvGetAnimCurve(9999, object, v, 0, out, -1, 1), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvGetAnimCurve(9999, object, v, 0, out, 0, 0), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvGetAnimCurve(9999, object, v, 0, out, 0, 1), ZV_RESULT_INVALID_SESSION);
    EXPECT_EQ(zvGetAnimCurveKeyCount(session, object, v, 0, nullptr), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(keyCount(object, v, 1), 0);

    // The current time is set to a value that is not sampled below, so the later zvGetTime shows
    // that evaluating at other times did not move it.
    ASSERT_EQ(zvSetTime(session, 0.25), ZV_RESULT_SUCCESS);
    // The times are deliberately out of order. On the linear segment from 0 to 10, time 0.5 gives
    // 5, and the results must come back in the order asked.
    const double times[] = {0.5, 1.0, 0.0};
    double values[3] = {};
    ASSERT_EQ(zvGetAnimCurveValues(session, object, v, 0, times, values, 3), ZV_RESULT_SUCCESS);
    EXPECT_DOUBLE_EQ(values[0], 5);
    EXPECT_DOUBLE_EQ(values[1], 10);
    EXPECT_DOUBLE_EQ(values[2], 0);
    double now = -1;
    ASSERT_EQ(zvGetTime(session, &now), ZV_RESULT_SUCCESS);
    EXPECT_EQ(now, 0.25);
    EXPECT_EQ(valueAt(v, 1, 3.0), 0);  // plain: its stored value
    // A count of 0 is accepted even with null arrays, unlike in zvGetAnimCurve, which refuses an
    // empty range.
    EXPECT_EQ(zvGetAnimCurveValues(session, object, v, 0, nullptr, nullptr, 0), ZV_RESULT_SUCCESS);
    EXPECT_EQ(zvGetAnimCurveValues(session, object, v, 0, times, values, -1), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvGetAnimCurveValues(session, object, v, 0, times, nullptr, 1), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvGetAnimCurveValues(session, object, label, 0, times, values, 1), ZV_RESULT_INVALID_ARGUMENT);
}

TEST_F(KeysTest, Expressions) {
    // 7 is neither of the flag's two values, so it reveals a write by the failed call.
    uint8_t has = 7;
    EXPECT_EQ(zvParmHasExpression(session, object, "nosuch", 0, &has), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(has, 7);
    EXPECT_EQ(zvParmHasExpression(session, object, nullptr, 0, &has), ZV_RESULT_INVALID_ARGUMENT);
    // The null expression is reported ahead of the unknown session, so arguments are checked
    // first.
    EXPECT_EQ(zvSetParmExpression(9999, object, nullptr, v, 0), ZV_RESULT_INVALID_ARGUMENT);

    ASSERT_EQ(zvSetParmExpression(session, object, "2 + 2", v, 0), ZV_RESULT_SUCCESS);
    // A text that does not parse is refused without losing the expression already set, which the
    // checks below read back as "2 + 2".
    EXPECT_EQ(zvSetParmExpression(session, object, "1 +", v, 0), ZV_RESULT_EXPRESSION_REJECTED);
    ASSERT_EQ(zvParmHasExpression(session, object, "v", 0, &has), ZV_RESULT_SUCCESS);
    EXPECT_EQ(has, 1);
    int32_t handle = -1;
    ASSERT_EQ(zvGetParmExpression(session, object, "v", 0, &handle), ZV_RESULT_SUCCESS);
    EXPECT_EQ(text(handle), "2 + 2");
    EXPECT_EQ(valueAt(v, 0, 0), 4);
    // A component without an expression is not an error: the call succeeds and its handle leads to
    // empty text.
    ASSERT_EQ(zvGetParmExpression(session, object, "v", 1, &handle), ZV_RESULT_SUCCESS);
    EXPECT_EQ(text(handle), "");

    const ZV_Keyframe key{0, 1, 0, 0};
    // Keys and expressions are told apart, so a component that holds a key still reports no
    // expression.
    ASSERT_EQ(zvSetAnimCurve(session, object, v, 1, &key, 1), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvParmHasExpression(session, object, "v", 1, &has), ZV_RESULT_SUCCESS);
    EXPECT_EQ(has, 0);

    ASSERT_EQ(zvRemoveParmExpression(session, object, v, 0), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvParmHasExpression(session, object, "v", 0, &has), ZV_RESULT_SUCCESS);
    EXPECT_EQ(has, 0);
    EXPECT_EQ(valueAt(v, 0, 3), 4);  // the value at the current time stays
    EXPECT_EQ(zvRemoveParmExpression(session, object, v, 5), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvRemoveParmExpression(9999, object, v, 0), ZV_RESULT_INVALID_SESSION);
}

}  // namespace
