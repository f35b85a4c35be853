/*
 * Exercises node naming, connecting, display and deletion through the C API, checking both the
 * result codes and the state left behind. Each test builds its own networks under the root,
 * changes them step by step and reads them back, so later expectations rely on the earlier calls.
 * Refused calls are followed by reads or further calls that would show whether they had changed
 * anything.
 */
#include <gtest/gtest.h>

#include "capi/capi_test_support.h"

namespace {

using CapiNodes = CapiSession;

TEST_F(CapiNodes, NamesAreMadeUniqueWithinANetwork) {
    const ZV_NodeId geo = create(0, "geo", "geo1");
    const ZV_NodeId a = create(geo, "subnet", "part");
    const ZV_NodeId b = create(geo, "subnet", "part");
    ASSERT_NE(a, b);
    const std::string nameA = text(info(a).nameHandle);
    const std::string nameB = text(info(b).nameHandle);
    EXPECT_EQ(nameA, "part");
    // The first node keeps the name asked for and the second gets another. Which one is left open,
    // so the path below is built from the name actually read.
    EXPECT_NE(nameB, nameA);
    EXPECT_EQ(text(info(b).pathHandle), "/obj/geo1/" + nameB);
    ASSERT_EQ(zvRenameNode(session, b, "renamed"), ZV_RESULT_SUCCESS);
    EXPECT_EQ(text(info(b).nameHandle), "renamed");
    EXPECT_EQ(zvRenameNode(session, b, nullptr), ZV_RESULT_INVALID_ARGUMENT);
}

TEST_F(CapiNodes, ConnectionsThatWouldBreakTheNetworkAreRefused) {
    const ZV_NodeId geo = create(0, "geo", "geo1");
    const ZV_NodeId other = create(0, "geo", "geo2");
    const std::vector<ZV_NodeId> chain = subnetChain(geo, 3);
    const ZV_NodeId foreign = create(other, "subnet", "foreign");
    // One attempt to connect output `output` of `source` to input `input` of `node`, with the
    // result it must give.
    struct Case {
        const char* what;
        ZV_NodeId node;
        int32_t input;
        ZV_NodeId source;
        int32_t output;
        ZV_Result expected;
    };
    // The rows run in order on one network. Joining chain[2] back into chain[0] would close a
    // loop, and the last row makes the connection that is removed further down.
    const Case cases[] = {
        {"itself", chain[1], 1, chain[1], 0, ZV_RESULT_FAILURE},
        {"downstream node", chain[0], 0, chain[2], 0, ZV_RESULT_FAILURE},
        {"other network", chain[0], 0, foreign, 0, ZV_RESULT_FAILURE},
        {"negative input", chain[2], -1, chain[0], 0, ZV_RESULT_INVALID_ARGUMENT},
        {"negative output", chain[2], 1, chain[0], -1, ZV_RESULT_INVALID_ARGUMENT},
        {"second input", chain[2], 1, chain[0], 0, ZV_RESULT_SUCCESS},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zvConnectNodeInput(session, c.node, c.input, c.source, c.output), c.expected) << c.what;
    }
    int32_t handle = -1;
    // Input 0 of chain[0] exists and has a name, but nothing is connected to it. The disconnect
    // therefore fails, which also shows that the refused rows left no connection there.
    EXPECT_EQ(zvGetNodeInputName(session, chain[0], 0, &handle), ZV_RESULT_SUCCESS);
    EXPECT_EQ(zvDisconnectNodeInput(session, chain[0], 0), ZV_RESULT_INVALID_NODE);
    // The first call removes the connection made by the last row; the repeat finds the input
    // empty.
    EXPECT_EQ(zvDisconnectNodeInput(session, chain[2], 1), ZV_RESULT_SUCCESS);
    EXPECT_EQ(zvDisconnectNodeInput(session, chain[2], 1), ZV_RESULT_INVALID_NODE);
}

// Returns the displayed node's id, or the negated result code when the query fails, so a single
// comparison can expect either a node or an error.
ZV_NodeId displayedChild(uint32_t session, ZV_NodeId network) {
    ZV_GeoInfo geoInfo{};
    const ZV_Result r = zvGetDisplayGeoInfo(session, network, &geoInfo);
    return r == ZV_RESULT_SUCCESS ? geoInfo.nodeId : -static_cast<ZV_NodeId>(r);
}

TEST_F(CapiNodes, DeletingTheDisplayedNodeHandsTheFlagToItsInputThenToTheHighestSibling) {
    const ZV_NodeId geo = create(0, "geo", "geo1");
    const ZV_NodeId a = create(geo, "subnet", "a");
    const ZV_NodeId b = create(geo, "subnet", "b");
    const ZV_NodeId c = create(geo, "subnet", "c");
    ASSERT_EQ(zvConnectNodeInput(session, b, 0, a, 0), ZV_RESULT_SUCCESS);
    // Only cooked geometry is displayed.
    for (const ZV_NodeId node : {a, b, c}) {
        ASSERT_EQ(zvCookNode(session, node, nullptr), ZV_RESULT_SUCCESS);
        ASSERT_EQ(zvWaitCook(session, node, -1), ZV_RESULT_SUCCESS);
    }
    ASSERT_EQ(zvSetNodeDisplay(session, b, 1), ZV_RESULT_SUCCESS);
    ASSERT_EQ(displayedChild(session, geo), b);
    // Clearing the flag on the displayed node succeeds but changes nothing: the network goes on
    // displaying b.
    EXPECT_EQ(zvSetNodeDisplay(session, b, 0), ZV_RESULT_SUCCESS);
    EXPECT_EQ(displayedChild(session, geo), b);

    // Input 0 of b is a, so a takes over the display. When a goes it has no input to hand over to,
    // and c, the one sibling left, is displayed. With c gone the query fails.
    ASSERT_EQ(zvDeleteNode(session, b), ZV_RESULT_SUCCESS);
    EXPECT_EQ(displayedChild(session, geo), a);
    ASSERT_EQ(zvDeleteNode(session, a), ZV_RESULT_SUCCESS);
    EXPECT_EQ(displayedChild(session, geo), c);
    ASSERT_EQ(zvDeleteNode(session, c), ZV_RESULT_SUCCESS);
    EXPECT_EQ(displayedChild(session, geo), -ZV_RESULT_FAILURE);
}

TEST_F(CapiNodes, DeletionRefusesTheRootAndMissingNodes) {
    const ZV_NodeId geo = create(0, "geo", "geo1");
    const ZV_NodeId sop = create(geo, "subnet", "s");
    EXPECT_EQ(zvDeleteNode(session, 0), ZV_RESULT_INVALID_NODE);
    // Deleting a network deletes its contents too, so the child's id is refused afterwards just
    // like the network's own.
    EXPECT_EQ(zvDeleteNode(session, geo), ZV_RESULT_SUCCESS);
    EXPECT_EQ(zvDeleteNode(session, geo), ZV_RESULT_INVALID_NODE);
    EXPECT_EQ(zvDeleteNode(session, sop), ZV_RESULT_INVALID_NODE);
    EXPECT_EQ(zvSetNodeDisplay(session, sop, 1), ZV_RESULT_INVALID_NODE);
    EXPECT_EQ(zvSetNodeDisplay(session, 0, 1), ZV_RESULT_INVALID_NODE);
}

}  // namespace
