/*
 * Checks how a ramp is evaluated at a position and how its keys are read from the engine. The
 * lookup tests need no session: they build key lists by hand and compare the results with values
 * worked out from each interpolation kind's formula. The last test adds a float and a colour ramp
 * to a live node and compares the keys that were read with the engine's own parameter records.
 */
#include "params/ramp_lookup.h"

#include <gtest/gtest.h>

#include "params/ramp_keys.h"
#include "parm_test_session.h"

namespace {

using ParamsPanel::RampKey;

// Derives three different channels from one value, so that mixed-up channels show: 0.25 gives
// 0.25, 0.75 and 0.5.
RampKey key(double pos, double value, int interp) {
    RampKey k;
    k.pos = pos;
    k.value = value;
    k.interp = interp;
    k.color[0] = value;
    k.color[1] = 1 - value;
    k.color[2] = 2 * value;
    return k;
}

double at(const std::vector<RampKey>& keys, double t) {
    return ParamsPanel::rampLookup(keys, t);
}

TEST(RampLookup, EndsAndDegenerateLists) {
    EXPECT_EQ(at({}, 0.3), 0.0);
    // Starts at non-zero values to prove that the lookup writes all three channels even for an
    // empty list.
    double rgb[3] = {5, 5, 5};
    ParamsPanel::rampLookupColor({}, 0.3, rgb);
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0.0);
    // A single key gives its value on both sides of its position.
    EXPECT_EQ(at({key(0.4, 7, 2)}, 0.0), 7);
    EXPECT_EQ(at({key(0.4, 7, 2)}, 1.0), 7);
    // Whatever the kind, the ramp holds its end values outside the keys and meets them exactly at
    // the first and last key, even for kind 5, which does not pass through inner keys.
    for (int kind = 0; kind <= 7; ++kind) {
        const std::vector<RampKey> keys{key(0.2, 3, kind), key(0.5, 9, kind), key(0.8, -1, kind)};
        EXPECT_EQ(at(keys, 0.0), 3) << kind;
        EXPECT_EQ(at(keys, 0.2), 3) << kind;
        EXPECT_EQ(at(keys, 0.8), -1) << kind;
        EXPECT_EQ(at(keys, 1.0), -1) << kind;
    }
}

TEST(RampLookup, LinearAndConstant) {
    EXPECT_DOUBLE_EQ(at({key(0, 0, 1), key(1, 1, 1)}, 0.25), 0.25);
    // Kind 0 belongs to the left key and holds its value right up to the next key, where the new
    // value takes over.
    EXPECT_EQ(at({key(0, 0, 0), key(1, 1, 1)}, 0.999999), 0.0);
    EXPECT_EQ(at({key(0, 0, 0), key(1, 1, 1)}, 1.0), 1.0);
    // Kinds 7 and -1 evaluate like linear: a quarter of the way from 0 to 2 is 0.5.
    for (int kind : {7, -1}) {
        EXPECT_DOUBLE_EQ(at({key(0, 0, kind), key(1, 2, kind)}, 0.25), 0.5) << kind;
    }
}

TEST(RampLookup, SamePositionAndOrder) {
    // Where two inner keys share a position, the later one in the list wins there.
    const std::vector<RampKey> inner{key(0, 0, 1), key(0.5, 1, 0), key(0.5, 2, 0), key(1, 3, 1)};
    EXPECT_EQ(at(inner, 0.5), 2.0);
    // At the ramp's start it is the other way round: the first key's value holds at its own
    // position, so the result is 5, not 6.
    const std::vector<RampKey> first{key(0, 5, 1), key(0, 6, 1), key(1, 0, 1)};
    EXPECT_EQ(at(first, 0.0), 5.0);
    std::vector<RampKey> shuffled{key(1, 1, 1), key(0, 0, 1), key(0.5, 4, 1)};
    const std::vector<RampKey> sorted{key(0, 0, 1), key(0.5, 4, 1), key(1, 1, 1)};
    for (double t : {0.1, 0.5, 0.7}) {
        EXPECT_EQ(at(shuffled, t), at(sorted, t)) << t;
    }
    // The lookup accepts keys in any order but must leave the caller's list as it was.
    EXPECT_EQ(shuffled[0].pos, 1.0);
}

TEST(RampLookup, CubicKinds) {
    // Monotone cubic over 0, 1, 1: no overshoot, and flat after the middle key.
    const std::vector<RampKey> monotone{key(0, 0, 3), key(0.5, 1, 3), key(1, 1, 3)};
    for (double t = 0.0; t <= 1.0; t += 0.01) {
        EXPECT_LE(at(monotone, t), 1.0) << t;
    }
    EXPECT_DOUBLE_EQ(at(monotone, 0.75), 1.0);
    EXPECT_GT(at(monotone, 0.25), 0.0);
    // Catmull-Rom through (0, 0), (0.5, 1), (1, 0) peaks at exactly 1 in the middle; Hermite is the same.
    const std::vector<RampKey> catmull{key(0, 0, 2), key(0.5, 1, 2), key(1, 0, 2)};
    EXPECT_DOUBLE_EQ(at(catmull, 0.5), 1.0);
    EXPECT_LT(at(catmull, 0.45), 1.0);
    EXPECT_LT(at(catmull, 0.55), 1.0);
    const std::vector<RampKey> hermite{key(0, 0, 6), key(0.5, 1, 6), key(1, 0, 6)};
    for (double t : {0.1, 0.3, 0.6, 0.9}) {
        EXPECT_DOUBLE_EQ(at(hermite, t), at(catmull, t)) << t;
    }
    // Hermite sum with v0 = 0, m0 = (1 - 0) / 2, v1 = 1, m1 = (0 - 0) / 2 at u = 0.5.
    EXPECT_DOUBLE_EQ(at(catmull, 0.25), 0.125 * 0.5 + 0.5 * 1.0);
    // B-spline: inner keys are approximated, two thirds at the middle.
    const std::vector<RampKey> bspline{key(0, 0, 5), key(0.5, 1, 5), key(1, 0, 5)};
    // At an inner key the uniform B-spline weighs the neighbours and the key 1 : 4 : 1, so (0 + 4
    // + 0) / 6 = 2/3.
    EXPECT_NEAR(at(bspline, 0.5), 2.0 / 3.0, 1e-9);
}

TEST(RampLookup, BezierGroupsOfFour) {
    // Collinear positions make the curve's parameter equal to t within each group.
    std::vector<RampKey> keys;
    // The values 3 and -3 act as handles of the first curve, which runs from 0 to 1 and does not
    // pass through them.
    const double values[] = {0, 3, -3, 1, 5};
    for (int i = 0; i < 5; ++i) {
        keys.push_back(key(i * 0.25, values[i], 4));
    }
    // Segments from keys 0-2 use the group 0-3 over positions 0 to 0.75.
    const double s = 0.2 / 0.75;
    const double r = 1 - s;
    // Bernstein form of the cubic with control values 0, 3, -3 and 1; the first term is zero and
    // is left out.
    EXPECT_NEAR(at(keys, 0.2), 3 * s * r * r * 3 + 3 * s * s * r * -3 + s * s * s * 1, 1e-9);
    // The segment from key 3 uses the group 3, 4, 4, 4 (indices 5 and 6 clamped): position
    // 0.75 + 0.25 (1 - (1-w)^3), value 1 + 4 (1 - (1-w)^3), so value = 1 + 4 (t - 0.75) / 0.25.
    EXPECT_NEAR(at(keys, 0.9), 1 + 4 * (0.9 - 0.75) / 0.25, 1e-9);
}

TEST(RampLookup, ColourChannels) {
    const std::vector<RampKey> keys{key(0, 0, 1), key(1, 1, 1)};
    double rgb[3];
    ParamsPanel::rampLookupColor(keys, 0.25, rgb);
    EXPECT_DOUBLE_EQ(rgb[0], 0.25);
    EXPECT_DOUBLE_EQ(rgb[1], 0.75);
    EXPECT_DOUBLE_EQ(rgb[2], 0.5);
}

TEST(RampKeysRead, KeysLabelsAndIndices) {
    ParmTestSession engine;
    const int box = engine.sop("box");
    ASSERT_GE(engine.addSpare(box, ZV_PARMTYPE_MULTIPARMLIST, "lift", 1, ZV_PRM_SCRIPT_TYPE_RAMP_FLT), 0);
    ASSERT_GE(engine.addSpare(box, ZV_PARMTYPE_MULTIPARMLIST, "tint", 1, ZV_PRM_SCRIPT_TYPE_RAMP_RGB), 0);
    // 0.75 is exact in binary, so the float survives the trip through the engine and still equals
    // the double 0.75.
    const float value = 0.75f;
    zvSetParmFloatValues(engine.id(), box, &value, engine.parm(box, "lift2value").floatValueStart, 1);
    // Taken after both ramps exist and the value is written, since the two reads below work from
    // this one list.
    const std::vector<ZV_ParmInfo> records = engine.parms(box);
    const auto lift = ParamsPanel::readRampKeys(engine.id(), box, records, engine.parm(box, "lift"));
    ASSERT_EQ(lift.keys.size(), 2u);
    // Instances count from 1, while positions in the key list count from 0.
    EXPECT_EQ(lift.keys[0].instance, 1);
    EXPECT_EQ(lift.keys[1].instance, 2);
    EXPECT_EQ(lift.keys[1].valueParm.name, "lift2value");
    EXPECT_EQ(lift.keys[1].valueParm.id, engine.parm(box, "lift2value").id);
    EXPECT_DOUBLE_EQ(lift.keys[1].value, 0.75);
    EXPECT_EQ(lift.keys[1].posIndex, engine.parm(box, "lift2pos").floatValueStart);
    // An index of -1 marks a parameter the ramp does not have: the colour in a float ramp here,
    // the value in a colour ramp below.
    EXPECT_EQ(lift.keys[0].colorIndex, -1);
    EXPECT_GE(lift.keys[0].interpIndex, 0);
    EXPECT_GE(lift.interpLabels.size(), 7);
    const auto tint = ParamsPanel::readRampKeys(engine.id(), box, records, engine.parm(box, "tint"));
    ASSERT_EQ(tint.keys.size(), 2u);
    EXPECT_GE(tint.keys[0].colorIndex, 0);
    EXPECT_EQ(tint.keys[0].valueIndex, -1);
    EXPECT_EQ(tint.keys[0].colorParm.name, "tint1c");
}

}  // namespace
