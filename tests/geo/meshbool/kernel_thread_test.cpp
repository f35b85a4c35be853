/*
 * Checks how runOnKernelThread treats work and the data it owns: the work runs on another thread,
 * the owner comes back on success, an exception reaches the caller, and a stop ends the wait
 * early. Held reports through a promise which thread destroyed it, and StopAfterPolls supplies the
 * stops.
 */
#include "geo/meshbool/kernel_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/stop_requests.h"

namespace zv::geo::meshbool {
namespace {

// What the work owns; tells on which thread it was released.
struct Held {
    std::promise<std::thread::id> released;
    int value = 0;

    // The shared state outlives the promise, so a future taken earlier can still read the thread
    // id after the object is gone.
    ~Held() { released.set_value(std::this_thread::get_id()); }
};

TEST(KernelThread, HandsBackWhatTheWorkHoldsOnceItHasRun) {
    const zv::test::StopAfterPolls never(1 << 30);
    auto held = std::make_shared<Held>();
    // Taken before the move below empties held.
    Held* raw = held.get();
    std::thread::id ranOn;
    const std::shared_ptr<void> back = runOnKernelThread(
        std::move(held),
        [raw, &ranOn](const Abandon& abandon) {
            abandon.check();
            raw->value = 7;
            ranOn = std::this_thread::get_id();
        },
        never.stop());
    // The returned pointer also keeps the object alive for the reads through raw below.
    EXPECT_EQ(back.get(), raw);
    EXPECT_EQ(raw->value, 7);
    EXPECT_NE(ranOn, std::this_thread::get_id());
}

TEST(KernelThread, RethrowsWhatTheWorkThrew) {
    const zv::test::StopAfterPolls never(1 << 30);
    try {
        runOnKernelThread(
            std::make_shared<Held>(), [](const Abandon&) { throw std::runtime_error("cut failed"); },
            never.stop());
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "cut failed");
    }
}

// The stop ends the wait while the work still runs; the work leaves at its
// next check and what it held is released on its own thread.
TEST(KernelThread, StopAbandonsTheWorkWhichReleasesWhatItHoldsOnItsThread) {
    for (const int64_t polls : {0, 1, 2}) {
        auto held = std::make_shared<Held>();
        // Has to be taken before the move: afterwards the object may be destroyed on the other
        // thread at any moment.
        std::future<std::thread::id> released = held->released.get_future();
        const zv::test::StopAfterPolls asked(polls);
        EXPECT_TRUE(zv::test::stopsInterrupted([&] {
            runOnKernelThread(
                std::move(held),
                [](const Abandon& abandon) {
                    // The loop has no exit of its own; only an exception from check ends it.
                    for (;;) {
                        abandon.check();
                        std::this_thread::yield();
                    }
                },
                asked.stop());
        })) << polls;
        if (polls == 0) {
            // Stopped before the work began: nothing was started.
            ASSERT_EQ(released.wait_for(std::chrono::seconds(0)), std::future_status::ready);
            // The release happened on the calling thread before the call returned, which is why a
            // wait of zero is enough.
            EXPECT_EQ(released.get(), std::this_thread::get_id());
            continue;
        }
        // Here the call may return before the work has let go of its data. The bounded wait turns
        // work that never stops into a failure, where get alone would block.
        ASSERT_EQ(released.wait_for(std::chrono::minutes(1)), std::future_status::ready) << polls;
        EXPECT_NE(released.get(), std::this_thread::get_id()) << polls;
    }
}

}  // namespace
}  // namespace zv::geo::meshbool
