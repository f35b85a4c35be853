/*
 * Tests the 3x3 and 4x4 matrix types: identity and equality checks, products, inverses, conversion
 * between the sizes, and removal of scale through the polar rotation. Points are row vectors
 * multiplied from the left, so in a * b the factor a acts first and the translation sits in
 * elements 12 to 14. Many expected values depend on this layout. Singular input has a defined
 * result in each function tested with it, and those results are checked exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/math/mat3.h"
#include "core/math/mat4.h"
#include "core/math/xform.h"
#include "math_expect.h"

namespace zv::math {
namespace {

using testing::near;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A default Mat4 is the identity, so only elements 0, 5, 10 and 15 need setting.
Mat4 diag4(double a, double b, double c, double d) {
    Mat4 m;
    m.m[0] = a;
    m.m[5] = b;
    m.m[10] = c;
    m.m[15] = d;
    return m;
}

// A general matrix whose first pivot is zero, so elimination must swap rows.
Mat4 needsPivoting() {
    return Mat4{{0, 2, 1, 0, 3, -1, 0, 0, 1, 1, 4, 0, 5, -2, 7, 1}};
}

struct IdentityCase {
    const char* name;
    // Index of the one element that is overwritten in an identity matrix.
    int element;
    double value;
    double eps;
    bool expected;
};

class IsIdentityTest : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(IsIdentityTest, ComparesEachElementWithTolerance) {
    const IdentityCase& c = GetParam();
    Mat4 m;
    m.m[c.element] = c.value;
    EXPECT_EQ(m.isIdentity(c.eps), c.expected);
}

// The tolerance is inclusive: 0.1 passes with eps 0.1, and 0.75 on the diagonal is off by exactly
// 0.25. A NaN element passes even with eps 0, so the comparison has to be of the form difference >
// eps; turning it into !(difference <= eps) would change that row.
INSTANTIATE_TEST_SUITE_P(Tolerance, IsIdentityTest,
                         ::testing::Values(IdentityCase{"TranslationAtEps", 14, 0.1, 0.1, true},
                                           IdentityCase{"TranslationAboveEps", 14, 0.1, 0.0999, false},
                                           IdentityCase{"DiagonalOff", 5, 1.5, 0.4, false},
                                           IdentityCase{"DiagonalWithin", 10, 0.75, 0.25, true},
                                           IdentityCase{"NaNNeverDiffers", 3, kNaN, 0.0, true},
                                           IdentityCase{"NegativeOffDiagonal", 8, -1e-9, 1e-10, false},
                                           IdentityCase{"LastElement", 15, 2.0, 0.5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Mat4Test, DefaultIsIdentity) {
    const Mat4 m;
    for (int i = 0; i < 16; ++i) {
        // Multiples of 5 are the diagonal of a 4x4 array.
        EXPECT_EQ(m.m[i], i % 5 == 0 ? 1.0 : 0.0) << i;
    }
}

TEST(Mat4Test, EqualityIsElementwiseExact) {
    Mat4 a, b;
    // Zeros of opposite sign are equal and a NaN differs from itself, so comparing the raw bytes
    // would get both wrong.
    a.m[7] = 0.0;
    b.m[7] = -0.0;
    EXPECT_TRUE(a == b);
    b.m[3] = 1e-300;
    EXPECT_FALSE(a == b);
    Mat4 n;
    n.m[6] = kNaN;
    EXPECT_FALSE(n == n);
}

TEST(Mat4Test, ProductAppliesLeftFactorFirst) {
    const Mat4 a = needsPivoting();
    const Mat4 b = rotate({10, 20, 30}, kXyz) * translate({1, -2, 3}) * diag4(2, 3, 4, 1);
    const Vec3<double> p{0.5, -1.25, 2.0};
    EXPECT_TRUE(near(p * (a * b), (p * a) * b, 1e-12));

    // Translate then scale: the translation is scaled too.
    const Mat4 ts = translate({1, 2, 3}) * scale({2, 3, 4});
    // The origin moves to (1, 2, 3) and is then scaled to (1 * 2, 2 * 3, 3 * 4).
    EXPECT_TRUE(near(Vec3<double>{0, 0, 0} * ts, Vec3<double>{2, 6, 12}, 0));
    const Mat4 st = scale({2, 3, 4}) * translate({1, 2, 3});
    EXPECT_TRUE(near(Vec3<double>{0, 0, 0} * st, Vec3<double>{1, 2, 3}, 0));
}

TEST(Mat4Test, PointTransformUsesRowVectorLayout) {
    Mat4 m;
    for (int i = 0; i < 16; ++i) {
        // All elements differ, so reading a wrong index shows up in the sums. The fourth column is
        // not zero either: it would give w = 4 + 16 + 36 + 16 = 72, and the expected values show
        // that no division by w takes place.
        m.m[i] = i + 1;
    }
    const Vec3<double> p{1, 2, 3};
    // x' = x·e0 + y·e4 + z·e8 + e12 and so on.
    EXPECT_TRUE(near(
        p * m, Vec3<double>{1 + 2 * 5 + 3 * 9 + 13, 2 + 2 * 6 + 3 * 10 + 14, 3 + 2 * 7 + 3 * 11 + 15}, 0));
    const Vec3<float> pf{1, 2, 3};
    EXPECT_TRUE(near(pf * m, Vec3<float>{51, 58, 65}, 0));
}

struct InvertCase {
    const char* name;
    Mat4 input;
    bool singular;
};

class InvertedTest : public ::testing::TestWithParam<InvertCase> {};

TEST_P(InvertedTest, InvertsOrFallsBackToIdentity) {
    const InvertCase& c = GetParam();
    const Mat4 inv = inverted(c.input);
    if (c.singular) {
        // Identity doubles as the failure result, so the return value alone does not tell a
        // singular input from an identity one.
        EXPECT_TRUE(inv == Mat4{});
    } else {
        // Both orders are multiplied out, and with a tolerance, since elimination rounds.
        EXPECT_TRUE(near(c.input * inv, Mat4{}, 1e-12));
        EXPECT_TRUE(near(inv * c.input, Mat4{}, 1e-12));
    }
}

// RankThree has a second row that is twice its first. TinyPivot with 1e-301 counts as singular
// although its determinant is not zero. Projective has a filled fourth column, so an inverse that
// assumed a plain affine matrix would fail on it.
INSTANTIATE_TEST_SUITE_P(
    Cases, InvertedTest,
    ::testing::Values(InvertCase{"Zero", Mat4{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, true},
                      InvertCase{"TinyPivot", diag4(1e-301, 1, 1, 1), true},
                      InvertCase{"RankThree", Mat4{{1, 2, 3, 0, 2, 4, 6, 0, 0, 1, 1, 0, 0, 0, 0, 1}}, true},
                      InvertCase{"NeedsPivoting", needsPivoting(), false},
                      InvertCase{"Transform", rotate({30, -45, 60}, kZyx) * translate({4, 5, 6}), false},
                      InvertCase{"Projective", Mat4{{1, 0, 0, 0.5, 0, 2, 0, 0.25, 0, 0, 3, 0, 1, 1, 1, 1}},
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Mat4Test, InvertsSmallButRegularPivotExactly) {
    // 1e-299 lies on the regular side of the cut-off, unlike the 1e-301 above, and its reciprocal
    // 1e299 still fits in a double.
    const Mat4 inv = inverted(diag4(1e-299, 1, 1, 1));
    EXPECT_DOUBLE_EQ(inv.m[0], 1e299);
    EXPECT_EQ(inv.m[5], 1.0);
}

TEST(Mat4Test, Linear3RoundTrip) {
    Mat4 m;
    for (int i = 0; i < 16; ++i) {
        m.m[i] = i;
    }
    const Mat3<double> l = linear3(m);
    // Elements 3, 7 and 11 and the whole last row are dropped, so the way back restores the linear
    // part and fills the rest from the identity.
    EXPECT_TRUE(l == (Mat3<double>{{0, 1, 2, 4, 5, 6, 8, 9, 10}}));
    const Mat4 back = fromLinear3(l);
    EXPECT_TRUE(back == (Mat4{{0, 1, 2, 0, 4, 5, 6, 0, 8, 9, 10, 0, 0, 0, 0, 1}}));
}

TEST(Mat3Test, InverseByCofactors) {
    const Mat3<double> a{{2, -1, 0, 1, 3, 2, 0, 4, 5}};
    // Starts as true so that the call has to clear the flag. The singular test below starts from
    // false for the same reason.
    bool singular = true;
    const Mat3<double> inv = inverse(a, &singular);
    EXPECT_FALSE(singular);
    EXPECT_TRUE(near(a * inv, Mat3<double>{}, 1e-14));
    EXPECT_TRUE(near(inv * a, Mat3<double>{}, 1e-14));
    EXPECT_TRUE(near(inverse(a), inv, 0));
}

TEST(Mat3Test, SingularInverseIsZeroAndFlagged) {
    // The second row is twice the first, and with small integers the determinant comes out as
    // exactly 0.
    const Mat3<double> a{{1, 2, 3, 2, 4, 6, 7, 8, 9}};
    bool singular = false;
    EXPECT_TRUE(inverse(a, &singular) == Mat3<double>::zero());
    EXPECT_TRUE(singular);
    // The flag is optional: a null pointer must be accepted and the zero matrix still returned.
    EXPECT_TRUE(inverse(a, nullptr) == Mat3<double>::zero());
}

TEST(Mat3Test, PolarRotationRemovesStretch) {
    const Mat3<double> r = linear3(rotate({20, 35, -50}, kXyz));
    const Mat3<double> stretch{{2, 0.5, 0, 0.5, 3, 0.25, 0, 0.25, 1.5}};  // symmetric positive definite
    // The stretch is the left factor, so it acts first. A symmetric positive definite factor times
    // a rotation is a unique split, which is why r itself can be expected back.
    const Mat3<double> q = polarRotation(stretch * r);
    EXPECT_TRUE(near(q, r, 1e-12));
}

TEST(Mat3Test, PolarRotationKeepsMirror) {
    // The determinant is -2 * 2.92 - 0.3 * 0.3 = -5.93. The orthogonal factor keeps that sign, so
    // the result is a reflection with determinant -1 and not a rotation.
    const Mat3<double> a{{-2, 0.3, 0, 0.1, 1, 0.2, 0, 0.4, 3}};
    const Mat3<double> q = polarRotation(a);
    EXPECT_TRUE(near(q * transposed(q), Mat3<double>{}, 1e-12));
    EXPECT_NEAR(determinant(q), -1.0, 1e-12);
}

TEST(Mat3Test, PolarRotationHalvesSingularMatrix) {
    // The inverse transpose of a singular matrix is zero, so every step halves
    // it until the change falls below 1e-15 (2^-50 after fifty steps).
    const Mat3<double> q = polarRotation(Mat3<double>{{1, 0, 0, 0, 1, 0, 0, 0, 0}});
    // Step k lowers an entry by 2^-k. That is about 1.8e-15 at step 49 and 8.9e-16 at step 50, the
    // first change below the limit.
    EXPECT_EQ(q(0, 0), std::ldexp(1.0, -50));
    EXPECT_EQ(q(1, 1), std::ldexp(1.0, -50));
    EXPECT_EQ(q(2, 2), 0.0);
}

TEST(Mat4Test, WithoutScaleKeepsRotationAndTranslation) {
    const Mat4 r = rotate({-15, 70, 5}, kYzx);
    // The scale acts first and the translation last, so (7, 8, 9) reaches the matrix unscaled and
    // must come through unchanged.
    const Mat4 m = scale({2, 5, 0.5}) * r * translate({7, 8, 9});
    const Mat4 w = withoutScale(m);
    Mat4 expected = r;
    expected.m[12] = 7;
    expected.m[13] = 8;
    expected.m[14] = 9;
    EXPECT_TRUE(near(w, expected, 1e-12));
}

TEST(Mat4Test, WithoutScaleLeavesSingularPartUnchanged) {
    // The zero y scale makes the 3x3 part singular. The 0.5 in the fourth column shows that the
    // whole matrix is handed back as it was, not rebuilt from its parts.
    Mat4 m = scale({1, 0, 1}) * translate({1, 2, 3});
    m.m[3] = 0.5;
    EXPECT_TRUE(withoutScale(m) == m);
}

}  // namespace
}  // namespace zv::math
