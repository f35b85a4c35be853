/*
 * Tests the editing of plain splines: inserting knots, raising the degree and splitting into
 * Bezier segments. Small cases with known results come first, then malformed input that has to
 * stay as it was. The last test runs random splines of orders 2 to 11 through each edit and
 * compares the curve before and after at 1001 parameters, using evalSpline as the independent
 * judge. It also checks toBezier against a slower route built from single insertKnot calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geo/curve/spline_edit.h"
#include "geo/curve/spline_test_support.h"

namespace zv::geo::curve {
namespace {

using curve_test::evalSpline;
using curve_test::randomSpline;
using curve_test::vec;

// Nothing is checked here, so the malformed test can build its inconsistent splines with it too.
Spline make(int32_t order, int32_t dim, std::vector<double> knots, std::vector<double> values) {
    Spline s;
    s.order = order;
    s.dimension = dim;
    s.knots.assign(knots.begin(), knots.end());
    s.values.assign(values.begin(), values.end());
    return s;
}

// The size check is an ASSERT because the loop indexes both vectors by the size of got.
void expectNear(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i], want[i], 1e-12) << "at " << i;
    }
}

const std::vector<double> kCubicKnots = {0, 0, 0, 0, 1, 1, 1, 1};

TEST(InsertKnot, WorkedCases) {
    struct Case {
        double u;
        int32_t times;
        std::vector<double> knots;
        std::vector<double> values;
    };
    // Inserting 0.5 once blends each neighbouring pair half and half: 0, 1, 2, 3 becomes 0, 0.5,
    // 1.5, 2.5, 3. Asking for five copies stops at order - 1 = 3. The domain ends already hold
    // four copies, so nothing is added there.
    const std::vector<Case> cases = {
        {0.5, 1, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {0, 0.5, 1.5, 2.5, 3}},
        {0.5, 5, {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1}, {}},
        {1.0, 2, kCubicKnots, {0, 1, 2, 3}},
        {0.0, 1, kCubicKnots, {0, 1, 2, 3}},
        {0.5, 0, kCubicKnots, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        Spline s = make(4, 1, kCubicKnots, {0, 1, 2, 3});
        insertKnot(s, c.u, c.times);
        EXPECT_EQ(vec(s.knots), c.knots) << c.u << " x" << c.times;
        // Empty values mean that the case checks just the knots and the size relation below.
        if (!c.values.empty()) {
            expectNear(vec(s.values), c.values);
        }
        EXPECT_EQ(s.values.size() + 4, s.knots.size());
    }
}

TEST(ElevateDegree, WorkedCases) {
    // Raising a line from 0 to 3 by two degrees spreads its control points evenly, giving 0, 1, 2,
    // 3.
    Spline line = make(2, 1, {0, 0, 1, 1}, {0, 3});
    elevateDegree(line, 2);
    EXPECT_EQ(line.order, 4);
    EXPECT_EQ(vec(line.knots), kCubicKnots);
    expectNear(vec(line.values), {0, 1, 2, 3});

    Spline quad = make(3, 1, {0, 0, 0, 0.5, 1, 1, 1}, {0, 2, -1, 4});
    const Spline before = quad;
    elevateDegree(quad, 1);
    EXPECT_EQ(quad.order, 4);
    // Each distinct knot gains one copy per degree raised, which keeps the smoothness at 0.5
    // unchanged. Ten knots less order 4 leave 6 points.
    EXPECT_EQ(vec(quad.knots), (std::vector<double>{0, 0, 0, 0, 0.5, 0.5, 1, 1, 1, 1}));
    EXPECT_EQ(quad.values.size(), 6u);
    for (double u : {0.0, 0.1, 0.4, 0.5, 0.77, 1.0}) {
        EXPECT_NEAR(evalSpline(quad, u)[0], evalSpline(before, u)[0], 1e-12) << u;
    }
    // Raising by zero or a negative amount must do nothing.
    for (int32_t t : {0, -2}) {
        Spline same = before;
        elevateDegree(same, t);
        EXPECT_EQ(same.order, 3);
        EXPECT_EQ(vec(same.values), vec(before.values));
    }
}

TEST(ToBezier, WorkedCases) {
    Spline s = make(4, 1, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {0, 1, 2, 3, 4});
    const Spline copy = s;
    TrackedVector<double> values;
    TrackedVector<double> breaks;
    toBezier(s, 0.0, 1.0, values, breaks);
    EXPECT_EQ(vec(breaks), (std::vector<double>{0, 0.5, 1}));
    // The knot at 0.5 is raised to three copies, giving two cubic segments that share a point: 2 *
    // 3 + 1 = 7 values.
    EXPECT_EQ(values.size(), 7u);
    EXPECT_EQ(vec(s.knots), vec(copy.knots));
    EXPECT_EQ(vec(s.values), vec(copy.values));

    // A spline that is already one Bezier segment comes back with its values untouched, here four
    // points of two components.
    Spline one = make(4, 2, kCubicKnots, {1, 2, 3, 4, 5, 6, 7, 8});
    toBezier(one, 0.0, 1.0, values, breaks);
    EXPECT_EQ(vec(breaks), (std::vector<double>{0, 1}));
    EXPECT_EQ(vec(values), vec(one.values));
}

TEST(SplineEdit, MalformedSplinesAreLeftAlone) {
    // The first has 6 - 4 = 2 points where order 4 needs at least 4; the second has 4 points but 3
    // values.
    const std::vector<Spline> bad = {
        make(4, 1, {0, 0, 0, 1, 1, 1}, {0, 1}),  // fewer points than the order
        make(4, 1, kCubicKnots, {0, 1, 2}),      // values short
        make(4, 0, kCubicKnots, {}),             // no dimension
    };
    for (const Spline& b : bad) {
        Spline s = b;
        insertKnot(s, 0.5, 1);
        EXPECT_EQ(vec(s.knots), vec(b.knots));
        elevateDegree(s, 1);
        EXPECT_EQ(s.order, b.order);
        EXPECT_EQ(vec(s.values), vec(b.values));
        // The outputs start filled because toBezier must clear them even when it refuses the
        // spline.
        TrackedVector<double> values = {9};
        TrackedVector<double> breaks = {9};
        toBezier(s, 0.0, 1.0, values, breaks);
        EXPECT_TRUE(values.empty());
        EXPECT_TRUE(breaks.empty());
    }
}

// toBezier by one insertKnot call per breakpoint on a copy.
void referenceBezier(const Spline& s, double a, double b, TrackedVector<double>& values,
                     TrackedVector<double>& breaks) {
    Spline copy = s;
    breaks.assign(1, a);
    for (double q : s.knots) {
        // Knots are sorted, so equal ones are adjacent and comparing with the last breakpoint is
        // enough to skip repeats.
        if (a < q && q < b && q != breaks.back()) {
            breaks.push_back(q);
        }
    }
    breaks.push_back(b);
    const int32_t k = s.order;
    for (double v : breaks) {
        // Add just the copies missing up to order - 1; clamped ends already have more and are left
        // alone.
        const int64_t c = std::count(copy.knots.begin(), copy.knots.end(), v);
        if (c < k - 1) {
            insertKnot(copy, v, static_cast<int32_t>(k - 1 - c));
        }
    }
    // ia becomes the last knot equal to a and ib the first equal to b. With order 4 and knots 0
    // x4, 0.5 x3, 1 x4 they are 3 and 7, so points 0 to 6 are taken, the seven of two cubic
    // segments.
    int64_t ia = 0;
    int64_t ib = 0;
    for (int64_t j = 0; j < static_cast<int64_t>(copy.knots.size()); ++j) {
        if (copy.knots[j] == a) {
            ia = j;
        }
    }
    while (copy.knots[ib] != b) {
        ++ib;
    }
    values.assign(copy.values.begin() + (ia - k + 1) * s.dimension, copy.values.begin() + ib * s.dimension);
}

// The worst component error over scale. The loop runs over got, so want must be at least as long.
double relativeError(const std::vector<double>& got, const std::vector<double>& want, double scale) {
    double worst = 0.0;
    for (std::size_t c = 0; c < got.size(); ++c) {
        worst = std::max(worst, std::fabs(got[c] - want[c]) / scale);
    }
    return worst;
}

TEST(SplineEdit, RandomSplinesKeepTheirShape) {
    std::mt19937 rng(1234);
    for (int32_t order = 2; order <= 11; ++order) {
        for (int32_t dim = 3; dim <= 5; ++dim) {
            // order + 9 points leave nine interior knots, counting repeats, so the index order + 2
            // below is inside the domain.
            const Spline s = randomSpline(rng, order, dim, order + 9);
            const Spline original = s;
            // Starting at 1 keeps the error bound from shrinking to nothing for splines with small
            // values.
            double scale = 1.0;
            for (double v : s.values) {
                scale = std::max(scale, std::fabs(v));
            }
            const double u0 = s.knots[order + 2];
            // Running up to order goes one past the order - 1 limit, and u0 already has at least
            // one copy, so the limit is reached early there.
            for (int32_t times = 1; times <= order; ++times) {
                Spline ins = s;
                insertKnot(ins, 0.3137, times);
                insertKnot(ins, u0, times);
                for (int32_t q = 0; q <= 1000; ++q) {
                    const double u = q / 1000.0;
                    ASSERT_LT(relativeError(evalSpline(ins, u), evalSpline(s, u), scale), 1e-9)
                        << order << " " << dim << " " << times << " " << u;
                }
            }
            for (int32_t t = 1; t <= 3; ++t) {
                Spline el = s;
                elevateDegree(el, t);
                ASSERT_EQ(el.order, order + t);
                // The points must still number knots minus order, now with the raised order.
                ASSERT_EQ(static_cast<int64_t>(el.values.size()),
                          (static_cast<int64_t>(el.knots.size()) - el.order) * dim);
                for (int32_t q = 0; q <= 1000; ++q) {
                    const double u = q / 1000.0;
                    ASSERT_LT(relativeError(evalSpline(el, u), evalSpline(s, u), scale), 1e-9)
                        << order << " " << dim << " " << t << " " << u;
                }
            }
            TrackedVector<double> values;
            TrackedVector<double> breaks;
            toBezier(s, 0.0, 1.0, values, breaks);
            TrackedVector<double> refValues;
            TrackedVector<double> refBreaks;
            referenceBezier(s, 0.0, 1.0, refValues, refBreaks);
            ASSERT_EQ(vec(breaks), vec(refBreaks));
            // This compares exactly, so toBezier has to give the same rounding as the
            // one-knot-at-a-time route, not merely close values.
            ASSERT_EQ(vec(values), vec(refValues)) << order << " " << dim;
            EXPECT_EQ(vec(s.values), vec(original.values));
            EXPECT_EQ(vec(s.knots), vec(original.knots));
            const int64_t segs = static_cast<int64_t>(breaks.size()) - 1;
            ASSERT_EQ(static_cast<int64_t>(values.size()), ((order - 1) * segs + 1) * dim);
            for (int32_t q = 0; q <= 1000; ++q) {
                const double u = q / 1000.0;
                // upper_bound finds the first break past u, so the segment is the one before it.
                // At u = 1 that would be one past the last segment, hence the min.
                const int64_t j = std::min<int64_t>(
                    std::upper_bound(breaks.begin(), breaks.end(), u) - breaks.begin() - 1, segs - 1);
                Spline seg;
                seg.order = order;
                seg.dimension = dim;
                // Each segment becomes its own clamped spline, with order copies of both its
                // breaks.
                seg.knots.assign(static_cast<std::size_t>(order), breaks[j]);
                seg.knots.insert(seg.knots.end(), static_cast<std::size_t>(order), breaks[j + 1]);
                // Neighbours share an end point, so segments start order - 1 points apart: for
                // order 4, segment 1 uses points 3 to 6.
                seg.values.assign(values.begin() + j * (order - 1) * dim,
                                  values.begin() + (j * (order - 1) + order) * dim);
                ASSERT_LT(relativeError(evalSpline(seg, u), evalSpline(s, u), scale), 1e-9)
                    << order << " " << dim << " " << u;
            }
        }
    }
}

}  // namespace
}  // namespace zv::geo::curve
