/*
 * Checks the profile curve of a fillet, which setupFillet builds from a shape, two ends, a corner,
 * a convexity and an angle, and which evalFillet samples from 0 to 1. Most cases share one right
 * angle whose answers are known exactly: its round fillet is a quarter of the unit circle. The
 * others use uneven legs or a changed convexity.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/math/vec3.h"
#include "geo/bevel/bevel_fillet.h"
#include "geo/bevel/bevel_scratch.h"

namespace zv::geo::bevel {
namespace {

using math::Vec3d;

// Both ends lie on the unit circle round the origin, and the circle's tangents there meet at
// kCorner.
const Vec3d kStart{1, 0, 0};
const Vec3d kEnd{0, 1, 0};
const Vec3d kCorner{1, 1, 0};
constexpr double kRightAngle = std::numbers::pi / 2;

void expectPoint(const Vec3d& a, const Vec3d& b, const char* what) {
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(a[k], b[k], 1e-12) << what << " component " << k;
    }
}

struct ShapeCase {
    int32_t shape;
    uint8_t kind;
    double weight;
    Vec3d control;
};

class FilletShapes : public testing::TestWithParam<ShapeCase> {};

// Whatever the shape, parameters 0 and 1 must give back the two ends, so neighbouring geometry can
// meet the curve there.
TEST_P(FilletShapes, SetTheCurveKindWeightAndControl) {
    const FilletCurve curve = setupFillet(GetParam().shape, kStart, kEnd, kCorner, 1, kRightAngle);
    EXPECT_EQ(curve.kind, GetParam().kind);
    EXPECT_NEAR(curve.weight, GetParam().weight, 1e-15);
    expectPoint(curve.control, GetParam().control, "control");
    expectPoint(evalFillet(curve, 0), kStart, "start");
    expectPoint(evalFillet(curve, 1), kEnd, "end");
}

// The round weight is the cosine of half the right angle, the value that makes a rational
// quadratic curve an exact circular arc.
INSTANTIATE_TEST_SUITE_P(Shapes, FilletShapes,
                         testing::Values(ShapeCase{kShapeNone, FilletCurve::kStraight, 0, {}},
                                         ShapeCase{kShapeChamfer, FilletCurve::kStraight, 0, {}},
                                         ShapeCase{kShapeSolid, FilletCurve::kPolyline, 1, kCorner},
                                         ShapeCase{kShapeCrease, FilletCurve::kPolyline, 1, kCorner},
                                         ShapeCase{kShapeRound, FilletCurve::kRational, std::sqrt(0.5),
                                                   kCorner}));

TEST(BevelFillet, ARoundFilletOfARightAngleIsAQuarterCircle) {
    const FilletCurve curve = setupFillet(kShapeRound, kStart, kEnd, kCorner, 1, kRightAngle);
    for (int i = 0; i <= 8; ++i) {
        EXPECT_NEAR(math::length(evalFillet(curve, i / 8.0)), 1.0, 1e-12) << i;
    }
}

TEST(BevelFillet, StraightAndPolylineFilletsWalkByLength) {
    FilletCurve chamfer = setupFillet(kShapeChamfer, kStart, kEnd, kCorner, 1, kRightAngle);
    expectPoint(evalFillet(chamfer, 0.25), {0.75, 0.25, 0}, "chamfer");
    // The legs are 1 and 2 long, 3 in all. A third of the way is therefore the corner itself, and
    // two thirds is one unit up the second leg.
    const FilletCurve crease = setupFillet(kShapeCrease, {0, 0, 0}, {1, 2, 0}, {1, 0, 0}, 1, 0);
    expectPoint(evalFillet(crease, 1.0 / 3), {1, 0, 0}, "at the corner");
    expectPoint(evalFillet(crease, 2.0 / 3), {1, 1, 0}, "along the second leg");
}

// Equality is exact because zero has to be replaced by the small value before anything is computed
// from it.
TEST(BevelFillet, ConvexityZeroActsAsATenThousandth) {
    const FilletCurve zero = setupFillet(kShapeRound, kStart, kEnd, kCorner, 0, kRightAngle);
    const FilletCurve small = setupFillet(kShapeRound, kStart, kEnd, kCorner, 1e-4, kRightAngle);
    EXPECT_EQ(zero.weight, small.weight);
    EXPECT_EQ(zero.control, small.control);
    // Negative zero compares equal to zero but carries a sign bit, so it must not bend the fillet
    // to the other side.
    const FilletCurve negativeZero = setupFillet(kShapeRound, kStart, kEnd, kCorner, -0.0, kRightAngle);
    EXPECT_EQ(negativeZero.control, small.control);
}

// Reflection across the chord x + y = 1.
Vec3d acrossChord(const Vec3d& p) {
    // Swaps x and y about the chord: the ends (1, 0) and (0, 1) stay where they are, and the
    // corner (1, 1) goes to the origin.
    return {1 - p.y, 1 - p.x, p.z};
}

TEST(BevelFillet, ConvexityMinusOneMirrorsTheFilletAcrossItsChord) {
    const FilletCurve out = setupFillet(kShapeRound, kStart, kEnd, kCorner, 1, kRightAngle);
    const FilletCurve in = setupFillet(kShapeRound, kStart, kEnd, kCorner, -1, kRightAngle);
    EXPECT_NEAR(in.weight, out.weight, 1e-15);
    expectPoint(in.control, {0, 0, 0}, "control through the chord middle");
    for (int i = 0; i <= 4; ++i) {
        expectPoint(evalFillet(in, i / 4.0), acrossChord(evalFillet(out, i / 4.0)), "mirrored sample");
    }
}

}  // namespace
}  // namespace zv::geo::bevel
