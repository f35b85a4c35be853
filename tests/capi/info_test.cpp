/*
 * Checks what the C calls report about nodes, strings, child lists and the console of a live
 * session. Names and paths come back as integer handles, which the fixture's text() turns into
 * strings. Lists, status texts and cook results take two steps: one call composes or measures, the
 * next copies into the caller's buffer. Several tests preset their outputs with odd values, so
 * that a call that wrote nothing, or wrote too far, shows up.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "capi/capi_test_support.h"

namespace {

using CapiInfo = CapiSession;

// Zero and negative ids both name the root, and the record echoes the id asked for instead of
// turning -5 into 0. An unknown positive id such as 99 is refused.
TEST_F(CapiInfo, RootInfoForZeroAndNegativeIds) {
    create(0, "geo", "geo1");
    for (ZV_NodeId id : {0, -5}) {
        const ZV_NodeInfo root = info(id);
        EXPECT_EQ(root.id, id);
        EXPECT_EQ(root.uniqueId, id);
        EXPECT_EQ(root.parentId, -1);
        EXPECT_EQ(root.type, 1);
        EXPECT_EQ(root.isValid, 1);
        EXPECT_EQ(root.childCount, 1);
        EXPECT_EQ(text(root.pathHandle), "/obj");
    }
    ZV_NodeInfo missing{};
    EXPECT_EQ(zvGetNodeInfo(session, 99, &missing), ZV_RESULT_INVALID_NODE);
}

TEST_F(CapiInfo, InfoCountsChildrenInputsAndReusesHandles) {
    const ZV_NodeId geo = create(0, "geo", "geo1");
    const ZV_NodeId sop = create(geo, "subnet", "s");
    const ZV_NodeInfo first = info(geo);
    EXPECT_EQ(first.parentId, 0);
    EXPECT_EQ(first.childCount, 1);
    EXPECT_EQ(first.inputCount, 1);
    EXPECT_GT(first.parmCount, 0);
    // The second query must give equal handles: an unchanged name or path keeps its handle from
    // one query to the next.
    const ZV_NodeInfo again = info(geo);
    EXPECT_EQ(again.nameHandle, first.nameHandle);
    EXPECT_EQ(again.pathHandle, first.pathHandle);
    EXPECT_EQ(info(sop).type, 2);
    EXPECT_EQ(text(info(sop).pathHandle), "/obj/geo1/s");
}

TEST_F(CapiInfo, PathsRelativeToAnotherNode) {
    const ZV_NodeId geo = create(0, "geo", "geo1");
    const ZV_NodeId sop = create(geo, "subnet", "s");
    int32_t handle = -1;
    // A base of -1 asks for the absolute path. An unknown base is refused in the same way as an
    // unknown node.
    ASSERT_EQ(zvGetNodePath(session, sop, -1, &handle), ZV_RESULT_SUCCESS);
    EXPECT_EQ(text(handle), "/obj/geo1/s");
    EXPECT_EQ(zvGetNodePath(session, 77, -1, &handle), ZV_RESULT_INVALID_NODE);
    EXPECT_EQ(zvGetNodePath(session, sop, 77, &handle), ZV_RESULT_INVALID_NODE);
}

TEST_F(CapiInfo, InputAndOutputLabelIndexesAreChecked) {
    const ZV_NodeId geo = create(0, "geo", "geo1");
    const ZV_NodeId sop = create(geo, "subnet", "s");
    const int32_t inputs = info(sop).inputCount;
    // With more than one input, inputs - 1 differs from index 0. Valid indexes run from 0 to
    // inputs - 1, so inputs itself is the first one refused.
    ASSERT_GT(inputs, 1);
    int32_t handle = -1;
    ASSERT_EQ(zvGetNodeInputName(session, sop, inputs - 1, &handle), ZV_RESULT_SUCCESS);
    EXPECT_FALSE(text(handle).empty());
    EXPECT_EQ(zvGetNodeInputName(session, sop, inputs, &handle), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvGetNodeInputName(session, sop, -1, &handle), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvGetNodeOutputName(session, sop, info(sop).outputCount, &handle), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvGetNodeInputName(session, 55, 0, &handle), ZV_RESULT_INVALID_NODE);
}

TEST_F(CapiInfo, ValidityFollowsDeletion) {
    const ZV_NodeId geo = create(0, "geo", "geo1");
    const ZV_NodeInfo record = info(geo);
    uint8_t valid = 7;
    ASSERT_EQ(zvIsNodeValid(session, record.id, record.uniqueId, &valid), ZV_RESULT_SUCCESS);
    EXPECT_EQ(valid, 1);
    // A pair of ids that fits no node gives the answer 0, not a failed call, although info() takes
    // negative ids as the root.
    ASSERT_EQ(zvIsNodeValid(session, -1, -1, &valid), ZV_RESULT_SUCCESS);
    EXPECT_EQ(valid, 0);
    ASSERT_EQ(zvDeleteNode(session, geo), ZV_RESULT_SUCCESS);
    valid = 7;
    ASSERT_EQ(zvIsNodeValid(session, record.id, record.uniqueId, &valid), ZV_RESULT_SUCCESS);
    EXPECT_EQ(valid, 0);
    EXPECT_EQ(text(record.pathHandle), "<no string>");
}

TEST_F(CapiInfo, ChildListsCopyAtMostTheComposedIds) {
    const ZV_NodeId a = create(0, "geo", "a");
    const ZV_NodeId b = create(0, "geo", "b");
    int32_t count = -1;
    ASSERT_EQ(zvComposeChildNodeList(session, 0, 1, ZV_NODEFLAGS_ANY, 0, &count), ZV_RESULT_SUCCESS);
    ASSERT_EQ(count, 2);
    // There is room for 4 ids but just 2 were composed: the copy stops after b, and the -7 in
    // ids[2] must survive.
    ZV_NodeId ids[4] = {-7, -7, -7, -7};
    ASSERT_EQ(zvGetComposedChildNodeList(session, 0, ids, 4), ZV_RESULT_SUCCESS);
    EXPECT_EQ(ids[0], a);
    EXPECT_EQ(ids[1], b);
    EXPECT_EQ(ids[2], -7);
    EXPECT_EQ(zvGetComposedChildNodeList(session, 0, nullptr, 0), ZV_RESULT_SUCCESS);
    // A null array is accepted as long as no ids are asked for.
    EXPECT_EQ(zvGetComposedChildNodeList(session, 0, nullptr, 1), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvComposeChildNodeList(session, 42, 1, 0, 0, &count), ZV_RESULT_INVALID_NODE);
}

TEST_F(CapiInfo, TwoStepTextsNeedTheirWholeLength) {
    const ZV_NodeId geo = create(0, "geo", "geo1");
    const int32_t handle = info(geo).nameHandle;
    int32_t length = 0;
    ASSERT_EQ(zvGetStringBufLength(session, handle, &length), ZV_RESULT_SUCCESS);
    ASSERT_EQ(length, 5);
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    // The length of 5 counts the four letters of geo1 and the terminator. A buffer length of 4 is
    // refused outright, with no cut-off text written.
    EXPECT_EQ(zvGetString(session, handle, buffer, length - 1), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(buffer[0], 'x');
    ASSERT_EQ(zvGetString(session, handle, buffer, length), ZV_RESULT_SUCCESS);
    EXPECT_STREQ(buffer, "geo1");
    EXPECT_EQ(zvGetStringBufLength(session, 1 << 20, &length), ZV_RESULT_INVALID_ARGUMENT);

    ASSERT_EQ(zvGetStatusStringBufLength(session, ZV_STATUSTYPE_COOK_STATE, ZV_STATUSVERBOSITY_ALL, &length),
              ZV_RESULT_SUCCESS);
    ASSERT_GT(length, 1);
    std::string status(static_cast<size_t>(length), 'x');
    EXPECT_EQ(zvGetStatusString(session, ZV_STATUSTYPE_COOK_STATE, status.data(), length - 1),
              ZV_RESULT_INVALID_ARGUMENT);
    ASSERT_EQ(zvGetStatusString(session, ZV_STATUSTYPE_COOK_STATE, status.data(), length), ZV_RESULT_SUCCESS);
    EXPECT_EQ(status[static_cast<size_t>(length - 1)], '\0');
    EXPECT_EQ(zvGetStatusStringBufLength(session, ZV_STATUSTYPE_COOK_STATE,
                                         static_cast<ZV_StatusVerbosity>(3), &length),
              ZV_RESULT_INVALID_ARGUMENT);
}

TEST_F(CapiInfo, ConsoleWindowsAreCheckedAgainstTheMessagesAfterAnId) {
    int32_t count = -1;
    ASSERT_EQ(zvGetConsoleMessageCount(session, 0, &count), ZV_RESULT_SUCCESS);
    // An empty window may start at count, since count + 0 still fits. A start of count + 1, or one
    // message from count on, reaches past the end. The limits are built from count because the
    // session may already hold messages.
    EXPECT_EQ(zvGetConsoleMessages(session, 0, nullptr, count, 0), ZV_RESULT_SUCCESS);
    EXPECT_EQ(zvGetConsoleMessages(session, 0, nullptr, count + 1, 0), ZV_RESULT_INVALID_ARGUMENT);
    ZV_ConsoleMessage message{};
    EXPECT_EQ(zvGetConsoleMessages(session, 0, &message, count, 1), ZV_RESULT_INVALID_ARGUMENT);
    char buffer[8];
    EXPECT_EQ(zvGetConsoleMessageText(session, 12345, buffer, sizeof buffer), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvClearConsole(session), ZV_RESULT_SUCCESS);
}

TEST_F(CapiInfo, NodeCookResultNeedsANode) {
    int32_t length = 0;
    EXPECT_EQ(zvComposeNodeCookResult(session, 31, ZV_STATUSVERBOSITY_ALL, &length), ZV_RESULT_INVALID_NODE);
    const ZV_NodeId geo = create(0, "geo", "geo1");
    ASSERT_EQ(zvComposeNodeCookResult(session, geo, ZV_STATUSVERBOSITY_ALL, &length), ZV_RESULT_SUCCESS);
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // A buffer length of 1 has room just for the terminator and is still accepted.
    ASSERT_EQ(zvGetComposedNodeCookResult(session, buffer, 1), ZV_RESULT_SUCCESS);
    EXPECT_EQ(buffer[0], '\0');
}

}  // namespace
