/*
 * Checks that a 4x4 matrix can be split into translation, rotation quaternion, scale and shear,
 * and put together again, for the six transform orders. The parameterised tests run decompose and
 * compose in both directions and compare compose with buildXform(). The plain tests fix the
 * results for degenerate input: a zero quaternion, an unknown order code, and matrices with zero
 * scales.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/math/mat4.h"
#include "core/math/trs.h"
#include "core/math/xform.h"
#include "math_expect.h"

namespace zv::math {
namespace {

using testing::near;

// The index is the order code; the strings serve as test name suffixes.
const char* const kOrders[6] = {"srt", "str", "rst", "rts", "tsr", "trs"};

// Matrices with last column (0, 0, 0, 1) and a non-singular 3x3 part.
std::vector<Mat4> affineSamples() {
    // The rows of the 3x3 part come first and the translation sits in elements 12 to 14.
    return {
        Mat4{},
        rotate({30, -60, 45}, kZxy) * translate({1, 2, 3}),
        Mat4{{2, 0.5, -0.3, 0, 0.1, 1.5, 0.7, 0, -0.4, 0.2, 3, 0, 4, -5, 6, 1}},  // sheared
        Mat4{{-1, 0.2, 0, 0, 0.3, 2, 0.1, 0, 0, -0.5, 1.2, 0, -1, 1, 0.5, 1}},    // mirrored
        scale({1, 1, -2}) * rotate({10, 80, 20}, kXyz) * translate({0, 0, -7}),   // mirrored on z
    };
}

class TrsOrderTest : public ::testing::TestWithParam<int> {};

TEST_P(TrsOrderTest, DecomposeThenComposeReproducesMatrix) {
    const int order = GetParam();
    for (const Mat4& m : affineSamples()) {
        // Both calls need the same order, because the same parameters give another matrix under
        // another order.
        EXPECT_TRUE(near(composeTrs(decomposeTrs(m, order), order), m, 1e-12));
    }
}

TEST_P(TrsOrderTest, DecomposeRecoversComposedParameters) {
    const int order = GetParam();
    TrsQuat trs;
    trs.translate = {3, -1, 2};
    trs.rotation = quaternionOf(linear3(rotate({35, -25, 15}, kXyz)));
    // The scales are positive so that the same values can come back: a mirror would be moved to
    // the x scale.
    trs.scale = {1.5, 0.5, 2};
    trs.shear = {0.25, -0.5, 0.75};
    const TrsQuat back = decomposeTrs(composeTrs(trs, order), order);
    EXPECT_TRUE(near(back.translate, trs.translate, 1e-12));
    EXPECT_TRUE(near(back.scale, trs.scale, 1e-12));
    EXPECT_TRUE(near(back.shear, trs.shear, 1e-12));
    // Rotations are compared as matrices because q and -q mean the same rotation.
    EXPECT_TRUE(near(rotationOf(back.rotation), rotationOf(trs.rotation), 1e-12));
}

TEST_P(TrsOrderTest, MirrorShowsAsNegativeXScale) {
    const int order = GetParam();
    // A mirror on y equals a mirror on x followed by a half turn about z, so the sign can move to
    // x while the rotation takes up the rest.
    const TrsQuat back = decomposeTrs(scale({1, -1, 1}) * rotate({20, 30, 40}, kXyz), order);
    EXPECT_LT(back.scale.x, 0.0);
    EXPECT_GT(back.scale.y, 0.0);
    EXPECT_GT(back.scale.z, 0.0);
}

TEST_P(TrsOrderTest, ComposeMatchesBuildXform) {
    const int order = GetParam();
    XformParms x;
    // The fields not set here stay at their defaults, which must be neutral, and the default
    // rotate order must agree with the kXyz used for the quaternion below.
    x.transformOrder = order;
    x.translate = {1, 2, 3};
    x.rotate = {12, 34, 56};
    x.scale = {2, 3, 4};
    x.shear = {0.1, 0.2, 0.3};
    TrsQuat trs;
    trs.translate = x.translate;
    trs.rotation = quaternionOf(linear3(rotate(x.rotate, kXyz)));
    trs.scale = x.scale;
    trs.shear = x.shear;
    EXPECT_TRUE(near(composeTrs(trs, order), buildXform(x), 1e-12));
}

// Range excludes its end, so the codes are 0 to 5.
INSTANTIATE_TEST_SUITE_P(EveryOrder, TrsOrderTest, ::testing::Range(0, 6),
                         [](const auto& info) { return std::string(kOrders[info.param]); });

TEST(ComposeTrsTest, ZeroQuaternionIsNoRotation) {
    TrsQuat trs;
    trs.rotation = {0, 0, 0, 0};
    trs.translate = {1, 2, 3};
    trs.scale = {2, 2, 2};
    // Code 0 scales before it translates, so the translation is not doubled.
    EXPECT_TRUE(composeTrs(trs, 0) == scale({2, 2, 2}) * translate({1, 2, 3}));
}

TEST(ComposeTrsTest, OutOfRangeOrderActsAsSrt) {
    TrsQuat trs;
    trs.rotation = quaternionOf(linear3(rotate({0, 45, 0}, kXyz)));
    trs.translate = {5, 0, 0};
    trs.scale = {1, 2, 3};
    for (int code : {-1, 6, 99}) {
        EXPECT_TRUE(composeTrs(trs, code) == composeTrs(trs, 0)) << code;
        // Composed with order 1 on purpose: the two decompositions have to agree with each other,
        // not return the parameters above.
        const Mat4 m = composeTrs(trs, 1);
        const TrsQuat a = decomposeTrs(m, code), b = decomposeTrs(m, 0);
        EXPECT_EQ(a.translate, b.translate) << code;
        EXPECT_EQ(a.scale, b.scale) << code;
    }
}

TEST(DecomposeTrsTest, ZeroMatrix) {
    const TrsQuat trs = decomposeTrs(Mat4{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, 0);
    EXPECT_EQ(trs.scale, (Vec3<double>{0, 0, 0}));
    EXPECT_EQ(trs.shear, (Vec3<double>{0, 0, 0}));
    // The same value that quaternionOf() gives for a zero matrix, not a unit quaternion.
    EXPECT_EQ(trs.rotation, (Quat{0, 0, 0, 0.5}));
    EXPECT_EQ(trs.translate, (Vec3<double>{0, 0, 0}));
}

TEST(DecomposeTrsTest, ZeroScaleAxisHasZeroShear) {
    const TrsQuat trs = decomposeTrs(scale({2, 0, 3}) * translate({1, 1, 1}), 0);
    EXPECT_EQ(trs.scale, (Vec3<double>{2, 0, 3}));
    // The y row is zero, so there is no direction to measure a shear against; the result must be
    // 0, not NaN.
    EXPECT_EQ(trs.shear, (Vec3<double>{0, 0, 0}));
    EXPECT_TRUE(near(trs.translate, Vec3<double>{1, 1, 1}, 0));
}

}  // namespace
}  // namespace zv::math
