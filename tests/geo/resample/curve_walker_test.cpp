/*
 * Checks how a curve parameter becomes weighted source vertices, from the raw weights to the
 * sorted, trimmed record of a new point. The walker tests build small primitives in a Detail and
 * point a CurveWalker at one of them; setUp() must return true before weights are asked for, and a
 * second call moves the walker to another primitive. The last two tests check the control point
 * solver and the sample count on plain numbers.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/curve/curve_test_geometry.h"
#include "geo/resample/curve_walker.h"
#include "geo/resample/point_records.h"
#include "geo/resample/resample_settings.h"

namespace zv {
namespace {

using curve_test::Prim;
using geo::resample::CurveWalker;
using geo::resample::SourceWeight;

struct WeightCase {
    const char* what;
    Prim prim;
    int32_t treatPolysAs;
    int32_t segment;
    double t;
    std::vector<std::pair<int32_t, double>> expected;
};

// Cubic weights of an interpolating segment: the vertex before it, its two ends, the vertex after
// it. They sum to 1 for any t; at t = 0 only c1 is left and at t = 1 only c2, so the curve passes
// through its vertices.
double c0(double t) {
    return (-t * t * t + 2 * t * t - t) / 2;
}
double c1(double t) {
    return (3 * t * t * t - 5 * t * t + 2) / 2;
}
double c2(double t) {
    return (-3 * t * t * t + 4 * t * t + t) / 2;
}
double c3(double t) {
    return (t * t * t - t * t) / 2;
}

TEST(CurveWalker, SourceWeightsFollowTheReadingOfThePolygon) {
    const double t = 0.3;
    // Segment 0 of an open curve has no vertex before it, so a phantom 3 p0 - 3 p1 + p2 spreads c0
    // over three real vertices. At t = 0.3 that gives 0.595, 0.51 and -0.105, which still sum to
    // 1.
    const std::vector<WeightCase> cases = {
        {"straight two vertices", {0, false, {0, 1}}, 0, 0, 0.5, {{0, 0.5}, {1, 0.5}}},
        {"a single vertex", {0, false, {0}}, 1, 0, 0.7, {{0, 1.0}}},
        {"interpolating phantom before the first",
         {0, false, {0, 1, 2, 3}},
         2,
         0,
         t,
         {{0, 3 * c0(t) + c1(t)}, {1, -3 * c0(t) + c2(t)}, {2, c0(t) + c3(t)}}},
        {"closed two vertices are straight", {0, true, {0, 1}}, 1, 1, 0.25, {{1, 0.75}, {0, 0.25}}},
    };
    for (const WeightCase& c : cases) {
        SCOPED_TRACE(c.what);
        StringsTable strings;
        geo::Detail d(&strings);
        curve_test::build(d, curve_test::pointsOnX(4), {c.prim});
        CurveWalker w;
        ASSERT_TRUE(w.setUp(d, 0, c.treatPolysAs));
        SourceWeight out[geo::resample::kMaxSourceWeights];
        const int32_t n = w.sourceWeights(c.segment, c.t, false, out);
        ASSERT_EQ(n, static_cast<int32_t>(c.expected.size()));
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(out[i].index, c.expected[static_cast<std::size_t>(i)].first);
            EXPECT_NEAR(out[i].weight, c.expected[static_cast<std::size_t>(i)].second, 1e-12);
        }
    }
}

TEST(CurveWalker, ClosedSubdivisionTriangleFoldsOntoThreeSources) {
    StringsTable strings;
    geo::Detail d(&strings);
    curve_test::build(d, curve_test::pointsOnX(3), {{0, true, {0, 1, 2}}});
    CurveWalker w;
    ASSERT_TRUE(w.setUp(d, 0, 1));
    EXPECT_EQ(w.segmentCount(), 3);
    SourceWeight out[geo::resample::kMaxSourceWeights];
    // The neighbours on both sides of segment 1 are vertex 0, so its two shares have to arrive as
    // one entry.
    const int32_t n = w.sourceWeights(1, 0.4, false, out);
    ASSERT_EQ(n, 3);
    EXPECT_NEAR(out[0].weight + out[1].weight + out[2].weight, 1.0, 1e-12);
}

TEST(CurveWalker, UnwalkablePrimitivesGiveNoWalker) {
    StringsTable strings;
    geo::Detail d(&strings);
    // Primitive 0 has no vertices; primitive 1 has three for order 4, too few for a span.
    curve_test::build(d, curve_test::pointsOnX(3),
                      {{0, false, {}}, {1, false, {0, 1, 2}, 4, {0, 0, 0, 0, 0, 0, 0}}});
    CurveWalker w;
    EXPECT_FALSE(w.setUp(d, 0, 0));
    EXPECT_FALSE(w.setUp(d, 1, 0));
}

TEST(NewPointSource, OrdersWeightsAndPicksTheCopySlot) {
    StringsTable strings;
    geo::Detail d(&strings);
    curve_test::build(d, curve_test::pointsOnX(8),
                      {{0, false, {0, 1}}, {0, false, {2, 3, 4, 5, 6}}, {0, false, {2, 3, 4, 5, 6}}});
    CurveWalker w;
    ASSERT_TRUE(w.setUp(d, 0, 0));
    const geo::ElementSource mid = geo::resample::newPointSource(w, {0, 0.5});
    ASSERT_EQ(mid.count, 2);
    EXPECT_EQ(mid.indices[0], 1);
    EXPECT_EQ(mid.indices[1], 0);
    EXPECT_FLOAT_EQ(mid.weights[0], 0.5f);
    EXPECT_EQ(mid.copySlot, -1);

    ASSERT_TRUE(w.setUp(d, 2, 2));
    // At t = 0.6 the segment's ends, local vertices 2 and 3, weigh 0.424 and 0.696, so copySlot
    // must name the entry of vertex 3.
    const geo::ElementSource interp = geo::resample::newPointSource(w, {2, 0.6});
    ASSERT_GE(interp.copySlot, 0);
    EXPECT_EQ(interp.indices[interp.copySlot], w.firstVertex() + 3);
}

TEST(NewPointSource, HeavyOrdersAreRenormalisedToFourSources) {
    StringsTable strings;
    geo::Detail d(&strings);
    const std::vector<double> order5{0, 0, 0, 0, 0, 1, 1, 1, 1, 1};
    const std::vector<double> order4{0, 0, 0, 0, 1, 1, 1, 1};
    curve_test::build(d, curve_test::pointsOnX(9),
                      {{1, false, {0, 1, 2, 3, 4}, 5, order5}, {1, false, {5, 6, 7, 8}, 4, order4}});
    CurveWalker w;
    ASSERT_TRUE(w.setUp(d, 0, 0));
    // The five weights are 1, 4, 6, 4 and 1 sixteenths. Keeping four leaves 15/16, so they must be
    // scaled up to sum to 1 again.
    const geo::ElementSource five = geo::resample::newPointSource(w, {0, 0.5});
    ASSERT_EQ(five.count, 4);
    EXPECT_NEAR(five.weights[0] + five.weights[1] + five.weights[2] + five.weights[3], 1.0, 1e-6);
    ASSERT_TRUE(w.setUp(d, 1, 0));
    const geo::ElementSource four = geo::resample::newPointSource(w, {0, 0.5});
    ASSERT_EQ(four.count, 4);
    EXPECT_FLOAT_EQ(four.weights[0], 0.375f);
    EXPECT_FLOAT_EQ(four.weights[2], 0.125f);
}

TEST(SubdivisionControls, SolveTheSmoothingEquations) {
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        TrackedVector<std::array<double, 3>> q;
        for (int i = 0; i < 9; ++i) {
            q.push_back({std::cos(i * 0.7), std::sin(i * 0.3) * 2, i * 0.5});
        }
        TrackedVector<std::array<double, 3>> c = q;
        // Solves in place: c goes in as the points to pass through and comes out as the control
        // points, hence the copy in q.
        geo::resample::solveSubdivisionControls(c, closed);
        const std::size_t m = q.size();
        for (std::size_t i = 0; i < m; ++i) {
            for (std::size_t k = 0; k < 3; ++k) {
                if (!closed && (i == 0 || i + 1 == m)) {
                    EXPECT_EQ(c[i][k], q[i][k]);
                    continue;
                }
                // Adding m before subtracting 1 keeps the unsigned index from wrapping below zero
                // at i = 0.
                const double smoothed = (c[(i + m - 1) % m][k] + 4 * c[i][k] + c[(i + 1) % m][k]) / 6;
                EXPECT_NEAR(smoothed, q[i][k], 1e-9);
            }
        }
    }
    TrackedVector<std::array<double, 3>> two{{{0, 0, 0}}, {{1, 2, 3}}};
    geo::resample::solveSubdivisionControls(two, false);
    EXPECT_EQ(two[1][2], 3.0);
}

TEST(ResampleSettings, LevelOfDetailGivesSamplesPerSpan) {
    // The finite results below the cap fit 12 x + 1 rounded down: 0.001 gives 1.012, hence 1, and
    // 5.0 gives 61.
    EXPECT_EQ(geo::resample::samplesPerSpanOf(0.001), 1);
    EXPECT_EQ(geo::resample::samplesPerSpanOf(1.0), 13);
    EXPECT_EQ(geo::resample::samplesPerSpanOf(5.0), 61);
    EXPECT_EQ(geo::resample::samplesPerSpanOf(1e30), INT32_MAX);
    EXPECT_EQ(geo::resample::samplesPerSpanOf(std::nan("")), 1);
}

}  // namespace
}  // namespace zv
