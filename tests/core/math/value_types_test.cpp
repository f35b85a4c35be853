/*
 * Pins down the basic behaviour of the small value types: vector arithmetic, bounding boxes that
 * grow by points or by other boxes, and an affine float transform. The box tests build on the NaN
 * rule that the minimum and maximum tests check first. Inputs are mostly exactly representable
 * numbers, so many checks use plain equality, and a tolerance appears where a root or division may
 * round.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/math/affine3f.h"
#include "core/math/bbox3.h"
#include "core/math/vec3.h"
#include "math_expect.h"

namespace zv::math {
namespace {

using testing::near;

TEST(Vec3Test, Arithmetic) {
    const Vec3<double> a{1, 2, 3}, b{-4, 5, 0.5};
    EXPECT_EQ(a + b, (Vec3<double>{-3, 7, 3.5}));
    EXPECT_EQ(a - b, (Vec3<double>{5, -3, 2.5}));
    EXPECT_EQ(dot(a, b), -4 + 10 + 1.5);
    // Works out to (-14, -12.5, 13), with no rounding on the way.
    EXPECT_EQ(cross(a, b), (Vec3<double>{2 * 0.5 - 3 * 5, 3 * -4 - 1 * 0.5, 1 * 5 - 2 * -4}));
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[2], 3);
    // 9 + 16 + 144 = 169, whose root is 13.
    EXPECT_DOUBLE_EQ(length(Vec3<double>{3, 4, 12}), 13);
    EXPECT_TRUE(near(normalized(Vec3<double>{0, 3, 4}), Vec3<double>{0, 0.6, 0.8}, 1e-15));
    // A zero vector stays zero instead of becoming NaN through a division by its length.
    EXPECT_EQ(normalized(Vec3<float>{}), (Vec3<float>{}));
}

TEST(Vec3Test, ComponentwiseMinimumAndMaximum) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vec3<float> a, b, lo, hi;
    };
    // In the last row the NaN stands in the second argument and the first one wins. The reverse
    // placement is not covered.
    const Case cases[] = {
        {{1, -2, 3}, {0, 5, 3}, {0, -2, 3}, {1, 5, 3}},
        {{-0.5f, 4, -7}, {-1, 4, 2}, {-1, 4, -7}, {-0.5f, 4, 2}},
        {{2, 2, 2}, {nan, nan, nan}, {2, 2, 2}, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(minimum(c.a, c.b), c.lo);
        EXPECT_EQ(maximum(c.a, c.b), c.hi);
    }
    EXPECT_EQ(minimum(Vec3<double>{1, 2, 3}, Vec3<double>{3, 2, 1}), (Vec3<double>{1, 2, 1}));
    EXPECT_EQ(maximum(Vec3<double>{1, 2, 3}, Vec3<double>{3, 2, 1}), (Vec3<double>{3, 2, 3}));
}

TEST(BBox3Test, DefaultIsEmpty) {
    const BBox3<float> b;
    const float inf = std::numeric_limits<float>::infinity();
    // The inverted infinities make the first extend() set both corners without a special case.
    EXPECT_EQ(b.min, (Vec3<float>{inf, inf, inf}));
    EXPECT_EQ(b.max, (Vec3<float>{-inf, -inf, -inf}));
}

TEST(BBox3Test, ExtendIgnoresNaN) {
    BBox3<float> b;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN drops out for its own axis alone: this point still supplies y = 1 and z = 2.
    b.extend({nan, 1, 2});
    b.extend({3, nan, -1});
    b.extend({-2, 5, nan});
    EXPECT_EQ(b.min, (Vec3<float>{-2, 1, -1}));
    EXPECT_EQ(b.max, (Vec3<float>{3, 5, 2}));
}

TEST(BBox3Test, MergeTakesOuterCorners) {
    BBox3<double> a, b, empty;
    a.extend({0, 0, 0});
    a.extend({1, 2, 3});
    b.extend({-1, 1, 4});
    BBox3<double> m = a;
    m.merge(b);
    EXPECT_EQ(m.min, (Vec3<double>{-1, 0, 0}));
    EXPECT_EQ(m.max, (Vec3<double>{1, 2, 4}));
    // Merging an empty box compares against +inf for min and -inf for max, so nothing moves.
    m.merge(empty);
    EXPECT_EQ(m.min, (Vec3<double>{-1, 0, 0}));
    EXPECT_EQ(m.max, (Vec3<double>{1, 2, 4}));
}

TEST(Affine3fTest, FromColumnsStoresRowByRow) {
    const Affine3f a = Affine3f::fromColumns({1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12});
    // The first stored row takes the x of each column: 1, 4, 7. The last three numbers are the
    // translation.
    const float expected[12] = {1, 4, 7, 2, 5, 8, 3, 6, 9, 10, 11, 12};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(a.linear[i], expected[i]) << i;
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.translation[i], expected[9 + i]) << i;
    }
    // x·column0 + y·column1 + z·column2 + t
    EXPECT_EQ(a.apply({1, 0, 0}), (Vec3<float>{11, 13, 15}));
    // The result is again (11, 13, 15), since 2 * column1 - column2 equals column0.
    EXPECT_EQ(a.apply({0, 2, -1}), (Vec3<float>{10 + 8 - 7, 11 + 10 - 8, 12 + 12 - 9}));
}

TEST(Affine3fTest, IsIdentityIsExact) {
    EXPECT_TRUE(Affine3f{}.isIdentity());
    // Negative zero compares equal to zero, so it still counts as identity.
    EXPECT_TRUE(Affine3f::fromColumns({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, -0.0f, 0}).isIdentity());
    EXPECT_FALSE(Affine3f::fromColumns({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1e-30f}).isIdentity());
    EXPECT_FALSE(Affine3f::fromColumns({1, 1e-7f, 0}, {0, 1, 0}, {0, 0, 1}, {}).isIdentity());
}

}  // namespace
}  // namespace zv::math
