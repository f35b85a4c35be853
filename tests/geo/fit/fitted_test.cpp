#include "geo/fit/fitted.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/cook_stop_work.h"
#include "geo/curve/spline_test_support.h"
#include "geo/fit/approximate.h"
#include "geo/fit/fit_test_support.h"
#include "geo/fit/interpolate.h"
#include "geo/fit/parameters.h"
#include "support/stop_requests.h"

namespace zv::geo::fit {
namespace {

using fit_test::samples;
using fit_test::vec;

void expectNear(const std::vector<double>& got, const std::vector<double>& want, double eps = 1e-12) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i], want[i], eps) << "at " << i;
    }
}

std::vector<double> xs(const TrackedVector<double>& values, int32_t dim) {
    std::vector<double> out;
    for (std::size_t i = 0; i < values.size(); i += static_cast<std::size_t>(dim)) {
        out.push_back(values[i]);
    }
    return out;
}

double worstError(const Data& data, const curve::Spline& s, const TrackedVector<double>& t) {
    double worst = 0.0;
    for (int64_t i = 0; i < data.count; ++i) {
        const std::vector<double> p = curve_test::evalSpline(s, t[i]);
        worst = std::max(worst, std::hypot(p[0] - data.values[i * data.dimension],
                                           p[1] - data.values[i * data.dimension + 1],
                                           p[2] - data.values[i * data.dimension + 2]));
    }
    return worst;
}

TEST(LeastSquares, WorkedCases) {
    const Data line = samples({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    const TrackedVector<double> t = {0, 1.0 / 3, 2.0 / 3, 1};
    const TrackedVector<double> none;
    curve::Spline s;
    ASSERT_TRUE(leastSquares(line, t, 2, none, 0.5, s));
    expectNear(vec(s.values), {0, 0, 0, 3, 0, 0});
    for (double smooth : {0.0, 2.0}) {
        ASSERT_TRUE(leastSquares(line, t, 4, none, smooth, s));
        expectNear(xs(s.values, 3), {0, 1, 2, 3});
    }
}

TEST(Approximate, StraightLinesNeedOneFit) {
    for (const auto& pts : std::vector<std::vector<std::vector<double>>>{
             {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}, {5, 5, 0}},
             {{0, 0, 0}, {0.5, 0, 0}, {2, 0, 0}, {2.2, 0, 0}, {5, 0, 0}, {9, 0, 0}, {10, 0, 0}}}) {
        curve::Spline s;
        ASSERT_TRUE(approximate(samples(pts), 4, 1e-9, 0.3, s));
        EXPECT_EQ(s.knots.size(), 8u);
    }
}

TEST(Approximate, MeetsTheToleranceOnSmoothSamples) {
    // The refinement only places knots strictly between knots, so it can
    // stall above a tolerance when the worst samples sit on knots; these
    // smooth samples converge.
    const Data d = fit_test::wave(50, 4, false);
    TrackedVector<double> t;
    openParams(d, 1, t);
    for (double tol : {1e-2, 1e-3}) {
        for (int32_t order : {3, 4, 6, 8}) {
            curve::Spline s;
            ASSERT_TRUE(approximate(d, order, tol, 0.0, s));
            EXPECT_EQ(s.order, order);
            EXPECT_LE(worstError(d, s, t), tol) << tol << " " << order;
            EXPECT_LT(static_cast<int64_t>(s.knots.size()) - order, d.count);
        }
    }
}

// One refinement pass by hand: the knots approximate adds after its first
// fit lie at samples beyond the tolerance, one per interval at most.
TEST(Approximate, AddsKnotsOnlyAtSamplesOutsideTheTolerance) {
    const Data d = fit_test::wave(60, 3, false);
    TrackedVector<double> t;
    openParams(d, 1, t);
    const double tol = 0.05;
    curve::Spline first;
    ASSERT_TRUE(leastSquares(d, t, 4, {}, 0.0, first));
    std::vector<double> err(d.count);
    for (int64_t i = 0; i < d.count; ++i) {
        const std::vector<double> p = curve_test::evalSpline(first, t[i]);
        err[i] = std::hypot(p[0] - d.values[i * 3], p[1] - d.values[i * 3 + 1], p[2] - d.values[i * 3 + 2]);
    }
    // A tolerance met everywhere but at the worst sample: exactly one knot.
    const double worst = *std::max_element(err.begin(), err.end());
    curve::Spline s;
    ASSERT_TRUE(approximate(d, 4, worst * 0.999999, 0.0, s));
    ASSERT_GE(s.knots.size(), 9u);
    const double added = s.knots[4];
    bool atWorst = false;
    for (int64_t i = 0; i < d.count; ++i) {
        if (t[i] == added) {
            atWorst = err[i] == worst;
        }
    }
    EXPECT_TRUE(atWorst);
    // With a tolerance of zero every pass adds at most n - N knots and the
    // control points never pass the sample count.
    ASSERT_TRUE(approximate(d, 4, 0.0, 0.0, s));
    EXPECT_LE(static_cast<int64_t>(s.knots.size()) - 4, d.count);
    EXPECT_LE(worstError(d, s, t), tol);
}

TEST(Approximate, KeepsTheLastGoodFitWhenARefitFails) {
    // Coincident samples inside: refits that place knots among them are
    // singular, the first fit (no interior knots) is not.
    const Data d = samples({{0, 0, 0}, {1, 2, 0}, {1, 2, 0}, {1, 2, 0}, {1, 2, 0}, {3, -1, 0}, {4, 0, 0}});
    curve::Spline s;
    ASSERT_TRUE(approximate(d, 4, 0.0, 0.0, s));
    EXPECT_EQ(s.order, 4);
    EXPECT_EQ(s.values.size() + 4 * 3, s.knots.size() * 3);
    for (double v : s.values) {
        EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(ElevateBezier, LineAndCopy) {
    const double line[2] = {0, 3};
    double out[4] = {-1, -1, -1, -1};
    elevateBezier(line, 2, 1, 2, out);
    EXPECT_EQ(std::vector<double>(out, out + 4), (std::vector<double>{0, 1, 2, 3}));
    double copy[2] = {-1, -1};
    elevateBezier(line, 2, 1, 0, copy);
    EXPECT_EQ(std::vector<double>(copy, copy + 2), (std::vector<double>{0, 3}));
}

TEST(FinishLocal, StraightCurveAndCorner) {
    LocalCurve c;
    localCubic(samples({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), false, false, c);
    TrackedVector<double> seg;
    localSegments(c, 4, 3, seg);
    EXPECT_EQ(vec(seg), vec(c.points));
    localSegments(c, 5, 3, seg);
    EXPECT_EQ(seg.size(), 9u * 3);

    Fitted nurbs;
    finishLocal(c, 4, false, false, 3, nurbs);
    EXPECT_EQ(nurbs.kind, 1u);
    expectNear(vec(nurbs.knots), {0, 0, 0, 0, 0.5, 0.5, 1, 1, 1, 1});
    expectNear(xs(nurbs.values, 3), {0, 1.0 / 3, 2.0 / 3, 4.0 / 3, 5.0 / 3, 2});
    Fitted bez;
    finishLocal(c, 4, true, false, 3, bez);
    EXPECT_EQ(bez.kind, 2u);
    EXPECT_EQ(vec(bez.knots), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(bez.values.size(), 7u * 3);

    LocalCurve sharp;
    localCubic(samples({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), false, false, sharp);
    sharp.corners[1] = 1;
    Fitted cornered;
    finishLocal(sharp, 4, false, false, 3, cornered);
    EXPECT_EQ(std::count(cornered.knots.begin(), cornered.knots.end(), cornered.knots[4]), 3);
    EXPECT_EQ(cornered.values.size() / 3 + 4, cornered.knots.size());
}

TEST(ClosedResult, EquilateralTriangle) {
    const double h = std::sqrt(3.0) / 2;
    const Data tri = samples({{0, 0, 0}, {1, 0, 0}, {0.5, h, 0}});
    Fitted nurbs;
    ASSERT_TRUE(closedResult(tri, 4, 1, false, nurbs));
    EXPECT_EQ(nurbs.kind, 1u);
    EXPECT_TRUE(nurbs.closed);
    EXPECT_EQ(nurbs.values.size(), 9u);
    expectNear(vec(nurbs.knots),
               {-2.0 / 3, -2.0 / 3, -1.0 / 3, 0, 1.0 / 3, 2.0 / 3, 1, 4.0 / 3, 5.0 / 3, 5.0 / 3}, 1e-15);
    Fitted bez;
    ASSERT_TRUE(closedResult(tri, 4, 1, true, bez));
    EXPECT_EQ(bez.kind, 2u);
    expectNear(vec(bez.knots), {0, 1.0 / 3, 2.0 / 3, 1}, 1e-15);
    EXPECT_EQ(bez.values.size(), 9u * 3);
    // The Bezier form starts at the first sample.
    expectNear({bez.values[0], bez.values[1]}, {0, 0});
}

TEST(FitPrimitive, Dispatch) {
    const Data two = samples({{0, 0, 0}, {3, 0, 0}});
    const Data wave = fit_test::wave(12, 3, true);
    // Uniform parameters on the square make the periodic quadratic singular.
    const Data square = samples({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    struct Case {
        const Data* data;
        bool inputClosed;
        int32_t method;
        int32_t output;
        int32_t order;
        int32_t scheme;
        int32_t mode;
        int32_t closing;
        uint32_t kind;
        int32_t wantOrder;
        bool closed;
        int64_t knots;
        int64_t points;
    };
    const std::vector<Case> cases = {
        // closing 1 with two samples stays open
        {&two, false, 1, 0, 4, 0, 1, 1, 1, 4, false, 8, 4},
        // scheme 2: order 3 is global, order 6 a natural cubic raised
        {&wave, false, 1, 0, 3, 2, 1, 0, 1, 3, false, 15, 12},
        {&wave, false, 1, 0, 6, 2, 1, 0, 1, 6, false, 2 * 6 + 10 * 3, 42 - 6},
        // scheme 1 at orders 2 and 3 gives order 4 (joints of multiplicity 2)
        {&wave, false, 1, 0, 2, 1, 1, 0, 1, 4, false, 4 + 10 * 2 + 4, 24},
        {&wave, false, 1, 1, 3, 1, 1, 0, 2, 4, false, 12, 3 * 11 + 1},
        {&wave, true, 1, 1, 3, 1, 1, 2, 2, 4, true, 13, 3 * 12},
        // closing 2 follows the input; global periodic
        {&wave, true, 1, 0, 4, 0, 1, 2, 1, 4, true, 12 + 7, 12},
        {&wave, false, 1, 0, 4, 0, 1, 2, 1, 4, false, 16, 12},
        {&wave, true, 1, 1, 4, 0, 1, 1, 2, 4, true, 13, 36},
        // singular periodic system: open fit through the first sample again
        {&square, false, 1, 0, 3, 0, 0, 1, 1, 3, true, 8, 4},
        // approximation closes closed inputs only
        {&wave, true, 0, 0, 4, 0, 1, 0, 1, 4, true, -1, -1},
        {&wave, false, 0, 1, 4, 0, 1, 1, 2, 4, false, -1, -1},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        Fitted out;
        ASSERT_TRUE(fitPrimitive(*c.data, c.inputClosed, c.method, c.output, c.order, c.scheme, c.mode,
                                 c.closing, false, 1e-3, 0.0, out))
            << i;
        EXPECT_EQ(out.kind, c.kind) << i;
        EXPECT_EQ(out.order, c.wantOrder) << i;
        EXPECT_EQ(out.closed, c.closed) << i;
        if (c.knots >= 0) {
            EXPECT_EQ(static_cast<int64_t>(out.knots.size()), c.knots) << i;
        }
        if (c.points > 0) {
            EXPECT_EQ(static_cast<int64_t>(out.values.size()) / 3, c.points) << i;
        }
    }
}

// One pass over three stretches of samples (a tolerance nothing exceeds):
// the fit, the smoothing and the errors look along them, so that a stop
// lands inside the pass; one never requested changes nothing.
TEST(Approximate, StopsAlongTheSamplesOfAPass) {
    const Data d = fit_test::wave(3 * kStopStretch + 5, 3, false);
    curve::Spline whole;
    ASSERT_TRUE(approximate(d, 4, 1e300, 0.3, whole));
    for (const int64_t polls : {0, 1, 2, 5}) {
        const test::StopAfterPolls asked(polls);
        curve::Spline s;
        EXPECT_TRUE(test::stopsInterrupted([&] { approximate(d, 4, 1e300, 0.3, s, asked.stop()); })) << polls;
    }
    const test::StopAfterPolls never(1 << 30);
    curve::Spline s;
    ASSERT_TRUE(approximate(d, 4, 1e300, 0.3, s, never.stop()));
    EXPECT_EQ(vec(s.knots), vec(whole.knots));
    EXPECT_EQ(vec(s.values), vec(whole.values));
}

}  // namespace
}  // namespace zv::geo::fit

namespace zv::geo::fit {
namespace {

TEST(FitPrimitive, LocalCubicPassesThroughEverySample) {
    const Data d = fit_test::wave(9, 4, true);
    for (int32_t order : {4, 5, 7}) {
        for (bool closed : {false, true}) {
            Fitted bez;
            ASSERT_TRUE(fitPrimitive(d, closed, 1, 1, order, 1, 1, 2, true, 0, 0, bez));
            const int64_t segs = closed ? d.count : d.count - 1;
            ASSERT_EQ(static_cast<int64_t>(bez.values.size()),
                      ((order - 1) * segs + (closed ? 0 : 1)) * d.dimension);
            for (int64_t j = 0; j < d.count; ++j) {
                for (int32_t c = 0; c < d.dimension; ++c) {
                    EXPECT_NEAR(bez.values[j * (order - 1) * d.dimension + c], d.values[j * d.dimension + c],
                                1e-12);
                }
            }
            Fitted nurbs;
            ASSERT_TRUE(fitPrimitive(d, closed, 1, 0, order, 1, 1, 2, false, 0, 0, nurbs));
            EXPECT_EQ(nurbs.knots.size(), nurbs.values.size() / d.dimension + order + (closed ? 1 : 0));
        }
    }
}

TEST(Approximate, NeverMoreControlPointsThanSamples) {
    for (int64_t n : {3, 5, 12, 33}) {
        const Data d = fit_test::wave(n, 3, false);
        for (int32_t order : {2, 3, 4, 6}) {
            curve::Spline s;
            ASSERT_TRUE(approximate(d, order, 0.0, 0.0, s));
            EXPECT_LE(static_cast<int64_t>(s.knots.size()) - s.order,
                      n + std::max(0, order - static_cast<int32_t>(n)))
                << n << " " << order;
        }
    }
}

// A tolerance of zero refines pass after pass: a stop from the first poll,
// or one that lands between later passes, fails the approximation and the
// fit of a closed primitive; one never requested changes nothing.
TEST(Approximate, StopsBetweenRefinementPasses) {
    const Data d = fit_test::wave(60, 3, false);
    curve::Spline whole;
    ASSERT_TRUE(approximate(d, 4, 0.0, 0.0, whole));
    for (const int64_t polls : {0, 1, 3}) {
        const test::StopAfterPolls asked(polls);
        curve::Spline s;
        EXPECT_TRUE(test::stopsInterrupted([&] { approximate(d, 4, 0.0, 0.0, s, asked.stop()); })) << polls;
        const test::StopAfterPolls closing(polls);
        Fitted f;
        EXPECT_TRUE(test::stopsInterrupted([&] {
            fitPrimitive(d, true, 0, 0, 4, 0, 1, 2, false, 0.0, 0.0, f, closing.stop());
        })) << polls;
    }
    const test::StopAfterPolls never(1 << 30);
    curve::Spline s;
    ASSERT_TRUE(approximate(d, 4, 0.0, 0.0, s, never.stop()));
    EXPECT_EQ(vec(s.knots), vec(whole.knots));
    EXPECT_EQ(vec(s.values), vec(whole.values));
}

}  // namespace
}  // namespace zv::geo::fit
