/*
 * Tests a least-norm solver for symmetric 3x3 systems. It works through eigenvalues and drops
 * those close to zero, so singular matrices still give a finite answer. The solver overwrites its
 * matrix argument, so each test passes a copy.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/math/min_norm_solve.h"
#include "math_expect.h"

namespace zv::math {
namespace {

using testing::near;

struct SolveCase {
    const char* name;
    Mat3<double> a;
    Vec3<double> b;
    Vec3<double> expected;
    double tol;
};

class MinNormSolveTest : public ::testing::TestWithParam<SolveCase> {};

TEST_P(MinNormSolveTest, Solves) {
    const SolveCase& c = GetParam();
    Mat3<double> a = c.a;
    EXPECT_TRUE(near(minNormSolve(a, c.b), c.expected, c.tol));
}

// With a largest eigenvalue of 2, 1e-10 is dropped and 3e-9 is kept, so the cut-off lies between
// them. SmallEigenvalueKept expects about 6.7e8, hence its wide tolerance. In OuterProduct the
// eigenvalue is v·v = 9, and the solution is v * (v·b) / 81 = v / 81.
INSTANTIATE_TEST_SUITE_P(
    Cases, MinNormSolveTest,
    ::testing::Values(
        SolveCase{"RankOne", {{2, 0, 0, 0, 0, 0, 0, 0, 0}}, {1, 2, 3}, {0.5, 0, 0}, 1e-15},
        SolveCase{"TinyEigenvalueDropped", {{2, 0, 0, 0, 1e-10, 0, 0, 0, 0}}, {1, 2, 3}, {0.5, 0, 0}, 1e-15},
        SolveCase{
            "SmallEigenvalueKept", {{2, 0, 0, 0, 3e-9, 0, 0, 0, 0}}, {1, 2, 3}, {0.5, 2 / 3e-9, 0}, 1e-3},
        SolveCase{"Zero", Mat3<double>::zero(), {1, 2, 3}, {0, 0, 0}, 0},
        // v·vᵀ with v = (1, 2, 2): the least-norm solution lies along v.
        SolveCase{
            "OuterProduct", {{1, 2, 2, 2, 4, 4, 2, 4, 4}}, {1, 0, 0}, {1.0 / 81, 2.0 / 81, 2.0 / 81}, 1e-15}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MinNormSolveTest, FullRankSystem) {
    const Mat3<double> a{{4, 1, -2, 1, 3, 0.5, -2, 0.5, 5}};
    const Vec3<double> x{0.7, -1.3, 2.1};
    // b is built from a known x, which full rank makes the only solution.
    const Vec3<double> b{dot(a.row(0), x), dot(a.row(1), x), dot(a.row(2), x)};
    Mat3<double> work = a;
    EXPECT_TRUE(near(minNormSolve(work, b), x, 1e-12));
    // The diagonal now holds the eigenvalues: their sum is the trace.
    EXPECT_NEAR(work(0, 0) + work(1, 1) + work(2, 2), 12.0, 1e-12);
}

}  // namespace
}  // namespace zv::math
