/*
 * Checks the conversions between transform records and 4x4 matrices, in both directions and for
 * the six transform orders. The plain tests build a record, convert it and compare the matrix with
 * values worked out by hand. The parameterised ones run once per order and convert there and back,
 * from a matrix or from a record. Matrices hold row vectors, with the axes in the first three rows
 * and the translation in the last.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "capi/object_transform_support.h"

namespace {

using Matrix = std::array<float, 16>;

class TransformConversion : public ObjectGraph {};

// Builds a record from its parts without converting or normalising anything, so tests can pass
// zero or overlong quaternions. The quaternion is given as x, y, z, w.
ZV_Transform record(std::array<float, 3> position, std::array<float, 4> quaternion,
                    std::array<float, 3> scale, std::array<float, 3> shear, int32_t order) {
    ZV_Transform t{};
    for (int i = 0; i < 3; ++i) {
        t.position[i] = position[i];
        t.scale[i] = scale[i];
        t.shear[i] = shear[i];
    }
    for (int i = 0; i < 4; ++i) {
        t.rotationQuaternion[i] = quaternion[i];
    }
    t.transformOrder = order;
    return t;
}

// Translation (1, 0, 0), a quarter turn about z and a scale of 2 along x in
// every order: where the translation row and the x axis end up tells which
// steps came first.
TEST_F(TransformConversion, OrderCodesApplyTheirStepsFirstToLast) {
    // The expected translation is read from elements 12 to 14 and the x axis from elements 0 to 2.
    struct OrderCase {
        int32_t order;
        const char* steps;
        std::array<float, 3> translation;
        std::array<float, 3> xAxis;
    };
    // In "tsr", (1, 0, 0) is doubled to (2, 0, 0) and then turned to (0, 2, 0). In "rts" the x
    // axis is turned to (0, 1, 0) first, where a scale along x no longer stretches it, while the
    // translation still doubles to (2, 0, 0).
    const OrderCase cases[] = {
        {0, "trs", {0, 1, 0}, {0, 1, 0}}, {1, "tsr", {0, 2, 0}, {0, 2, 0}}, {2, "rts", {2, 0, 0}, {0, 1, 0}},
        {3, "rst", {1, 0, 0}, {0, 1, 0}}, {4, "str", {0, 1, 0}, {0, 2, 0}}, {5, "srt", {1, 0, 0}, {0, 2, 0}},
    };
    const float h = 0.70710678f;
    for (const OrderCase& c : cases) {
        const Matrix m = matrixOf(record({1, 0, 0}, {0, 0, h, h}, {2, 1, 1}, {0, 0, 0}, c.order));
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(m[12 + i], c.translation[i], 1e-6) << c.steps << " translation " << i;
            EXPECT_NEAR(m[i], c.xAxis[i], 1e-6) << c.steps << " x axis " << i;
        }
        EXPECT_EQ(m[3], 0.0f);
        EXPECT_EQ(m[7], 0.0f);
        EXPECT_EQ(m[11], 0.0f);
        EXPECT_EQ(m[15], 1.0f);
    }
}

TEST_F(TransformConversion, ShearAppliesAfterScale) {
    // (x, y, z) becomes (2x + 0.5·3y + 0.25·4z, 3y + 0.75·4z, 4z).
    const Matrix m = matrixOf(record({0, 0, 0}, {0, 0, 0, 1}, {2, 3, 4}, {0.5f, 0.25f, 0.75f}, 5));
    // Shear holds the xy, xz and yz factors in that order. The y row gets 0.5 * 3 = 1.5 in x; the
    // z row gets 0.25 * 4 = 1 in x and 0.75 * 4 = 3 in y.
    const Matrix expected{2, 0, 0, 0, 1.5f, 3, 0, 0, 1, 3, 4, 0, 0, 0, 0, 1};
    EXPECT_TRUE(nearMatrix(m, expected, 1e-6));
}

TEST_F(TransformConversion, ZeroQuaternionIsNoRotation) {
    // A quaternion of length 0 cannot be normalised by division, so it has to count as no
    // rotation. The comparison is exact.
    const Matrix m = matrixOf(record({1, 2, 3}, {0, 0, 0, 0}, {2, 3, 4}, {0, 0, 0}, 5));
    const Matrix expected{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1};
    EXPECT_EQ(m, expected);
}

TEST_F(TransformConversion, UnnormalisedQuaternionIsNormalised) {
    // (0, 0, 3, 3) has length 4.243, and dividing by it gives 0.7071 twice, the quarter turn
    // below.
    const Matrix scaled = matrixOf(record({0, 0, 0}, {0, 0, 3, 3}, {1, 1, 1}, {0, 0, 0}, 5));
    const Matrix unit =
        matrixOf(record({0, 0, 0}, {0, 0, 0.70710678f, 0.70710678f}, {1, 1, 1}, {0, 0, 0}, 5));
    EXPECT_TRUE(nearMatrix(scaled, unit, 1e-6));
}

// Matrices with last column (0, 0, 0, 1) and an invertible 3x3 part.
const Matrix kSamples[] = {
    {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
    {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, -6, 7, 1},                               // turned about z, moved
    {2, 0.5f, -0.3f, 0, 0.1f, 1.5f, 0.7f, 0, -0.4f, 0.2f, 3, 0, 4, -5, 6, 1},         // sheared
    {-1, 0.2f, 0, 0, 0.3f, 2, 0.1f, 0, 0, -0.5f, 1.2f, 0, -1, 1, 0.5f, 1},            // mirrored
    {0.36f, 0.48f, -0.8f, 0, -0.8f, 0.6f, 0, 0, 0.48f, 0.64f, 0.6f, 0, 0, 0, -2, 1},  // a rotation
};

// The parameter is the transform order.
class TransformRoundTrip : public ObjectGraph, public ::testing::WithParamInterface<int32_t> {};

TEST_P(TransformRoundTrip, MatrixToRecordAndBack) {
    const int32_t order = GetParam();
    for (const Matrix& m : kSamples) {
        ZV_Transform t{};
        ASSERT_EQ(zvConvertMatrixToQuat(session, m.data(), order, &t), ZV_RESULT_SUCCESS);
        EXPECT_EQ(t.transformOrder, order);
        // Matrices are compared rather than records, since the steps of the record depend on the
        // order while the matrix they rebuild must not.
        EXPECT_TRUE(nearMatrix(matrixOf(t), m, 2e-5));
    }
}

TEST_P(TransformRoundTrip, MirroredMatrixHasNegativeXScale) {
    ZV_Transform t{};
    // The 3x3 part of this sample has determinant -2.522. Rotation and shear cannot make it
    // negative, so the scale must, and the sign is expected on x.
    ASSERT_EQ(zvConvertMatrixToQuat(session, kSamples[3].data(), GetParam(), &t), ZV_RESULT_SUCCESS);
    EXPECT_LT(t.scale[0], 0.0f);
    EXPECT_GT(t.scale[1], 0.0f);
    EXPECT_GT(t.scale[2], 0.0f);
}

TEST_P(TransformRoundTrip, RecordToMatrixAndBack) {
    const int32_t order = GetParam();
    // The squares of x, y and z sum to 0.21, so w is the square root of 0.79. The quaternion
    // already has unit length and can be compared component by component.
    const ZV_Transform in =
        record({3, -1, 2}, {0.2f, -0.4f, 0.1f, 0.8888194f}, {1.5f, 0.5f, 2}, {0.25f, -0.5f, 0.75f}, order);
    const Matrix m = matrixOf(in);
    ZV_Transform out{};
    ASSERT_EQ(zvConvertMatrixToQuat(session, m.data(), order, &out), ZV_RESULT_SUCCESS);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(out.position[i], in.position[i], 1e-5) << i;
        EXPECT_NEAR(out.scale[i], in.scale[i], 1e-5) << i;
        EXPECT_NEAR(out.shear[i], in.shear[i], 1e-5) << i;
    }
    // The conversion may return the negated quaternion, which is the same rotation, so the signs
    // are aligned through w first.
    const float sign = out.rotationQuaternion[3] * in.rotationQuaternion[3] < 0 ? -1.0f : 1.0f;
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(sign * out.rotationQuaternion[i], in.rotationQuaternion[i], 1e-5) << i;
    }
}

// The end of the range is excluded, giving orders 0 to 5.
INSTANTIATE_TEST_SUITE_P(EveryOrder, TransformRoundTrip, ::testing::Range(0, 6),
                         [](const auto& info) { return "order" + std::to_string(info.param); });

// In order 5 the translation is the last step, so nothing scales or turns it and the matrix row is
// copied exactly.
TEST_F(TransformConversion, SrtRecordCarriesTheMatrixTranslation) {
    ZV_Transform t{};
    ASSERT_EQ(zvConvertMatrixToQuat(session, kSamples[2].data(), 5, &t), ZV_RESULT_SUCCESS);
    EXPECT_EQ(t.position[0], 4.0f);
    EXPECT_EQ(t.position[1], -5.0f);
    EXPECT_EQ(t.position[2], 6.0f);
}

TEST_F(TransformConversion, ValuesBeyondFloatRangeBecomeInfinities) {
    // A tiny scale whose inverse, applied to the translation, exceeds the float range.
    const Matrix m{1e-30f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1e30f, 0, 0, 1};
    ZV_Transform t{};
    // Order 0 translates first, so the position times the scale must give the matrix translation:
    // 1e30 / 1e-30 = 1e60, far above the float limit of about 3.4e38. The call still succeeds.
    ASSERT_EQ(zvConvertMatrixToQuat(session, m.data(), 0, &t), ZV_RESULT_SUCCESS);
    EXPECT_EQ(t.position[0], std::numeric_limits<float>::infinity());
}

}  // namespace
