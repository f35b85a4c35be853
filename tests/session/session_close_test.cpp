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
    ASSERT_EQ(session->createNode(0, "geo", "g", false, &geo), 0);
    ASSERT_EQ(session->createNode(geo, "box", "b", false, &box), 0);

    // With the API lock held the worker cannot start the job: it stays queued.
    std::unique_lock api(session->apiMutex());
    ASSERT_TRUE(session->cook(box, nullptr));
    bool settled = true;
    bool closed = false;
    Session* waited = session.get();
    std::thread waiter([&] { settled = waited->waitCook(box, -1, &closed); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::thread closer([&] { session.reset(); });
    waiter.join();
    EXPECT_FALSE(settled);
    EXPECT_TRUE(closed);
    api.unlock();
    closer.join();
    EXPECT_EQ(session, nullptr);
}

TEST(SessionCloseTest, WaitsThatEndByStateLeaveTheClosedFlagClear) {
    Session session(6);
    int32_t geo = -1;
    ASSERT_EQ(session.createNode(0, "geo", "g", false, &geo), 0);
    bool closed = true;
    EXPECT_TRUE(session.waitCook(geo, 0, &closed));
    EXPECT_FALSE(closed);
    closed = true;
    EXPECT_FALSE(session.waitCook(9999, -1, &closed));
    EXPECT_FALSE(closed);
}

}  // namespace
}  // namespace zv
