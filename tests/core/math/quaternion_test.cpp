/*
 * Checks the conversions between 3x3 rotation matrices and quaternions, and the quaternion
 * product. Expected rotations come from rotate() with Euler angles, cut down to 3x3 by linear3(),
 * so the quaternion code is measured against the matrix code. Round trips compare matrices, while
 * hand-worked cases compare the four components directly. Points are row vectors, which decides
 * the order of the factors in products.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/math/mat4.h"
#include "core/math/quaternion.h"
#include "core/math/xform.h"
#include "math_expect.h"

namespace zv::math {
namespace {

using testing::near;

::testing::AssertionResult nearQuat(const Quat& a, const Quat& b, double tol) {
    // A tolerance of 0 demands equal components. The sign counts, so q and -q differ here although
    // they describe the same rotation; a NaN component fails the comparison.
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol &&
        std::fabs(a.w - b.w) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", " << b.y
           << ", " << b.z << ", " << b.w << ")";
}

struct RotationCase {
    const char* name;
    Vec3<double> angles;  // degrees, order xyz
};

class QuaternionRoundTripTest : public ::testing::TestWithParam<RotationCase> {};

// Covers the trace branch and each diagonal branch (half turns about each
// axis and near-half turns whose trace is below -1e-5).
TEST_P(QuaternionRoundTripTest, MatrixToQuaternionAndBack) {
    const Mat3<double> r = linear3(rotate(GetParam().angles, kXyz));
    const Quat q = quaternionOf(r);
    // rotationOf() normalises its input, so a wrong length would pass the matrix check below
    // unnoticed.
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0, 1e-12);
    EXPECT_TRUE(near(rotationOf(q), r, 1e-12));
}

INSTANTIATE_TEST_SUITE_P(
    Branches, QuaternionRoundTripTest,
    ::testing::Values(RotationCase{"Identity", {0, 0, 0}}, RotationCase{"General", {30, 40, 50}},
                      RotationCase{"HalfTurnX", {180, 0, 0}}, RotationCase{"HalfTurnY", {0, 180, 0}},
                      RotationCase{"HalfTurnZ", {0, 0, 180}}, RotationCase{"NearHalfTurnX", {179, 2, -1}},
                      RotationCase{"NearHalfTurnY", {3, 178, 1}}, RotationCase{"NearHalfTurnZ", {-2, 1, 177}},
                      RotationCase{"Oblique", {120, -130, 140}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuaternionOfTest, HalfTurnAboutXTakesXBranch) {
    // The diagonal (1, -1, -1) gives 1 + 1 + 1 + 1 = 4 under the root, so x = 2 / 2 = 1 without
    // rounding and tolerance 0 holds.
    const Mat3<double> r{{1, 0, 0, 0, -1, 0, 0, 0, -1}};
    EXPECT_TRUE(nearQuat(quaternionOf(r), Quat{1, 0, 0, 0}, 0));
}

TEST(QuaternionOfTest, DiagonalBranchChoice) {
    // Half turns about y and z (trace -1) land in the y and z branches.
    EXPECT_TRUE(nearQuat(quaternionOf(Mat3<double>{{-1, 0, 0, 0, 1, 0, 0, 0, -1}}), Quat{0, 1, 0, 0}, 0));
    EXPECT_TRUE(nearQuat(quaternionOf(Mat3<double>{{-1, 0, 0, 0, -1, 0, 0, 0, 1}}), Quat{0, 0, 1, 0}, 0));
}

TEST(QuaternionOfTest, ZeroMatrixGivesHalfW) {
    // With trace 0, w = sqrt(0 + 1) / 2 = 0.5, and the off-diagonal differences are zero. The
    // result is not of unit length.
    EXPECT_TRUE(nearQuat(quaternionOf(Mat3<double>::zero()), Quat{0, 0, 0, 0.5}, 0));
}

TEST(RotationOfTest, MatchesTheAxisAngleRotation) {
    // 90 degrees about z: (0, 0, sin 45°, cos 45°) takes x to y.
    const double h = std::sqrt(0.5);
    EXPECT_TRUE(near(rotationOf(Quat{0, 0, h, h}), linear3(rotate({0, 0, 90}, kXyz)), 1e-15));
    EXPECT_TRUE(near(Vec3<double>{1, 0, 0} * rotationOf(Quat{0, 0, h, h}), Vec3<double>{0, 1, 0}, 1e-15));
}

TEST(RotationOfTest, NormalisesFirst) {
    // The first quaternion is twice the second, so both normalise to the same rotation.
    EXPECT_TRUE(near(rotationOf(Quat{0.2, -0.4, 0.6, 1.4}), rotationOf(Quat{0.1, -0.2, 0.3, 0.7}), 1e-15));
    // A zero quaternion has no length to divide by and gives the default matrix instead of NaN.
    EXPECT_TRUE(rotationOf(Quat{0, 0, 0, 0}) == Mat3<double>{});
}

TEST(MultiplyTest, HamiltonProduct) {
    // For example w = 0.4 * 0.8 - (0.1 * -0.5 + 0.2 * 0.6 + 0.3 * 0.7) = 0.32 - 0.28 = 0.04.
    EXPECT_TRUE(nearQuat(multiply(Quat{0.1, 0.2, 0.3, 0.4}, Quat{-0.5, 0.6, 0.7, 0.8}),
                         Quat{-0.16, 0.18, 0.68, 0.04}, 1e-15));
    // i·j = k, j·i = -k.
    EXPECT_TRUE(nearQuat(multiply(Quat{1, 0, 0, 0}, Quat{0, 1, 0, 0}), Quat{0, 0, 1, 0}, 0));
    EXPECT_TRUE(nearQuat(multiply(Quat{0, 1, 0, 0}, Quat{1, 0, 0, 0}), Quat{0, 0, -1, 0}, 0));
}

TEST(MultiplyTest, SecondFactorRotatesFirst) {
    const Quat a = quaternionOf(linear3(rotate({30, 0, 0}, kXyz)));
    const Quat b = quaternionOf(linear3(rotate({0, 0, 70}, kXyz)));
    // With row vectors the left matrix acts first, so b, the second factor, stands on the left
    // here.
    EXPECT_TRUE(near(rotationOf(multiply(a, b)), rotationOf(b) * rotationOf(a), 1e-14));
}

}  // namespace
}  // namespace zv::math
