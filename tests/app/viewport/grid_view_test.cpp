// The grid's per-frame view parameters and its reach.
#include <gtest/gtest.h>

#include "viewport/grid_plane.h"

using namespace zorvan3DView;

namespace {

using zorvan3DView::GridPlane;

TEST(GridViewTest, DistanceTenBelowHeightTen) {
    const GridPlane::View view = GridPlane::viewParams({1.0f, 4.0f, -2.0f}, 10.0f);
    EXPECT_FLOAT_EQ(view.height, 10.0f);
    EXPECT_FLOAT_EQ(view.fadeEnd, 120.0f);
    EXPECT_FLOAT_EQ(view.step, 1.0f);
    EXPECT_NEAR(view.levelFrac, 0.69897f, 1e-5f);
    EXPECT_FLOAT_EQ(view.labelSize, 0.6f);
    EXPECT_FLOAT_EQ(view.labelStep, 5.0f);
}

TEST(GridViewTest, StepsFollowTheHeight) {
    struct Case {
        float y;
        float distance;
        float step;
        float labelStep;
    };
    // Height 100: step 10, labels every 50; height 1: step 0.1, labels every 0.5; height 0.3: both 0.1.
    for (const Case c :
         {Case{100.0f, 5.0f, 10.0f, 50.0f}, Case{0.0f, 1.0f, 0.1f, 0.5f}, Case{-0.3f, 0.0f, 0.1f, 0.1f}}) {
        const GridPlane::View view = GridPlane::viewParams({0.0f, c.y, 0.0f}, c.distance);
        EXPECT_FLOAT_EQ(view.step, c.step) << c.y;
        EXPECT_FLOAT_EQ(view.labelStep, c.labelStep) << c.y;
    }
}

TEST(GridViewTest, FadeDistanceNeverBelowTwenty) {
    EXPECT_FLOAT_EQ(GridPlane::fadeDistance({0.0f, 0.0f, 0.0f}, 0.0f), 20.0f);
    EXPECT_FLOAT_EQ(GridPlane::fadeDistance({0.0f, -3.0f, 0.0f}, 1.0f), 36.0f);
    EXPECT_FLOAT_EQ(GridPlane::fadeDistance({0.0f, 1.0f, 0.0f}, 10.0f), 120.0f);
}

TEST(GridViewTest, LabelFade) {
    const GridPlane::View above = GridPlane::viewParams({0.0f, 5.0f, 0.0f}, 5.0f);
    // The camera exactly at a label point shows it at full strength.
    EXPECT_FLOAT_EQ(GridPlane::labelFade(above, 0.0f, 5.0f, 0.0f), 1.0f);
    EXPECT_GT(GridPlane::labelFade(above, 0.0f, 0.0f, 0.0f), 0.99f);
    EXPECT_FLOAT_EQ(GridPlane::labelFade(above, 100.0f, 0.0f, 0.0f), 0.0f);
    // On the plane everything fades to nothing.
    const GridPlane::View onPlane = GridPlane::viewParams({0.0f, 0.0f, 3.0f}, 5.0f);
    EXPECT_FLOAT_EQ(GridPlane::labelFade(onPlane, 1.0f, 0.0f, 0.0f), 0.0f);
}

}  // namespace
