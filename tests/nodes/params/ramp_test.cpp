#include "nodes/params/ramp.h"

#include <gtest/gtest.h>

#include "nodes/params/builders.h"

namespace zv::params {
namespace {

Ramp ramp(std::initializer_list<Ramp::Key> keys) {
    return Ramp(Ramp::Keys(keys));
}

// Keys at 0, 1 and 2 with values 0, 1 and 0.5, all of one code.
Ramp threeKeys(int32_t code) {
    return ramp({{0.0, 0.0, code}, {1.0, 1.0, code}, {2.0, 0.5, code}});
}

// The cubic Hermite form over d with end values and tangents.
double hermite(double d, double y0, double y1, double m0, double m1) {
    return (2 * d * d * d - 3 * d * d + 1) * y0 + (3 * d * d - 2 * d * d * d) * y1 +
           (d * d * d - 2 * d * d + d) * m0 + (d * d * d - d * d) * m1;
}

TEST(RampTest, LookupAndSlopeOfEachCode) {
    struct Case {
        int32_t code;
        double x;
        double value;
        double slope;
    };
    const Case cases[] = {
        {kRampConstant, 0.5, 0.0, 0.0},
        {kRampConstant, 1.5, 1.0, 0.0},
        {kRampLinear, 0.25, 0.25, 1.0},
        {kRampLinear, 1.5, 0.75, -0.5},
        {7, 1.5, 0.75, -0.5},
        {-1, 0.25, 0.25, 1.0},
        // m0 = (y1 - y0) / 2 = 0.5, m1 = (y2 - y0) / 2 = 0.25 in the first segment.
        {kRampCatmullRom, 0.5, hermite(0.5, 0.0, 1.0, 0.5, 0.25), 1.3125},
        {kRampHermite, 0.5, hermite(0.5, 0.0, 1.0, 0.5, 0.25), 1.3125},
        // Second segment: m0 = (y2 - y0) / 2 = 0.25, m1 = (y2 - y1) / 2 = -0.25.
        {kRampCatmullRom, 1.5, hermite(0.5, 1.0, 0.5, 0.25, -0.25), -0.75},
        // Monotone: no tangent in the first segment, none at the turn at key 1.
        {kRampMonotoneCubic, 0.5, hermite(0.5, 0.0, 1.0, 0.0, 0.0), 1.5},
        {kRampMonotoneCubic, 1.5, 0.75, -0.75},
    };
    for (const Case& c : cases) {
        const Ramp r = threeKeys(c.code);
        EXPECT_DOUBLE_EQ(r.lookup(c.x), c.value) << c.code << " at " << c.x;
        // Hermite slopes at d = 0.5: -1.5 y0 + 1.5 y1 - 0.25 m0 - 0.25 m1 per unit of width.
        EXPECT_NEAR(r.derivative(c.x), c.slope, 1e-6) << c.code << " at " << c.x;
    }
}

TEST(RampTest, HermiteAndCatmullRomAgreeAndTheMonotoneCubicIsFlatAtTurns) {
    const Ramp catmull = threeKeys(kRampCatmullRom);
    const Ramp hermiteRamp = threeKeys(kRampHermite);
    const Ramp monotone = threeKeys(kRampMonotoneCubic);
    for (double x = -0.5; x <= 2.5; x += 0.125) {
        EXPECT_EQ(catmull.lookup(x), hermiteRamp.lookup(x)) << x;
        EXPECT_EQ(catmull.derivative(x), hermiteRamp.derivative(x)) << x;
    }
    // At key 1 (a maximum) the Catmull-Rom slope is m0 = 0.25 per unit, the monotone one 0.
    EXPECT_NEAR(catmull.derivative(1.0), 0.25, 1e-3);
    EXPECT_NEAR(monotone.derivative(1.0), 0.0, 1e-3);

    // Between two keys a monotone curve stays within their values.
    const Ramp rising = ramp({{0, 0, 3}, {1, 0.1, 3}, {2, 1, 3}, {3, 1.05, 3}});
    for (double x = 0.0; x <= 3.0; x += 0.01) {
        const int i = x < 1 ? 0 : (x < 2 ? 1 : 2);
        const double lo = rising.keys()[i].value;
        const double hi = rising.keys()[i + 1].value;
        EXPECT_GE(rising.lookup(x), lo - 1e-12) << x;
        EXPECT_LE(rising.lookup(x), hi + 1e-12) << x;
    }
}

TEST(RampTest, FourBezierKeysAreOneCubicCurve) {
    const Ramp r = ramp({{0.0, 0.0, 4}, {0.2, 1.0, 4}, {0.9, 1.0, 4}, {1.0, 0.0, 4}});
    // u = 0.5: x = (0 + 3 * 0.2 + 3 * 0.9 + 1) / 8, y = (3 + 3) / 8.
    EXPECT_NEAR(r.lookup(4.3 / 8), 0.75, 1e-12);
    EXPECT_NEAR(r.derivative(4.3 / 8), 0.0, 1e-6);
    // u = 0.25: Bernstein weights 27, 27, 9, 1 over 64.
    EXPECT_NEAR(r.lookup((0.2 * 27 + 0.9 * 9 + 1) / 64), (27.0 + 9.0) / 64, 1e-12);
    // There dy/du = 1.5 and dx/du = 3 (0.5625 * 0.2 + 0.375 * 0.7 + 0.0625 * 0.1).
    EXPECT_NEAR(r.derivative((0.2 * 27 + 0.9 * 9 + 1) / 64), 1.5 / 1.14375, 1e-6);
    // u = 0.75 lies in the segment of key 2, which starts the same group.
    EXPECT_NEAR(r.lookup((0.2 * 9 + 0.9 * 27 + 27) / 64), (9.0 + 27.0) / 64, 1e-12);
}

TEST(RampTest, BSplineRunsOverEveryKey) {
    const Ramp r = threeKeys(kRampBSpline);
    // Parameter 2: weights 1/6, 4/6, 1/6 over the keys 0, 1, 2.
    EXPECT_NEAR(r.lookup(1.0), (4.0 + 0.5) / 6, 1e-9);
    // There dx/ds = 0.5 (2 - 0) and dy/ds = 0.5 (0.5 - 0); the difference is one-sided at a key.
    EXPECT_NEAR(r.derivative(1.0), 0.25, 1e-3);
    // Parameter 1.5: weights of f = 0.5 over keys 0, 0, 1, 2 (clamped).
    const double b[4] = {0.125 / 6, 2.875 / 6, 2.875 / 6, 0.125 / 6};
    const double x = b[2] * 1.0 + b[3] * 2.0;
    const double y = b[2] * 1.0 + b[3] * 0.5;
    EXPECT_NEAR(r.lookup(x), y, 1e-9);
    EXPECT_EQ(r.bspline(x), r.segmentValue(0, x));
}

TEST(RampTest, EmptyOneKeyEndsAndEqualPositions) {
    const Ramp empty;
    EXPECT_EQ(empty.lookup(0.5), 0.0);
    EXPECT_EQ(empty.derivative(0.5), 0.0);
    EXPECT_TRUE(empty.isConstant(3.0));

    const Ramp one = ramp({{0.5, 2.0, 1}});
    EXPECT_EQ(one.lookup(-4.0), 2.0);
    EXPECT_EQ(one.lookup(9.0), 2.0);
    EXPECT_EQ(one.derivative(0.5), 0.0);
    EXPECT_TRUE(one.isConstant(2.0));
    EXPECT_FALSE(one.isConstant(2.5));

    const Ramp r = threeKeys(kRampLinear);
    EXPECT_EQ(r.lookup(0.0), 0.0);
    EXPECT_EQ(r.lookup(2.0), 0.5);
    EXPECT_EQ(r.derivative(2.0), 0.0);
    EXPECT_EQ(r.derivative(0.0), 1.0);
    EXPECT_EQ(r.derivative(-0.1), 0.0);

    // A zero-width segment gives the right key's value; equal positions keep their order.
    const Ramp same = ramp({{1.0, 5.0, 1}, {0.0, 0.0, 1}, {1.0, 7.0, 1}, {2.0, 7.0, 1}});
    EXPECT_EQ(same.keys()[1].value, 5.0);
    EXPECT_EQ(same.keys()[2].value, 7.0);
    EXPECT_EQ(same.segmentValue(1, 1.0), 7.0);
    EXPECT_EQ(same.lookup(0.5), 2.5);
}

TEST(RampTest, BuildersMakeOneInstancePerDefaultKey) {
    ParmsList list;
    const Ramp::Key keys[] = {
        {0.0, 1.0, kRampConstant}, {0.1, 3.0, kRampCatmullRom}, {1.0, 2.0, kRampBezier}};
    const ParmHandle h = addRampParm(list, "ramp", "Ramp", keys, 3, -1.0, 5.0);
    ASSERT_FALSE(h.empty());
    EXPECT_EQ(h.tmpl->rampKind, 0);
    EXPECT_EQ(h.tmpl->defaults.front(), 3.0);
    EXPECT_EQ(h.tmpl->firstInstance, 1);
    EXPECT_NE(list.findParm("ramp3interp"), nullptr);
    EXPECT_EQ(list.findParm("ramp4pos"), nullptr);
    EXPECT_EQ(list.findParm("ramp1value")->max, 5.0);
    EXPECT_EQ(list.findParm("ramp1value")->maxStrict, 0);
    EXPECT_EQ(list.findParm("ramp2pos")->maxStrict, 1);

    const Ramp read = Ramp::fromParms(list, "ramp");
    ASSERT_EQ(read.keys().size(), 3u);
    // Positions and values pass through single precision.
    EXPECT_EQ(read.keys()[1].pos, static_cast<double>(0.1f));
    EXPECT_EQ(read.keys()[1].value, 3.0);
    EXPECT_EQ(read.keys()[1].interp, kRampCatmullRom);
    EXPECT_EQ(read.keys()[2].interp, kRampBezier);
    // A position clamped onto the last key's sorts before it, in instance order.
    list.findParm("ramp1pos")->setNumeric(0, 2.0);
    const Ramp moved = Ramp::fromParms(list, "ramp");
    EXPECT_EQ(moved.keys()[1].pos, 1.0);
    EXPECT_EQ(moved.keys()[1].value, 1.0);
    EXPECT_EQ(moved.keys()[2].value, 2.0);

    const ColorRampDefaultKey colors[] = {{0.0, 0.1, 0.2, 0.3, kRampLinear},
                                          {1.0, 0.4, 0.5, 0.6, kRampLinear}};
    const ParmHandle c = addColorRampParm(list, "grad", "Gradient", colors, 2);
    EXPECT_EQ(c.tmpl->rampKind, 1);
    EXPECT_TRUE(list.findParm("grad2c") != nullptr);
    EXPECT_EQ(list.findParm("grad2c")->size, 3);
    const Ramp green = Ramp::fromColorParms(list, "grad", 1);
    ASSERT_EQ(green.keys().size(), 2u);
    EXPECT_EQ(green.keys()[0].value, static_cast<double>(0.2f));
    EXPECT_EQ(green.keys()[1].value, static_cast<double>(0.5f));
    EXPECT_EQ(Ramp::fromColorParms(list, "grad", 3).keys()[1].value, 0.0);
    EXPECT_EQ(Ramp::fromParms(list, "grad").keys()[1].value, 0.0);
}

TEST(RampTest, MissingAndMistypedParametersReadAsZero) {
    ParmsList list;
    EXPECT_TRUE(Ramp::fromParms(list, "ramp").keys().empty());
    EXPECT_TRUE(Ramp::fromParms(list, nullptr).keys().empty());
    addToggleParm(list, "flag", "Flag", 1);
    EXPECT_TRUE(Ramp::fromParms(list, "flag").keys().empty());

    // A ramp without "interp" children interpolates as constant.
    beginMultiparm(list, "bare", "Bare", 2, 1);
    const double zero = 0.0;
    addFloatParm(list, "bare#pos", "Position", &zero, 1);
    addFloatParm(list, "bare#value", "Value", &zero, 1);
    list.endMultiparm();
    list.findParm("bare2pos")->setNumeric(0, 1.0);
    list.findParm("bare2value")->setNumeric(0, 4.0);
    const Ramp r = Ramp::fromParms(list, "bare");
    ASSERT_EQ(r.keys().size(), 2u);
    EXPECT_EQ(r.keys()[0].interp, kRampConstant);
    EXPECT_EQ(r.lookup(0.5), 0.0);
    EXPECT_EQ(r.lookup(1.0), 4.0);
}

}  // namespace
}  // namespace zv::params
