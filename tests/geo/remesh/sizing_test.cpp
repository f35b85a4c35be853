/*
 * Checks the per-point target sizes derived from a mesh, and the triangle quality measure. A size
 * starts from the shape or from given targets, is held within limits, and is then graded so that
 * it grows along edges by no more than the gradation times the distance. Small grids make the
 * expected numbers easy to follow by hand, with points numbered row by row, so point 4 is the
 * centre of a 2 x 2 grid.
 */
#include "geo/remesh/sizing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "geo/remesh/remesh_meshes.h"

namespace zv::geo::remesh {
namespace {

// Null lists mean that no values per point are given. The result holds one size for each input
// point.
TrackedVector<float> sizes(const Input& in, const SizingOptions& options = {},
                           const TrackedVector<float>* targets = nullptr,
                           const TrackedVector<float>* mins = nullptr,
                           const TrackedVector<float>* maxs = nullptr) {
    TrackedVector<float> out;
    adaptiveSizes(in, options, targets, mins, maxs, out);
    return out;
}

TEST(AdaptiveSizesTest, FlatSquareGrowsInwardFromItsBorder) {
    const TrackedVector<float> out = sizes(test::grid(2));
    ASSERT_EQ(out.size(), 9u);
    // About 0.898 for the unit cells used here.
    const double border = 1.1547005383792515 * 1 * 1.0995574287564276 / std::sqrt(2.0);
    for (size_t p = 0; p < 9; ++p) {
        if (p != 4) {
            EXPECT_FLOAT_EQ(out[p], static_cast<float>(border));
        }
    }
    // The default gradation is 0.25. The centre is 1 away from the side midpoints, giving 0.898 +
    // 0.25 = 1.148, less than the 0.898 + 0.354 reached from a corner.
    EXPECT_FLOAT_EQ(out[4], static_cast<float>(border + 0.25));
}

TEST(AdaptiveSizesTest, SizesScaleWithTheInput) {
    const Input in = test::bumpySphere(6);
    Input scaled = in;
    for (math::Vec3d& p : scaled.points) {
        p = p * 10.0;
    }
    const TrackedVector<float> a = sizes(in);
    const TrackedVector<float> b = sizes(scaled);
    ASSERT_EQ(a.size(), b.size());
    for (size_t p = 0; p < a.size(); ++p) {
        // The tolerance is relative, as the scaled sizes are ten times larger.
        EXPECT_NEAR(b[p], 10 * a[p], 1e-4 * b[p]);
    }
    // A curved closed surface: no feature edge, sizes from curvature vary.
    const auto [lo, hi] = std::minmax_element(a.begin(), a.end());
    EXPECT_LT(*lo, *hi);
}

TEST(AdaptiveSizesTest, NoGradationGivesEachPieceItsSmallestSize) {
    // Two separate squares, cells 1 and 3.
    Input in = test::grid(2);
    const Input big = test::grid(2, 3);
    for (const math::Vec3d& p : big.points) {
        // Shifted by 10 in x, well clear of the first square, which ends at 2.
        in.points.push_back(p + math::Vec3d{10, 0, 0});
    }
    for (int32_t p : big.triangles) {
        // The first grid has 9 points, so the second one's indices start at 9.
        in.triangles.push_back(p + 9);
    }
    TrackedVector<float> targets(18, 5);
    targets[4] = 0.5f;
    targets[9 + 3] = 2;
    SizingOptions options;
    // No growth is allowed, so the smallest size spreads over all connected points. It cannot
    // cross to the other square, since no edge joins them.
    options.gradation = 0;
    const TrackedVector<float> out = sizes(in, options, &targets);
    for (size_t p = 0; p < 18; ++p) {
        EXPECT_FLOAT_EQ(out[p], p < 9 ? 0.5f : 2.0f) << p;
    }
}

TEST(AdaptiveSizesTest, TargetSizesAreLimitedThenGraded) {
    const Input in = test::grid(2);
    TrackedVector<float> targets(9, 1);
    targets[4] = 5;
    targets[0] = 0.1f;
    TrackedVector<float> mins(9, 0);
    mins[0] = 0.3f;
    TrackedVector<float> maxs(9, 10);
    maxs[8] = 0.7f;
    SizingOptions options;
    options.maxSize = 3;
    const TrackedVector<float> out = sizes(in, options, &targets, &mins, &maxs);
    // The target 0.1 is raised to this point's minimum. Point 8 is lowered from 1 to its maximum
    // of 0.7.
    EXPECT_FLOAT_EQ(out[0], 0.3f);
    EXPECT_FLOAT_EQ(out[8], 0.7f);
    // Point 1 sits 1 from point 0.
    EXPECT_FLOAT_EQ(out[1], 0.55f);
    // The centre is limited to 3, then graded from point 0 at sqrt(2).
    EXPECT_FLOAT_EQ(out[4], static_cast<float>(0.3 + 0.25 * std::sqrt(2.0)));
    // Wrong lengths are ignored.
    TrackedVector<float> shortTargets(8, 0.01f);
    EXPECT_EQ(sizes(in, {}, &shortTargets), sizes(in));
}

TEST(AdaptiveSizesTest, UnusedPointsFallBack) {
    Input in = test::grid(2);
    in.points.push_back({100, 100, 100});
    const TrackedVector<float> out = sizes(in);
    // The diagonal of the 2 x 2 square. The unused point itself does not count, or its distant
    // position would make this far larger.
    EXPECT_FLOAT_EQ(out[9], static_cast<float>(std::sqrt(8.0)));
    SizingOptions limited;
    limited.maxSize = 0.5;
    // The fallback obeys the size limits too.
    EXPECT_FLOAT_EQ(sizes(in, limited)[9], 0.5f);

    const Input lone = test::mesh({{0, 0, 0}, {1, 0, 0}}, {});
    EXPECT_EQ(sizes(lone), (TrackedVector<float>{1, 1}));
    EXPECT_TRUE(sizes(Input{}).empty());
}

// Collinear and coincident corners must give 0 and not a NaN, which would fail the comparison. The
// right triangle fits 4 * sqrt(3) * area / (sum of squared edges) = 4 * 1.7320508 * 0.5 / 4 =
// 0.8660254.
TEST(TriangleQualityTest, Shapes) {
    struct Case {
        math::Vec3d a, b, c;
        double quality;
    };
    const double h = std::sqrt(3.0) / 2;
    for (const Case& k :
         {Case{{0, 0, 0}, {1, 0, 0}, {0.5, h, 0}, 1}, Case{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 0},
          Case{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, 0}, Case{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.8660254}}) {
        EXPECT_NEAR(triangleQuality(k.a, k.b, k.c), k.quality, 1e-7);
    }
}

}  // namespace
}  // namespace zv::geo::remesh
