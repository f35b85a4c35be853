/*
 * Checks how two rings of points in one batch are joined into polygons, and how far a ring is
 * stretched at a bend. The bridging tests make a batch from ring sizes alone, bridge ring 0 to
 * ring 1 and read back polygon corners and texture coordinates. The first ring's points come first
 * in the batch, so a point number tells which ring it belongs to. The stretch cases need no batch:
 * they pass two directions and the settings straight to the function.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "geo/wire/bend_rings.h"
#include "geo/wire/ring_bridging.h"

namespace zv::geo::wire {
namespace {

// A batch with rings of the given sizes, their points at the origin.
WireBatch ringsOf(const std::vector<int32_t>& sizes) {
    WireBatch batch;
    for (const int32_t n : sizes) {
        appendRing(batch, {0, 0, 0}, 1, n, {1, 0, 0}, {0, 1, 0}, singleSource(0));
    }
    return batch;
}

// The expected u values fit one rule: the last ring point lies at 0.25 plus the offset, and each
// earlier point 1/size further on, wrapped at 1. With three points and no offset that gives 0.25,
// 0.5833 and 0.9167. The last of these is the seam point, which reads 1 in the quad that leaves it
// and 0 in the quad that comes back to it.
struct UCase {
    const char* name;
    int32_t size;
    double uOffset;
    double uStart;
    double uEnd;
    bool mirror;
    // u of vertex 1 and vertex 3 of every quad.
    std::vector<std::pair<float, float>> pairs;
};

class WireBridgeU : public testing::TestWithParam<UCase> {};

TEST_P(WireBridgeU, RunsAroundTheTubeFromTheSeam) {
    const UCase& c = GetParam();
    WireBatch batch = ringsOf({c.size, c.size});
    bridgeRings(batch, 0, 1, 0, c.mirror, 0.25f, 0.5f, {c.uOffset, c.uStart, c.uEnd});
    ASSERT_EQ(batch.primitiveCount(), c.size);
    for (int32_t i = 0; i < c.size; ++i) {
        // Corners v and v+3 lie on the first ring, v+1 and v+2 on the second, so u agrees within
        // each side of the quad while v tells the two rings apart.
        const int32_t v = batch.polyStart[i];
        EXPECT_NEAR(batch.vertexUV[v][0], c.pairs[i].first, 1e-6) << "quad " << i;
        EXPECT_NEAR(batch.vertexUV[v + 1][0], c.pairs[i].first, 1e-6) << "quad " << i;
        EXPECT_NEAR(batch.vertexUV[v + 2][0], c.pairs[i].second, 1e-6) << "quad " << i;
        EXPECT_NEAR(batch.vertexUV[v + 3][0], c.pairs[i].second, 1e-6) << "quad " << i;
        EXPECT_EQ(batch.vertexUV[v][1], 0.25f);
        EXPECT_EQ(batch.vertexUV[v + 1][1], 0.5f);
        EXPECT_EQ(batch.vertexUV[v + 2][1], 0.5f);
        EXPECT_EQ(batch.vertexUV[v + 3][1], 0.25f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WireBridgeU,
    testing::Values(
        UCase{"FourPoints", 4, 0, 0, 1, false, {{1, 0.75f}, {0.75f, 0.5f}, {0.5f, 0.25f}, {0.25f, 0}}},
        UCase{"Mirrored", 4, 0, 0, 1, true, {{0, 0.25f}, {0.25f, 0.5f}, {0.5f, 0.75f}, {0.75f, 1}}},
        UCase{"ThreePoints", 3, 0, 0, 1, false, {{1, 0.5833333f}, {0.5833333f, 0.25f}, {0.25f, 0}}},
        UCase{"NoSeam",
              4,
              0.125,
              0,
              1,
              false,
              {{0.125f, 0.875f}, {0.875f, 0.625f}, {0.625f, 0.375f}, {0.375f, 0.125f}}},
        UCase{"TextureRange", 4, 0, 2, 5, false, {{5, 4.25f}, {4.25f, 3.5f}, {3.5f, 2.75f}, {2.75f, 2}}}),
    [](const auto& info) { return info.param.name; });

TEST(WireBridge, SeamIndex) {
    EXPECT_EQ(seamIndex(4, 0), 0);
    EXPECT_EQ(seamIndex(3, 0), 0);
    // Four points offset by 0.125 miss the seam by half a step on either side, which gives -1.
    // Eight points have a step of 0.125, so one of them, point 2, falls on it.
    EXPECT_EQ(seamIndex(4, 0.125), -1);
    EXPECT_EQ(seamIndex(8, 0.125), 2);
}

TEST(WireBridge, RingsOfDifferentSizesAreZipped) {
    WireBatch batch = ringsOf({4, 8});
    bridgeRings(batch, 0, 1, 0, false, 0, 1, {0, 0, 1});
    // Each triangle uses up one edge of one ring, so rings of 4 and 8 points need 4 + 8 = 12
    // triangles.
    ASSERT_EQ(batch.primitiveCount(), 12);
    int twoOnFirst = 0;
    int twoOnSecond = 0;
    for (int64_t t = 0; t < 12; ++t) {
        ASSERT_EQ(batch.polyStart[t + 1] - batch.polyStart[t], 3);
        int onFirst = 0;
        for (int k = 0; k < 3; ++k) {
            // Points 0 to 3 are the first ring and 4 to 11 the second.
            onFirst += batch.polyVertices[batch.polyStart[t] + k] < 4;
        }
        twoOnFirst += onFirst == 2;
        twoOnSecond += onFirst == 1;
    }
    EXPECT_EQ(twoOnFirst, 4);
    EXPECT_EQ(twoOnSecond, 8);
    // The zipper starts from the last point of each ring.
    EXPECT_EQ(batch.polyVertices[0], 3);
    EXPECT_EQ(batch.polyVertices[1], 11);
}

TEST(WireBridge, OffsetPicksThePointsOfTheSecondRing) {
    WireBatch batch = ringsOf({6, 6});
    bridgeRings(batch, 0, 1, 2, false, 0, 1, {0, 0, 1});
    EXPECT_EQ(batch.polyVertices[0], 0);
    EXPECT_EQ(batch.polyVertices[1], 6 + 2);
    EXPECT_EQ(batch.polyVertices[2], 6 + 3);
    EXPECT_EQ(batch.polyVertices[3], 1);
}

struct StretchCase {
    const char* name;
    double turnDegrees;
    bool correction;
    double stretch;
};

class WireBendStretch : public testing::TestWithParam<StretchCase> {};

TEST_P(WireBendStretch, GrowsWithTheTurnUpToTheLimit) {
    const StretchCase& c = GetParam();
    WireSettings settings;
    settings.maxJointScale = 2;
    settings.jointCorrection = c.correction;
    const double t = c.turnDegrees * 3.14159265358979323846 / 180;
    // The expected stretch is 1 / cos(turn / 2): 1.4142 at 90 degrees, 2 at 120 and 3.8637 at 150.
    // The limit of 2 cuts the last one only while the correction is on, and a full reversal, where
    // the cosine reaches zero, gives 1.
    EXPECT_NEAR(bendStretch({1, 0, 0}, {std::cos(t), std::sin(t), 0}, settings), c.stretch, 5e-8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WireBendStretch,
    testing::Values(StretchCase{"Straight", 0, true, 1}, StretchCase{"RightAngle", 90, true, 1.4142136},
                    StretchCase{"Turn120", 120, true, 2}, StretchCase{"Turn150Capped", 150, true, 2},
                    StretchCase{"Turn150", 150, false, 3.8637033}, StretchCase{"Reversal", 180, false, 1}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zv::geo::wire
