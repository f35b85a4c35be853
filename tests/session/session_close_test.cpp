// Closing a session while another thread waits for one of its cooks.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "session/session.h"

namespace zv {
namespace {

TEST(SessionCloseTest, CloseWakesAWaiterOfAQueuedCook) {
    auto session = std::make_unique<Session>(5);
    int32_t geo = -1;
    int32_t box = -1;
    ASSERT_EQ(session->createNode(0, "geo", "g", false, &geo), Result::Success);
    ASSERT_EQ(session->createNode(geo, "box", "b", false, &box), Result::Success);

    // With the API lock held the worker cannot start the job: it stays queued.
    std::unique_lock api(session->apiMutex());
    ASSERT_EQ(session->cook(box, nullptr), Result::Success);
    Result waited = Result::Success;
    Session* target = session.get();
    std::thread waiter([&] { waited = target->waitCook(box, -1); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::thread closer([&] { session.reset(); });
    waiter.join();
    EXPECT_EQ(waited, Result::InvalidSession);
    api.unlock();
    closer.join();
    EXPECT_EQ(session, nullptr);
}

TEST(SessionCloseTest, WaitsThatEndByStateAreNotReportedAsClosed) {
    Session session(6);
    int32_t geo = -1;
    ASSERT_EQ(session.createNode(0, "geo", "g", false, &geo), Result::Success);
    EXPECT_EQ(session.waitCook(geo, 0), Result::Success);
    EXPECT_EQ(session.waitCook(9999, -1), Result::InvalidNode);
}

}  // namespace
}  // namespace zv
