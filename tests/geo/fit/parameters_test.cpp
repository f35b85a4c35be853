/*
 * Checks the values the fits are built on: the parameters given to samples, the raw intervals
 * between them, and the basis and order elevation of a spline. Expected numbers come from short
 * point sets whose distances are easy to follow.
 */
#include "geo/fit/parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geo/curve/spline_edit.h"
#include "geo/fit/fit_test_support.h"
#include "geo/fit/spline_basis.h"

namespace zv::geo::fit {
namespace {

using fit_test::samples;
using fit_test::vec;

TEST(OpenParams, Modes) {
    struct Case {
        std::vector<std::vector<double>> pts;
        int32_t mode;
        std::vector<double> want;
    };
    const std::vector<std::vector<double>> line = {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}};
    const std::vector<std::vector<double>> same = {{2, 1, 0}, {2, 1, 0}, {2, 1, 0}};
    // On steps of 1 and 2, mode 1 divides by length (1/3), mode 0 ignores it (1/2) and mode 2
    // takes square roots, 1 / (1 + sqrt(2)). Mode 7 acts as mode 1. Coincident points have no
    // length to divide by and fall back to even spacing.
    const std::vector<Case> cases = {
        {line, 1, {0, 1.0 / 3.0, 1}}, {line, 0, {0, 0.5, 1}}, {line, 2, {0, 1 / (1 + std::sqrt(2.0)), 1}},
        {line, 7, {0, 1.0 / 3.0, 1}}, {same, 0, {0, 0.5, 1}}, {same, 1, {0, 0.5, 1}},
        {same, 2, {0, 0.5, 1}},       {{{4, 4, 4}}, 1, {0}},
    };
    for (const Case& c : cases) {
        TrackedVector<double> t;
        openParams(samples(c.pts), c.mode, t);
        ASSERT_EQ(t.size(), c.want.size());
        for (std::size_t i = 0; i < t.size(); ++i) {
            EXPECT_NEAR(t[i], c.want[i], 1e-15) << c.mode << " " << i;
        }
        // Compared exactly: the last parameter has to be 1 itself, not a sum that rounds near it.
        EXPECT_EQ(t.back(), c.want.back());
    }
}

TEST(Intervals, ClosedSquare) {
    const Data square = samples({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    TrackedVector<double> iv;
    intervals(square, true, 1, iv);
    EXPECT_EQ(vec(iv), (std::vector<double>{1, 1, 1, 1}));
    // Open drops the interval back to the first sample. Reusing iv also shows that old contents
    // are replaced.
    intervals(square, false, 1, iv);
    EXPECT_EQ(vec(iv), (std::vector<double>{1, 1, 1}));
}

TEST(SplineBasis, BasisCollocationAndElevation) {
    curve::Spline s = fit_test::spline(3, 1, {0, 0, 0, 0.5, 1, 1, 1}, {0, 1, 2, 3});
    const curve::Basis b = basisOf(s);
    EXPECT_EQ(b.kind, 1);
    EXPECT_EQ(b.order, 3);
    EXPECT_EQ(b.count, 4);
    EXPECT_EQ(b.vertexCount, 4);
    EXPECT_EQ(b.firstVertex, 0);
    EXPECT_FALSE(b.closed);
    EXPECT_EQ(vec(b.knots), vec(s.knots));
    double N[3];
    // 0.75 lies in the span from 0.5 to 1, where functions 1, 2 and 3 are nonzero (0.125, 0.625
    // and 0.25); the result is the index of the first.
    EXPECT_EQ(collocate(b, 0.75, N), 1);
    EXPECT_NEAR(N[0] + N[1] + N[2], 1.0, 1e-15);

    // A target at or below the current order changes nothing; asking for 2 must not lower the
    // spline.
    for (int32_t order : {2, 3}) {
        curve::Spline same = s;
        elevateTo(same, order);
        EXPECT_EQ(same.order, 3);
        EXPECT_EQ(vec(same.values), vec(s.values));
    }
    elevateTo(s, 5);
    EXPECT_EQ(s.order, 5);
}

}  // namespace
}  // namespace zv::geo::fit
