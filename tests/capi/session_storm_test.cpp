// Eight host threads create, cook, wait on, read and close sessions of one
// shared pool at random, so that closes land on sessions that other threads
// are cooking, waiting on or reading.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "zorvan.h"

namespace {

constexpr int kThreads = 8;
constexpr int kStepsPerThread = 1000;
constexpr int64_t kNoSession = -1;

// Node ids are never reused: every load adds nodes after the earlier ones;
// the ids of the first loads.
constexpr ZV_NodeId kHighestNode = 150;

// A chain of 20 objects, each parented to the one before, and subnets nested
// 10 deep in a geometry object: jobs of many nodes that run oneTBB loops of
// none (the thread checker cannot see oneTBB's own synchronisation).
std::string document() {
    std::string nodes = R"({"path": "/obj/o0", "type": "null"})";
    for (int i = 1; i < 20; ++i) {
        nodes += R"(, {"path": "/obj/o)" + std::to_string(i) +
                 R"(", "type": "null", "inputs": [{"input": 0, )"
                 R"("from": "/obj/o)" +
                 std::to_string(i - 1) + R"(", "output": 0}]})";
    }
    std::string path = "/obj/g";
    nodes += R"(, {"path": "/obj/g", "type": "geo"})";
    for (int i = 0; i < 10; ++i) {
        path += "/s";
        nodes += R"(, {"path": ")" + path + R"(", "type": "subnet"})";
    }
    return R"({"format": "zorvan.graph", "version": 1, "nodes": [)" + nodes + "]}";
}

bool oneOf(ZV_Result r, std::initializer_list<ZV_Result> allowed) {
    for (const ZV_Result a : allowed) {
        if (r == a) {
            return true;
        }
    }
    return false;
}

class Storm {
public:
    Storm() {
        for (auto& slot : pool_) {
            slot.store(kNoSession);
        }
    }

    // One thread's random walk; unexpected result codes are counted.
    void run(uint32_t seed) {
        std::mt19937 random(seed);
        for (int step = 0; step < kStepsPerThread; ++step) {
            std::atomic<int64_t>& slot = pool_[random() % pool_.size()];
            const int64_t held = slot.load();
            const auto session = static_cast<uint32_t>(held);
            const auto node = static_cast<ZV_NodeId>(1 + random() % kHighestNode);
            switch (random() % 8) {
                case 0:
                    if (held == kNoSession) {
                        open(slot);
                    }
                    break;
                case 1:
                    if (held != kNoSession) {
                        expect(zvCloseSession(session), {ZV_RESULT_SUCCESS, ZV_RESULT_INVALID_SESSION},
                               "zvCloseSession");
                        int64_t expected = held;
                        slot.compare_exchange_strong(expected, kNoSession);
                    }
                    break;
                case 2:
                    expect(zvCookNode(session, node, nullptr),
                           {ZV_RESULT_SUCCESS, ZV_RESULT_INVALID_NODE, ZV_RESULT_INVALID_SESSION},
                           "zvCookNode");
                    break;
                case 3:
                    expect(zvWaitCook(session, node, random() % 2 ? -1 : int64_t(random() % 20)),
                           {ZV_RESULT_SUCCESS, ZV_RESULT_INVALID_NODE, ZV_RESULT_WAIT_TIMEOUT,
                            ZV_RESULT_INVALID_SESSION},
                           "zvWaitCook");
                    break;
                case 4: {
                    ZV_GeoInfo info{};
                    expect(zvGetGeoInfo(session, node, &info),
                           {ZV_RESULT_SUCCESS, ZV_RESULT_NO_COOKED_GEOMETRY, ZV_RESULT_INVALID_NODE,
                            ZV_RESULT_INVALID_SESSION},
                           "zvGetGeoInfo");
                    break;
                }
                case 5: {
                    int32_t state = 0;
                    expect(zvGetCookState(session, node, &state),
                           {ZV_RESULT_SUCCESS, ZV_RESULT_INVALID_SESSION}, "zvGetCookState");
                    expect(zvGetStatus(session, ZV_STATUSTYPE_COOK_STATE, &state),
                           {ZV_RESULT_SUCCESS, ZV_RESULT_INVALID_SESSION}, "zvGetStatus");
                    break;
                }
                case 6:
                    expect(zvLoadGraphString(session, document_.c_str(), random() % 2),
                           {ZV_RESULT_SUCCESS, ZV_RESULT_INVALID_SESSION}, "zvLoadGraphString");
                    break;
                default: {
                    int32_t length = 0;
                    expect(zvGetGraphStringBufLength(session, &length),
                           {ZV_RESULT_SUCCESS, ZV_RESULT_INVALID_SESSION}, "zvGetGraphStringBufLength");
                    break;
                }
            }
        }
    }

    // Closes what the pool still holds.
    void drain() {
        for (auto& slot : pool_) {
            const int64_t held = slot.exchange(kNoSession);
            if (held != kNoSession) {
                expect(zvCloseSession(static_cast<uint32_t>(held)),
                       {ZV_RESULT_SUCCESS, ZV_RESULT_INVALID_SESSION}, "zvCloseSession");
            }
        }
    }

    // The calls that returned a code they may not give.
    std::vector<std::string> unexpected() {
        std::lock_guard lock(mutex_);
        return unexpected_;
    }
    int opened() const { return opened_.load(); }

private:
    void open(std::atomic<int64_t>& slot) {
        int32_t id = -1;
        if (zvCreateSession(&id) != ZV_RESULT_SUCCESS) {
            expect(ZV_RESULT_FAILURE, {}, "zvCreateSession");
            return;
        }
        opened_.fetch_add(1);
        const auto session = static_cast<uint32_t>(id);
        // Ids are reused: a thread that read this id from the pool before its
        // earlier session left it may close this one at any time.
        expect(zvLoadGraphString(session, document_.c_str(), 1),
               {ZV_RESULT_SUCCESS, ZV_RESULT_INVALID_SESSION}, "zvLoadGraphString");
        int64_t expected = kNoSession;
        if (!slot.compare_exchange_strong(expected, id)) {
            expect(zvCloseSession(session), {ZV_RESULT_SUCCESS, ZV_RESULT_INVALID_SESSION}, "zvCloseSession");
        }
    }

    void expect(ZV_Result r, std::initializer_list<ZV_Result> allowed, const char* call) {
        if (!oneOf(r, allowed)) {
            std::lock_guard lock(mutex_);
            unexpected_.push_back(std::string(call) + " returned " + std::to_string(r));
        }
    }

    const std::string document_ = document();
    std::array<std::atomic<int64_t>, 6> pool_;
    std::mutex mutex_;
    std::vector<std::string> unexpected_;
    std::atomic<int> opened_{0};
};

TEST(SessionStormTest, CreateCookWaitReadAndCloseFromEightThreads) {
    Storm storm;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&storm, t] { storm.run(1234u + static_cast<uint32_t>(t)); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    storm.drain();
    EXPECT_EQ(storm.unexpected(), std::vector<std::string>{});
    EXPECT_GT(storm.opened(), kThreads);
}

}  // namespace
