/*
 * Runs the runtime noise function through a rig and compares lanes of its result with the scalar
 * noise functions called directly. The code passed beside the function picks the kind, and the
 * operands give the result type and the position. The comparisons are exact, so expected values
 * must use the same float operations in the same order. Two tests also prefill the result register
 * with a marker to see which lanes a run writes.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "core/math/vec4.h"
#include "geo/noise/noise.h"
#include "wrangle/runtime/runtime.h"
#include "wrangle/runtime_rig.h"

namespace zv::wrangle {
namespace {

using testing::kFloatT;
using testing::kVec2T;
using testing::kVec4T;
using testing::kVecT;
using testing::Operand;
using testing::RuntimeRig;

constexpr int kNoise = 0, kSparse = 1, kAlligator = 2, kSimplex = 3, kSigned = 4;

TEST(RuntimeNoise, FloatArgumentIsThreeDimensionalPerlin) {
    RuntimeRig rig(rt::noise, kNoise, {Operand::result(kFloatT), Operand::f(1.3f)});
    rig.run(3);
    EXPECT_EQ(rig.word(0), std::bit_cast<uint32_t>(noise::perlin({1.3f, 0.0f, 0.0f, 0.0f})));
}

// Component k sits at the coordinates moved by (k 37.17 + 0, + 11.3, + 22.6, + 33.9).
TEST(RuntimeNoise, VectorResultComponentsUseTheirOffsets) {
    RuntimeRig rig(rt::noise, kNoise, {Operand::result(kVec4T), Operand::v(kVec2T, {0.25f, -1.5f})});
    rig.run(2);
    const float x = 0.25f, y = -1.5f;
    EXPECT_EQ(rig.number(0, 1, 0), noise::perlin({x, y, 0.0f, 0.0f}));
    // For k = 1 the offsets are 37.17, 48.47, 59.77 and 71.07. Each offset is summed before the
    // coordinate is added, because another grouping may round differently. The argument has no z
    // or w, so those hold the offset alone.
    EXPECT_EQ(rig.number(0, 1, 1),
              noise::perlin({(37.17f + 0.0f) + x, (37.17f + 11.3f) + y, (37.17f + 22.6f), (37.17f + 33.9f)}));
    EXPECT_EQ(rig.number(0, 1, 2), noise::perlin({(2.0f * 37.17f + 0.0f) + x, (2.0f * 37.17f + 11.3f) + y,
                                                  (2.0f * 37.17f + 22.6f), (2.0f * 37.17f + 33.9f)}));
}

TEST(RuntimeNoise, SignedFormIsExactlyTwiceTheDistanceFromAHalf) {
    const Operand p = Operand::v(kVecT, {0.3f, 0.7f, -2.2f});
    RuntimeRig plain(rt::noise, kNoise, {Operand::result(kVecT), p});
    RuntimeRig signedForm(rt::noise, kSigned, {Operand::result(kVecT), p});
    plain.run(1);
    signedForm.run(1);
    for (int c = 0; c < 3; ++c) {
        const float v = plain.number(0, 0, c);
        // A plain 0.75 becomes 0.5 and a plain 0.25 becomes -0.5.
        EXPECT_EQ(signedForm.number(0, 0, c), (v - 0.5f) + (v - 0.5f));
    }
}

TEST(RuntimeNoise, PerLaneKindsCallTheirScalarNoise) {
    const Operand p = Operand::v(kVec4T, {0.3f, 1.7f, -2.2f, 5.5f});
    const math::Vec4f at = {0.3f, 1.7f, -2.2f, 5.5f};
    // Sparse and alligator take three coordinates and drop the 5.5; simplex takes all four.
    const struct {
        int kind;
        float expected;
    } rows[] = {{kSparse, noise::sparse(at.x, at.y, at.z)},
                {kAlligator, noise::alligator(at.x, at.y, at.z)},
                {kSimplex, noise::simplex(at)}};
    for (const auto& row : rows) {
        RuntimeRig rig(rt::noise, row.kind, {Operand::result(kVec2T), p});
        Executor& ex = rig.ex();
        std::fill_n(ex.reg(rig.reg(0)), Executor::kLanes, 99u);
        ex.run(8);
        EXPECT_EQ(rig.number(0, 7), row.expected) << row.kind;
        EXPECT_EQ(rig.word(0, 8), 99u) << row.kind;  // beyond the run: untouched
    }
}

TEST(RuntimeNoise, PerlinFillsEveryKernelLaneAndNoLanesComputesNothing) {
    RuntimeRig rig(rt::noise, kNoise, {Operand::result(kFloatT), Operand::f(0.0f)});
    Executor& ex = rig.ex();
    std::fill_n(ex.reg(rig.reg(0)), Executor::kLanes, 99u);
    ex.run(0);
    EXPECT_EQ(rig.word(0, 0), 99u);
    // A run of 3 writes as far as lane 63 and leaves lane 64 alone, so lanes past the count are
    // not preserved here, unlike the kinds above, which stop at the count.
    ex.run(3);
    EXPECT_EQ(rig.number(0, 63), 0.5f);
    EXPECT_EQ(rig.word(0, 64), 99u);
}

}  // namespace
}  // namespace zv::wrangle
