// zvCloseSession while another thread waits in zvWaitCook on a queued cook.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "zorvan.h"

namespace {

// Queues a large grid and a box behind it, closes the session while a second
// thread waits for the box, and returns what that wait gave.
ZV_Result closeWhileWaiting(int32_t gridSide) {
    int32_t id = -1;
    EXPECT_EQ(zvCreateSession(&id), ZV_RESULT_SUCCESS);
    const auto session = static_cast<uint32_t>(id);
    const std::string side = std::to_string(gridSide);
    const std::string doc =
        R"({"format": "zorvan.graph", "version": 1, "nodes": [{"path": "/obj/g", "type": "geo"}, )"
        R"({"path": "/obj/g/grid", "type": "grid", "parms": {"rows": )" +
        side + R"(, "cols": )" + side + R"(}}, {"path": "/obj/g/box", "type": "box"}]})";
    EXPECT_EQ(zvLoadGraphString(session, doc.c_str(), 0), ZV_RESULT_SUCCESS);
    int32_t count = 0;
    EXPECT_EQ(zvComposeChildNodeList(session, 0, -1, -1, 1, &count), ZV_RESULT_SUCCESS);
    std::vector<ZV_NodeId> ids(static_cast<size_t>(count));
    EXPECT_EQ(zvGetComposedChildNodeList(session, 0, ids.data(), count), ZV_RESULT_SUCCESS);
    if (ids.size() != 3u) {
        ADD_FAILURE() << "expected three nodes, got " << ids.size();
        zvCloseSession(session);
        return ZV_RESULT_FAILURE;
    }
    EXPECT_EQ(zvCookNode(session, ids[1], nullptr), ZV_RESULT_SUCCESS);
    EXPECT_EQ(zvCookNode(session, ids[2], nullptr), ZV_RESULT_SUCCESS);
    ZV_Result waited = ZV_RESULT_SUCCESS;
    std::thread waiter([&] { waited = zvWaitCook(session, ids[2], -1); });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(zvCloseSession(session), ZV_RESULT_SUCCESS);
    waiter.join();
    return waited;
}

TEST(CloseWithWaiterTest, TheWaiterReturnsInvalidSessionAndTheCloseCompletes) {
    // A fast machine can finish both cooks before the close: the wait then
    // succeeds, and the round is repeated with a larger grid (the first size
    // is enough where the cook is slow, as under the thread checker).
    ZV_Result waited = ZV_RESULT_SUCCESS;
    for (int32_t side = 250; side <= 4000 && waited == ZV_RESULT_SUCCESS; side *= 2) {
        waited = closeWhileWaiting(side);
    }
    EXPECT_EQ(waited, ZV_RESULT_INVALID_SESSION);
}

}  // namespace
