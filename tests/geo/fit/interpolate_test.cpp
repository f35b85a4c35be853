/*
 * Checks the open, closed and natural cubic interpolants and the local cubic pieces, first against
 * knots and control points worked out by hand, then by evaluation. For evaluation the parameters
 * of the samples are found separately, with the same mode as the fit, and the spline at parameter
 * i has to return sample i. Closed results come without repeated control points, so they are
 * wrapped before being evaluated.
 */
#include "geo/fit/interpolate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geo/curve/spline_test_support.h"
#include "geo/fit/fit_test_support.h"
#include "geo/fit/local_cubic.h"
#include "geo/fit/parameters.h"

namespace zv::geo::fit {
namespace {

using fit_test::samples;
using fit_test::vec;

void expectNearInterpolated(const std::vector<double>& got, const std::vector<double>& want,
                            double eps = 1e-12) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i], want[i], eps) << "at " << i;
    }
}

// Largest gap in a single component, not a distance. t[i] has to be the parameter the fit gave to
// sample i, or even an exact interpolant would show a gap.
double worstInterpolatedError(const Data& data, const curve::Spline& s, const TrackedVector<double>& t) {
    double worst = 0.0;
    for (int64_t i = 0; i < data.count; ++i) {
        const std::vector<double> p = curve_test::evalSpline(s, t[i]);
        for (int32_t c = 0; c < data.dimension; ++c) {
            worst = std::max(worst, std::fabs(p[c] - data.values[i * data.dimension + c]));
        }
    }
    return worst;
}

TEST(GlobalOpen, WorkedCases) {
    curve::Spline s;
    // Two samples cannot fix a cubic, yet order 4 is kept: the line comes back with inner control
    // points at its thirds, (1, 2, 3) and (2, 4, 6).
    ASSERT_TRUE(globalOpen(samples({{0, 0, 0}, {3, 6, 9}}), 4, 1, s));
    EXPECT_EQ(s.order, 4);
    EXPECT_EQ(vec(s.knots), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    expectNearInterpolated(vec(s.values), {0, 0, 0, 1, 2, 3, 2, 4, 6, 3, 6, 9});

    ASSERT_TRUE(globalOpen(samples({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}), 4, 1, s));
    EXPECT_EQ(vec(s.knots), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(s.values[i * 3], i, 1e-12);
    }

    const Data five = samples({{0, 0, 0}, {1, 1, 0}, {3, 1, 0}, {4, 3, 0}, {6, 3, 1}});
    TrackedVector<double> t;
    openParams(five, 1, t);
    // Five samples at order 3 need 5 + 3 = 8 knots: three at each end and two inside, each the
    // mean of two neighbouring inner parameters.
    ASSERT_TRUE(globalOpen(five, 3, 1, s));
    expectNearInterpolated(vec(s.knots), {0, 0, 0, (t[1] + t[2]) / 2, (t[2] + t[3]) / 2, 1, 1, 1}, 1e-15);
}

TEST(GlobalClosed, KnotVectors) {
    struct Case {
        std::vector<std::vector<double>> pts;
        int32_t order;
        std::vector<double> knots;
    };
    std::vector<double> fifteenths = {-2, -2, -1, 0, 1, 3, 6, 10, 14, 18, 26, 26};
    for (double& v : fifteenths) {
        v /= 15.0;
    }
    // Intervals 1, 2, 3, 4 and 5 (the last back to the first sample).
    const double z = std::sqrt(1.0 - 1.0 / 144.0) * 3.0;
    const std::vector<std::vector<double>> five = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1.25, 2, z}, {3, 4, 0}};
    // Each vector has n + 2 * order - 1 knots: 4 + 7 = 11, 5 + 7 = 12 and 3 + 3 = 6. The parameter
    // 0 of the first sample sits at index order - 1.
    const std::vector<Case> cases = {
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
         4,
         {-0.5, -0.5, -0.25, 0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.5}},
        {five, 4, fifteenths},
        {{{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, 2, {0, 0, 1.0 / 6, 0.5, 2.0 / 3, 2.0 / 3}},
    };
    for (const Case& c : cases) {
        const Data d = samples(c.pts);
        TrackedVector<double> iv;
        intervals(d, true, 1, iv);
        TrackedVector<double> knots;
        TrackedVector<double> values;
        ASSERT_TRUE(globalClosed(d, c.order, 1, knots, values)) << c.order;
        expectNearInterpolated(vec(knots), c.knots, 1e-14);
        EXPECT_EQ(static_cast<int64_t>(values.size()), d.count * 3);
    }
}

TEST(NaturalCubic, WorkedCases) {
    curve::Spline s;
    ASSERT_TRUE(naturalCubic(samples({{0, 0, 0}, {3, 6, 9}}), 1, s));
    EXPECT_EQ(vec(s.knots), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    expectNearInterpolated(vec(s.values), {0, 0, 0, 1, 2, 3, 2, 4, 6, 3, 6, 9});

    const Data three = samples({{0, 0, 0}, {1, 2, 0}, {3, 2, 1}});
    TrackedVector<double> t;
    openParams(three, 1, t);
    ASSERT_TRUE(naturalCubic(three, 1, s));
    EXPECT_EQ(vec(s.knots), (std::vector<double>{0, 0, 0, 0, t[1], 1, 1, 1, 1}));
    // One interior knot makes 9 knots, so 9 - 4 = 5 control points of three components, two more
    // than there are samples; the end conditions settle those two.
    EXPECT_EQ(s.values.size(), 15u);
    EXPECT_LT(worstInterpolatedError(three, s, t), 1e-12);

    // The repeated sample has chord length 0, so two parameters coincide; the solver has to refuse
    // instead of dividing by an empty interval.
    EXPECT_FALSE(naturalCubic(samples({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}}), 1, s));
}

TEST(Interpolation, PassesThroughEverySample) {
    for (int32_t dim : {3, 5}) {
        for (int64_t n : {2, 3, 7, 40, 300}) {
            const Data open = fit_test::wave(n, dim, false);
            for (int32_t mode : {0, 1, 2}) {
                TrackedVector<double> t;
                openParams(open, mode, t);
                // Orders beyond the sample count are included: two samples at order 11 still have
                // to give a spline of order 11.
                for (int32_t order = 2; order <= 11; ++order) {
                    curve::Spline s;
                    ASSERT_TRUE(globalOpen(open, order, mode, s)) << n << " " << order;
                    EXPECT_EQ(s.order, order);
                    EXPECT_LT(worstInterpolatedError(open, s, t), 1e-9) << n << " " << order << " " << mode;
                }
                curve::Spline nat;
                ASSERT_TRUE(naturalCubic(open, mode, nat));
                EXPECT_LT(worstInterpolatedError(open, nat, t), 1e-9) << n;
            }
            if (n < 3) {
                continue;
            }
            const Data closed = fit_test::wave(n, dim, true);
            for (int32_t order = 2; order <= 8; ++order) {
                if (order % 2 == 1 && n % 2 == 0) {
                    continue;  // even degree at the knots of an even count: singular
                }
                TrackedVector<double> knots;
                TrackedVector<double> values;
                ASSERT_TRUE(globalClosed(closed, order, 1, knots, values)) << n << " " << order;
                curve::Spline s = fit_test::spline(order, dim, knots, values);
                // The knots call for n + order - 1 control points but only n come back, so the
                // first order - 1 are appended again. The modulo matters when that exceeds n: n =
                // 3 at order 8 appends seven, going round more than twice. Reading from values,
                // not s.values, keeps the iterators valid while s.values grows.
                for (int64_t j = 0; j < order - 1; ++j) {
                    const auto from = values.begin() + (j % n) * dim;
                    s.values.insert(s.values.end(), from, from + dim);
                }
                // The sample parameters are themselves knots here, n of them from index order - 1
                // on, where the domain starts.
                TrackedVector<double> t(knots.begin() + order - 1, knots.begin() + order - 1 + n);
                EXPECT_LT(worstInterpolatedError(closed, s, t), 1e-9) << n << " " << order;
            }
        }
    }
}

TEST(LocalCubic, StraightLine) {
    LocalCurve c;
    localCubic(samples({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), false, false, c);
    EXPECT_EQ(c.segments, 2);
    expectNearInterpolated(vec(c.speeds), {1, 1});
    std::vector<double> x;
    // Two cubic pieces share their joint, which makes 3 * 2 + 1 = 7 points, spaced by a third of
    // the speed.
    for (int i = 0; i < 7; ++i) {
        x.push_back(c.points[i * 3]);
        EXPECT_EQ(c.points[i * 3 + 1], 0.0);
    }
    expectNearInterpolated(x, {0, 1.0 / 3, 2.0 / 3, 1, 4.0 / 3, 5.0 / 3, 2});
}

TEST(LocalCubic, CornersAndClosing) {
    const Data bend = samples({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}});
    LocalCurve sharp;
    localCubic(bend, false, true, sharp);
    EXPECT_EQ(std::vector<uint8_t>(sharp.corners.begin(), sharp.corners.end()),
              (std::vector<uint8_t>{0, 0, 1, 0, 0}));
    // Segment 1 leaves sample 1 and arrives at sample 2 along (1, 0, 0);
    // segment 2 leaves sample 2 along (0, 1, 0).
    EXPECT_NEAR(sharp.points[(3 * 1 + 2) * 3 + 1], 0.0, 1e-15);
    EXPECT_NEAR(sharp.points[(3 * 2 + 1) * 3 + 0], 2.0, 1e-15);

    LocalCurve smooth;
    localCubic(bend, false, false, smooth);
    EXPECT_EQ(smooth.corners[2], 0);
    // Piece k spans points 3k to 3k + 3, so index 5 is the last inner point before the joint at 6.
    // Dividing by the length leaves only the direction, which has to halve the right angle: (1, 1)
    // / sqrt(2).
    const double* before = &smooth.points[(3 * 1 + 2) * 3];
    const double* joint = &smooth.points[(3 * 2) * 3];
    const double dx = joint[0] - before[0];
    const double dy = joint[1] - before[1];
    EXPECT_NEAR(dx / std::hypot(dx, dy), std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(dy / std::hypot(dx, dy), std::sqrt(0.5), 1e-12);

    const Data triangle = samples({{0, 0, 0}, {2, 0, 0}, {1, 1.5, 0}});
    LocalCurve closed;
    localCubic(triangle, true, true, closed);
    EXPECT_EQ(closed.segments, 3);
    // The end of the closing piece is stored as well, hence 3 * 3 + 1 points and not 9.
    EXPECT_EQ(closed.points.size(), 10u * 3);
    EXPECT_NEAR(closed.speeds[2], std::hypot(1.0, 1.5), 1e-15);
    // Corners are asked for, yet samples 0 and 2 stay unmarked although the path turns by more
    // than 90 degrees at both.
    EXPECT_EQ(closed.corners[0], 0);
    EXPECT_EQ(closed.corners[2], 0);
}

}  // namespace
}  // namespace zv::geo::fit
