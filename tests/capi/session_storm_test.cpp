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
constexpr int kStepsPerThread = 3000;
constexpr int64_t kNoSession = -1;

// Every load makes four new nodes; the ids of the first few loads.
constexpr ZV_NodeId kHighestNode = 40;

constexpr const char* kDocument =
    R"({"format": "zorvan.graph", "version": 1, "nodes": [)"
    R"({"path": "/obj/g", "type": "geo"}, )"
    R"({"path": "/obj/g/grid", "type": "grid", "parms": {"rows": 60, "cols": 60}}, )"
    R"({"path": "/obj/g/w", "type": "attribwrangle", "inputs": [{"input": 0, "from": "/obj/g/grid", "output": 0}], )"
    R"("parms": {"snippet": "float s = 0; for (int i = 0; i < 200; ++i) { s += sin(i * @P.x); } @P.y = s;"}}, )"
    R"({"path": "/obj/g/n", "type": "null", "inputs": [{"input": 0, "from": "/obj/g/w", "output": 0}]}]})";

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
                    expect(zvLoadGraphString(session, kDocument, random() % 2),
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
        expect(zvLoadGraphString(session, kDocument, 1), {ZV_RESULT_SUCCESS, ZV_RESULT_INVALID_SESSION},
               "zvLoadGraphString");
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
