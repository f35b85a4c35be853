/*
 * Tests the functions that build rotations from directions: turning a vector by the smallest
 * rotation between two directions, frames whose third row is a given direction, and the float
 * matrix that takes one direction to another. As vectors are multiplied from the left, row i of a
 * matrix is the image of axis i, and many checks read rows for that reason. Opposite, parallel and
 * zero directions leave the axis undefined, so the fixed choice made for them is tested
 * separately.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/math/orient.h"
#include "math_expect.h"

namespace zv::math {
namespace {

using testing::near;

struct MinimalCase {
    const char* name;
    Vec3<double> from;
    Vec3<double> to;
};

class RotateMinimalTest : public ::testing::TestWithParam<MinimalCase> {};

// The turn takes from onto to and keeps lengths and the component along any
// direction perpendicular to both.
TEST_P(RotateMinimalTest, TakesFromToTo) {
    const MinimalCase& c = GetParam();
    // The rotation is given unit vectors; the table holds directions of any length.
    const Vec3<double> from = normalized(c.from), to = normalized(c.to);
    EXPECT_TRUE(near(rotateMinimal(from, from, to), to, 1e-12));
    const Vec3<double> v{0.3, -1.2, 2.5};
    EXPECT_NEAR(length(rotateMinimal(v, from, to)), length(v), 1e-12);
    const Vec3<double> axis = cross(from, to);
    // For parallel directions the cross product vanishes and there is no axis to check.
    // NearlyOpposite still gets here, with a squared length of about 1e-14.
    if (lengthSquared(axis) > 1e-20) {
        EXPECT_TRUE(near(rotateMinimal(axis, from, to), axis, 1e-12));
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, RotateMinimalTest,
                         ::testing::Values(MinimalCase{"Perpendicular", {1, 0, 0}, {0, 1, 0}},
                                           MinimalCase{"Oblique", {1, 2, 3}, {-2, 0.5, 1}},
                                           MinimalCase{"Same", {0, 0, 1}, {0, 0, 1}},
                                           MinimalCase{"OppositeX", {1, 0, 0}, {-1, 0, 0}},
                                           MinimalCase{"OppositeZ", {0, 0, 1}, {0, 0, -1}},
                                           MinimalCase{"OppositeOblique", {1, 1, 1}, {-1, -1, -1}},
                                           MinimalCase{"NearlyOpposite", {0, 1, 0}, {1e-7, -1, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RotateMinimalTest, OppositeDirectionsTurnHalfway) {
    const Vec3<double> v{1, 2, 3};
    // About y for from = x (axis z × x) and about -y for from = z (axis x × z).
    EXPECT_TRUE(near(rotateMinimal(v, {1, 0, 0}, {-1, 0, 0}), Vec3<double>{-1, 2, -3}, 1e-15));
    // Both half turns negate x and z and keep y, since turning by 180 degrees about y or -y is the
    // same rotation.
    EXPECT_TRUE(near(rotateMinimal(v, {0, 0, 1}, {0, 0, -1}), Vec3<double>{-1, 2, -3}, 1e-15));
}

TEST(RotateMinimalTest, SameDirectionLeavesVectorUnchanged) {
    const Vec3<double> v{4, -5, 6};
    // Compared exactly: equal directions must add no rounding.
    EXPECT_EQ(rotateMinimal(v, {0, 1, 0}, {0, 1, 0}), v);
}

TEST(DihedralFromZTest, LastRowIsTarget) {
    for (const Vec3<double>& n :
         {Vec3<double>{0, 0, 1}, Vec3<double>{1, 0, 0}, normalized(Vec3<double>{1, -2, 0.5}),
          normalized(Vec3<double>{0.1, 0.2, -0.9})}) {
        const Mat3<double> r = dihedralFromZ(n);
        // Row 2 is the image of the z axis, so this and the product below state the same rule,
        // once through the storage and once through the multiplication.
        EXPECT_TRUE(near(r.row(2), n, 1e-15));
        EXPECT_TRUE(near(Vec3<double>{0, 0, 1} * r, n, 1e-15));
        EXPECT_TRUE(near(r * transposed(r), Mat3<double>{}, 1e-12));
        // Orthogonal rows alone would also allow a mirror; the determinant of 1 rules it out.
        EXPECT_NEAR(determinant(r), 1.0, 1e-12);
    }
}

TEST(DihedralFromZTest, MinusZIsHalfTurnAboutY) {
    // From +z to -z every axis in the xy plane would serve; y is the one kept fixed here.
    EXPECT_TRUE(dihedralFromZ({0, 0, -1}) == (Mat3<double>{{-1, 0, 0, 0, 1, 0, 0, 0, -1}}));
}

TEST(OrientTowardTest, UpAlongDirectionFallsBackToWorldAxes) {
    const Vec3<double> up{0, 1, 0};
    // Here up and the direction coincide, so their cross product is zero. The expected frame has
    // the direction in row 2, world x in row 1 and x × y = z in row 0.
    EXPECT_TRUE(orientToward({0, 1, 0}, &up) == (Mat3<double>{{0, 0, 1, 1, 0, 0, 0, 1, 0}}));
}

TEST(OrientTowardTest, FrameFollowsUp) {
    const Vec3<double> up{0, 0, 1};
    const Mat3<double> r = orientToward({2, 0, 0}, &up);
    // Row 2 is the direction scaled to length 1, row 1 is up, and row 0 is up × direction = z × x
    // = y, which makes the frame right-handed.
    EXPECT_TRUE(near(r.row(2), Vec3<double>{1, 0, 0}, 0));
    EXPECT_TRUE(near(r.row(1), Vec3<double>{0, 0, 1}, 0));
    EXPECT_TRUE(near(r.row(0), Vec3<double>{0, 1, 0}, 0));

    const Vec3<double> tilted{0.3, 1, 0.2};
    const Mat3<double> t = orientToward({1, 2, -3}, &tilted);
    EXPECT_TRUE(near(t * transposed(t), Mat3<double>{}, 1e-12));
    EXPECT_NEAR(determinant(t), 1.0, 1e-12);
    // tilted is not perpendicular to the direction, so row 1 cannot equal it and only has to lean
    // to the same side.
    EXPECT_GT(dot(t.row(1), tilted), 0.0);
}

TEST(OrientTowardTest, MissingOrZeroUpUsesDihedral) {
    const Vec3<double> zero{};
    const Vec3<double> dir{1, -2, 2};
    // An up vector of zero length counts as none, and without one the frame is that of
    // dihedralFromZ for the normalised direction. The matrices are compared exactly.
    EXPECT_TRUE(orientToward(dir, &zero) == orientToward(dir));
    EXPECT_TRUE(orientToward(dir) == dihedralFromZ(normalized(dir)));
    EXPECT_TRUE(orientToward({0, 0, -3}) == (Mat3<double>{{-1, 0, 0, 0, 1, 0, 0, 0, -1}}));
}

TEST(OrientTowardTest, ZeroDirectionIsIdentity) {
    const Vec3<double> up{0, 1, 0};
    // The zero direction takes precedence: a valid up vector does not change the result.
    EXPECT_TRUE(orientToward({0, 0, 0}, &up) == Mat3<double>{});
}

// The directions need not have unit length; the test normalises them only to compare the images.
struct BetweenCase {
    const char* name;
    Vec3<float> a;
    Vec3<float> b;
};

class RotationBetweenTest : public ::testing::TestWithParam<BetweenCase> {};

TEST_P(RotationBetweenTest, TakesUnitAToUnitB) {
    const BetweenCase& c = GetParam();
    const Mat3<float> r = rotationBetween(c.a, c.b);
    // The matrix is in float, so the tolerance is about 17 times the float epsilon.
    EXPECT_TRUE(near(normalized(c.a) * r, normalized(c.b), 2e-6));
    EXPECT_TRUE(near(r * transposed(r), Mat3<float>{}, 2e-6));
    EXPECT_NEAR(determinant(r), 1.0f, 2e-6);
}

INSTANTIATE_TEST_SUITE_P(Directions, RotationBetweenTest,
                         ::testing::Values(BetweenCase{"Perpendicular", {1, 0, 0}, {0, 1, 0}},
                                           BetweenCase{"AnyLength", {3, 0, 4}, {0, -0.1f, 0}},
                                           BetweenCase{"Oblique", {1, 2, 3}, {-3, 1, 0.5f}},
                                           BetweenCase{"Same", {0, 2, 0}, {0, 5, 0}},
                                           BetweenCase{"OppositeZ", {0, 0, 1}, {0, 0, -1}},
                                           BetweenCase{"OppositeX", {1, 0, 0}, {-1, 0, 0}},
                                           BetweenCase{"OppositeOblique", {1, 2, 3}, {-1, -2, -3}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RotationBetweenTest, RowsAreImagesOfAxes) {
    const Mat3<float> r = rotationBetween({1, 0, 0}, {0, 1, 0});
    // A quarter turn about z: x goes to y, y goes to -x, and z stays.
    EXPECT_TRUE(near(r.row(0), Vec3<float>{0, 1, 0}, 1e-7));
    EXPECT_TRUE(near(r.row(1), Vec3<float>{-1, 0, 0}, 1e-7));
    EXPECT_TRUE(near(r.row(2), Vec3<float>{0, 0, 1}, 1e-7));
}

TEST(RotationBetweenTest, OppositeDirectionsTurnHalfway) {
    const Mat3<float> z = rotationBetween({0, 0, 1}, {0, 0, -1});
    // The turn is about x here, whereas rotateMinimal flips z about y, so the two functions do not
    // agree for opposite directions along z.
    EXPECT_TRUE(near(z, Mat3<float>{{1, 0, 0, 0, -1, 0, 0, 0, -1}}, 1e-6));
    // The half turn carries the float sine of pi in its cross terms.
    EXPECT_FLOAT_EQ(z(1, 2), std::sin(3.14159265358979323846f));
    EXPECT_TRUE(
        near(rotationBetween({1, 0, 0}, {-1, 0, 0}), Mat3<float>{{-1, 0, 0, 0, 1, 0, 0, 0, -1}}, 1e-6));
}

TEST(RotationBetweenTest, ZeroDirectionIsIdentity) {
    // Either argument may be zero. The parallel pair of different lengths below must also give the
    // identity exactly, not just within a tolerance.
    EXPECT_TRUE(rotationBetween({0, 0, 0}, {1, 0, 0}) == Mat3<float>{});
    EXPECT_TRUE(rotationBetween({0, 1, 0}, {0, 0, 0}) == Mat3<float>{});
    EXPECT_TRUE(rotationBetween({0, 1, 0}, {0, 3, 0}) == Mat3<float>{});
}

}  // namespace
}  // namespace zv::math
