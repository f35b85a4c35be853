/*
 * Checks the noise bases and the shaping functions against independent references: hand-computed
 * lattice sums, an unpruned search for cell features, pinned numbers, and properties such as
 * periodicity and exact values at lattice points. The local hash feeds both the gradient sums and
 * the brute-force search, so it must match the hash the noise itself uses or both groups fail.
 * Random points come from fixed seeds, which keeps runs repeatable. Comparisons are bit-exact
 * where two paths must agree and use a tolerance where rounding may differ.
 */
#include "geo/noise/noise.h"

#include <gtest/gtest.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace zv::noise {
namespace {

using math::Vec4f;

// The published lowbias32 hash and the lattice hash, written out here to
// check the bases by hand.
uint32_t lowbias32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// Coordinates are cast to unsigned, so negative cells wrap modulo 2^32 without overflow. The hash
// maps 0 to 0, and the constant added to w keeps the origin cell from hashing to plain 0. Nesting
// makes the order of the axes matter.
uint32_t handLatticeHash(int32_t x, int32_t y, int32_t z, int32_t w) {
    return lowbias32(
        static_cast<uint32_t>(x) ^
        lowbias32(static_cast<uint32_t>(y) ^
                  lowbias32(static_cast<uint32_t>(z) ^ lowbias32(static_cast<uint32_t>(w) + 0x9E3779B9u))));
}

float gradientX(uint32_t h) {
    // Bits 3 and 4 both clear mean no x component; otherwise bit 0 gives the sign. For example h =
    // 9 gives -1, h = 8 gives 1 and h = 1 gives 0.
    return ((h >> 3) & 3u) == 0 ? 0.0f : ((h & 1u) ? -1.0f : 1.0f);
}

std::vector<Vec4f> randomPoints(int n, uint32_t seed, float range) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-range, range);
    std::vector<Vec4f> points(static_cast<std::size_t>(n));
    for (Vec4f& p : points) {
        p = {d(rng), d(rng), d(rng), d(rng)};
    }
    return points;
}

TEST(Perlin, LatticePointsGiveExactlyOneHalf) {
    const int period[4] = {4, 3, 2, 5};
    const Vec4f points[] = {{0, 0, 0, 0}, {1, 2, 3, 4}, {-1, -7, 12, 0}, {100, -100, 5, -3}};
    for (const Vec4f& p : points) {
        // At a lattice point only that corner has weight, and its offset is zero, so whatever the
        // gradient the sum is 0 and the result exactly 0.5.
        EXPECT_EQ(perlin(p), 0.5f);
        EXPECT_EQ(flow(p, 0.3f), 0.5f);
        EXPECT_EQ(periodicPerlin(p, period), 0.5f);
        EXPECT_EQ(periodicFlow(p, period, 0.7f), 0.5f);
    }
}

// Along x alone only two corners count: 0.5 + 0.341 * (g0.x - g1.x) / 4 at
// the cell's middle, with the cell found by floor (-0.5 lies in cell -1).
TEST(Perlin, MatchesTheHandSumAlongOneAxis) {
    for (int32_t cell : {0, 5, -1, -8}) {
        const float expected =
            (gradientX(handLatticeHash(cell, 0, 0, 0)) - gradientX(handLatticeHash(cell + 1, 0, 0, 0))) *
                0.25f * 0.341f +
            0.5f;
        // The two offsets are 0.5 and -0.5 and each corner weighs one half, hence the 0.25.
        // Gradients 1 and -1 would give 0.5 + 2 * 0.25 * 0.341 = 0.6705.
        EXPECT_FLOAT_EQ(perlin({static_cast<float>(cell) + 0.5f, 0, 0, 0}), expected) << cell;
    }
}

TEST(Perlin, FlowZeroEqualsPerlinBitForBit) {
    const int period[4] = {3, 3, 3, 3};
    for (const Vec4f& p : randomPoints(2000, 1, 50.0f)) {
        ASSERT_EQ(flow(p, 0.0f), perlin(p));
        ASSERT_EQ(periodicFlow(p, period, 0.0f), periodicPerlin(p, period));
    }
}

TEST(Perlin, PeriodsTile) {
    const int four[4] = {4, 4, 4, 4};
    const int collapsed[4] = {0, 1, 4, 4};
    for (const Vec4f& p : randomPoints(300, 2, 10.0f)) {
        for (int axis = 0; axis < 4; ++axis) {
            Vec4f moved = p;
            moved[axis] += 4.0f;
            // A shift by one period reaches the same lattice gradients; the tolerance is for the
            // fraction bits lost when 4 is added to the float.
            EXPECT_NEAR(periodicPerlin(moved, four), periodicPerlin(p, four), 2e-5f);
            EXPECT_NEAR(periodicFlow(moved, four, 0.2f), periodicFlow(p, four, 0.2f), 2e-5f);
        }
        // Periods 0 and 1 put every lattice coordinate at 0 on their axis.
        Vec4f step = p;
        step.x += 1.0f;
        step.y -= 3.0f;
        EXPECT_NEAR(periodicPerlin(step, collapsed), periodicPerlin(p, collapsed), 2e-5f);
    }
}

TEST(Perlin, RotationChangesTheField) {
    int differing = 0;
    for (const Vec4f& p : randomPoints(200, 3, 10.0f)) {
        differing += flow(p, 0.25f) != perlin(p);
    }
    EXPECT_GT(differing, 150);
}

TEST(Noise, PinnedValues) {
    const Vec4f p{0.37f, -1.21f, 2.5f, 0.8f};
    const int period[4] = {2, 3, 4, 5};
    float f1 = 0, f2 = 0;
    worley(p, Metric::Euclidean, f1, f2);
    const float values[] = {perlin(p),
                            periodicPerlin(p, period),
                            flow(p, 0.4f),
                            simplex(p),
                            sparse(p.x, p.y, p.z),
                            alligator(p.x, p.y, p.z),
                            f1,
                            f2};
    // The order matches values above. A change to a hash, constant or summation that moves one of
    // these outputs shows up here, even if the properties checked by the other tests still hold.
    const float pinned[] = {0.49960914f,  0.46701857f, 0.55627704f, 0.47674617f,
                            -0.25426954f, 0.02833184f, 0.30730465f, 0.43775356f};
    for (std::size_t i = 0; i < std::size(values); ++i) {
        EXPECT_FLOAT_EQ(values[i], pinned[i]) << i;
    }
}

TEST(Noise, RangesOverRandomPoints) {
    for (const Vec4f& p : randomPoints(5000, 4, 100.0f)) {
        const float a = alligator(p.x, p.y, p.z);
        ASSERT_GE(a, 0.0f);
        ASSERT_LE(a, 1.0f);
        const float s = simplex(p);
        ASSERT_GT(s, -0.5f);
        ASSERT_LT(s, 1.5f);
        const float q = perlin(p);
        ASSERT_GT(q, -0.5f);
        ASSERT_LT(q, 1.5f);
    }
}

// Features of the 81 cells by the definition, without the pruning.
void bruteWorley(const Vec4f& p, Metric metric, float& f1, float& f2) {
    float s[4];
    int32_t c[4];
    for (int i = 0; i < 4; ++i) {
        s[i] = p[i] * 1.176f;
        c[i] = static_cast<int32_t>(std::floor(s[i]));
    }
    f1 = f2 = 1e30f;
    for (int ox = -1; ox <= 1; ++ox) {
        for (int oy = -1; oy <= 1; ++oy) {
            for (int oz = -1; oz <= 1; ++oz) {
                for (int ow = -1; ow <= 1; ++ow) {
                    const int o[4] = {ox, oy, oz, ow};
                    uint32_t state = handLatticeHash(c[0] + ox, c[1] + oy, c[2] + oz, c[3] + ow);
                    float d[4];
                    for (int k = 0; k < 4; ++k) {
                        state = lowbias32(state + 0x9E3779B9u);
                        // The top 24 bits times 2^-24 give a draw in [0, 1) that a float holds
                        // exactly. Each axis hashes the state again, so the axes must be drawn in
                        // the order x, y, z, w.
                        const float draw = static_cast<float>(state >> 8) * 0x1p-24f;
                        d[k] = static_cast<float>(o[k]) + draw - (s[k] - static_cast<float>(c[k]));
                    }
                    float L = 0.0f;
                    for (int k = 0; k < 4; ++k) {
                        L = metric == Metric::Euclidean   ? L + d[k] * d[k]
                            : metric == Metric::Manhattan ? L + std::fabs(d[k])
                                                          : std::max(L, std::fabs(d[k]));
                    }
                    if (L < f1) {
                        f2 = f1;
                        f1 = L;
                    } else if (L < f2) {
                        f2 = L;
                    }
                }
            }
        }
    }
    // Distances were measured in units scaled by 1.176. Manhattan and Chebyshev are undone by 1 /
    // 1.176 = 0.8503, but the Euclidean value is a squared length and needs 1 / 1.176^2 = 0.7231.
    const float scale = metric == Metric::Euclidean ? 0.72307831f : 0.850340128f;
    f1 *= scale;
    f2 *= scale;
}

TEST(Worley, PruningKeepsTheTwoNearestFeatures) {
    for (Metric metric : {Metric::Euclidean, Metric::Manhattan, Metric::Chebyshev}) {
        for (const Vec4f& p : randomPoints(500, 5, 20.0f)) {
            float f1 = 0, f2 = 0, b1 = 0, b2 = 0;
            worley(p, metric, f1, f2);
            bruteWorley(p, metric, b1, b2);
            ASSERT_FLOAT_EQ(f1, b1);
            ASSERT_FLOAT_EQ(f2, b2);
            ASSERT_LE(f1, f2);
        }
    }
}

TEST(Worley, OnAFeaturePointF1IsZero) {
    // The feature of cell (0, 0, 0, 0) in input units.
    uint32_t state = handLatticeHash(0, 0, 0, 0);
    Vec4f feature;
    for (int k = 0; k < 4; ++k) {
        state = lowbias32(state + 0x9E3779B9u);
        // Dividing by 1.176 undoes the scaling, so the point lands on the feature up to rounding;
        // f1 is a squared distance, which is why so small a tolerance holds.
        feature[k] = static_cast<float>(state >> 8) * 0x1p-24f / 1.176f;
    }
    float f1 = 1, f2 = 1;
    worley(feature, Metric::Euclidean, f1, f2);
    EXPECT_NEAR(f1, 0.0f, 1e-12f);
    EXPECT_GT(f2, 0.0f);
    // Any other metric value is Euclidean.
    float g1 = 1, g2 = 1;
    worley(feature, static_cast<Metric>(7), g1, g2);
    EXPECT_EQ(g1, f1);
    EXPECT_EQ(g2, f2);
}

TEST(Noise, ExtremeCoordinatesStayDefined) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // These lie beyond or at the edge of the int32_t range, or are not numbers, so a plain cast of
    // the floor to a cell index could be undefined, or a step to the neighbouring cell could
    // overflow.
    const Vec4f points[] = {
        {3e9f, -3e9f, 1e30f, -1e30f}, {2147483520.0f, -2147483648.0f, 0, 0}, {nan, 0, 0, 0}};
    for (const Vec4f& p : points) {
        float f1 = 0, f2 = 0;
        perlin(p);
        simplex(p);
        sparse(p.x, p.y, p.z);
        worley(p, Metric::Chebyshev, f1, f2);
        // NaN never equals itself, so this fails if a NaN coordinate comes through as a NaN
        // result.
        EXPECT_EQ(alligator(p.x, 0, 0), alligator(p.x, 0, 0));
    }
}

TEST(Shaping, FitTable) {
    struct Case {
        float v, omin, omax, nmin, nmax, expected;
    };
    // Values outside the old range are clamped. A reversed range works too: 0.25 in 1..0 is (0.25
    // - 1) / (0 - 1) = 0.75 of the way, giving 17.5. A range of zero width gives the middle at its
    // own value, and the low or high end on either side.
    const Case cases[] = {
        {0.5f, 0, 1, 10, 20, 15},     {-1, 0, 1, 10, 20, 10}, {2, 0, 1, 10, 20, 20},
        {3, 3, 3, 10, 20, 15},        {2, 3, 3, 10, 20, 10},  {4, 3, 3, 10, 20, 20},
        {0.25f, 1, 0, 10, 20, 17.5f}, {-1, 1, 0, 10, 20, 20}, {2, 1, 0, 10, 20, 10},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(fit(c.v, c.omin, c.omax, c.nmin, c.nmax), c.expected)
            << c.v << " " << c.omin << " " << c.omax;
    }
}

// Ranges near the float limit overflow a product in single precision: the
// result stays finite and inside the new range.
TEST(Shaping, FitOfHugeRangesStaysInsideTheNewRange) {
    struct Case {
        float v, omin, omax, nmin, nmax;
    };
    // The fourth case has a width of 6e38, above the float limit of about 3.4e38, so even the
    // subtraction overflows in single precision.
    const Case cases[] = {
        {0.5f, -1e30f, 1, -1e30f - 0.5f, 1.5f},
        {0.5f, -1e20f, 1, -1e20f - 0.5f, 1.5f},
        {0.5f, -3e38f, 1, -3e38f - 0.5f, 1.5f},
        {1e38f, -3e38f, 3e38f, -3e38f, 3e38f},
        {0.5f, 0, 1, -3e38f, 3e38f},
        {-2e38f, 3e38f, -3e38f, 0, 1},
    };
    for (const Case& c : cases) {
        const float out = fit(c.v, c.omin, c.omax, c.nmin, c.nmax);
        ASSERT_TRUE(std::isfinite(out)) << c.v << " " << c.omin << " " << c.omax;
        EXPECT_GE(out, std::min(c.nmin, c.nmax)) << c.v << " " << c.omin << " " << c.omax;
        EXPECT_LE(out, std::max(c.nmin, c.nmax)) << c.v << " " << c.omin << " " << c.omax;
    }
    EXPECT_FLOAT_EQ(fit(1e38f, -3e38f, 3e38f, -3e38f, 3e38f), 1e38f);
    EXPECT_FLOAT_EQ(fit(0.5f, 0, 1, -3e38f, 3e38f), 0.0f);
    EXPECT_TRUE(std::isnan(fit(std::numeric_limits<float>::quiet_NaN(), 0, 1, 10, 20)));
}

TEST(Shaping, BiasGainAndCorrect) {
    for (float v : {0.0f, 0.2f, 0.5f, 0.9f}) {
        EXPECT_EQ(bias(v, 0.5f), v);
        EXPECT_EQ(gain(v, 0.5f), v);
        EXPECT_EQ(correct(v, false, false, 0.1f, false, 0.9f), v);
        EXPECT_EQ(correct(v, true, false, 0.1f, false, 0.9f), 1.0f - v);
    }
    EXPECT_NEAR(bias(0.5f, 0.25f), 0.25f, 1e-6f);    // exponent 2
    EXPECT_NEAR(gain(0.25f, 0.25f), 0.375f, 1e-6f);  // bias(0.5, 0.75) / 2
    EXPECT_NEAR(gain(0.75f, 0.25f), 0.625f, 1e-6f);
    // The exponent is log2(1 / amount), and 19.931568 is log2(10^6), so here an amount of 0 acts
    // as 1e-6 instead of giving an infinite exponent.
    EXPECT_NEAR(bias(0.5f, 0.0f), std::pow(0.5f, 19.931568f), 1e-12f);
    // Amounts are clamped before use: bias 0 acts as 1e-5, gain 2 as 0.99999.
    EXPECT_EQ(correct(0.5f, false, true, 0.0f, false, 0), correct(0.5f, false, true, 1e-5f, false, 0));
    EXPECT_EQ(correct(0.3f, false, false, 0, true, 2.0f), gain(0.3f, 0.99999f));
}

TEST(Noise, ParallelEqualsSerialBitForBit) {
    const std::vector<Vec4f> points = randomPoints(20000, 6, 30.0f);
    const auto sample = [](const Vec4f& p) {
        float f1 = 0, f2 = 0;
        worley(p, Metric::Manhattan, f1, f2);
        const Vec4f g = simplexGradient(p);
        // The distinct factors make it unlikely that a change in one noise is hidden by an
        // opposite change in another.
        return perlin(p) + 3.0f * simplex(p) + 5.0f * sparse(p.x, p.y, p.z) +
               7.0f * alligator(p.x, p.y, p.z) + 11.0f * f1 + 13.0f * f2 + 17.0f * g.y;
    };
    std::vector<float> serial(points.size()), parallel(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        serial[i] = sample(points[i]);
    }
    tbb::parallel_for(std::size_t{0}, points.size(), [&](std::size_t i) { parallel[i] = sample(points[i]); });
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Comparing bytes also tells 0 from -0 and accepts equal NaN patterns.
        ASSERT_EQ(std::memcmp(&serial[i], &parallel[i], sizeof(float)), 0) << i;
    }
}

}  // namespace
}  // namespace zv::noise
