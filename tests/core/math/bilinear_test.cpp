/*
 * Checks evaluation, ray intersection and closest point for a bilinear patch given by four
 * corners. Expected values come from shapes simple enough to solve by hand, from feeding the
 * returned u and v back into bilinearPoint, or from a search over a dense grid. A flat square
 * covers the plain cases and a saddle the curved ones, with two hits on one ray and slow
 * convergence. The closest-point distances are squared.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/math/bilinear.h"
#include "math_expect.h"

namespace zv::math {
namespace {

using testing::near;

// The corners go round the outline: p0 is at (u, v) = (0, 0), p1 at (0, 1), p2 at (1, 1) and p3 at
// (1, 0). So u runs from p0 to p3 and v from p0 to p1.
struct Patch {
    Vec3<double> p0, p1, p2, p3;
};

// On this square u is x and v is y, so expected parameters can be read off the coordinates.
const Patch kSquare{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
// z = u + v - 2uv over the unit square.
const Patch kSaddle{{0, 0, 0}, {0, 1, 1}, {1, 1, 0}, {1, 0, 1}};

TEST(BilinearPointTest, CornersAndInterior) {
    EXPECT_TRUE(near(bilinearPoint(kSquare.p0, kSquare.p1, kSquare.p2, kSquare.p3, 0.25, 0.75),
                     Vec3<double>{0.25, 0.75, 0}, 1e-15));
    const Patch& s = kSaddle;
    EXPECT_EQ(bilinearPoint(s.p0, s.p1, s.p2, s.p3, 0, 0), s.p0);
    EXPECT_EQ(bilinearPoint(s.p0, s.p1, s.p2, s.p3, 0, 1), s.p1);
    EXPECT_EQ(bilinearPoint(s.p0, s.p1, s.p2, s.p3, 1, 1), s.p2);
    EXPECT_EQ(bilinearPoint(s.p0, s.p1, s.p2, s.p3, 1, 0), s.p3);
}

struct RayCase {
    const char* name;
    Patch patch;
    Vec3<double> o, d;
    double eps;
    int hits;
    // t counts in lengths of d, which need not be a unit vector: "Down" falls 1 with d.z = -2, so
    // t is 0.5. It may be negative, as behind the origin.
    double t0, u0, v0;  // the first hit, when there is one
};

class IntersectBilinearTest : public ::testing::TestWithParam<RayCase> {};

TEST_P(IntersectBilinearTest, Hits) {
    const RayCase& c = GetParam();
    const Patch& p = c.patch;
    // -7 marks entries that were not written; with fewer than two hits the second t has to keep
    // it.
    double t[2] = {-7, -7}, u[2] = {-7, -7}, v[2] = {-7, -7};
    const int n = intersectBilinear(p.p0, p.p1, p.p2, p.p3, c.o, c.d, c.eps, t, u, v);
    ASSERT_EQ(n, c.hits);
    if (n > 0) {
        EXPECT_NEAR(t[0], c.t0, 1e-12);
        EXPECT_NEAR(u[0], c.u0, 1e-12);
        EXPECT_NEAR(v[0], c.v0, 1e-12);
    }
    if (n < 2) {
        EXPECT_EQ(t[1], -7);
    }
}

// eps widens the accepted range of u and v, and the result is then clamped: x = 1.3 misses with
// eps 0 but hits with 0.5 and reports u = 1. A ray lying in the patch's own plane counts as no
// hit.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntersectBilinearTest,
    ::testing::Values(RayCase{"Down", kSquare, {0.3, 0.4, 1}, {0, 0, -2}, 0, 1, 0.5, 0.3, 0.4},
                      RayCase{"BehindOrigin", kSquare, {0.3, 0.4, 1}, {0, 0, 1}, 0, 1, -1, 0.3, 0.4},
                      RayCase{"Outside", kSquare, {1.3, 0.4, 1}, {0, 0, -1}, 0, 0, 0, 0, 0},
                      RayCase{"OutsideWithinEps", kSquare, {1.3, 0.4, 1}, {0, 0, -1}, 0.5, 1, 1, 1, 0.4},
                      RayCase{"Parallel", kSquare, {0.3, 0.4, 1}, {1, 0, 0}, 0.1, 0, 0, 0, 0},
                      RayCase{"InPlane", kSquare, {-1, 0.5, 0}, {1, 0, 0}, 0.1, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IntersectBilinearTest, SaddleIsHitTwice) {
    const Patch& p = kSaddle;
    // Along this ray u = v = s at height 0.4, so 2s - 2s^2 = 0.4 and s = (1 ± sqrt(0.2)) / 2,
    // about 0.276 and 0.724.
    const Vec3<double> o{-0.5, -0.5, 0.4}, d{1, 1, 0};
    double t[2], u[2], v[2];
    ASSERT_EQ(intersectBilinear(p.p0, p.p1, p.p2, p.p3, o, d, 0, t, u, v), 2);
    for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(near(bilinearPoint(p.p0, p.p1, p.p2, p.p3, u[k], v[k]), o + d * t[k], 1e-12)) << k;
        EXPECT_NEAR(u[k], v[k], 1e-12);
    }
    // fmin and fmax leave open which of the two hits is reported first.
    EXPECT_NEAR(std::fmin(u[0], u[1]), (1 - std::sqrt(0.2)) / 2, 1e-12);
    EXPECT_NEAR(std::fmax(u[0], u[1]), (1 + std::sqrt(0.2)) / 2, 1e-12);
}

TEST(IntersectBilinearTest, CollapsedPatchHasNoHit) {
    const Vec3<double> q{1, 1, 1};
    double t[2], u[2], v[2];
    // The ray passes exactly through the point at t = 1, and a patch without area still gives no
    // hit.
    EXPECT_EQ(intersectBilinear(q, q, q, q, {0, 0, 0}, {1, 1, 1}, 0.1, t, u, v), 0);
}

// Smallest squared distance over a grid of 201 by 201 points. It can only be at or above the true
// minimum, so callers compare in one direction.
double bruteForceDistance(const Patch& p, const Vec3<double>& q) {
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i <= 200; ++i) {
        for (int j = 0; j <= 200; ++j) {
            best = std::fmin(best,
                             lengthSquared(bilinearPoint(p.p0, p.p1, p.p2, p.p3, i / 200.0, j / 200.0) - q));
        }
    }
    return best;
}

struct ClosestCase {
    const char* name;
    Patch patch;
    Vec3<double> p;
};

class ClosestOnBilinearTest : public ::testing::TestWithParam<ClosestCase> {};

TEST_P(ClosestOnBilinearTest, NoSampledPointIsCloser) {
    const ClosestCase& c = GetParam();
    const Patch& p = c.patch;
    // Starts outside 0 to 1, so a parameter left unwritten fails the range checks.
    double u = -1, v = -1;
    const double d = closestOnBilinear(p.p0, p.p1, p.p2, p.p3, c.p, u, v);
    EXPECT_GE(u, 0.0);
    EXPECT_LE(u, 1.0);
    EXPECT_GE(v, 0.0);
    EXPECT_LE(v, 1.0);
    EXPECT_NEAR(d, lengthSquared(bilinearPoint(p.p0, p.p1, p.p2, p.p3, u, v) - c.p), 1e-12);
    EXPECT_LE(d, bruteForceDistance(p, c.p) + 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClosestOnBilinearTest,
    ::testing::Values(ClosestCase{"AboveSquare", kSquare, {0.3, 0.6, 2}},
                      ClosestCase{"BesideSquare", kSquare, {2, 0.5, 1}},
                      ClosestCase{"AboveSaddle", kSaddle, {0.4, 0.7, 0.9}},
                      ClosestCase{"BelowSaddle", kSaddle, {0.6, 0.2, -0.5}},
                      ClosestCase{"FarFromSaddle", kSaddle, {3, -2, 1}},
                      ClosestCase{"SkewPatch",
                                  Patch{{0, 0, 0}, {0.2, 1, 0.3}, {1.5, 1.2, -0.4}, {1, -0.1, 0.5}},
                                  {0.7, 0.4, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClosestOnBilinearTest, FlatInteriorPoint) {
    double u, v;
    const double d = closestOnBilinear(kSquare.p0, kSquare.p1, kSquare.p2, kSquare.p3, {0.3, 0.6, 2}, u, v);
    EXPECT_NEAR(u, 0.3, 1e-12);
    EXPECT_NEAR(v, 0.6, 1e-12);
    EXPECT_NEAR(d, 4.0, 1e-12);
}

TEST(ClosestOnBilinearTest, MinimumBeyondEdgeFallsBackToBoundary) {
    // The unconstrained minimum of the saddle's extension lies at u > 1, so the
    // answer is on the edge p3-p2 with u exactly 1.
    double u, v;
    // On the edge u = 1 the point is (1, v, 1 - v), closest to q at v = 0.5 with squared distance
    // 1.5^2 = 2.25.
    const Vec3<double> q{2.5, 0.5, 0.5};
    const double d = closestOnBilinear(kSaddle.p0, kSaddle.p1, kSaddle.p2, kSaddle.p3, q, u, v);
    EXPECT_EQ(u, 1.0);
    EXPECT_NEAR(v, 0.5, 1e-12);
    EXPECT_NEAR(d, lengthSquared(bilinearPoint(kSaddle.p0, kSaddle.p1, kSaddle.p2, kSaddle.p3, u, v) - q),
                1e-15);
}

TEST(ClosestOnBilinearTest, SlowlyConvergingInteriorPointBeatsEdges) {
    // Far above the saddle the iteration converges only linearly and does not
    // settle within its step budget; its last iterate is still far closer
    // than any edge point (0.135 at (0.25, 1)).
    double u, v;
    const Vec3<double> q{0.4, 0.7, 0.9};
    const double d = closestOnBilinear(kSaddle.p0, kSaddle.p1, kSaddle.p2, kSaddle.p3, q, u, v);
    // The tolerances are wider than elsewhere because the iterate has not settled. About 0.094
    // against 0.135 still shows that the interior point was preferred to the edges.
    EXPECT_NEAR(d, 0.0944907, 1e-6);
    EXPECT_NEAR(u, 0.247411, 1e-5);
    EXPECT_NEAR(v, 0.820323, 1e-5);
}

TEST(ClosestOnBilinearTest, CollapsedPatch) {
    const Vec3<double> q{1, 2, 3};
    double u = -1, v = -1;
    const double d = closestOnBilinear(q, q, q, q, {1, 2, 4}, u, v);
    // Any u and v give the same point, so only their range is checked; the distance is exactly 1.
    EXPECT_EQ(d, 1.0);
    EXPECT_GE(u, 0.0);
    EXPECT_LE(u, 1.0);
    EXPECT_GE(v, 0.0);
    EXPECT_LE(v, 1.0);
}

}  // namespace
}  // namespace zv::math
