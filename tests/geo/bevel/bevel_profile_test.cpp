/*
 * Checks bevel profiles from their source to the fillet they shape. A profile curve comes either
 * from a ramp function or from a curve primitive; collectProfileBreaks lists its interior breaks
 * in the scratch, and sampleProfile uses them to place the samples. The breaks must therefore be
 * collected before sampling or counting segments. The last tests pass the sampled profile to
 * setupFillet and compare the result with a fillet that has none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/strings_table.h"
#include "geo/bevel/bevel_fillet.h"
#include "geo/bevel/bevel_profile.h"
#include "geo/bevel/bevel_scratch.h"
#include "geo/curve/curve_test_geometry.h"

namespace zv::geo::bevel {
namespace {

using math::Vec3d;
using Keys = std::vector<std::pair<double, double>>;

// A ramp of linear segments between its keys.
ProfileCurve rampProfile(const Keys& keys) {
    ProfileCurve c;
    for (const auto& key : keys) {
        c.rampKeys.push_back(key.first);
    }
    // The keys are captured by value, since the function outlives the caller's list. They must be
    // non-empty and ascending.
    c.ramp = [keys](double t) {
        if (t <= keys.front().first) {
            return keys.front().second;
        }
        for (size_t i = 1; i < keys.size(); ++i) {
            if (t <= keys[i].first) {
                // For the peak keys at t = 0.65, f is 0.35 / 0.7 = 0.5 and the height 1 + 0.5 (0 -
                // 1) = 0.5. Equal neighbouring keys cannot divide by zero here, because a t at or
                // below the first of them has already returned.
                const double f = (t - keys[i - 1].first) / (keys[i].first - keys[i - 1].first);
                return keys[i - 1].second + f * (keys[i].second - keys[i - 1].second);
            }
        }
        return keys.back().second;
    };
    return c;
}

const Keys kFlat = {{0, 0.5}, {1, 0.5}};
const Keys kPeak = {{0, 0}, {0.3, 1}, {1, 0}};
const Keys kThreeFlat = {{0, 0.5}, {0.3, 0.5}, {1, 0.5}};
const Keys kRising = {{0, 0}, {1, 1}};

struct ProfileCase {
    // Also becomes the suffix of the test name, so it must be unique in the suite and made of
    // letters, digits or underscores.
    const char* name;
    Keys keys;
    // In the cases, 0 spaces the samples evenly, 1 splits adaptively and 2 samples at the breaks,
    // where divisions has no effect: 7 divisions still give two segments.
    int32_t sampling;
    // With break sampling the curve is squeezed into the first half and mirrored: a break at 0.3
    // gives samples at 0.15 and 0.85, joined at 0.5.
    bool symmetric;
    int32_t divisions;
    // Reads the ramp from its far end, so a break at 0.3 moves to 0.7.
    bool reverse;
    // Scales the height about 0.5: with -0.5, a ramp value of 0 becomes 0.5 + 0.5 * 0.5 = 0.75 and
    // 1 becomes 0.25.
    double scale;
    std::vector<double> x;
    std::vector<double> y;  // empty: 0.5 at every sample
};

// GoogleTest finds this overload by argument lookup and prints the case by its name instead of its
// raw bytes.
void PrintTo(const ProfileCase& c, std::ostream* os) {
    *os << c.name;
}

class BevelProfileSampling : public testing::TestWithParam<ProfileCase> {};

TEST_P(BevelProfileSampling, GivesTheSamples) {
    const ProfileCase& p = GetParam();
    ProfileCurve c = rampProfile(p.keys);
    c.reverse = p.reverse;
    c.scale = p.scale;
    BevelScratch s;
    collectProfileBreaks(c, s);
    const ProfileSettings settings{p.sampling, p.symmetric, p.divisions, 30};
    // The count is asked for separately and must agree with what sampleProfile really produces.
    const int64_t segments = profileSegmentCount(settings, s);
    const BevelProfile profile = sampleProfile(c, settings, s);
    // There is one sample more than segments. This has to stop the test on a mismatch, since the
    // loop indexes the profile by the expected size.
    ASSERT_EQ(profile.segments + 1, static_cast<int32_t>(p.x.size()));
    EXPECT_EQ(segments, profile.segments);
    for (size_t i = 0; i < p.x.size(); ++i) {
        EXPECT_NEAR(profile.x[i], p.x[i], 1e-12) << "sample " << i;
        EXPECT_NEAR(profile.y[i], p.y.empty() ? 0.5 : p.y[i], 1e-12) << "sample " << i;
    }
}

// The adaptive cases on the peak show the order of splitting: one division keeps only the ends,
// two split at the break 0.3, and three halve the wider part, 0.3 to 1, at 0.65.
INSTANTIATE_TEST_SUITE_P(
    Cases, BevelProfileSampling,
    testing::Values(
        ProfileCase{"symmetric4", kFlat, 0, true, 4, false, 1, {0, 0.25, 0.5, 0.75, 1}, {}},
        ProfileCase{"symmetric3", kFlat, 0, true, 3, false, 1, {0, 1 / 3.0, 2 / 3.0, 1}, {}},
        ProfileCase{"controlPoints", kThreeFlat, 2, false, 7, false, 1, {0, 0.3, 1}, {}},
        ProfileCase{"controlPointsMirrored", kThreeFlat, 2, true, 7, false, 1, {0, 0.15, 0.5, 0.85, 1}, {}},
        ProfileCase{"adaptiveOne", kPeak, 1, false, 1, false, 1, {0, 1}, {0, 0}},
        ProfileCase{"adaptiveOneMirrored", kPeak, 1, true, 1, false, 1, {0, 1}, {0, 0}},
        ProfileCase{"adaptiveSplitsAtTheBreak", kPeak, 1, false, 2, false, 1, {0, 0.3, 1}, {0, 1, 0}},
        ProfileCase{
            "adaptiveThenTheWiderHalf", kPeak, 1, false, 3, false, 1, {0, 0.3, 0.65, 1}, {0, 1, 0.5, 0}},
        ProfileCase{"reversed", kRising, 0, false, 2, true, 1, {0, 0.5, 1}, {1, 0.5, 0}},
        ProfileCase{"reversedBreaks", kPeak, 2, false, 1, true, 1, {0, 0.7, 1}, {0, 1, 0}},
        ProfileCase{"scaled", kPeak, 2, false, 1, false, -0.5, {0, 0.3, 1}, {0.75, 0.25, 0.75}},
        ProfileCase{"scaleZero", kPeak, 2, false, 1, false, 0, {0, 0.3, 1}, {}}),
    [](const testing::TestParamInfo<ProfileCase>& info) { return std::string(info.param.name); });

class BevelProfileCurve : public testing::Test {
protected:
    bool read(const std::vector<Vec3d>& points, const std::vector<curve_test::Prim>& prims) {
        curve_test::build(d, points, prims);
        return readProfileCurve(d, c);
    }

    StringsTable strings;
    Detail d{&strings};
    ProfileCurve c;
};

TEST_F(BevelProfileCurve, APolylineGivesHeightsAboveItsChord) {
    ASSERT_TRUE(read({{0, 0, 0}, {1, 2, 0}, {2, 0, 0}}, {{0, false, {0, 1, 2}}}));
    BevelScratch s;
    c.scale = 1;
    collectProfileBreaks(c, s);
    EXPECT_EQ(s.profileBreaks, (TrackedVector<double>{0.5}));
    const BevelProfile profile = sampleProfile(c, {0, false, 4, 0}, s);
    const double x[] = {0, 0.25, 0.5, 0.75, 1};
    // Heights are measured in chord lengths and added to 0.5: the middle point lies 2 above a
    // chord of length 2, which gives 0.5 + 1 = 1.5.
    const double y[] = {0.5, 1, 1.5, 1, 0.5};
    for (int i = 0; i <= 4; ++i) {
        EXPECT_NEAR(profile.x[i], x[i], 1e-12) << i;
        EXPECT_NEAR(profile.y[i], y[i], 1e-12) << i;
    }
}

TEST_F(BevelProfileCurve, AStraightCurveIsFlat) {
    ASSERT_TRUE(read({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {{0, false, {0, 1, 2}}}));
    double x = 0;
    double y = 0;
    evalProfile(c, 0.25, x, y);
    EXPECT_NEAR(x, 0.25, 1e-12);
    EXPECT_EQ(y, 0.5);
}

TEST_F(BevelProfileCurve, ABezierCurveBreaksAtItsGrevilleAbscissae) {
    ASSERT_TRUE(read({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}},
                     {{1, false, {0, 1, 2, 3}, 4, {0, 0, 0, 0, 1, 1, 1, 1}}}));
    BevelScratch s;
    collectProfileBreaks(c, s);
    ASSERT_EQ(s.profileBreaks.size(), 2u);
    // A Grevillea abscissa of an order 4 curve is the mean of three successive knots: (0 + 0 + 1)
    // / 3 and (0 + 1 + 1) / 3. The ends, 0 and 1, are not listed as breaks.
    EXPECT_NEAR(s.profileBreaks[0], 1 / 3.0, 1e-12);
    EXPECT_NEAR(s.profileBreaks[1], 2 / 3.0, 1e-12);
    double x = 0;
    double y = 0;
    evalProfile(c, 0.5, x, y);
    EXPECT_NEAR(x, 0.5, 1e-12);
    // The cubic's middle height is (0 + 3 + 3 + 0) / 8 = 0.75 over a chord of length 1.
    EXPECT_NEAR(y, 0.5 + 0.75, 1e-12);
}

TEST_F(BevelProfileCurve, ClosedPrimitivesAndShortChordsGiveNoProfile) {
    EXPECT_FALSE(read({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {{0, true, {0, 1, 2}}}));
    // An open curve whose ends coincide has a chord of length zero, against which no height can be
    // measured.
    EXPECT_FALSE(read({{0, 0, 0}, {1, 1, 0}, {0, 0, 0}}, {{0, false, {0, 1, 2}}}));
    // The closed primitive is passed over and the open one after it is used, hence two points
    // rather than three.
    EXPECT_TRUE(read({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {{0, true, {0, 1, 2}}, {0, false, {2, 0}}}));
    EXPECT_EQ(c.points.size(), 2u);
}

TEST(BevelProfile, TheFlatBoostIsKeptBetweenTwoAndNinetyDegrees) {
    // Pairs of the angle given and the angle expected, both in degrees; the profile holds it in
    // radians.
    const std::pair<float, double> cases[] = {{0, 2}, {1, 2}, {30, 30}, {120, 90}};
    for (const auto& [degrees, expected] : cases) {
        ProfileCurve c = rampProfile(kFlat);
        BevelScratch s;
        collectProfileBreaks(c, s);
        const BevelProfile profile = sampleProfile(c, {0, false, 2, degrees}, s);
        EXPECT_NEAR(profile.flatBoostAngle, expected * std::numbers::pi / 180, 1e-15) << degrees;
    }
}

// A profile of height 0.5 keeps the fillet on its plain arc, read from
// either end.
TEST(BevelProfile, AFlatProfileKeepsTheFilletOnItsArc) {
    ProfileCurve c = rampProfile(kFlat);
    c.scale = 1;
    BevelScratch s;
    collectProfileBreaks(c, s);
    const BevelProfile profile = sampleProfile(c, {0, false, 6, 0}, s);
    const Vec3d p0{1, 0, 0};
    const Vec3d p2{0, 1, 0};
    const Vec3d corner{1, 1, 0};
    for (const double b : {1.0, 0.4, -0.7}) {
        const FilletCurve plain = setupFillet(kShapeRound, p0, p2, corner, b, std::numbers::pi / 2);
        for (const bool flip : {false, true}) {
            // The fillet keeps a pointer to the profile, which must therefore outlive it.
            const FilletCurve shaped =
                setupFillet(kShapeRound, p0, p2, corner, b, std::numbers::pi / 2, &profile, flip, {0, 0, 1});
            ASSERT_EQ(shaped.profile, &profile);
            // Steps of 1/6 fall on the samples of the six-division profile.
            for (int i = 0; i <= 6; ++i) {
                const Vec3d a = evalFillet(plain, i / 6.0);
                const Vec3d e = evalFillet(shaped, i / 6.0);
                EXPECT_NEAR(math::length(a - e), 0, 1e-9) << "b " << b << " flip " << flip << " sample " << i;
            }
        }
    }
}

// A raised profile lifts the fillet's middle off the arc, away from the
// chord; the flat boost bulges a fillet between coplanar faces.
TEST(BevelProfile, ARaisedProfileLiftsTheFillet) {
    ProfileCurve c = rampProfile({{0, 0.5}, {0.5, 1}, {1, 0.5}});
    c.scale = 1;
    BevelScratch s;
    collectProfileBreaks(c, s);
    const BevelProfile profile = sampleProfile(c, {0, false, 2, 0}, s);
    const Vec3d p0{1, 0, 0};
    const Vec3d p2{0, 1, 0};
    const FilletCurve plain = setupFillet(kShapeRound, p0, p2, {1, 1, 0}, 1, std::numbers::pi / 2);
    const FilletCurve shaped = setupFillet(kShapeRound, p0, p2, {1, 1, 0}, 1, std::numbers::pi / 2, &profile);
    // The plain arc is a quarter of the unit circle about the origin, so distance from the origin
    // measures the lift.
    EXPECT_GT(math::length(evalFillet(shaped, 0.5)), math::length(evalFillet(plain, 0.5)) + 0.1);
    // The corner lies on the chord and the angle is zero, so the points give no side to bulge to;
    // the normal passed last supplies it. The profile's boost of 0 degrees is raised to 2, which
    // leaves some height.
    const FilletCurve flat =
        setupFillet(kShapeRound, {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, 1, 0, &profile, false, {0, 0, 1});
    const Vec3d middle = evalFillet(flat, 0.5);
    EXPECT_GT(middle.z, 0);
    EXPECT_TRUE(std::isfinite(middle.x) && std::isfinite(middle.y));
}

// Faces folded onto each other give the arc a zero weight; the profile
// mapping still gives finite points.
TEST(BevelProfile, AFoldedCornerGivesFinitePoints) {
    ProfileCurve c = rampProfile(kFlat);
    c.scale = 1;
    BevelScratch s;
    collectProfileBreaks(c, s);
    const BevelProfile profile = sampleProfile(c, {0, false, 4, 0}, s);
    const FilletCurve curve = setupFillet(kShapeRound, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, 1, std::numbers::pi,
                                          &profile, false, {0, 0, 1});
    // The weight must be exactly zero, or the loop would not reach the case it is meant for.
    ASSERT_EQ(curve.weight, 0);
    for (int i = 0; i <= 4; ++i) {
        const Vec3d p = evalFillet(curve, i / 4.0);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
    }
}

}  // namespace
}  // namespace zv::geo::bevel
