/*
 * Builds a metaball point in a detail from a shape, reads it back as a ball, and checks its
 * kernel, weight, scaled distance and threshold field.
 */
#include "geo/metaball/metaball_point.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/strings_table.h"
#include "geo/metaball/metaball_field.h"

namespace zv::metaball {
namespace {

TEST(MetaballPoint, OneBallThatReadsBack) {
    StringsTable strings;
    geo::Detail d(&strings);
    MetaballShape shape;
    shape.center = {1, 2, 3};
    shape.radii = {2, 1, 1};
    shape.weight = 1.5;
    shape.kernelName = "blinn";
    buildMetaball(d, shape);
    ASSERT_EQ(d.pointCount(), 1);
    const geo::ElementGroup* group = d.groupTables[0].find("metaball");
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->contains(0));
    Ball ball;
    ASSERT_TRUE(readBall(d, 0, ball));
    EXPECT_EQ(ball.kernel, Kernel::Blinn);
    EXPECT_EQ(ball.weight, 1.5);
    EXPECT_EQ(ball.center, (math::Vec3d{1, 2, 3}));
    // The probe lies 2 from the centre along x, where the radius is 2, so the scaled distance is 2
    // / 2 = 1.
    EXPECT_NEAR(ball.radius({3, 2, 3}, nullptr), 1, 1e-6);
}

TEST(MetaballPoint, ThresholdRadiusPutsTheFieldAtOne) {
    StringsTable strings;
    geo::Detail d(&strings);
    for (const double weight : {3.0, -2.5}) {
        MetaballShape shape;
        shape.threshold = true;
        shape.weight = weight;
        shape.kernelName = "elendt";
        buildMetaball(d, shape);
        Ball ball;
        ASSERT_TRUE(readBall(d, 0, ball));
        // The negative weight gives a negative field, so only its magnitude is compared with 1.
        EXPECT_NEAR(std::abs(ball.field({1, 0, 0}, nullptr)), 1, 1e-5) << weight;
    }
}

}  // namespace
}  // namespace zv::metaball
