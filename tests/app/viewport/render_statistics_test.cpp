/*
 * Checks the per-frame statistics and the timers behind them. A frame runs from frameStart, which
 * clears the counters, through increaseCounter calls to frameEnd, which turns the frame time into
 * the rate that generateReport prints. The CPU timer smooths its samples before averaging them,
 * while the GPU timer returns a constant.
 */
#include "viewport/render_statistics.h"

#include <gtest/gtest.h>

using namespace zorvan3DView;

using zorvan3DView::CpuTimeQuery;
using zorvan3DView::IRenderStatistics;
using zorvan3DView::RenderStatistics;

TEST(RenderStatistics, ReportsTheRateOfTheFrameTime) {
    struct Case {
        double ms;
        const char* fps;
    };
    // The rate is 1000 / ms cut to a whole number: 16.7 gives 59.88 and prints 59, and 3000 prints
    // 0. Below 1 ms it is 60 instead, which is no upper limit, as 1 ms gives 1000.
    for (const Case& c : {Case{0.0, "60"}, Case{0.999, "60"}, Case{1.0, "1000"}, Case{16.7, "59"},
                          Case{40.0, "25"}, Case{3000.0, "0"}}) {
        RenderStatistics stats;
        stats.frameStart();
        stats.frameEnd(c.ms);
        EXPECT_EQ(stats.generateReport(), QString("FPS: %1, Triangles Count: 0").arg(c.fps)) << c.ms;
    }
}

TEST(RenderStatistics, MeasuredFrameGivesAPositiveRate) {
    RenderStatistics stats;
    stats.frameStart();
    stats.frameEnd();
    EXPECT_GT(stats.fps(), 0.0f);
    EXPECT_LE(stats.fps(), 60.0f);
}

TEST(RenderStatistics, CountersAddUpAndResetWithTheFrame) {
    RenderStatistics stats;
    stats.frameStart();
    stats.increaseCounter(IRenderStatistics::Triangles, 12);
    stats.increaseCounter(IRenderStatistics::Triangles, 30);
    stats.increaseCounter(IRenderStatistics::Vertices, 7);
    stats.increaseCounter(IRenderStatistics::Models, 2);
    // Type 3 lies past the three counters and must be ignored without touching them.
    stats.increaseCounter(static_cast<IRenderStatistics::CounterType>(3), 1000);
    EXPECT_EQ(stats.counter(IRenderStatistics::Vertices), 7u);
    EXPECT_EQ(stats.counter(IRenderStatistics::Triangles), 42u);
    EXPECT_EQ(stats.counter(IRenderStatistics::Models), 2u);
    stats.frameEnd(20.0);
    EXPECT_EQ(stats.generateReport(), "FPS: 50, Triangles Count: 42");

    stats.frameStart();
    EXPECT_EQ(stats.counter(IRenderStatistics::Triangles), 0u);
    EXPECT_EQ(stats.counter(IRenderStatistics::Vertices), 0u);
}

TEST(RenderStatistics, TimerOneIsTheGpuTimerEveryOtherTheCpuTimer) {
    RenderStatistics stats;
    auto* cpu = stats.getTimer(IRenderStatistics::Cpu);
    auto* gpu = stats.getTimer(IRenderStatistics::Gpu);
    EXPECT_NE(cpu, gpu);
    EXPECT_NE(dynamic_cast<CpuTimeQuery*>(cpu), nullptr);
    EXPECT_NE(dynamic_cast<zorvan3DView::GpuTimerQuery*>(gpu), nullptr);
    EXPECT_EQ(stats.getTimer(static_cast<IRenderStatistics::TimerType>(2)), cpu);
}

TEST(CpuTimeQuery, AverageLeavesTheFirstTenSamplesOut) {
    CpuTimeQuery timer;
    double expected = 0.0;
    for (int i = 1; i <= 10; ++i) {
        timer.addSample(10);
        // Each sample is averaged with the smoothed value so far, starting at 0: 5, 7.5, 8.75 and
        // so on, reaching about 9.995 at the eleventh.
        expected = (10.0 + expected) * 0.5;
        EXPECT_EQ(timer.getAverage(), 0.0) << i;
    }
    timer.addSample(10);
    const double eleventh = (10.0 + expected) * 0.5;
    EXPECT_DOUBLE_EQ(timer.smoothed(), eleventh);
    EXPECT_LT(eleventh, 10.0);
    EXPECT_GT(eleventh, 9.99);
    EXPECT_DOUBLE_EQ(timer.getAverage(), eleventh);

    timer.addSample(20);
    // The average covers the smoothed values from the eleventh on, not the raw samples: (9.995 +
    // 14.998) / 2 is about 12.5.
    EXPECT_DOUBLE_EQ(timer.getAverage(), (eleventh + (20.0 + eleventh) * 0.5) / 2.0);

    timer.reset();
    EXPECT_EQ(timer.getAverage(), 0.0);
    EXPECT_EQ(timer.smoothed(), 0.0);
}

TEST(CpuTimeQuery, StopTakesWholeMilliseconds) {
    CpuTimeQuery timer;
    timer.start();
    timer.stop();
    // A stretch shorter than one millisecond is recorded as 0.
    EXPECT_EQ(timer.smoothed(), 0.0);
}

TEST(GpuTimerQuery, MeasuresNothing) {
    zorvan3DView::GpuTimerQuery timer;
    timer.start();
    timer.stop();
    timer.updateResults(true);
    EXPECT_EQ(timer.getAverageTime(), 1e-5);
}
