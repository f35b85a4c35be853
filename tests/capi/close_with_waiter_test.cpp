// zvCloseSession while another thread waits in zvWaitCook on a queued cook.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "zorvan.h"

namespace {

TEST(CloseWithWaiterTest, TheWaiterReturnsInvalidSessionAndTheCloseCompletes) {
#if defined(__SANITIZE_THREAD__)
    // The large cook runs oneTBB loops, whose uninstrumented internals the
    // thread checker reports; the session tests cover the close under it.
    GTEST_SKIP() << "parallel cook under ThreadSanitizer";
#endif
    int32_t id = -1;
    ASSERT_EQ(zvCreateSession(&id), ZV_RESULT_SUCCESS);
    const auto session = static_cast<uint32_t>(id);
    // A large grid keeps the worker busy while the box waits behind it.
    const char* doc =
        R"({"format": "zorvan.graph", "version": 1, "nodes": [{"path": "/obj/g", "type": "geo"}, )"
        R"({"path": "/obj/g/grid", "type": "grid", "parms": {"rows": 2000, "cols": 2000}}, )"
        R"({"path": "/obj/g/box", "type": "box"}]})";
    ASSERT_EQ(zvLoadGraphString(session, doc, 0), ZV_RESULT_SUCCESS);
    int32_t count = 0;
    ASSERT_EQ(zvComposeChildNodeList(session, 0, -1, -1, 1, &count), ZV_RESULT_SUCCESS);
    std::vector<ZV_NodeId> ids(static_cast<size_t>(count));
    ASSERT_EQ(zvGetComposedChildNodeList(session, 0, ids.data(), count), ZV_RESULT_SUCCESS);
    ASSERT_EQ(ids.size(), 3u);
    const ZV_NodeId grid = ids[1];
    const ZV_NodeId box = ids[2];

    ASSERT_EQ(zvCookNode(session, grid, nullptr), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvCookNode(session, box, nullptr), ZV_RESULT_SUCCESS);
    ZV_Result waited = ZV_RESULT_SUCCESS;
    std::thread waiter([&] { waited = zvWaitCook(session, box, -1); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(zvCloseSession(session), ZV_RESULT_SUCCESS);
    waiter.join();
    EXPECT_EQ(waited, ZV_RESULT_INVALID_SESSION);
}

}  // namespace
