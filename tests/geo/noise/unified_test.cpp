/*
 * Checks unified() against values rebuilt here from simplex(), perlin() and simplexGradient(), or
 * against its own result under other settings. The rebuilt values follow one path: move the sample
 * one unit on in w, evaluate the basis, then fit the result to 0..1. Tests of one layer take their
 * settings from single(), while the fractal ones start from a default UnifiedParms and change a
 * few fields. Points come from generators with fixed seeds and the tests share no mutable state,
 * so they can run in any order.
 */
#include "geo/noise/unified.h"

#include <gtest/gtest.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "geo/noise/noise.h"

namespace zv::noise {
namespace {

using math::Vec4f;

constexpr float kSimplexLo = 0.094367303f;
constexpr float kSimplexHi = 0.91288197f;
// Applied after the fit: the hand sum subtracts it from layers already in 0..1, so that they swing
// around zero while they are added up, and adds it back at the end.
constexpr float kSimplexCentre = 0.503624976f;

std::vector<Vec4f> randomUnifiedPoints(int n, uint32_t seed, float range) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-range, range);
    std::vector<Vec4f> points(static_cast<std::size_t>(n));
    for (Vec4f& p : points) {
        // A braced list is evaluated from left to right, so the four draws land in x, y, z and w
        // in that order. As plain function arguments their order would be unspecified.
        p = {d(rng), d(rng), d(rng), d(rng)};
    }
    return points;
}

UnifiedParms single(int basis) {
    UnifiedParms parms;
    parms.basis = basis;
    parms.fractal = 0;
    return parms;
}

TEST(Unified, SingleLayerIsTheNormalisedBasisOneTimeStepOn) {
    for (const Vec4f& p : randomUnifiedPoints(200, 1, 10.0f)) {
        // The comparison below is exact, so the step in w and the fit must use the same float
        // operations as unified(); a rearranged formula could differ in the last bit.
        const Vec4f later{p.x, p.y, p.z, p.w + 1.0f};
        EXPECT_EQ(unified(p, single(3)), fit(simplex(later), kSimplexLo, kSimplexHi, 0, 1));
        EXPECT_EQ(unified(p, single(1)), fit(perlin(later), 0.0168712996f, 0.998413026f, 0, 1));
    }
    // Basis 0 is the raw product of sines: 1 at (0.5, 0.5, 0.5, -0.5).
    EXPECT_EQ(unified({0.5f, 0.5f, 0.5f, -0.5f}, single(0)), 1.0f);
}

TEST(Unified, DegenerateFractalSettingsReturnTheBaseLayer) {
    const Vec4f p{0.3f, 1.7f, -2.2f, 0.4f};
    // The fractal settings below leave the basis at its default, so this test also relies on that
    // default giving the same base layer as basis 3.
    const float base = unified(p, single(3));
    UnifiedParms parms;
    parms.octaves = 0.0f;
    EXPECT_EQ(unified(p, parms), base);
    // Starting again from the defaults keeps one degenerate setting at a time; otherwise the zero
    // octaves above would hide what a zero roughness does.
    parms = UnifiedParms{};
    parms.roughness = 0.0f;
    EXPECT_EQ(unified(p, parms), base);
    parms = UnifiedParms{};
    parms.lacunarity = 0.0f;
    EXPECT_EQ(unified(p, parms), base);
    parms = UnifiedParms{};
    parms.octaves = -1.0f;
    EXPECT_EQ(unified(p, parms), base);
}

TEST(Unified, BasisIsClamped) {
    for (const Vec4f& p : randomUnifiedPoints(50, 2, 5.0f)) {
        EXPECT_EQ(unified(p, single(-4)), unified(p, single(0)));
        // 13 is the highest basis, so 99 falls back to it just as -4 falls back to 0.
        EXPECT_EQ(unified(p, single(99)), unified(p, single(13)));
    }
}

// Standard fBm with 2.5 octaves summed by hand: the base layer and three
// more, the last with its amplitude scaled by 0.5^1.15200317.
TEST(Unified, FractionalOctavesMatchTheHandSum) {
    const Vec4f p{0.21f, -0.73f, 1.37f, 0.5f};
    UnifiedParms parms;
    parms.fractal = 1;
    parms.octaves = 2.5f;
    const float L = parms.lacunarity;
    const auto layer = [](const Vec4f& q) {
        return fit(simplex({q.x, q.y, q.z, q.w + 1.0f}), kSimplexLo, kSimplexHi, 0, 1);
    };
    const float m = kSimplexCentre;
    // The blend weight is 1 here, so k = 10 - 8.4 = 1.6.
    const float k = 10.0f + (1.6f - 10.0f) * 1.0f;  // lacunarity beyond 1.8
    const float A = parms.roughness;
    float total = layer(p) - m;
    float norm = 1.0f;
    float a = 1.0f;
    Vec4f q = p;
    for (int n = 1; n <= 3; ++n) {
        // All four coordinates are scaled before layer() adds its unit step in w, so the step
        // stays 1 in every octave instead of growing with the lacunarity.
        for (int i = 0; i < 4; ++i) {
            q[i] *= L;
        }
        a *= A;
        if (n == 3) {
            // The half octave left over from 2.5 scales the third added layer by about 0.45. This
            // has to come before the two sums, since the reduced amplitude counts in the norm as
            // well.
            a *= std::pow(0.5f, 1.15200317f);
        }
        total += (layer(q) - m) * a;
        norm += k * a * a;
    }
    total /= std::sqrt(norm);
    // Maps the normalised sum from 0..1 to -1..1, so the contrast is about 1 at the middle (t = 0)
    // and falls to 0.9 at either end (t = 1 or -1).
    const float t = 2.0f * (m + total) - 1.0f;
    const float contrast = 0.9f + 0.100000024f * (1.0f - t * t);
    // A tolerance rather than equality, because the hand sum may round in a different order.
    EXPECT_NEAR(unified(p, parms), std::clamp(m + total * contrast, 0.0f, 1.0f), 1e-6f);
}

TEST(Unified, FoldingOnlyChangesGradientBases) {
    int changed = 0;
    for (const Vec4f& p : randomUnifiedPoints(100, 3, 5.0f)) {
        for (int basis = 0; basis <= 13; ++basis) {
            UnifiedParms plain = single(basis);
            UnifiedParms folded = plain;
            folded.fold = true;
            if (basis >= 7) {
                EXPECT_EQ(unified(p, folded), unified(p, plain)) << basis;
            } else {
                changed += unified(p, folded) != unified(p, plain);
            }
        }
    }
    // Bases 0 to 6 over 100 points make 700 comparisons. A few may come out equal by chance, so
    // the test asks for more than 600 rather than all of them.
    EXPECT_GT(changed, 600);
}

TEST(Unified, StaysInTheUnitRange) {
    std::vector<UnifiedParms> settings;
    for (int basis = 0; basis <= 13; ++basis) {
        for (int fractal = 1; fractal <= 3; ++fractal) {
            UnifiedParms parms;
            parms.basis = basis;
            parms.fractal = fractal;
            // A negative roughness turns the sign of the amplitude at each multiplication, as in a
            // *= A of the hand sum: 1, -0.9, 0.81 and so on.
            parms.roughness = -0.9f;
            parms.fold = basis % 2 == 0;
            parms.latticeWarp = true;
            parms.latticeWarpAmount = 0.7f;
            parms.gradientWarp = fractal == 2;
            parms.gradientWarpAmount = 0.3f;
            parms.accumulateGradientWarp = true;
            parms.octaves = 3.7f;
            settings.push_back(parms);
        }
    }
    for (const Vec4f& p : randomUnifiedPoints(40, 4, 20.0f)) {
        for (const UnifiedParms& parms : settings) {
            const float v = unified(p, parms);
            ASSERT_GE(v, 0.0f) << parms.basis << " " << parms.fractal;
            ASSERT_LE(v, 1.0f) << parms.basis << " " << parms.fractal;
        }
    }
}

TEST(Unified, HugeOctaveCountsFinish) {
    UnifiedParms parms;
    // Evaluating a billion layers per point would look like a hang, so the loop has to end early
    // for this test to finish.
    parms.octaves = 1e9f;
    for (const Vec4f& p : randomUnifiedPoints(20, 5, 3.0f)) {
        const float v = unified(p, parms);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
    parms.lacunarity = 0.5f;  // shrinking coordinates, amplitude running to zero
    parms.fractal = 1;
    EXPECT_TRUE(std::isfinite(unified({1, 2, 3, 4}, parms)));
}

TEST(Unified, WarpsMoveTheSample) {
    const Vec4f p{0.4f, 0.1f, -0.6f, 0.0f};
    UnifiedParms parms = single(3);
    const float plain = unified(p, parms);
    parms.latticeWarp = true;
    EXPECT_EQ(unified(p, parms), plain);  // amount 0: no warp
    parms.latticeWarpAmount = 0.5f;
    EXPECT_NE(unified(p, parms), plain);
    UnifiedParms gradient = single(3);
    gradient.gradientWarp = true;
    gradient.gradientWarpAmount = 0.5f;
    // The gradient is taken at p itself, before the step in w, and moves only x, y and z; w gets
    // nothing but the step.
    const Vec4f g = simplexGradient(p);
    const Vec4f moved{p.x + g.x * 0.5f, p.y + g.y * 0.5f, p.z + g.z * 0.5f, p.w + 1.0f};
    EXPECT_EQ(unified(p, gradient), fit(simplex(moved), kSimplexLo, kSimplexHi, 0, 1));
}

TEST(Unified, ParallelEqualsSerialBitForBit) {
    const std::vector<Vec4f> points = randomUnifiedPoints(5000, 6, 20.0f);
    UnifiedParms parms;
    parms.latticeWarp = true;
    parms.latticeWarpAmount = 0.3f;
    std::vector<float> serial(points.size()), parallel(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        serial[i] = unified(points[i], parms);
    }
    // Each index writes its own element of a vector sized beforehand, so the tasks need no lock.
    tbb::parallel_for(std::size_t{0}, points.size(),
                      [&](std::size_t i) { parallel[i] = unified(points[i], parms); });
    // Comparing bytes is stricter than comparing floats: 0 and -0 would count as different, and
    // equal NaN bits as the same.
    EXPECT_EQ(std::memcmp(serial.data(), parallel.data(), serial.size() * sizeof(float)), 0);
}

}  // namespace
}  // namespace zv::noise
