// Node reads that take no API lock, racing with deletions of the same node.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "capi_test_support.h"

namespace {

class NodeReadRaceTest : public CapiSession {};

TEST_F(NodeReadRaceTest, ReadsDuringDeletionSeeTheNodeOrNoNode) {
    const ZV_NodeId geo = create(0, "geo", "g");
    // Holds a live node before the reader starts, so its first read already has a real target.
    std::atomic<ZV_NodeId> current{create(geo, "subnet", "s")};
    std::atomic<bool> done{false};
    std::atomic<int> unexpected{0};

    std::thread reader([&] {
        while (!done.load()) {
            const ZV_NodeId id = current.load();
            ZV_NodeInfo info{};
            int32_t handle = -1;
            // The three calls run in list order on the same id, so the node may vanish between two
            // of them. That is why success and ZV_RESULT_INVALID_NODE are both accepted, in any
            // mixture.
            for (const ZV_Result r :
                 {zvGetNodeInfo(session, id, &info), zvGetNodeInputName(session, id, 0, &handle),
                  zvGetNodeOutputName(session, id, 0, &handle)}) {
                if (r != ZV_RESULT_SUCCESS && r != ZV_RESULT_INVALID_NODE) {
                    unexpected.fetch_add(1);
                }
            }
        }
    });
    for (int i = 0; i < 300; ++i) {
        const ZV_NodeId doomed = current.load();
        ZV_NodeId next = -1;
        ASSERT_EQ(zvCreateNode(session, geo, "subnet", "s", 0, &next), ZV_RESULT_SUCCESS);
        // The replacement is published before the old node goes. The reader can still hold the old
        // id at that moment, which is the race wanted here.
        current.store(next);
        ASSERT_EQ(zvDeleteNode(session, doomed), ZV_RESULT_SUCCESS);
    }
    // The reader loops until this is set, so joining first would wait forever.
    done.store(true);
    reader.join();
    EXPECT_EQ(unexpected.load(), 0);

    ZV_NodeInfo info{};
    // Each round deletes the previous node, so the last one created is still alive and must read
    // back in full.
    ASSERT_EQ(zvGetNodeInfo(session, current.load(), &info), ZV_RESULT_SUCCESS);
    EXPECT_EQ(info.parentId, geo);
    EXPECT_EQ(info.inputCount, 4);
    EXPECT_EQ(info.outputCount, 1);
}

}  // namespace
