/*
 * Pins the values evaluateKeys gives for a key list in time order, and how tieKey and findKey
 * treat keys. A key has an out side (value, slope, accel) for the segment that starts at it and an
 * in side (inValue, inSlope, inAccel) for the segment that ends at it; the left key's function
 * picks the curve between them. Several tests give the two sides different values so that a mix-up
 * shows. A context, when passed, answers for kQLinear segments; with nullptr they come out linear.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "nodes/ch/key.h"

namespace zv::ch {
namespace {

// Both sides start with the same value, so a test that needs a jump at a key changes inValue
// afterwards.
Key makeKey(double time, double value, int32_t function = kLinear) {
    Key key;
    key.time = time;
    key.value = value;
    key.inValue = value;
    key.function = function;
    return key;
}

// A segment from t = 1 to t = 3 (width 2) whose right key arrives at 3 but leaves from 10.
KeyList segment(int32_t function, double parm) {
    // The width of 2 shows whether slopes are scaled by it: kCubic at the middle gives (1 + 3) / 2
    // + 2 * (0.5 + 1) / 8 = 2.375, where unscaled slopes would give 2.1875.
    Key left = makeKey(1.0, 1.0, function);
    left.slope = 0.5;
    left.accel = 0.25;
    left.functionParm = parm;
    Key right = makeKey(3.0, 10.0);
    right.inValue = 3.0;
    right.inSlope = -1.0;
    right.inAccel = 0.75;
    return {left, right};
}

struct SegmentCase {
    int32_t function;
    double atQuarter;
    double atHalf;
    double atThreeQuarters;
};

class KeySegmentTest : public testing::TestWithParam<SegmentCase> {};

TEST_P(KeySegmentTest, MatchesItsCurveAtEndsAndInside) {
    const SegmentCase& c = GetParam();
    const KeyList keys = segment(c.function, 2.0);
    EXPECT_DOUBLE_EQ(evaluateKeys(keys, 1.0, nullptr), 1.0);
    EXPECT_DOUBLE_EQ(evaluateKeys(keys, 1.5, nullptr), c.atQuarter);
    EXPECT_DOUBLE_EQ(evaluateKeys(keys, 2.0, nullptr), c.atHalf);
    EXPECT_DOUBLE_EQ(evaluateKeys(keys, 2.5, nullptr), c.atThreeQuarters);
    // Arriving at the right key gives its in-value; on it, its out value.
    const double arriving = c.function == kConstant ? 1.0 : 3.0;
    EXPECT_NEAR(evaluateKeys(keys, 3.0 - 1e-9, nullptr), arriving, 1e-6);
    EXPECT_DOUBLE_EQ(evaluateKeys(keys, 3.0, nullptr), 10.0);
}

INSTANTIATE_TEST_SUITE_P(
    Functions, KeySegmentTest,
    testing::Values(SegmentCase{kLinear, 1.5, 2.0, 2.5}, SegmentCase{kConstant, 1.0, 1.0, 1.0},
                    SegmentCase{kEase, 1.2928932188134525, 2.0, 2.7071067811865475},
                    SegmentCase{kEaseIn, 1.1522409349774265, 1.5857864376269049, 2.2346331352698203},
                    SegmentCase{kEaseOut, 1.7653668647301797, 2.4142135623730949, 2.8477590650225735},
                    SegmentCase{kEaseP, 1.0428932188134525, 1.5, 2.4571067811865475},
                    SegmentCase{kEaseInP, 1.0115886511414005, 1.1715728752538099, 1.7621594893530932},
                    SegmentCase{kEaseOutP, 2.2378405106469068, 2.8284271247461898, 2.9884113488585995},
                    SegmentCase{kCubic, 1.546875, 2.375, 3.015625},
                    SegmentCase{kQuintic, 1.48095703125, 2.5, 3.22216796875},
                    SegmentCase{kQLinear, 1.5, 2.0, 2.5}));

TEST(KeyEvaluate, EmptyAndSingleKeyLists) {
    EXPECT_EQ(evaluateKeys({}, 3.0, nullptr), 0.0);
    const KeyList one{makeKey(2.0, 7.0)};
    // Before, on and after the only key: there is no segment, so its value holds everywhere.
    for (double t : {-100.0, 2.0, 5.0}) {
        EXPECT_EQ(evaluateKeys(one, t, nullptr), 7.0) << t;
    }
}

TEST(KeyEvaluate, OutsideTheKeysHoldsTheOuterValues) {
    KeyList keys{makeKey(0.0, 1.0), makeKey(1.0, 5.0)};
    keys[1].inValue = 3.0;
    EXPECT_EQ(evaluateKeys(keys, -1.0, nullptr), 1.0);
    EXPECT_EQ(evaluateKeys(keys, 1.0, nullptr), 5.0);
    EXPECT_EQ(evaluateKeys(keys, 9.0, nullptr), 5.0);
    EXPECT_DOUBLE_EQ(evaluateKeys(keys, 0.5, nullptr), 2.0);  // towards the in-value 3
}

TEST(KeyEvaluate, NanTimeGivesTheFirstValue) {
    const KeyList keys{makeKey(0.0, 1.0), makeKey(1.0, 5.0)};
    // NaN compares false with every key time, so a change to the order or sense of the range
    // checks can alter this result.
    EXPECT_EQ(evaluateKeys(keys, std::numeric_limits<double>::quiet_NaN(), nullptr), 1.0);
}

TEST(KeyEvaluate, InteriorKeyTimeStartsItsOwnSegment) {
    KeyList keys{makeKey(0.0, 0.0, kConstant), makeKey(1.0, 4.0, kConstant), makeKey(2.0, 8.0)};
    keys[1].inValue = 2.0;
    EXPECT_EQ(evaluateKeys(keys, 1.0, nullptr), 4.0);
    // A constant segment holds its left value right up to the next key and ignores that key's
    // in-value 2, which would otherwise show here.
    EXPECT_EQ(evaluateKeys(keys, 0.999, nullptr), 0.0);
    EXPECT_EQ(evaluateKeys(keys, 1.5, nullptr), 4.0);
}

TEST(KeyEvaluate, SplineTakesSlopesFromNeighbours) {
    // Keys on y = t^2: the end slopes 0 and 4 and the middle slope 2 reproduce it.
    KeyList keys{makeKey(0.0, 0.0, kSpline), makeKey(1.0, 1.0, kSpline), makeKey(2.0, 4.0, kSpline)};
    // The middle slope is (4 - 0) / 2 = 2 and the first is twice the chord minus that, 2 * 1 - 2 =
    // 0. At the half this gives 0.5 + (0 - 2) / 8 = 0.25.
    EXPECT_DOUBLE_EQ(evaluateKeys(keys, 0.5, nullptr), 0.25);
    EXPECT_DOUBLE_EQ(evaluateKeys(keys, 1.5, nullptr), 2.25);
    // Two keys: both slopes are the chord, so the curve is the line.
    const KeyList two{makeKey(0.0, 0.0, kSpline), makeKey(1.0, 2.0)};
    EXPECT_DOUBLE_EQ(evaluateKeys(two, 0.25, nullptr), 0.5);
    EXPECT_DOUBLE_EQ(evaluateKeys(two, 0.75, nullptr), 1.5);
}

TEST(KeyEvaluate, SplineAtTheLastSegmentOfFourKeys) {
    // Slopes at keys 2 and 3 of y = t^3 sampled at 0..3: (27-1)/2 = 13 and 2*19 - 26/2 = 25.
    KeyList keys;
    for (double t : {0.0, 1.0, 2.0, 3.0}) {
        keys.push_back(makeKey(t, t * t * t, kSpline));
    }
    // The last segment runs from 2 to 3, so its width is 1 and the slopes enter unscaled. The sum
    // is 4 + 13.5 + 1.625 - 3.125 = 16, not the true cube 15.625, since the spline only estimates
    // the slopes.
    const double u = 0.5;
    const double expected = 8 * (2 * u * u * u - 3 * u * u + 1) + 27 * (3 * u * u - 2 * u * u * u) +
                            13 * (u * u * u - 2 * u * u + u) + 25 * (u * u * u - u * u);
    EXPECT_DOUBLE_EQ(evaluateKeys(keys, 2.5, nullptr), expected);
}

TEST(KeyEvaluate, BezierWithoutHandlesIsTheLine) {
    KeyList keys{makeKey(0.0, 2.0, kBezier), makeKey(4.0, 6.0)};
    // Steep slopes must have no effect while the handles have no length: the result stays on the
    // line from (0, 2) to (4, 6).
    keys[0].slope = 3.0;
    keys[1].inSlope = -5.0;
    for (double t : {0.5, 1.0, 2.0, 3.7}) {
        EXPECT_NEAR(evaluateKeys(keys, t, nullptr), 2.0 + t, 1e-12) << t;
    }
}

// The codes 13 and -1 name no function and must evaluate as a bezier.
TEST(KeyEvaluate, BezierWithThirdHandlesIsTheCubic) {
    // Handles whose x extent is a third of the segment make the bezier the Hermite cubic.
    for (int32_t unknownCode : {int32_t{kBezier}, 13, -1}) {
        KeyList bezier{makeKey(1.0, 1.0, unknownCode), makeKey(3.0, 3.0)};
        bezier[0].slope = 0.5;
        bezier[1].inSlope = -1.0;
        // A handle's length is measured along its slope, so an x extent of 2/3 needs the factor
        // sqrt(1 + slope^2), here about 0.745. Evenly spaced control points make x linear in the
        // curve parameter, which is why y becomes a plain cubic in time.
        bezier[0].accel = std::sqrt(1 + 0.25) * 2.0 / 3;
        bezier[1].inAccel = std::sqrt(1 + 1.0) * 2.0 / 3;
        KeyList cubic = bezier;
        cubic[0].function = kCubic;
        for (double t : {1.2, 1.5, 2.0, 2.5, 2.9}) {
            EXPECT_NEAR(evaluateKeys(bezier, t, nullptr), evaluateKeys(cubic, t, nullptr), 1e-12)
                << "code " << unknownCode << " t " << t;
        }
    }
}

TEST(KeyEvaluate, BezierHandleLongerThanTheSegmentIsCut) {
    KeyList cut{makeKey(0.0, 0.0, kBezier), makeKey(1.0, 1.0)};
    // Each handle is cut on its own to the segment width, so 100 and 50 both act like 1.
    cut[0].accel = 100.0;
    cut[1].inAccel = 50.0;
    KeyList full = cut;
    full[0].accel = 1.0;
    full[1].inAccel = 1.0;
    for (double t : {0.1, 0.4, 0.8}) {
        EXPECT_DOUBLE_EQ(evaluateKeys(cut, t, nullptr), evaluateKeys(full, t, nullptr)) << t;
    }
    // Full-width flat handles ease in and out around the middle.
    EXPECT_NEAR(evaluateKeys(full, 0.5, nullptr), 0.5, 1e-12);
    EXPECT_LT(evaluateKeys(full, 0.1, nullptr), 0.1);
}

class RecordingContext : public QLinearContext {
public:
    double qlinear(const Key& left, const Key& right, double u) override {
        lastU = u;
        leftTime = left.time;
        rightTime = right.time;
        // A value no interpolation between the test's keys would give, so seeing it proves that
        // the context's answer is returned unchanged.
        return -42.0;
    }
    // Starts outside the 0 to 1 range of u, so -1 means that the context was not asked.
    double lastU = -1.0;
    double leftTime = 0.0;
    double rightTime = 0.0;
};

TEST(KeyEvaluate, QLinearAsksTheContext) {
    const KeyList keys{makeKey(0.0, 0.0), makeKey(2.0, 1.0, kQLinear), makeKey(6.0, 5.0)};
    RecordingContext context;
    // Time 3 lies in the segment from 2 to 6, so u = (3 - 2) / 4 = 0.25.
    EXPECT_EQ(evaluateKeys(keys, 3.0, &context), -42.0);
    EXPECT_EQ(context.lastU, 0.25);
    EXPECT_EQ(context.leftTime, 2.0);
    EXPECT_EQ(context.rightTime, 6.0);
    // Other functions never ask it.
    context.lastU = -1.0;
    EXPECT_DOUBLE_EQ(evaluateKeys(keys, 1.0, &context), 0.5);
    EXPECT_EQ(context.lastU, -1.0);
}

TEST(KeyTie, CopiesOnlyTiedSides) {
    Key key;
    key.value = 1;
    key.slope = 2;
    key.accel = 3;
    // The in side starts unlike every out value, so a field that stays -1 was not copied.
    key.inValue = key.inSlope = key.inAccel = -1;
    Key tied = key;
    tied.valueTied = tied.accelTied = 1;
    tieKey(tied);
    EXPECT_EQ(tied.inValue, 1);
    EXPECT_EQ(tied.inSlope, -1);
    EXPECT_EQ(tied.inAccel, 3);
    // Setting a tie flag copies nothing by itself; the next tieKey call does.
    tied.slopeTied = 1;
    tieKey(tied);
    EXPECT_EQ(tied.inSlope, 2);
}

TEST(KeyFind, MatchesWithinAMicrosecond) {
    const KeyList keys{makeKey(0.0, 0.0), makeKey(1.0, 1.0), makeKey(2.0, 2.0)};
    struct Case {
        double time;
        // The 0.9e-6 and 1.1e-6 offsets bracket the tolerance on both sides of a key. A time
        // without a match gives -1, even between or beyond keys.
        int expected;
    } cases[] = {{1.0, 1}, {1.0 + 0.9e-6, 1}, {1.0 - 0.9e-6, 1}, {1.0 + 1.1e-6, -1}, {1.0 - 1.1e-6, -1},
                 {0.0, 0}, {2.0, 2},          {2.5, -1},         {-1.0, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(findKey(keys, c.time), c.expected) << c.time;
    }
    EXPECT_EQ(findKey({}, 0.0), -1);
}

}  // namespace
}  // namespace zv::ch
