// The lane-parallel Perlin noise against the scalar noise, on every target.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "geo/noise/noise.h"
#include "wrangle/kernels/kernel_test_support.h"
#include "wrangle/kernels/kernels.h"

namespace zv::wrangle {
namespace {

using testing::bitsOf;

// Checks perlinNoise, which takes four coordinate planes and a lane count, against the scalar
// noise::perlin with the dispatch pinned to each target in turn. points() supplies the inputs of
// the bitwise comparison, and the other tests use small hand-made planes. A null plane must act as
// a plane of zeros. Output buffers need room for whole vectors, since a count that ends inside a
// vector still writes all of it.
struct Planes {
    std::vector<float> x, y, z, w;
};

Planes points() {
    Planes p;
    // Values that strain the split into lattice cell and fraction. For -1e-10 the floor is -1, and
    // the remaining fraction rounds to 1.0f; 8388607.5 is the largest float that still has a
    // fraction.
    const float special[] = {0.0f,    -0.0f, 1.0f,        2.0f,        -0.5f,      -1.0f,  -1e-10f,
                             -1e-30f, 0.5f,  16777215.0f, 16777216.0f, 8388607.5f, -3.25f, 1e-7f};
    for (const float a : special) {
        for (const float b : special) {
            p.x.push_back(a);
            p.y.push_back(b);
            p.z.push_back(-b);
            p.w.push_back(a * 0.5f);
        }
    }
    std::mt19937 random(3);
    std::uniform_real_distribution<float> d(-300.0f, 300.0f);
    // The 14 * 14 special pairs fill 196 points and random ones the rest. 4096 is a multiple of
    // 16, so whole-vector writes end inside the buffers.
    while (p.x.size() < 4096) {
        p.x.push_back(d(random));
        p.y.push_back(d(random));
        p.z.push_back(d(random));
        p.w.push_back(d(random));
    }
    return p;
}

TEST(PerlinLanes, EqualsTheScalarNoiseBitForBitOnEveryTarget) {
    const Planes p = points();
    const size_t n = p.x.size();
    for (const auto& table : testing::targetTables()) {
        SCOPED_TRACE(table.name);
        // A failed ASSERT returns from this lambda only, so onTarget still releases the pin and
        // the next target is still tested.
        testing::onTarget(table.target, [&] {
            std::vector<float> four(n), three(n), zerosW(n);
            const std::vector<float> zeros(n, 0.0f);
            const float* planes4[4] = {p.x.data(), p.y.data(), p.z.data(), p.w.data()};
            const float* planes3[4] = {p.x.data(), p.y.data(), p.z.data(), nullptr};
            const float* planes0[4] = {p.x.data(), p.y.data(), p.z.data(), zeros.data()};
            perlinNoise(planes4, four.data(), n);
            perlinNoise(planes3, three.data(), n);
            perlinNoise(planes0, zerosW.data(), n);
            for (size_t i = 0; i < n; ++i) {
                // Comparing bits also tells -0 from +0, which a float comparison would let pass.
                ASSERT_EQ(bitsOf(four[i]), bitsOf(noise::perlin({p.x[i], p.y[i], p.z[i], p.w[i]}))) << i;
                ASSERT_EQ(bitsOf(three[i]), bitsOf(noise::perlin({p.x[i], p.y[i], p.z[i], 0.0f}))) << i;
                ASSERT_EQ(bitsOf(three[i]), bitsOf(zerosW[i])) << i;
            }
        });
    }
}

TEST(PerlinLanes, LatticePointsNullPlanesAndNaN) {
    for (const auto& table : testing::targetTables()) {
        SCOPED_TRACE(table.name);
        testing::onTarget(table.target, [&] {
            std::vector<float> x = {1.0f, 0.0f, std::nanf(""), 0.3f}, y = {2.0f, 0.0f, 0.0f, 0.0f},
                               z = {3.0f, 0.0f, 0.0f, 0.0f}, w = {4.0f, 0.0f, 0.0f, 0.0f};
            // Only four points are asked for, but a 16-lane target writes 16 values, so all the
            // buffers are made that long.
            x.resize(16, 0.25f);
            y.resize(16);
            z.resize(16);
            w.resize(16);
            std::vector<float> out(16);
            const float* planes[4] = {x.data(), y.data(), z.data(), w.data()};
            perlinNoise(planes, out.data(), 4);
            // Gradient noise vanishes at whole-number coordinates, which puts the result at the
            // middle value 0.5.
            EXPECT_EQ(out[0], 0.5f);
            EXPECT_EQ(out[1], 0.5f);
            EXPECT_TRUE(std::isnan(out[2]));
            // The NaN in lane 2 must not spread to its neighbour in the same vector.
            EXPECT_FALSE(std::isnan(out[3]));
            const float* none[4] = {nullptr, nullptr, nullptr, nullptr};
            std::vector<float> flat(16, -1.0f);
            perlinNoise(none, flat.data(), 16);
            for (const float v : flat) {
                EXPECT_EQ(v, 0.5f);
            }
        });
    }
}

// Whole vectors: five lanes on a four-lane target write eight, none writes nothing.
TEST(PerlinLanes, WritesWholeVectors) {
    for (const auto& table : testing::targetTables()) {
        // Limited to two targets with four lanes, as the expected extent depends on the width:
        // with 16 lanes a count of 5 would fill the whole buffer.
        if (table.name != "SSE4" && table.name != "SSSE3") {
            continue;
        }
        SCOPED_TRACE(table.name);
        testing::onTarget(table.target, [&] {
            std::vector<float> out(16, -1.0f);
            const float* none[4] = {nullptr, nullptr, nullptr, nullptr};
            perlinNoise(none, out.data(), 0);
            EXPECT_EQ(out[0], -1.0f);
            perlinNoise(none, out.data(), 5);
            for (int i = 0; i < 16; ++i) {
                // Five lanes round up to two vectors of four, so indexes 0 to 7 hold 0.5 and the
                // rest keep their -1 marker.
                EXPECT_EQ(out[i], i < 8 ? 0.5f : -1.0f) << i;
            }
        });
    }
}

}  // namespace
}  // namespace zv::wrangle
