/*
 * Pins down the rules for grids of cells: which connectivity numbers are accepted, in which order
 * a cell's corners become polygon vertices and in which order rotations apply. Out-of-range
 * connectivity is pulled into 0 to 6, where values below 3 mean lines.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/strings_table.h"
#include "geo/generators/lattice.h"

namespace zv::geo::generators {
namespace {

TEST(LatticeConventions, ConnectivityReadingsAreClamped) {
    EXPECT_EQ(clampConnectivity(9), 6);
    EXPECT_EQ(clampConnectivity(-1), 0);
    EXPECT_EQ(clampConnectivity(4), 4);
    EXPECT_EQ(clampConnectivity(INT64_MIN), 0);
    for (int s = 0; s < 7; ++s) {
        EXPECT_EQ(isLineConnectivity(s), s < 3) << s;
    }
    EXPECT_FALSE(isLineConnectivity(-1));
    EXPECT_EQ(saturateToInt32(INT64_MAX), INT32_MAX);
    EXPECT_EQ(saturateToInt32(INT64_MIN), INT32_MIN);
    EXPECT_EQ(saturateToInt32(-7), -7);
}

struct CellCase {
    int surftype;
    // This matters for type 5 alone: its even cells are cut from corner 0 to 3 and its odd ones
    // from 1 to 2.
    bool odd;
    std::vector<int> corners;
};

class CellRuleTest : public testing::TestWithParam<CellCase> {};

TEST_P(CellRuleTest, CellCornersFollowTheRule) {
    const CellCase& c = GetParam();
    // The count is asserted first because it also bounds the loop below.
    ASSERT_EQ(cellVertexCount(c.surftype), static_cast<int32_t>(c.corners.size()));
    EXPECT_EQ(cellPrimCount(c.surftype) * cellPrimVertexCount(c.surftype), cellVertexCount(c.surftype));
    std::vector<int> corners;
    for (int k = 0; k < cellVertexCount(c.surftype); ++k) {
        corners.push_back(cellVertexCorner(c.surftype, c.odd, k));
    }
    EXPECT_EQ(corners, c.corners);
}

// Corners: 0 = p00, 1 = p01, 2 = p10, 3 = p11.
INSTANTIATE_TEST_SUITE_P(
    Modes, CellRuleTest,
    testing::Values(CellCase{4, false, {0, 1, 3, 2}}, CellCase{4, true, {0, 1, 3, 2}},
                    CellCase{3, false, {0, 1, 3, 0, 3, 2}}, CellCase{3, true, {0, 1, 3, 0, 3, 2}},
                    CellCase{6, false, {0, 1, 2, 1, 3, 2}}, CellCase{6, true, {0, 1, 2, 1, 3, 2}},
                    CellCase{5, false, {0, 1, 3, 0, 3, 2}}, CellCase{5, true, {0, 1, 2, 1, 3, 2}}));

TEST(LatticeConventions, RotationIsAboutXThenYThenZ) {
    // X first leaves (1, 0, 0) alone, then Y takes it to (0, 0, -1). With Y first, (0, 0, 1) would
    // end at (1, 0, 0) instead of (0, -1, 0).
    const LatticeRotation r({90, 90, 0});
    const math::Vec3<float> x = r.apply({1, 0, 0});
    EXPECT_NEAR(x.x, 0, 1e-7);
    EXPECT_NEAR(x.y, 0, 1e-7);
    EXPECT_NEAR(x.z, -1, 1e-7);
    const math::Vec3<float> z = r.apply({0, 0, 1});
    EXPECT_NEAR(z.x, 0, 1e-7);
    EXPECT_NEAR(z.y, -1, 1e-7);
    EXPECT_NEAR(z.z, 0, 1e-7);
    // A turn of 30 degrees about Z gives (-2 sin 30°, 2 cos 30°), which is (-1, 1.732).
    const math::Vec3<float> y = LatticeRotation({0, 0, 30}).apply({0, 2, 0});
    EXPECT_NEAR(y.x, -1, 1e-6);
    EXPECT_NEAR(y.y, 2 * std::sqrt(3.0) / 2, 1e-6);
}

}  // namespace
}  // namespace zv::geo::generators
