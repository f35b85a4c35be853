// The viewport's curve evaluator against curves with known points.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "viewport/spline_samples.h"

using namespace zorvan3DView;

namespace {

struct Control {
    double x, y, w;
    double grey = 0.0;
};

splines::Record recordOf(const Control& c) {
    return {{c.w * c.x, c.w * c.y, 0.0, c.w * c.grey, c.w * c.grey, c.w * c.grey, c.w, c.w}};
}

// The point at x of the curve of these control vertices, order k and knots u.
splines::Record pointAt(const std::vector<Control>& controls, int k, const std::vector<double>& u, double x) {
    const int n = static_cast<int>(controls.size());
    const int l = splines::spanAt(u.data(), n, k, x);
    splines::Record records[splines::kMaxOrder];
    for (int i = 0; i < k; ++i) {
        records[i] = recordOf(controls[static_cast<size_t>(l - k + 1 + i)]);
    }
    return splines::evaluate(u.data(), k, l, x, records);
}

TEST(SplineSamples, PointsOfKnownCurves) {
    const double h = std::sqrt(0.5);
    struct Case {
        const char* name;
        std::vector<Control> controls;
        int order;
        std::vector<double> knots;
        double x;
        double px, py;
    };
    const Case cases[] = {
        {"cubic Bezier halfway",
         {{0, 0, 1}, {1, 2, 1}, {3, 2, 1}, {4, 0, 1}},
         4,
         {0, 0, 0, 0, 1, 1, 1, 1},
         0.5,
         2.0,
         1.5},
        {"cubic Bezier at its end",
         {{0, 0, 1}, {1, 2, 1}, {3, 2, 1}, {4, 0, 1}},
         4,
         {0, 0, 0, 0, 1, 1, 1, 1},
         1.0,
         4.0,
         0.0},
        // The weights 1, 0.5 sqrt 2, 1 make a quarter of the unit circle.
        {"rational quarter circle", {{1, 0, 1}, {1, 1, h}, {0, 1, 1}}, 3, {0, 0, 0, 1, 1, 1}, 0.5, h, h},
        // The middle of a uniform cubic span weighs its vertices 1, 23, 23, 1 (in 48ths).
        {"uniform cubic",
         {{0, 0, 1}, {48, 0, 1}, {0, 48, 1}, {0, 0, 1}},
         4,
         {0, 1, 2, 3, 4, 5, 6, 7},
         3.5,
         23.0,
         23.0},
        // All weights 0: nothing to divide by, the weighted sum stays.
        {"no weight", {{1, 1, 0}, {2, 2, 0}}, 2, {0, 0, 1, 1}, 0.5, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const splines::Record p = pointAt(c.controls, c.order, c.knots, c.x);
        EXPECT_NEAR(p.v[0], c.px, 1e-12) << c.name;
        EXPECT_NEAR(p.v[1], c.py, 1e-12) << c.name;
    }
}

TEST(SplineSamples, ColoursBlendLikePositions) {
    // A linear curve from black to white, its middle vertex weighted 3.
    const std::vector<Control> controls = {{0, 0, 1, 0.0}, {1, 0, 3, 0.5}, {2, 0, 1, 1.0}};
    const splines::Record p = pointAt(controls, 2, {0, 0, 1, 2, 2}, 0.5);
    // Basis 0.5 and 0.5, weighted 0.5 and 1.5: three quarters of the way to the middle vertex.
    EXPECT_NEAR(p.v[0], 0.75, 1e-12);
    EXPECT_NEAR(p.v[3], 0.375, 1e-12);
    EXPECT_NEAR(p.v[6], 1.0, 1e-12);  // alpha 1 everywhere stays 1
}

TEST(SplineSamples, SpansSkipEmptyOnesAndTheEndUsesTheLast) {
    // Order 3, five vertices, a double inner knot: spans 2 and 4 are real, span 3 is empty.
    const std::vector<double> u = {0, 0, 0, 1, 1, 2, 2, 2};
    struct Case {
        double x;
        int span;
    };
    for (const Case& c : {Case{0.0, 2}, Case{0.999, 2}, Case{1.0, 4}, Case{1.5, 4}, Case{2.0, 4}}) {
        EXPECT_EQ(splines::spanAt(u.data(), 5, 3, c.x), c.span) << c.x;
    }
    // The end of a curve whose last span is empty steps back to the last real one.
    const std::vector<double> ends = {0, 0, 1, 2, 2, 2};
    EXPECT_EQ(splines::spanAt(ends.data(), 4, 2, 2.0), 2);
}

TEST(SplineSamples, ParametersAndGeneratedKnots) {
    std::vector<double> params;
    const std::vector<double> u = {0, 0, 0, 1, 1, 3, 3, 3};
    splines::sampleParameters(u.data(), 5, 3, params);
    ASSERT_EQ(params.size(), 2u * splines::kSamplesPerSpan + 1);
    EXPECT_EQ(params[1], 1.0 / 32.0);
    EXPECT_EQ(params[32], 1.0);
    EXPECT_EQ(params[33], 1.0 + 2.0 / 32.0);
    EXPECT_EQ(params.back(), 3.0);
    // Seven cubic vertices: two segments; two vertices of order 4: one segment of a short curve.
    EXPECT_EQ(splines::bezierKnots({7, 2}, {4, 4}),
              (std::vector<float>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 0, 0, 0, 0, 1, 1, 1, 1}));
}

}  // namespace
