/*
 * Tests the mean value weights of a point with respect to a polygon's corners. Known weights are
 * checked on the unit square, including points on its border, where the general formula breaks
 * down. Other tests check that the weights sum to 1, rebuild the point and follow the corner
 * order, and that empty or flat polygons are handled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/math/mean_value.h"
#include "math_expect.h"

namespace zv::math {
namespace {

// Runs counter-clockwise seen from the tip of kUp.
const std::vector<Vec3<double>> kSquareLoop{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const Vec3<double> kUp{0, 0, 1};

struct WeightsCase {
    const char* name;
    Vec3<double> p;
    // One weight per corner, in the order of kSquareLoop.
    std::vector<double> expected;
};

class MeanValueSquareTest : public ::testing::TestWithParam<WeightsCase> {};

TEST_P(MeanValueSquareTest, Weights) {
    const WeightsCase& c = GetParam();
    // The -1 start means that weights expected to be 0 must really be written.
    std::vector<double> w(4, -1.0);
    meanValueWeights(kSquareLoop.data(), 4, kUp, c.p, w.data());
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(w[i], c.expected[i], 1e-12) << "corner " << i;
    }
}

// On an edge only its two ends count: (0.25, 0) takes 0.75 of corner 0 and 0.25 of corner 1.
// OnLastEdge lies between corners 3 and 0, where the index wraps. OffPlane repeats OffCentre at
// height 3, since the offset along the normal must not matter.
INSTANTIATE_TEST_SUITE_P(
    UnitSquare, MeanValueSquareTest,
    ::testing::Values(WeightsCase{"Centre", {0.5, 0.5, 0}, {0.25, 0.25, 0.25, 0.25}},
                      WeightsCase{"OffCentre", {0.25, 0.5, 0}, {0.375, 0.125, 0.125, 0.375}},
                      WeightsCase{"OffPlane", {0.25, 0.5, 3}, {0.375, 0.125, 0.125, 0.375}},
                      WeightsCase{"OnFirstEdge", {0.25, 0, 0}, {0.75, 0.25, 0, 0}},
                      WeightsCase{"OnLastEdge", {0, 0.75, 0}, {0.25, 0, 0, 0.75}},
                      WeightsCase{"OnCorner", {1, 1, 0}, {0, 0, 1, 0}},
                      WeightsCase{"OnFirstCorner", {0, 0, 0}, {1, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeanValueWeightsTest, ReversedWindingReversesWeights) {
    const std::vector<Vec3<double>> reversed(kSquareLoop.rbegin(), kSquareLoop.rend());
    std::vector<double> a(4), b(4);
    const Vec3<double> p{0.3, 0.8, 0};
    meanValueWeights(kSquareLoop.data(), 4, kUp, p, a.data());
    meanValueWeights(reversed.data(), 4, kUp, p, b.data());
    for (int i = 0; i < 4; ++i) {
        // Corner i of the loop is corner 3 - i of the reversed one.
        EXPECT_NEAR(a[i], b[3 - i], 1e-14);
    }
}

TEST(MeanValueWeightsTest, ReproducesPointInConvexPolygon) {
    const std::vector<Vec3<double>> poly{{0, 0, 0}, {2, -0.5, 0}, {3, 1, 0}, {1.5, 2.5, 0}, {-0.5, 1.5, 0}};
    for (const Vec3<double>& p :
         {Vec3<double>{1, 1, 0}, Vec3<double>{0.2, 0.3, 0}, Vec3<double>{2.5, 1, 0}}) {
        std::vector<double> w(poly.size());
        meanValueWeights(poly.data(), static_cast<int>(poly.size()), kUp, p, w.data());
        Vec3<double> sum;
        double total = 0;
        for (size_t i = 0; i < poly.size(); ++i) {
            // Strictly positive weights are expected because these points lie inside a convex
            // polygon.
            EXPECT_GT(w[i], 0.0);
            sum += poly[i] * w[i];
            total += w[i];
        }
        EXPECT_NEAR(total, 1.0, 1e-12);
        EXPECT_TRUE(testing::near(sum, p, 1e-12));
    }
}

TEST(MeanValueWeightsTest, DegenerateInput) {
    double untouched = 42;
    // With no corners nothing may be written, not even the first output.
    meanValueWeights(kSquareLoop.data(), 0, kUp, {0.5, 0.5, 0}, &untouched);
    EXPECT_EQ(untouched, 42);

    // The corners lie on one line, so the polygon has no area, and the point is off that line.
    // Equal weights are the fallback.
    const std::vector<Vec3<double>> line{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}};
    std::vector<double> w(3);
    meanValueWeights(line.data(), 3, kUp, {0, 1, 0}, w.data());
    for (double x : w) {
        EXPECT_DOUBLE_EQ(x, 1.0 / 3);
    }
}

}  // namespace
}  // namespace zv::math
