/*
 * Checks how time and timeline turn into the variables that expressions read, and which channels
 * get marked when these change. Frames count from 1 at time 0, so a frame is the time multiplied
 * by the rate, plus 1. A change of time or timeline marks channels whose expression depends on
 * time and goes on to their node; repeating the current settings marks nothing.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ch_test_support.h"
#include "nodes/ch/manager.h"

namespace zv::ch {
namespace {

using test::addParm;
using test::ChTestNode;

class ManagerTimeTest : public testing::Test {
protected:
    // Reads a variable the way a user would, by setting it as an expression on the probe. Each
    // call replaces the one before, so values can be read in a row.
    double value(const char* expression) {
        TrackedString error;
        EXPECT_TRUE(manager.setExpression(&node, probe, 0, expression, &error)) << error;
        double out = -1.0;
        EXPECT_TRUE(manager.evaluate(probe, 0, out));
        return out;
    }

    // No resolver is needed, as none of these expressions refer to other parameters.
    Manager manager{nullptr};
    ChTestNode node{"geo"};
    params::Parm* probe = addParm(node, params::kTypeFloat, 1, "probe");
};

TEST_F(ManagerTimeTest, NewManagerDefaults) {
    EXPECT_EQ(manager.time(), 0.0);
    EXPECT_EQ(manager.fps(), 24.0);
    EXPECT_EQ(manager.frame(), 1);
    EXPECT_EQ(manager.channelCount(), 0);
    for (const char* name : {"$F", "$FF", "$FSTART", "$FEND"}) {
        EXPECT_EQ(value(name), 1.0) << name;
    }
    EXPECT_EQ(value("$FPS"), 24.0);
    EXPECT_EQ(value("$T"), 0.0);
    manager.setTimeline(60, 0, 4);
    EXPECT_EQ(value("$FSTART"), 1.0);
    // 4 seconds at 60 frames per second, plus 1.
    EXPECT_EQ(value("$FEND"), 241.0);
}

TEST_F(ManagerTimeTest, FramesFromTimes) {
    // $F rounds halves away from zero before adding 1: half a frame after 0 gives 1 + 1 = 2, half
    // a frame before gives -1 + 1 = 0. $FF skips the rounding, giving 1.5 and 0.5. The integer
    // frame is capped at the largest int for huge times, while $F keeps the full double.
    struct Case {
        double time;
        double frame;
        double frameFloat;
        int intFrame;
    } cases[] = {
        {1.0, 25, 25, 25},     {0.5 / 24, 2, 1.5, 2},   {-0.5 / 24, 0, 0.5, 0},
        {-2.0, -47, -47, -47}, {0.25 / 24, 1, 1.25, 1}, {1e300, 1e300 * 24, 1e300 * 24, 2147483647},
    };
    for (const Case& c : cases) {
        manager.setTime(c.time);
        EXPECT_EQ(manager.time(), c.time);
        EXPECT_EQ(value("$F"), c.frame) << c.time;
        EXPECT_DOUBLE_EQ(value("$FF"), c.frameFloat) << c.time;
        EXPECT_EQ(manager.frame(), c.intFrame) << c.time;
    }
    manager.setTime(std::numeric_limits<double>::quiet_NaN());
    // Not a number has no frame, and the integer form settles on 0.
    EXPECT_EQ(manager.frame(), 0);
}

TEST_F(ManagerTimeTest, TimelineWithoutRateKeepsTheOldRate) {
    // A rate of 0 keeps 24 but the start and end are still taken: 1 * 24 + 1 = 25 and 2 * 24 + 1 =
    // 49.
    manager.setTimeline(0, 1, 2);
    EXPECT_EQ(manager.fps(), 24.0);
    EXPECT_EQ(value("$FSTART"), 25.0);
    EXPECT_EQ(value("$FEND"), 49.0);
    manager.setTimeline(-5, 0, 1);
    EXPECT_EQ(manager.fps(), 24.0);
    EXPECT_EQ(value("$FEND"), 25.0);
    manager.setTimeline(30, 0, 1);
    manager.setTime(1.0);
    EXPECT_EQ(value("$F"), 31.0);
    EXPECT_EQ(value("$FEND"), 31.0);
    // A rate change moves the current frame too.
    manager.setTimeline(10, 0, 1);
    // The time is still 1 second, so the frame falls from 31 to 1 * 10 + 1 = 11.
    EXPECT_EQ(value("$F"), 11.0);
}

TEST(ManagerVariables, ExactNamesOnly) {
    for (const char* name : {"$T", "$F", "$FF", "$FPS", "$FSTART", "$FEND"}) {
        EXPECT_TRUE(Manager::isVariable(name));
    }
    for (const char* name : {"$t", "$fps", "$FPSX", "$FENDS", "$FFF", "$", "", "T", "$FS", "$FSTAR", "FPS"}) {
        EXPECT_FALSE(Manager::isVariable(name)) << name;
    }
    // The view covers just the dollar sign, though a T follows in memory. Matching must respect
    // the length and not read on to the terminator.
    EXPECT_FALSE(Manager::isVariable(std::string_view("$T", 1)));
}

// Marking of time-dependent channels by time and timeline changes.
class ManagerTimeMarkingTest : public testing::Test {
protected:
    // Sets both expressions before a test reads versions, so the marks from setting do not count
    // as growth.
    void SetUp() override {
        ASSERT_TRUE(manager.setExpression(&node, animated, 0, "$F * 2", nullptr));
        ASSERT_TRUE(manager.setExpression(&node, still, 0, "5", nullptr));
    }
    uint64_t versionOf(const params::Parm* parm) const { return parm->dirtyLink.version.load(); }

    Manager manager{nullptr};
    ChTestNode node{"geo"};
    params::Parm* animated = addParm(node, params::kTypeFloat, 1, "animated");
    params::Parm* still = addParm(node, params::kTypeFloat, 1, "still");
    params::Parm* plain = addParm(node, params::kTypeFloat, 1, "plain");
};

TEST_F(ManagerTimeMarkingTest, ChangesMarkOnlyTimeDependentChannels) {
    // The steps share one manager and must run in this order: a repeated step adds nothing because
    // the step before it left the same settings. Rate 0 keeps the 30 already set, so that step is
    // a repeat too.
    struct Step {
        const char* what;
        void (*apply)(Manager&);
        uint64_t animatedGrowth;
    } steps[] = {
        {"new time", [](Manager& m) { m.setTime(2.0); }, 1},
        {"same time", [](Manager& m) { m.setTime(2.0); }, 0},
        {"new timeline", [](Manager& m) { m.setTimeline(30, 0, 10); }, 1},
        {"same timeline", [](Manager& m) { m.setTimeline(30, 0, 10); }, 0},
        {"same timeline, rate 0", [](Manager& m) { m.setTimeline(0, 0, 10); }, 0},
        {"new end", [](Manager& m) { m.setTimeline(30, 0, 11); }, 1},
        {"new start", [](Manager& m) { m.setTimeline(30, -1, 11); }, 1},
    };
    for (const Step& step : steps) {
        const uint64_t a = versionOf(animated);
        const uint64_t s = versionOf(still);
        const uint64_t p = versionOf(plain);
        const uint64_t n = node.dirtyLink().version.load();
        step.apply(manager);
        EXPECT_EQ(versionOf(animated) - a, step.animatedGrowth) << step.what;
        // The node grows by the same amount, so a mark on the channel is passed on exactly once.
        EXPECT_EQ(node.dirtyLink().version.load() - n, step.animatedGrowth) << step.what;
        EXPECT_EQ(versionOf(still), s) << step.what;
        EXPECT_EQ(versionOf(plain), p) << step.what;
    }
    double out = 0.0;
    ASSERT_TRUE(manager.evaluate(animated, 0, out));
    EXPECT_EQ(out, 122.0);  // frame round(2 * 30) + 1, doubled
}

}  // namespace
}  // namespace zv::ch
