// zvCloseSession while a cook runs that only a close can end, with one host
// thread waiting for the cook and one reading the node behind it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "capi/session_table.h"
#include "core/cook_error.h"
#include "nodes/node_lookup.h"
#include "nodes/sop_node.h"
#include "session/operator_catalog.h"
#include "zorvan.h"

namespace zv {
namespace {

std::atomic<bool> g_entered{false};
std::atomic<bool> g_interrupted{false};

// Stalls until its session asks it to stop (a minute at most), then fails.
class EndlessSop : public SopNode {
public:
    EndlessSop(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
        : SopNode(id, name, strings, parentId, 0, 1) {}

    void cook() override {
        g_entered = true;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!nodeLookup()->cookInterrupted() && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        g_interrupted = nodeLookup()->cookInterrupted();
        throw CookError{"Stopped."};
    }
};

const OperatorType kEndlessType{"endless", OperatorLevel::Sop, &makeSopNode<EndlessSop>};

TEST(CloseInterruptTest, TheCloseStopsTheCookAndTheCallsInsideTheSessionReturn) {
    int32_t id = -1;
    ASSERT_EQ(zvCreateSession(&id), ZV_RESULT_SUCCESS);
    const auto session = static_cast<uint32_t>(id);
    ZV_NodeId geo = -1;
    ASSERT_EQ(zvCreateNode(session, 0, "geo", "g", 0, &geo), ZV_RESULT_SUCCESS);
    int32_t node = -1;
    {
        const std::shared_ptr<Session> s = capi::sessionTable().find(session);
        ASSERT_NE(s, nullptr);
        std::lock_guard<std::recursive_mutex> lock(s->apiMutex());
        ASSERT_EQ(s->createNodeOfType(geo, &kEndlessType, "e", false, &node, false), Result::Success);
    }
    ASSERT_EQ(zvCookNode(session, node, nullptr), ZV_RESULT_SUCCESS);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!g_entered && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(g_entered);

    ZV_Result waited = ZV_RESULT_SUCCESS;
    ZV_Result read = ZV_RESULT_SUCCESS;
    std::thread waiter([&] { waited = zvWaitCook(session, node, -1); });
    std::thread reader([&] {
        ZV_GeoInfo info{};
        read = zvGetGeoInfo(session, node, &info);
    });
    EXPECT_EQ(zvCloseSession(session), ZV_RESULT_SUCCESS);
    waiter.join();
    reader.join();
    EXPECT_TRUE(g_interrupted);
    EXPECT_EQ(waited, ZV_RESULT_INVALID_SESSION);
    // The reader either found the session (its node reads as the geometry it
    // holds) or came after the close.
    EXPECT_TRUE(read == ZV_RESULT_SUCCESS || read == ZV_RESULT_INVALID_SESSION) << read;
    int32_t state = 0;
    EXPECT_EQ(zvGetCookState(session, node, &state), ZV_RESULT_INVALID_SESSION);
}

}  // namespace
}  // namespace zv
