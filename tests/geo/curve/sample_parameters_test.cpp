/*
 * Tests how curve parameters are chosen for sampling, by a fixed count per span or by span length
 * times a density. The fixture's read() builds one primitive and derives its basis and control
 * points, and byCount and byLength then sample from those, so read() has to come first. Expected
 * lists are mostly compared exactly, so the order of the floating-point operations matters too.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "core/strings_table.h"
#include "geo/curve/basis_of.h"
#include "geo/curve/control_points.h"
#include "geo/curve/curve_test_geometry.h"
#include "geo/curve/sample_parameters.h"

namespace zv::geo::curve {
namespace {

using curve_test::Prim;
using curve_test::range;

class Sampling : public ::testing::Test {
protected:
    // The geometry lives just for this call; later sampling works from basis and cps alone. A
    // failed ASSERT here leaves read() but not the test that called it.
    void read(const std::vector<math::Vec3d>& positions, const Prim& prim) {
        Detail d(&strings);
        curve_test::build(d, positions, {prim});
        ASSERT_TRUE(basisOf(d, 0, basis));
        controlPoints(d, basis, cps);
    }

    std::vector<double> byCount(int32_t count) {
        // The 42 shows up in the result if a sampler appends instead of replacing.
        ParameterList out = {42};
        sampleParameters(basis, count, out);
        return {out.begin(), out.end()};
    }

    std::vector<double> byLength(double density) {
        ParameterList out = {42};
        sampleParametersByLength(basis, cps, density, out);
        return {out.begin(), out.end()};
    }

    StringsTable strings;
    Basis basis;
    ControlPoints cps;
};

TEST_F(Sampling, CountPerSpanEndsOpenCurvesAtTheDomainEnd) {
    read(curve_test::pointsOnX(4), {1, false, range(4), 4, {0, 0, 0, 0, 1, 1, 1, 1}});
    EXPECT_EQ(byCount(4), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
    EXPECT_EQ(byCount(1), (std::vector<double>{0, 1}));

    // The doubled knot at 1 makes an empty span, which gives no samples. That leaves [0, 1] and
    // [1, 3], and counts of 0 and -3 act like 1.
    read(curve_test::pointsOnX(5), {1, false, range(5), 3, {0, 0, 0, 1, 1, 3, 3, 3}});
    EXPECT_EQ(byCount(0), (std::vector<double>{0, 1, 3}));
    EXPECT_EQ(byCount(-3), (std::vector<double>{0, 1, 3}));
    EXPECT_EQ(byCount(3),
              (std::vector<double>{0, 1.0 / 3, 2.0 / 3, 1, (1 * 2.0) / 3 + 1, (2 * 2.0) / 3 + 1, 3}));
}

TEST_F(Sampling, TheOperatorSamplerTakesThirteenStepsPerNonEmptySpan) {
    read(curve_test::pointsOnX(5), {1, false, range(5), 3, {0, 0, 0, 1, 1, 3, 3, 3}});
    ParameterList out = {42};
    kThirteenStepsPerSpan(basis, cps, out);
    // Two non-empty spans of 13 steps are 26 parameters, plus the domain end.
    ASSERT_EQ(out.size(), 27u);
    EXPECT_EQ(std::vector<double>(out.begin(), out.end()), byCount(13));
    EXPECT_DOUBLE_EQ(out[13], 1.0);
    EXPECT_DOUBLE_EQ(out[26], 3.0);
}

// The end parameter 2 would be the start point again, so the list stops at 1.5.
TEST_F(Sampling, ClosedCurvesGetNoEndParameter) {
    read(curve_test::pointsOnX(6), {2, true, range(6), 4, {0, 1, 2}});
    EXPECT_EQ(byCount(2), (std::vector<double>{0, 0.5, 1, 1.5}));
    EXPECT_EQ(byLength(0), (std::vector<double>{0, 1}));
}

TEST_F(Sampling, ByLengthFollowsEachSpansLength) {
    // A polyline through x = 0, 1 and 3: spans of length 1 and 2.
    read({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, {1, false, range(3), 2, {0, 0, 1, 2, 2}});
    // Lengths 1 and 2 at density 2 give 2 and 4 steps, so the second span advances by 0.25.
    EXPECT_EQ(byLength(2), (std::vector<double>{0, 0.5, 1, 1.25, 1.5, 1.75, 2}));
    // ceil: 1.5 samples per unit give 2 and 3.
    EXPECT_EQ(byLength(1.5), (std::vector<double>{0, 0.5, 1, 1 + 1.0 / 3, 1 + 2.0 / 3, 2}));
}

TEST_F(Sampling, ByLengthCountsStayBetweenOneAndAThousand) {
    // The line is 10 long: density 0.25 gives 2.5, rounded up to 3 steps and 4 parameters. Density
    // 100.01 gives 1000.1, held at 1000 steps.
    read({{0, 0, 0}, {10, 0, 0}}, {1, false, range(2), 2, {0, 0, 1, 1}});
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double density;
        std::size_t parameters;
    };
    // A NaN density samples like no density rather than converting NaN.
    for (const Case c : {Case{0, 2}, Case{-5, 2}, Case{0.01, 2}, Case{0.25, 4}, Case{100.01, 1001},
                         Case{inf, 1001}, Case{nan, 2}}) {
        const std::vector<double> got = byLength(c.density);
        ASSERT_EQ(got.size(), c.parameters) << "density " << c.density;
        EXPECT_EQ(got.front(), 0.0);
        EXPECT_EQ(got.back(), 1.0);
    }
}

TEST_F(Sampling, LengthIsMeasuredAlongTheCurve) {
    // A quadratic Bezier bulging out to y = 1 between x = 0 and x = 2: its
    // chord is 2 long, its arc about 2.96.
    read({{0, 0, 0}, {1, 2, 0}, {2, 0, 0}}, {2, false, range(3), 3, {0, 1}});
    // Arc length 2.96 rounds up to 3 steps; the chord would give 2. At density 0.5 it is 1.48, so
    // 2 steps instead of the chord's 1.
    EXPECT_EQ(byLength(1).size(), 3u + 1);
    EXPECT_EQ(byLength(0.5).size(), 2u + 1);
}

}  // namespace
}  // namespace zv::geo::curve
