/*
 * Checks the wiring between nodes and what it sets off. A connection is recorded in the reader's
 * input slot, the source's reader list and the dirty links of both, and these must agree after
 * every change. Each effective change also raises the reader's dirty version and calls a hook,
 * which the recording node logs as slot, source and connected or not. Tests compare versions with
 * a value taken just before the call. The rest covers upstream search, labels, messages and the
 * input hook given to the parameters.
 */
#include <gtest/gtest.h>

#include "node_test_nodes.h"
#include "nodes/node_base.h"

namespace zv {
namespace {

using test::edgeCount;
using test::readerCount;
using test::RecordingNode;

// Negative counts are treated as zero, so even slot 0 is refused and the source gains no reader.
TEST(NodeConnect, NegativeCountsGiveNoSlots) {
    RecordingNode node("n", -3, -1);
    RecordingNode source("s", 0, 1);
    EXPECT_EQ(node.inputCount(), 0);
    EXPECT_EQ(node.outputCount(), 0);
    EXPECT_FALSE(node.connect(0, &source, 0));
    EXPECT_TRUE(source.readers().empty());
}

// One bad argument per case. nullSource is looked at before self when the source is chosen.
struct Refusal {
    const char* what;
    int input;
    bool nullSource;
    bool self;
    int output;
};

class NodeConnectRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(NodeConnectRefusal, ChangesNothing) {
    const Refusal& c = GetParam();
    RecordingNode node("n", 2, 1);
    RecordingNode source("s", 0, 2);
    NodeBase* from = c.nullSource ? nullptr : (c.self ? static_cast<NodeBase*>(&node) : &source);
    // The baseline to compare with, so the test does not depend on the version a new node starts
    // with.
    const uint64_t version = node.dirtyLink().version;

    EXPECT_FALSE(node.connect(c.input, from, c.output)) << c.what;
    // An empty slot has a null source and output -1, never a leftover output index.
    for (const InputSlot& slot : node.inputs()) {
        EXPECT_EQ(slot.source, nullptr);
        EXPECT_EQ(slot.output, -1);
    }
    EXPECT_TRUE(source.readers().empty());
    EXPECT_TRUE(node.readers().empty());
    EXPECT_TRUE(node.dirtyLink().upstream.empty());
    // A refused call must be rejected before it touches anything: had the dirty link been marked
    // first, everything downstream would count as changed for no reason.
    EXPECT_EQ(node.dirtyLink().version, version);
    EXPECT_TRUE(node.changes.empty());
}

// Node has 2 inputs and source has 2 outputs, so index 2 is the first one out of range on either
// side.
INSTANTIATE_TEST_SUITE_P(Cases, NodeConnectRefusal,
                         testing::Values(Refusal{"input -1", -1, false, false, 0},
                                         Refusal{"output -1", 0, false, false, -1},
                                         Refusal{"null source", 0, true, false, 0},
                                         Refusal{"self", 0, false, true, 0},
                                         Refusal{"input == count", 2, false, false, 0},
                                         Refusal{"output == source count", 0, false, false, 2}));

TEST(NodeConnect, ConnectsBothSidesAndDirtiesDownstream) {
    RecordingNode source("s", 0, 1);
    RecordingNode node("n", 1, 1);
    RecordingNode after("a", 1, 1);
    // Connected first, so that the next connection has something downstream to dirty.
    ASSERT_TRUE(after.connect(0, &node, 0));
    const uint64_t afterVersion = after.dirtyLink().version;

    ASSERT_TRUE(node.connect(0, &source, 0));
    EXPECT_EQ(node.inputs()[0].source, &source);
    EXPECT_EQ(node.inputs()[0].output, 0);
    EXPECT_EQ(readerCount(source, &node), 1);
    EXPECT_EQ(edgeCount(source, node), std::make_pair(1L, 1L));
    EXPECT_TRUE(node.dirtyLink().dirty);
    // Exactly one step: a connection dirties the chain below it once, not once for each side it
    // updates.
    EXPECT_EQ(after.dirtyLink().version, afterVersion + 1);
    EXPECT_TRUE(node.isLinkedFrom(&source));
    // The link is directed; a node that reads from this one is not a source of it.
    EXPECT_FALSE(node.isLinkedFrom(&after));
    ASSERT_EQ(node.changes.size(), 1u);
    EXPECT_EQ(node.changes[0], RecordingNode::Change(0, &source, true));
}

// Repeating a connection succeeds, because the wanted state already holds, but must not dirty the
// node or call the hook.
TEST(NodeConnect, SameConnectionTwiceIsANoOp) {
    RecordingNode source("s", 0, 2);
    RecordingNode node("n", 1, 1);
    ASSERT_TRUE(node.connect(0, &source, 1));
    const uint64_t version = node.dirtyLink().version;

    EXPECT_TRUE(node.connect(0, &source, 1));
    EXPECT_EQ(node.dirtyLink().version, version);
    EXPECT_EQ(node.changes.size(), 1u);
    EXPECT_EQ(readerCount(source, &node), 1);
}

// Only the output index differs, yet this counts as a full reconnect: the log holds connect,
// disconnect, connect. The old reader entry must go, or the source would list the node twice.
TEST(NodeConnect, OtherOutputOfSameSourceReconnects) {
    RecordingNode source("s", 0, 2);
    RecordingNode node("n", 1, 1);
    ASSERT_TRUE(node.connect(0, &source, 0));
    ASSERT_TRUE(node.connect(0, &source, 1));
    EXPECT_EQ(node.inputs()[0].output, 1);
    EXPECT_EQ(readerCount(source, &node), 1);
    EXPECT_EQ(edgeCount(source, node), std::make_pair(1L, 1L));
    ASSERT_EQ(node.changes.size(), 3u);
    EXPECT_EQ(node.changes[1], RecordingNode::Change(0, &source, false));
    EXPECT_EQ(node.changes[2], RecordingNode::Change(0, &source, true));
}

// The hook must report the loss of a before the arrival of b, so that a listener never sees two
// sources on one slot.
TEST(NodeConnect, ReconnectDisconnectsTheOldSourceFirst) {
    RecordingNode a("a", 0, 1);
    RecordingNode b("b", 0, 1);
    RecordingNode node("n", 1, 1);
    ASSERT_TRUE(node.connect(0, &a, 0));
    ASSERT_TRUE(node.connect(0, &b, 0));

    EXPECT_EQ(readerCount(a, &node), 0);
    EXPECT_EQ(edgeCount(a, node), std::make_pair(0L, 0L));
    EXPECT_EQ(readerCount(b, &node), 1);
    EXPECT_EQ(edgeCount(b, node), std::make_pair(1L, 1L));
    ASSERT_EQ(node.changes.size(), 3u);
    EXPECT_EQ(node.changes[1], RecordingNode::Change(0, &a, false));
    EXPECT_EQ(node.changes[2], RecordingNode::Change(0, &b, true));
}

// Reader entries are kept per slot, but the dirty edge is shared by all slots with the same
// source. It may go only when the last of them is cut, or changes in the source would no longer
// reach the node through the slot that remains.
TEST(NodeConnect, OneSourceOnTwoInputsKeepsOneEdge) {
    RecordingNode source("s", 0, 1);
    RecordingNode node("n", 2, 1);
    ASSERT_TRUE(node.connect(0, &source, 0));
    ASSERT_TRUE(node.connect(1, &source, 0));
    EXPECT_EQ(readerCount(source, &node), 2);
    EXPECT_EQ(edgeCount(source, node), std::make_pair(1L, 1L));

    uint64_t version = node.dirtyLink().version;
    ASSERT_TRUE(node.disconnect(0));
    // Losing one slot changes the node's inputs even though the shared edge stays, so the version
    // still rises.
    EXPECT_EQ(node.dirtyLink().version, version + 1);
    EXPECT_EQ(readerCount(source, &node), 1);
    EXPECT_EQ(edgeCount(source, node), std::make_pair(1L, 1L));

    version = node.dirtyLink().version;
    ASSERT_TRUE(node.disconnect(1));
    EXPECT_EQ(node.dirtyLink().version, version + 1);
    EXPECT_EQ(readerCount(source, &node), 0);
    EXPECT_EQ(edgeCount(source, node), std::make_pair(0L, 0L));
    EXPECT_EQ(node.changes.back(), RecordingNode::Change(1, &source, false));
}

TEST(NodeDisconnect, RefusesBadOrEmptyInputs) {
    RecordingNode source("s", 0, 1);
    RecordingNode node("n", 2, 1);
    ASSERT_TRUE(node.connect(1, &source, 0));
    const uint64_t version = node.dirtyLink().version;
    // Inputs -1 and 2 are out of range, while 0 exists but is empty.
    for (int input : {-1, 0, 2}) {
        EXPECT_FALSE(node.disconnect(input)) << input;
    }
    // Slot 0 also holds a null source, but null must not be taken as a match for it.
    EXPECT_FALSE(node.disconnect(static_cast<NodeBase*>(nullptr)));
    RecordingNode stranger("x", 0, 1);
    EXPECT_FALSE(node.disconnect(&stranger));
    EXPECT_EQ(node.dirtyLink().version, version);
    EXPECT_EQ(node.inputs()[1].source, &source);
}

// The slots are cleared in ascending order with one hook call each, but the node is dirtied once
// for the whole call. Two separate calls by index would raise the version by 2.
TEST(NodeDisconnect, BySourceClearsEachSlotAndDirtiesOnce) {
    RecordingNode source("s", 0, 1);
    RecordingNode other("o", 0, 1);
    RecordingNode node("n", 3, 1);
    ASSERT_TRUE(node.connect(0, &source, 0));
    ASSERT_TRUE(node.connect(1, &other, 0));
    ASSERT_TRUE(node.connect(2, &source, 0));
    // Drops the three entries made by connecting, so the log below starts at index 0.
    node.changes.clear();
    const uint64_t version = node.dirtyLink().version;

    EXPECT_TRUE(node.disconnect(&source));
    ASSERT_EQ(node.changes.size(), 2u);
    EXPECT_EQ(node.changes[0], RecordingNode::Change(0, &source, false));
    EXPECT_EQ(node.changes[1], RecordingNode::Change(2, &source, false));
    EXPECT_EQ(node.dirtyLink().version, version + 1);
    EXPECT_EQ(node.inputs()[0].source, nullptr);
    EXPECT_EQ(node.inputs()[2].output, -1);
    EXPECT_EQ(node.inputs()[1].source, &other);
    EXPECT_EQ(readerCount(source, &node), 0);
    EXPECT_EQ(edgeCount(source, node), std::make_pair(0L, 0L));
    EXPECT_EQ(edgeCount(other, node), std::make_pair(1L, 1L));
}

// Detaching works in both directions: the node's own slots are emptied, and so are the slots of
// the nodes that read from it.
TEST(NodeDisconnect, AllDetachesInputsAndReaders) {
    RecordingNode a("a", 0, 1);
    RecordingNode b("b", 0, 1);
    RecordingNode node("n", 2, 2);
    RecordingNode r1("r1", 1, 1);
    RecordingNode r2("r2", 2, 1);
    ASSERT_TRUE(node.connect(0, &a, 0));
    ASSERT_TRUE(node.connect(1, &b, 0));
    ASSERT_TRUE(r1.connect(0, &node, 1));
    ASSERT_TRUE(r2.connect(0, &node, 0));
    ASSERT_TRUE(r2.connect(1, &node, 1));
    // r2 reads from two outputs and is therefore listed twice, plus once for r1.
    ASSERT_EQ(node.readers().size(), 3u);

    node.disconnectAll();
    for (const InputSlot& slot : node.inputs()) {
        EXPECT_EQ(slot.source, nullptr);
        EXPECT_EQ(slot.output, -1);
    }
    EXPECT_TRUE(node.readers().empty());
    EXPECT_TRUE(a.readers().empty());
    EXPECT_TRUE(b.readers().empty());
    EXPECT_EQ(r1.inputs()[0].source, nullptr);
    EXPECT_EQ(r2.inputs()[0].source, nullptr);
    EXPECT_EQ(r2.inputs()[1].source, nullptr);
    EXPECT_TRUE(node.dirtyLink().upstream.empty());
    EXPECT_TRUE(node.dirtyLink().downstream.empty());
}

TEST(NodeUpstream, FollowsChainsOnlyUpstream) {
    RecordingNode a("a", 0, 1);
    RecordingNode b("b", 1, 1);
    RecordingNode c("c", 2, 1);
    RecordingNode side("side", 0, 1);
    ASSERT_TRUE(b.connect(0, &a, 0));
    ASSERT_TRUE(c.connect(1, &b, 0));

    EXPECT_FALSE(c.isUpstreamNode(nullptr));
    EXPECT_TRUE(c.isUpstreamNode(&a));
    EXPECT_TRUE(c.isUpstreamNode(&b));
    EXPECT_FALSE(a.isUpstreamNode(&c));
    EXPECT_FALSE(c.isUpstreamNode(&side));
    // A node is not upstream of itself.
    EXPECT_FALSE(c.isUpstreamNode(&c));
}

TEST(NodeUpstream, DiamondLatticeStaysLinear) {
    // Each level's two nodes read both nodes of the level above: 2^levels paths
    // lead to the top, which only a walk that skips examined nodes can afford.
    constexpr int kLevels = 48;
    std::vector<std::unique_ptr<RecordingNode>> nodes;
    RecordingNode top("top", 0, 1);
    RecordingNode unrelated("unrelated", 0, 1);
    // Both entries start at top, so the first level reads it on both inputs and later levels need
    // no special case.
    NodeBase* above[2] = {&top, &top};
    for (int level = 0; level < kLevels; ++level) {
        NodeBase* current[2];
        for (int k = 0; k < 2; ++k) {
            nodes.push_back(std::make_unique<RecordingNode>("n", 2, 1));
            ASSERT_TRUE(nodes.back()->connect(0, above[0], 0));
            ASSERT_TRUE(nodes.back()->connect(1, above[1], 0));
            current[k] = nodes.back().get();
        }
        above[0] = current[0];
        above[1] = current[1];
    }
    EXPECT_TRUE(above[0]->isUpstreamNode(&top));
    // The search for top could stop at the first hit. Looking for a node that is not there forces
    // the walk through the whole lattice, where following each path would take about 2^48 steps.
    EXPECT_FALSE(above[0]->isUpstreamNode(&unrelated));
    // nodes is declared before top and so is destroyed after it. Cutting everything here leaves no
    // node connected to a top that is already gone.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        (*it)->disconnectAll();
    }
}

struct LabelCase {
    int index;
    const char* input;
    const char* output;
};

class NodeLabels : public testing::TestWithParam<LabelCase> {};

TEST_P(NodeLabels, TableEntriesOrNumberedDefaults) {
    static const char* const inputs[] = {"", "Second", nullptr};
    static const char* const outputs[] = {"Main"};
    RecordingNode node("n", 3, 1);
    // The counts bound the tables: there is one output label, so output indexes 1 and 2 fall back
    // to defaults. A null entry inside the table, as for input 2, does the same.
    node.useLabels(inputs, 3, outputs, 1);
    EXPECT_EQ(node.inputLabel(GetParam().index), GetParam().input);
    EXPECT_EQ(node.outputLabel(GetParam().index), GetParam().output);
}

// Defaults count from one, so index 5 gives "Input 6" and -1 gives "Input 0". Index 2147483647
// must give 2147483648, which does not fit a 32-bit int, so the addition needs a wider type.
INSTANTIATE_TEST_SUITE_P(Cases, NodeLabels,
                         testing::Values(LabelCase{0, "Input 1", "Main"}, LabelCase{1, "Second", "Output 2"},
                                         LabelCase{2, "Input 3", "Output 3"},
                                         LabelCase{5, "Input 6", "Output 6"},
                                         LabelCase{-1, "Input 0", "Output 0"},
                                         LabelCase{2147483647, "Input 2147483648", "Output 2147483648"}));

TEST(NodeLabels, NoTableGivesDefaults) {
    RecordingNode node("n", 1, 1);
    EXPECT_EQ(node.inputLabel(0), "Input 1");
    // The label does not depend on the slot existing; this node has a single output.
    EXPECT_EQ(node.outputLabel(5), "Output 6");
}

// A message is dropped only if both kind and text are already there, so the same text may stand
// once as a warning and once as an error. First occurrences keep their order.
TEST(NodeMessages, EachTextOncePerKind) {
    RecordingNode node("n", 0, 1);
    addNodeMessage(node, kMessageWarning, "Too many points.");
    addNodeMessage(node, kMessageWarning, "Too many points.");
    addNodeMessage(node, kMessageError, "Too many points.");
    addNodeMessage(node, kMessageWarning, "Other");
    // In 8 bits 256 becomes 0, which here has to match the warning above with the same text, so
    // five calls leave three messages.
    addNodeMessage(node, 256, "Other");  // the kind compares as an 8-bit value

    const auto messages = node.messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].kind, kMessageWarning);
    EXPECT_EQ(messages[0].text, "Too many points.");
    EXPECT_EQ(messages[1].kind, kMessageError);
    EXPECT_EQ(messages[1].text, "Too many points.");
    EXPECT_EQ(messages[2].text, "Other");

    node.clearMessages();
    EXPECT_TRUE(node.messages().empty());
}

TEST(NodeHooks, HasInputAnswersForConnectedSlotsOnly) {
    RecordingNode source("s", 0, 1);
    RecordingNode node("n", 2, 1);
    ASSERT_TRUE(node.connect(1, &source, 0));
    // The node itself installs this hook on its parameters. It takes any index and answers false
    // outside the slots, so callers need no range check.
    const auto& hasInput = node.parms().hasInputHook();
    ASSERT_TRUE(hasInput);
    EXPECT_FALSE(hasInput(-1));
    EXPECT_FALSE(hasInput(0));
    EXPECT_TRUE(hasInput(1));
    EXPECT_FALSE(hasInput(2));
}

}  // namespace
}  // namespace zv
