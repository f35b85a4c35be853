#include <gtest/gtest.h>

#include "capi/capi_test_support.h"

namespace {

using CapiCook = CapiSession;

TEST_F(CapiCook, CookOptionsDefaults) {
    const ZV_CookOptions options = zvCookOptions_Create();
    EXPECT_EQ(options.refineCurves, 0);
    EXPECT_EQ(options.refineDensity, 8.0f);
    EXPECT_EQ(options.maxFaceSize, 3);
    for (uint8_t byte : options.reserved0) {
        EXPECT_EQ(byte, 0);
    }
}

TEST_F(CapiCook, ChainCooksUpstreamOnceAndCleanNodesAreSkipped) {
    const std::vector<ZV_NodeId> chain = objectChain(3);
    for (ZV_NodeId id : chain) {
        EXPECT_EQ(cookState(id), 0);
    }
    uint8_t dirty = 0;
    ASSERT_EQ(zvIsNodeDirty(session, chain[2], &dirty), ZV_RESULT_SUCCESS);

    ASSERT_EQ(zvCookNode(session, chain[2], nullptr), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvWaitCook(session, chain[2], -1), ZV_RESULT_SUCCESS);
    // Only the requested node's state changes; its upstream cooked once each.
    const int32_t states[] = {0, 0, 3};
    for (size_t i = 0; i < chain.size(); ++i) {
        EXPECT_EQ(cookState(chain[i]), states[i]) << i;
        EXPECT_EQ(info(chain[i]).cookCount, 1) << i;
    }
    ASSERT_EQ(zvIsNodeDirty(session, chain[2], &dirty), ZV_RESULT_SUCCESS);
    EXPECT_EQ(dirty, 0);
    EXPECT_EQ(zvWaitCook(session, chain[2], 0), ZV_RESULT_SUCCESS);

    // A request on the clean chain cooks nothing.
    ASSERT_EQ(zvCookNode(session, chain[2], nullptr), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvWaitCook(session, chain[2], -1), ZV_RESULT_SUCCESS);
    for (ZV_NodeId id : chain) {
        EXPECT_EQ(info(id).cookCount, 1) << id;
    }

    // Cutting the last input dirties the end only; the next cook leaves the
    // clean start alone.
    ASSERT_EQ(zvDisconnectNodeInput(session, chain[2], 0), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvIsNodeDirty(session, chain[2], &dirty), ZV_RESULT_SUCCESS);
    EXPECT_EQ(dirty, 1);
    ASSERT_EQ(zvCookNode(session, chain[2], nullptr), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvWaitCook(session, chain[2], -1), ZV_RESULT_SUCCESS);
    EXPECT_EQ(info(chain[0]).cookCount, 1);
    EXPECT_EQ(info(chain[1]).cookCount, 1);
    EXPECT_EQ(info(chain[2]).cookCount, 2);
    int32_t status = -1;
    ASSERT_EQ(zvGetStatus(session, ZV_STATUSTYPE_COOK_STATE, &status), ZV_RESULT_SUCCESS);
    EXPECT_EQ(status, 0);
}

TEST_F(CapiCook, WaitWithZeroTimeoutTestsOnce) {
    // A long dirty chain keeps the worker busy while the last request waits behind it.
    // The worker may still outrun the caller, so each round builds a fresh chain until
    // one wait with time-out 0 finds the node still queued or cooking.
    bool sawTimeout = false;
    for (int round = 0; round < 20 && !sawTimeout; ++round) {
        const std::vector<ZV_NodeId> chain = objectChain(1000);
        const ZV_NodeId queued = create(0, "null", ("queued" + std::to_string(round)).c_str());
        ASSERT_EQ(zvCookNode(session, chain.back(), nullptr), ZV_RESULT_SUCCESS);
        ASSERT_EQ(zvCookNode(session, queued, nullptr), ZV_RESULT_SUCCESS);
        const ZV_Result first = zvWaitCook(session, queued, 0);
        ASSERT_TRUE(first == ZV_RESULT_WAIT_TIMEOUT || first == ZV_RESULT_SUCCESS) << first;
        sawTimeout = first == ZV_RESULT_WAIT_TIMEOUT;
        ASSERT_EQ(zvWaitCook(session, queued, -1), ZV_RESULT_SUCCESS);
        EXPECT_EQ(cookState(queued), 3);
        EXPECT_EQ(zvWaitCook(session, queued, 0), ZV_RESULT_SUCCESS);
    }
    EXPECT_TRUE(sawTimeout);
}

TEST_F(CapiCook, DeletedNodesReadAsMissing) {
    const ZV_NodeId geo = create(0, "geo", "geo1");
    const ZV_NodeId sop = create(geo, "subnet", "s");
    ASSERT_EQ(zvDeleteNode(session, sop), ZV_RESULT_SUCCESS);
    EXPECT_EQ(cookState(sop), -1);
    EXPECT_EQ(zvWaitCook(session, sop, 0), ZV_RESULT_INVALID_NODE);
    EXPECT_EQ(zvCookNode(session, sop, nullptr), ZV_RESULT_INVALID_NODE);
    uint8_t dirty = 0;
    EXPECT_EQ(zvIsNodeDirty(session, sop, &dirty), ZV_RESULT_INVALID_NODE);
}

}  // namespace
