/*
 * Tests the closest-point queries for a segment and a triangle. The parameterised suites compare
 * results with hand-worked values, one table row per test, and take the test's suffix from the
 * row's name. The triangle query reports its answer as three corner weights, so the later tests
 * rebuild the point as a weighted sum of the corners before they judge it. A general triangle is
 * also compared against a grid of sampled points, which needs no worked answer.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/math/closest.h"
#include "math_expect.h"

namespace zv::math {
namespace {

using testing::near;

struct SegmentCase {
    // Becomes part of the test name, so it must be unique in its table and hold only letters,
    // digits or underscores.
    const char* name;
    Vec3<double> p, a, b;
    // Expected fraction of the way from a (0) to b (1).
    double t;
};

class ClosestOnSegmentTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(ClosestOnSegmentTest, ClampedParameter) {
    const SegmentCase& c = GetParam();
    EXPECT_DOUBLE_EQ(closestOnSegment(c.p, c.a, c.b), c.t);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosestOnSegmentTest,
                         ::testing::Values(SegmentCase{"Inside", {0.5, 1, 0}, {0, 0, 0}, {2, 0, 0}, 0.25},
                                           SegmentCase{"BeforeStart", {-1, 1, 0}, {0, 0, 0}, {2, 0, 0}, 0.0},
                                           SegmentCase{"PastEnd", {3, 1, 0}, {0, 0, 0}, {2, 0, 0}, 1.0},
                                           SegmentCase{"ZeroLength", {3, 1, 0}, {1, 1, 1}, {1, 1, 1}, 0.0},
                                           SegmentCase{"Reversed", {0.5, 7, -3}, {2, 0, 0}, {0, 0, 0}, 0.75}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TriangleCase {
    const char* name;
    Vec3<double> p;
    // Expected weights of corners a, b and c, in x, y and z.
    Vec3<double> weights;
};

class ClosestOnTriangleTest : public ::testing::TestWithParam<TriangleCase> {};

// Triangle a = origin, b = x, c = y: one case per region.
TEST_P(ClosestOnTriangleTest, RegionWeights) {
    const TriangleCase& c = GetParam();
    Vec3<double> w;
    closestOnTriangle(c.p, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, w.x, w.y, w.z);
    EXPECT_TRUE(near(w, c.weights, 1e-15));
}

// Weights on an edge interpolate its two ends: EdgeAC projects to y = 0.25, giving 0.75 of a and
// 0.25 of c. Face lies 5 above the plane, and its height must not affect the weights.
INSTANTIATE_TEST_SUITE_P(Regions, ClosestOnTriangleTest,
                         ::testing::Values(TriangleCase{"CornerA", {-1, -1, 0}, {1, 0, 0}},
                                           TriangleCase{"CornerB", {2, -0.5, 1}, {0, 1, 0}},
                                           TriangleCase{"CornerC", {-0.5, 2, -1}, {0, 0, 1}},
                                           TriangleCase{"EdgeAB", {0.5, -1, 0}, {0.5, 0.5, 0}},
                                           TriangleCase{"EdgeAC", {-1, 0.25, 0}, {0.75, 0, 0.25}},
                                           TriangleCase{"EdgeBC", {1, 1, 0}, {0, 0.5, 0.5}},
                                           TriangleCase{"Face", {0.25, 0.25, 5}, {0.5, 0.25, 0.25}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClosestOnTriangleTest, NoSampledPointIsCloser) {
    const Vec3<double> a{0.2, -0.3, 1.0}, b{2.0, 0.5, -0.4}, c{-0.7, 1.8, 0.6};
    for (const Vec3<double>& p : {Vec3<double>{0.5, 0.5, 0.5}, Vec3<double>{3, 3, 3}, Vec3<double>{-2, 0, 1},
                                  Vec3<double>{1, -2, 0}, Vec3<double>{0.4, 0.6, -2}}) {
        double u, v, w;
        closestOnTriangle(p, a, b, c, u, v, w);
        EXPECT_NEAR(u + v + w, 1.0, 1e-12);
        EXPECT_GE(u, -1e-12);
        EXPECT_GE(v, -1e-12);
        EXPECT_GE(w, -1e-12);
        const double d = lengthSquared(a * u + b * v + c * w - p);
        // Walks 51 * 52 / 2 = 1326 weight triples that are non-negative and sum to 1, so each
        // sample lies in the triangle. ASSERT stops at the first closer sample instead of
        // reporting hundreds.
        for (int i = 0; i <= 50; ++i) {
            for (int j = 0; i + j <= 50; ++j) {
                const double s = i / 50.0, t = j / 50.0;
                ASSERT_LE(d, lengthSquared(a * (1 - s - t) + b * s + c * t - p) + 1e-12);
            }
        }
    }
}

TEST(ClosestOnTriangleTest, DegenerateTriangles) {
    // Starting at -1 makes an output that the call leaves unwritten fail the check.
    double u = -1, v = -1, w = -1;
    closestOnTriangle({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, u, v, w);
    EXPECT_TRUE(near(Vec3<double>{u, v, w}, Vec3<double>{1, 0, 0}, 0));
    closestOnTriangle({5, 5, 5}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, u, v, w);
    EXPECT_TRUE(near(Vec3<double>{u, v, w}, Vec3<double>{1, 0, 0}, 0));
    // Collinear corners: the closest point still lies on the segment.
    closestOnTriangle({1, 1, 0}, {0, 0, 0}, {2, 0, 0}, {4, 0, 0}, u, v, w);
    EXPECT_NEAR(u + v + w, 1.0, 1e-15);
    // Only the point is compared because the weights are not unique here: (0.5, 0.5, 0) and (0.75,
    // 0, 0.25) both give x = 1.
    EXPECT_TRUE(near(Vec3<double>{0, 0, 0} * u + Vec3<double>{2, 0, 0} * v + Vec3<double>{4, 0, 0} * w,
                     Vec3<double>{1, 0, 0}, 1e-12));
}

}  // namespace
}  // namespace zv::math
