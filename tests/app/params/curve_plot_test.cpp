// Plot arithmetic of the curve view: nice steps, grid spacing, grid lines and zoom limits.
#include <gtest/gtest.h>

#include <cmath>

#include "params/curve_plot.h"

using namespace Anim;

TEST(CurvePlot, NiceStepsAndGridSpacing) {
    const struct {
        double raw;
        double step;
    } steps[] = {{-1.0, 1.0}, {0.0, 1.0},  {11.0, 20.0}, {0.2, 0.2},
                 {3.0, 5.0},  {7.0, 10.0}, {1.0, 1.0},   {0.013, 0.02}};
    for (const auto& c : steps) {
        EXPECT_DOUBLE_EQ(niceStep(c.raw), c.step) << c.raw;
    }
    // 600 px at 0 to 100 frames: 5.44 px per frame; never finer than a frame when zoomed in.
    const PlotGeometry wide(QSizeF(600, 324), PlotRanges{});
    EXPECT_DOUBLE_EQ(wide.ppf, 5.44);
    EXPECT_DOUBLE_EQ(frameGridStep(wide.ppf), 20.0);
    EXPECT_DOUBLE_EQ(frameGridStep(1000.0), 1.0);
    EXPECT_DOUBLE_EQ(valueGridStep(wide.ppv), 0.2);
    EXPECT_NEAR(valueGridStep(1e9), 5e-8, 1e-20);
}

TEST(CurvePlot, GeometryMapsBothWays) {
    const PlotGeometry g(QSizeF(600, 324), PlotRanges{10.0, 60.0, -2.0, 4.0});
    EXPECT_DOUBLE_EQ(g.x(10.0), 52.0);
    EXPECT_DOUBLE_EQ(g.x(60.0), 52.0 + 544.0);
    EXPECT_DOUBLE_EQ(g.y(-2.0), 320.0);
    EXPECT_DOUBLE_EQ(g.y(4.0), 20.0);
    EXPECT_DOUBLE_EQ(g.frame(g.x(33.3)), 33.3);
    EXPECT_NEAR(g.value(g.y(1.25)), 1.25, 1e-12);
}

TEST(CurvePlot, GridLinesStopWhereStepsNoLongerMove) {
    const QList<double> frames = gridLines(0.0, 100.0, 20.0, 1000);
    EXPECT_EQ(frames, (QList<double>{0, 20, 40, 60, 80, 100}));
    const QList<double> values = gridLines(-1.0, 1.0, 0.2, 1000);
    ASSERT_EQ(values.size(), 11);
    EXPECT_LT(std::abs(values[5]), 1e-6 * 0.2);
    // A step below the spacing of doubles around 1 adds nothing, so the loop ends at once.
    EXPECT_EQ(gridLines(1.0, 1.0 + 1e-15, 1e-20, 1000).size(), 1);
    EXPECT_EQ(gridLines(0.0, 1e6, 1.0, 50).size(), 50);
    EXPECT_TRUE(gridLines(0.0, std::nan(""), 1.0, 50).isEmpty());
}

TEST(CurvePlot, ZoomKeepsARangeAboveARelativeWidth) {
    double lo = 0.0;
    double hi = 100.0;
    zoomRange(lo, hi, 50.0, 0.5);
    EXPECT_DOUBLE_EQ(lo, 25.0);
    EXPECT_DOUBLE_EQ(hi, 75.0);
    lo = 1.0;
    hi = 1.0 + 1e-8;
    zoomRange(lo, hi, 1.0, 0.01);
    EXPECT_DOUBLE_EQ(hi - lo, (1.0 + 1e-8) - 1.0);
}
