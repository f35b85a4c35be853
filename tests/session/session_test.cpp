/*
 * Drives a Session through its public calls and pins how it hands out node ids, stores the
 * timeline, converts between frames and seconds, and shuts down. The fixture tests each work on
 * their own fresh session with a root at id 0. The timeline tests set options first, because the
 * rate the channels take from them decides what a frame number means. The last test owns its
 * session through a pointer so that it can destroy it while a cook runs, then reads the
 * process-wide cook log to see which jobs began.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "nodes/network_node.h"
#include "session_test_support.h"

namespace zv::test {
namespace {

// Negative ids fall back to the root, while an unused positive id gives null, so a null check
// alone does not catch a stray -1.
TEST_F(SessionTest, NewSessionHoldsOnlyTheRoot) {
    NodeBase* root = session.getNode(0);
    ASSERT_NE(root, nullptr);
    EXPECT_NE(dynamic_cast<NetworkNode*>(root), nullptr);
    EXPECT_EQ(root->name(), "/obj");
    EXPECT_EQ(root->parentId(), -1);
    EXPECT_EQ(session.getNode(-1), root);
    EXPECT_EQ(session.getNode(-1000), root);
    EXPECT_EQ(session.getNode(1), nullptr);
    EXPECT_EQ(session.childCount(0), 0);
    // The next id given is 1.
    EXPECT_EQ(geo(), 1);
}

TEST_F(SessionTest, DeletedIdsNameNothingAndAreNeverGivenAgain) {
    const int32_t a = geo("a");
    ASSERT_EQ(session.deleteNode(a), Result::Success);
    EXPECT_EQ(session.getNode(a), nullptr);
    // The name is used again on purpose: a freed name may come back, a freed id may not.
    const int32_t b = geo("a");
    EXPECT_GT(b, a);
    EXPECT_EQ(session.getNode(b + 1), nullptr);
}

TEST_F(SessionTest, TimelineOptionsAreStoredAsGiven) {
    TimelineOptions options{};
    ASSERT_EQ(session.getTimelineOptions(&options), Result::Success);
    EXPECT_EQ(options.fps, 60.0);
    EXPECT_EQ(options.startTime, 0.0);
    EXPECT_EQ(options.endTime, 4.0);
    EXPECT_EQ(session.getTimelineOptions(nullptr), Result::Failure);
    EXPECT_EQ(session.setTimelineOptions(nullptr), Result::Failure);
    EXPECT_FALSE(session.getFrame(nullptr));

    // Each case follows the one before it; a rate that is not positive keeps the channels' last rate.
    const struct {
        const char* what;
        TimelineOptions timeline;
        double rate;
    } cases[] = {
        {"stopped", {0.0, 1.0, 2.0}, 60.0},
        {"end before start", {24.0, 3.0, 1.0}, 24.0},
        {"negative rate", {-5.0, 0.0, 4.0}, 24.0},
        {"negative rate, end before start", {-30.0, 2.5, -2.5}, 24.0},
        {"positive again", {50.0, -4.0, -8.0}, 50.0},
    };
    for (const auto& c : cases) {
        // The rate runs 60, 24, 24, 24, 50: the two negative rows read back -5 and -30 but leave
        // the channels at the 24 of the second row. Reordering the rows changes the expected
        // rates.
        SCOPED_TRACE(c.what);
        ASSERT_EQ(session.setTimelineOptions(&c.timeline), Result::Success);
        ASSERT_EQ(session.getTimelineOptions(&options), Result::Success);
        EXPECT_EQ(options.fps, c.timeline.fps);
        EXPECT_EQ(options.startTime, c.timeline.startTime);
        EXPECT_EQ(options.endTime, c.timeline.endTime);
        EXPECT_EQ(session.channels().fps(), c.rate);
        ASSERT_TRUE(session.setFrame(61));
        // Frame 1 is time 0, so frame 61 lies 60 frames in: 2.5 seconds at 24, 1.2 at 50.
        EXPECT_DOUBLE_EQ(session.time(), 60.0 / c.rate);
        int frame = 0;
        ASSERT_TRUE(session.getFrame(&frame));
        EXPECT_EQ(frame, 61);
    }
}

TEST_F(SessionTest, FramesConvertThroughTheRate) {
    const TimelineOptions film{24.0, 0.0, 10.0};
    ASSERT_EQ(session.setTimelineOptions(&film), Result::Success);
    struct Case {
        int frame;
        double time;
    };
    // Time is (frame - 1) / rate: frame 25 gives 24 / 24 = 1. Frame -23 gives -1, so times before
    // the timeline's start are not clamped.
    for (const Case c : {Case{1, 0.0}, Case{25, 1.0}, Case{13, 0.5}, Case{-23, -1.0}}) {
        ASSERT_TRUE(session.setFrame(c.frame));
        EXPECT_DOUBLE_EQ(session.time(), c.time) << c.frame;
        int frame = 0;
        ASSERT_TRUE(session.getFrame(&frame));
        EXPECT_EQ(frame, c.frame);
    }
    // The way back from time to frame: 2 * 24 + 1 = 49.
    session.setTime(2.0);
    int frame = 0;
    ASSERT_TRUE(session.getFrame(&frame));
    EXPECT_EQ(frame, 49);
}

TEST(SessionLifetime, DestructionWaitsForTheRunningJobAndDropsQueuedOnes) {
    // The log is static and may still hold names from earlier tests.
    CookLog::take();
    auto session = std::make_unique<Session>(3);
    int32_t object = -1;
    ASSERT_EQ(session->createNode(0, "geo", nullptr, false, &object), Result::Success);
    int32_t slow = -1;
    int32_t other = -1;
    ASSERT_EQ(session->createNodeOfType(object, &kTestSopType, "slow", false, &slow, false), Result::Success);
    ASSERT_EQ(session->createNodeOfType(object, &kTestSopType, "other", false, &other, false),
              Result::Success);
    // Set before the cook is requested, since the cook reads this field on another thread. The
    // long sleep keeps the job running while the second one is queued and the session closes.
    dynamic_cast<TestSop*>(session->getNode(slow))->cookDuration = std::chrono::milliseconds(200);
    ASSERT_EQ(session->cook(slow, nullptr), Result::Success);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The cook itself must have begun: a close stops a job before its next node.
    while (CookLog::size() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_EQ(session->cook(other, nullptr), Result::Success);
    // Runs the destructor here, with one cook asleep and one job waiting. The log outlives the
    // session, and a cook logs its name first, so a lone "slow" shows that "other" never began.
    session.reset();
    EXPECT_EQ(CookLog::take(), std::vector<std::string>{"slow"});
}

}  // namespace
}  // namespace zv::test
