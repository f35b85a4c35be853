/*
 * Checks how the session wires nodes together: which input connections it accepts, how the display
 * and render flags move between siblings, what a subnet's outputs resolve to, and how reference
 * links are replaced. The fixture builds two networks and leaves them unconnected. Tests change
 * the graph through the session and then read inputs, flags and links straight from the nodes. The
 * final test needs no session and works on bare nodes.
 */
#include <gtest/gtest.h>

#include "session_test_support.h"
#include "sops/network/sop_subnet.h"

namespace zv::test {
namespace {

// /obj/geo1/{a, b, c, subnet1/{1..4, inner}}, /obj/geo2/far
class ConnectTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        geo1 = geo("geo1");
        // The first operator made in a network holds both the display and the render flag, so
        // creating a before b and c matters to the flag tests.
        a = sop(geo1, "a");
        b = sop(geo1, "b");
        c = sop(geo1, "c");
        // The subnet brings its own input nodes, the first with the id subnet1 + 1, which later
        // tests use without creating it.
        subnet1 = create(geo1, "subnet");
        inner = sop(subnet1, "inner");
        geo2 = geo("geo2");
        far = sop(geo2, "far");
    }
    int32_t geo1 = -1, a = -1, b = -1, c = -1, subnet1 = -1, inner = -1, geo2 = -1, far = -1;
};

TEST_F(ConnectTest, RefusesCyclesLevelsAndBadIndices) {
    // With a -> b -> c in place, a reading either b or c would close a loop. c is linked through
    // input 1, which leaves its input 0 free for the cases below.
    ASSERT_EQ(session.connectInput(b, 0, a, 0), Result::Success);
    ASSERT_EQ(session.connectInput(c, 1, b, 0), Result::Success);
    struct Case {
        const char* label;
        int32_t node, input, source, output;
        bool connected;
    };
    // The rows run in order on one graph. The accepted ones all write c's input 0: the subnet's
    // output 10 goes in first, a replaces it, and connecting a again still succeeds. A test
    // operator has inputs 0 and 1 and the single output 0, so input 2 and output 1 are the first
    // indices out of range.
    const Case cases[] = {
        {"direct_cycle", a, 0, b, 0, false},
        {"long_cycle", a, 1, c, 0, false},
        {"self", a, 0, a, 0, false},
        {"other_network", a, 0, far, 0, false},
        {"into_subnet", inner, 0, a, 0, false},
        {"negative_input", c, -1, a, 0, false},
        {"negative_output", c, 0, a, -1, false},
        {"negative_node", -1, 0, a, 0, false},
        {"input_past_inputs", c, 2, a, 0, false},
        {"output_past_outputs", c, 0, a, 1, false},
        {"missing_source", c, 0, 9999, 0, false},
        {"subnet_output_10", c, 0, subnet1, 10, true},
        {"forward", c, 0, a, 0, true},
        {"again_same", c, 0, a, 0, true},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(session.connectInput(k.node, k.input, k.source, k.output) == Result::Success, k.connected)
            << k.label;
    }
    EXPECT_EQ(node(c).inputs()[0].source, &node(a));
    // The refused rows that aimed at a must have left its input empty.
    EXPECT_EQ(node(a).inputs()[0].source, nullptr);
    EXPECT_EQ(session.disconnectInput(c, 0), Result::Success);
    // The input is already empty, so this gives the same result as an index out of range or an
    // unknown node.
    EXPECT_EQ(session.disconnectInput(c, 0), Result::InvalidNode);
    EXPECT_EQ(session.disconnectInput(c, 5), Result::InvalidNode);
    EXPECT_EQ(session.disconnectInput(9999, 0), Result::InvalidNode);
}

TEST_F(ConnectTest, DisplayAndRenderMoveWithinANetwork) {
    EXPECT_TRUE(node(a).displayFlag());
    ASSERT_EQ(session.setNodeFlag(b, kFlagDisplay, true), Result::Success);
    EXPECT_FALSE(node(a).displayFlag());
    EXPECT_TRUE(node(b).displayFlag());
    // The render flag stays where it was.
    EXPECT_TRUE(node(a).renderFlag());
    EXPECT_FALSE(node(b).renderFlag());
    // Clearing an operator's flag directly does nothing.
    EXPECT_EQ(session.setNodeFlag(b, kFlagDisplay, false), Result::Success);
    EXPECT_TRUE(node(b).displayFlag());
    ASSERT_EQ(session.setNodeFlag(c, kFlagRender, true), Result::Success);
    EXPECT_FALSE(node(a).renderFlag());
    EXPECT_TRUE(node(c).renderFlag());
    EXPECT_TRUE(node(b).displayFlag());
    // Other networks keep their own.
    EXPECT_TRUE(node(far).displayFlag());
    EXPECT_TRUE(node(inner).displayFlag());
    // Objects carry theirs independently, and may clear it.
    ASSERT_EQ(session.setNodeFlag(geo1, kFlagDisplay, false), Result::Success);
    EXPECT_FALSE(session.getNode(geo1)->displayFlag());
    EXPECT_TRUE(session.getNode(geo2)->displayFlag());
}

TEST_F(ConnectTest, SettingTheSameDisplayAgainDirtiesNothing) {
    ASSERT_EQ(cookAndWait(b), static_cast<int32_t>(CookState::Done));
    ASSERT_EQ(session.setNodeFlag(b, kFlagDisplay, true), Result::Success);
    // The first call moved the flag from a to b, so the version is read only after it. The
    // repeated call must leave both the version and the clean state from the cook as they are.
    const uint64_t version = node(b).dirtyLink().version.load();
    ASSERT_EQ(session.setNodeFlag(b, kFlagDisplay, true), Result::Success);
    EXPECT_EQ(node(b).dirtyLink().version.load(), version);
    EXPECT_FALSE(session.isNodeDirty(b));
}

TEST_F(ConnectTest, FlagRequestsAreChecked) {
    struct Case {
        int32_t node;
        int32_t flag;
        Result result;
    };
    // The flag is judged before the node: node -1 with flag 4 gives InvalidArgument, but with a
    // valid flag it gives InvalidNode. Two flags in one request are refused, and neither the root
    // nor a subnet's input node accepts a flag.
    const Case cases[] = {
        {a, 4, Result::InvalidArgument},
        {a, kFlagDisplay | kFlagRender, Result::InvalidArgument},
        {0, kFlagDisplay, Result::InvalidNode},
        {-1, kFlagDisplay, Result::InvalidNode},
        {subnet1 + 1, kFlagDisplay, Result::InvalidNode},
        {9999, kFlagRender, Result::InvalidNode},
        {-1, 4, Result::InvalidArgument},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(session.setNodeFlag(k.node, k.flag, true), k.result) << k.node;
    }
    EXPECT_TRUE(node(a).displayFlag());
}

TEST_F(ConnectTest, DisplayNodeOfNodesAndNetworks) {
    int32_t found = -1;
    // A network answers with its displayed child. An operator answers with itself if it holds the
    // display flag and fails otherwise, as b does while a is displayed.
    EXPECT_EQ(session.displayNode(geo1, &found), Result::Success);
    EXPECT_EQ(found, a);
    EXPECT_EQ(session.displayNode(a, &found), Result::Success);
    EXPECT_EQ(found, a);
    EXPECT_EQ(session.displayNode(b, &found), Result::Failure);
    EXPECT_EQ(session.displayNode(subnet1, &found), Result::Success);
    EXPECT_EQ(found, inner);
    EXPECT_EQ(session.displayNode(0, &found), Result::Failure);
    EXPECT_EQ(session.displayNode(-1, &found), Result::Failure);
    EXPECT_EQ(session.displayNode(9999, &found), Result::Failure);
}

TEST_F(ConnectTest, OutputCounts) {
    EXPECT_EQ(session.outputCount(a), 1);
    // The count is 1 although connectInput accepts output 10 of a subnet, so it is no upper bound
    // for the output index there.
    EXPECT_EQ(session.outputCount(subnet1), 1);
    EXPECT_EQ(session.outputCount(subnet1 + 1), 1);
    EXPECT_EQ(session.outputCount(0), 0);
    EXPECT_EQ(session.outputCount(9999), 0);
}

TEST_F(ConnectTest, SubnetWithChildrenFeedsEveryOutputFromItsDisplayChild) {
    const auto& subnet = node<SopSubnet>(subnet1);
    const SopSubnet::OutputSources sources = session.subnetOutputSources(subnet1, subnet);
    for (const SubnetOutputSource& s : sources) {
        EXPECT_EQ(s.node, &node(inner));
        EXPECT_EQ(s.outputIndex, 0);
    }
    // The child is listed once, although every output draws on it.
    EXPECT_EQ(subnet.outputLinks(), (TrackedVector<NodeBase*>{&node(inner)}));
    const int32_t second = sop(subnet1, "second");
    ASSERT_EQ(session.setNodeFlag(second, kFlagDisplay, true), Result::Success);
    // Moving the display flag is enough to update the links; no cook is needed in between.
    EXPECT_EQ(subnet.outputLinks(), (TrackedVector<NodeBase*>{&node(second)}));
    EXPECT_EQ(session.subnetOutputSources(subnet1, subnet)[7].node, &node(second));
}

TEST_F(ConnectTest, EmptySubnetPassesItsInputsThrough) {
    const int32_t empty = create(geo1, "subnet");
    ASSERT_EQ(session.connectInput(empty, 2, a, 0), Result::Success);
    ASSERT_EQ(session.connectInput(empty, 0, subnet1, 3), Result::Success);
    const SopSubnet::OutputSources sources = session.subnetOutputSources(empty, node<SopSubnet>(empty));
    // Output n passes input n through with the source's own output index, here 3, and does not
    // look inside subnet1 for the node behind it.
    EXPECT_EQ(sources[0].node, &node<SopSubnet>(subnet1));
    EXPECT_EQ(sources[0].outputIndex, 3);
    EXPECT_EQ(sources[1].node, nullptr);
    EXPECT_EQ(sources[1].outputIndex, -1);
    EXPECT_EQ(sources[2].node, &node(a));
    EXPECT_EQ(sources[2].outputIndex, 0);
    // Outputs from 4 on have no input to pass through. They report index 0, where an unconnected
    // input such as 1 reports -1.
    for (int n = 4; n < SopSubnet::kOutputCount; ++n) {
        EXPECT_EQ(sources[n].node, nullptr);
        EXPECT_EQ(sources[n].outputIndex, 0);
    }
}

TEST(ReferenceLinks, ReplaceKeepsOneEdgePerDistinctNode) {
    StringsTable strings;
    // All three nodes share id 1, so the links cannot depend on ids to tell them apart.
    TestSop reader(1, TrackedString("reader"), &strings, 0);
    TestSop x(1, TrackedString("x"), &strings, 0);
    TestSop y(1, TrackedString("y"), &strings, 0);
    // The null, the reader itself and the second x are dropped, which leaves x and y in the order
    // they were first given.
    replaceReferenceLinks(reader, {&x, nullptr, &reader, &x, &y});
    EXPECT_EQ(reader.referencedNodes(), (TrackedVector<NodeBase*>{&x, &y}));
    EXPECT_EQ(
        std::count(x.dirtyLink().downstream.begin(), x.dirtyLink().downstream.end(), &reader.dirtyLink()), 1);
    // The edge must also disappear from x's side, while y, named in both lists, still has exactly
    // one.
    replaceReferenceLinks(reader, {&y});
    EXPECT_TRUE(x.dirtyLink().downstream.empty());
    EXPECT_EQ(y.dirtyLink().downstream.size(), 1u);
    // Dirt runs from the node that is read to its reader, so marking y has to reach the reader.
    dirtyDownstream(y.dirtyLink());
    EXPECT_TRUE(reader.dirtyLink().dirty.load());
    replaceReferenceLinks(reader, {});
    EXPECT_TRUE(y.dirtyLink().downstream.empty());
    EXPECT_TRUE(reader.referencedNodes().empty());
    // Only the parameters' links remain upstream of the reader.
    EXPECT_EQ(reader.dirtyLink().upstream.size(), static_cast<size_t>(reader.parms().count()));
}

}  // namespace
}  // namespace zv::test
