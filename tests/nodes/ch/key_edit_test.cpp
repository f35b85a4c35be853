#include <gtest/gtest.h>

#include <cmath>

#include "nodes/ch/key_edit.h"

namespace zv::ch {
namespace {

// A key with explicit (not automatic) slopes and handles.
Key fixedKey(double time, double value, double accel = 0.0, double inAccel = 0.0) {
    Key key;
    key.time = time;
    key.value = value;
    key.inValue = value;
    key.accel = accel;
    key.inAccel = inAccel;
    return key;
}

Key autoKey(double time, double value) {
    Key key = fixedKey(time, value);
    key.autoSlope = 1;
    return key;
}

TEST(KeyEditTest, KeyNearAnExistingOneReplacesItWithTiesApplied) {
    KeyList keys{fixedKey(0.0, 0.0), fixedKey(1.0, 1.0), fixedKey(2.0, 2.0)};
    Key replacement = fixedKey(1.0000008, 5.0);
    replacement.inValue = -3.0;
    replacement.valueTied = 1;
    EXPECT_EQ(setKey(keys, replacement), 1);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[1].time, 1.0000008);
    EXPECT_EQ(keys[1].value, 5.0);
    EXPECT_EQ(keys[1].inValue, 5.0);
}

TEST(KeyEditTest, InsertionKeepsTimeOrder) {
    KeyList keys;
    struct Step {
        double time;
        int index;
    } steps[] = {{2.0, 0}, {0.0, 0}, {1.0, 1}, {3.0, 3}, {1.5, 2}};
    for (const Step& step : steps) {
        EXPECT_EQ(setKey(keys, fixedKey(step.time, step.time)), step.index) << step.time;
    }
    ASSERT_EQ(keys.size(), 5u);
    for (size_t i = 1; i < keys.size(); ++i) {
        EXPECT_LT(keys[i - 1].time, keys[i].time);
    }
}

TEST(KeyEditTest, OuterHandlesFollowTheEndSegments) {
    // Going from one key to two rescales nothing.
    KeyList keys{fixedKey(0.0, 0.0, 0.5, 0.5)};
    setKey(keys, fixedKey(1.0, 1.0, 0.25, 0.25));
    EXPECT_EQ(keys[0].accel, 0.5);
    EXPECT_EQ(keys[1].accel, 0.25);

    // Appending behind two keys scales the old last key's out handle by the new width.
    setKey(keys, fixedKey(5.0, 0.0));
    EXPECT_EQ(keys[1].accel, 1.0);
    EXPECT_EQ(keys[1].accelTied, 0);
    removeKey(keys, 2);
    EXPECT_EQ(keys[1].accel, 0.25);
    EXPECT_EQ(keys[1].accelTied, 1);

    // Inserting in front scales the old first key's in handle by the new width.
    setKey(keys, fixedKey(-2.0, 0.0));
    EXPECT_DOUBLE_EQ(keys[1].inAccel, 1.0);
    removeKey(keys, 0);
    EXPECT_DOUBLE_EQ(keys[0].inAccel, 0.5);
    EXPECT_EQ(keys[0].accelTied, 1);

    // Two keys to one rescales nothing.
    removeKey(keys, 1);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].accel, 0.5);
}

TEST(KeyEditTest, RemovingAnInteriorKeyStretchesTheNeighbourHandles) {
    KeyList keys{fixedKey(0.0, 0.0, 0.3, 0.1), fixedKey(1.0, 1.0), fixedKey(4.0, 0.0, 0.2, 0.6)};
    removeKey(keys, 1);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_DOUBLE_EQ(keys[0].accel, 0.3 * 4.0 / 1.0);
    EXPECT_DOUBLE_EQ(keys[1].inAccel, 0.6 * 4.0 / 3.0);
    EXPECT_EQ(keys[0].inAccel, 0.1) << "the in side of the left key is untouched";

    removeKey(keys, -1);
    removeKey(keys, 2);
    EXPECT_EQ(keys.size(), 2u);
}

struct AutoSlopeCase {
    const char* name;
    double values[3];
    double outerSlope;  // slope of the first key and in-slope of the last
    double middleSlope;
};

class AutoSlopeTest : public testing::TestWithParam<AutoSlopeCase> {};

TEST_P(AutoSlopeTest, MiddleKeyTakesTheLimitedSplineSlope) {
    const AutoSlopeCase& c = GetParam();
    Key first = fixedKey(0.0, c.values[0]);
    first.slope = c.outerSlope;
    Key last = fixedKey(2.0, c.values[2]);
    last.inSlope = c.outerSlope;
    KeyList keys{first, last};
    EXPECT_EQ(setKey(keys, autoKey(1.0, c.values[1])), 1);

    const Key& middle = keys[1];
    EXPECT_NEAR(middle.slope, c.middleSlope, 1e-12);
    EXPECT_EQ(middle.inSlope, middle.slope);
    EXPECT_EQ(middle.slopeTied, 1);
    const double handle = std::sqrt(1 + middle.slope * middle.slope) / 3;
    EXPECT_DOUBLE_EQ(middle.accel, handle);
    EXPECT_DOUBLE_EQ(middle.inAccel, handle);
    EXPECT_EQ(middle.accelTied, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, AutoSlopeTest,
    testing::Values(AutoSlopeCase{"FlatEndsRamp", {0, 1, 2}, 0.0, 1.5},
                    AutoSlopeCase{"StraightLine", {0, 0.5, 1}, 0.5, 0.5},
                    AutoSlopeCase{"Extremum", {0, 1, 0}, 0.0, 0.0},
                    // Spline slope 0.7575 is cut to three times the flat second segment's 0.01.
                    AutoSlopeCase{"MonotoneLimit", {0, 1, 1.01}, 0.0, 0.03}),
    [](const testing::TestParamInfo<AutoSlopeCase>& info) { return info.param.name; });

TEST(KeyEditTest, AutoSlopeHandlesDependOnSegmentWidths) {
    KeyList keys;
    Key lone = autoKey(0.0, 3.0);
    lone.slope = 2.0;
    lone.accel = 5.0;
    lone.inAccel = 4.0;
    setKey(keys, lone);
    EXPECT_EQ(keys[0].slope, 0.0);
    EXPECT_EQ(keys[0].inSlope, 0.0);
    EXPECT_EQ(keys[0].accel, 0.0);
    EXPECT_EQ(keys[0].inAccel, 0.0);
    EXPECT_EQ(keys[0].slopeTied, 1);
    EXPECT_EQ(keys[0].accelTied, 1);

    // Ends are flat; the outer handle counts a width of 1.
    setKey(keys, autoKey(2.0, 1.0));
    EXPECT_EQ(keys[0].slope, 0.0);
    EXPECT_DOUBLE_EQ(keys[0].accel, 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(keys[0].inAccel, 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(keys[1].inAccel, 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(keys[1].accel, 1.0 / 3.0);
    EXPECT_EQ(keys[1].accelTied, 0);

    // An auto-slope key between keys of different widths.
    setKey(keys, autoKey(0.5, 1.0));
    const Key& middle = keys[1];
    const double handle = std::sqrt(1 + middle.slope * middle.slope) / 3;
    EXPECT_DOUBLE_EQ(middle.inAccel, handle * 0.5);
    EXPECT_DOUBLE_EQ(middle.accel, handle * 1.5);

    // Removing it makes the remaining auto-slope keys neighbours again.
    removeKey(keys, 1);
    EXPECT_DOUBLE_EQ(keys[0].accel, 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(keys[1].inAccel, 2.0 / 3.0);
}

}  // namespace
}  // namespace zv::ch
