/*
 * Deletes nodes from a session and checks that everything around the gap is put right. A deletion
 * takes along what lies inside the node, cuts connections and references, dirties what depended on
 * it, passes its flags to a sibling, and ends its queued cooks, waits and issued strings. Tests on
 * dirtiness cook first so that the network starts clean, and CookLog shows which nodes really
 * cooked. Tests on queued cooks hold the api mutex, which keeps the worker from cooking meanwhile.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include "session/issued_strings.h"
#include "session_test_support.h"
#include "sops/network/sop_subnet.h"

namespace zv::test {
namespace {

TEST_F(SessionTest, DeletingAnObjectErasesEverythingInside) {
    const int32_t g = geo();
    const int32_t a = sop(g, "a");
    const int32_t s = create(g, "subnet");
    const int32_t inner = sop(s, "inner");
    const int32_t keep = geo("keep");
    ASSERT_EQ(session.deleteNode(g), Result::Success);
    // s + 1 and s + 4 are the first and last of the subnet's four inner inputs, and inner lies two
    // levels down, so the deletion has to reach further than direct children.
    for (const int32_t id : {g, a, s, s + 1, s + 4, inner}) {
        EXPECT_EQ(session.getNode(id), nullptr) << id;
    }
    EXPECT_NE(session.getNode(keep), nullptr);
    EXPECT_EQ(session.childCount(0), 1);
    // Erased ids are not given out again: numbering goes on after keep.
    EXPECT_EQ(geo(), keep + 1);
}

TEST_F(SessionTest, DeletionRefusals) {
    const int32_t g = geo();
    const int32_t s = create(g, "subnet");
    // The root, a negative id, a subnet's inner input and an id never issued. An inner input
    // cannot be deleted by itself; it goes with its subnet, as the last check shows.
    for (const int32_t id : {0, -1, s + 1, 9999}) {
        EXPECT_EQ(session.deleteNode(id), Result::InvalidNode) << id;
    }
    EXPECT_NE(session.getNode(s + 1), nullptr);
    ASSERT_EQ(session.deleteNode(s), Result::Success);
    EXPECT_EQ(session.deleteNode(s), Result::InvalidNode);
    EXPECT_EQ(session.getNode(s + 1), nullptr);
}

TEST_F(SessionTest, DeletionCutsConnectionsBothWays) {
    const int32_t g = geo();
    const int32_t a = sop(g, "a");
    const int32_t b = sop(g, "b");
    const int32_t c = sop(g, "c");
    ASSERT_EQ(session.connectInput(b, 0, a, 0), Result::Success);
    ASSERT_EQ(session.connectInput(c, 0, b, 0), Result::Success);
    // c reads b through two inputs, and both must be cleared: a cut that stopped at the first
    // match would leave input 1 pointing to an erased node.
    ASSERT_EQ(session.connectInput(c, 1, b, 0), Result::Success);
    ASSERT_EQ(cookAndWait(c), static_cast<int32_t>(CookState::Done));
    ASSERT_EQ(session.deleteNode(b), Result::Success);
    EXPECT_TRUE(node(a).readers().empty());
    EXPECT_TRUE(node(a).dirtyLink().downstream.empty());
    EXPECT_EQ(node(c).inputs()[0].source, nullptr);
    EXPECT_EQ(node(c).inputs()[1].source, nullptr);
    EXPECT_TRUE(session.isNodeDirty(c));
    // Drops the entries of the first cook. The next one logs c alone, because with b gone a is no
    // longer upstream of it.
    CookLog::take();
    ASSERT_EQ(cookAndWait(c), static_cast<int32_t>(CookState::Done));
    EXPECT_EQ(CookLog::take(), std::vector<std::string>{"c"});
}

TEST_F(SessionTest, DeletionMarksWhatLiesBelowOnce) {
    const int32_t g = geo();
    const int32_t a = sop(g, "a");
    const int32_t b = sop(g, "b");
    const int32_t c = sop(g, "c");
    const int32_t d = sop(g, "d");
    ASSERT_EQ(session.connectInput(b, 0, a, 0), Result::Success);
    ASSERT_EQ(session.connectInput(c, 0, b, 0), Result::Success);
    ASSERT_EQ(session.connectInput(d, 0, c, 0), Result::Success);
    ASSERT_EQ(cookAndWait(d), static_cast<int32_t>(CookState::Done));
    const uint64_t above = node(a).dirtyLink().version;
    // Versions taken after the cook serve as the baseline. Dirtying a node raises its version, so
    // version + 1 proves that c, which read b directly, and d, reached through c, were each marked
    // exactly once.
    const uint64_t below[] = {node(c).dirtyLink().version, node(d).dirtyLink().version};
    ASSERT_EQ(session.deleteNode(b), Result::Success);
    EXPECT_FALSE(session.isNodeDirty(a));
    EXPECT_EQ(node(a).dirtyLink().version, above);
    for (const auto& [id, version] : {std::pair{c, below[0]}, std::pair{d, below[1]}}) {
        EXPECT_TRUE(session.isNodeDirty(id)) << id;
        EXPECT_EQ(node(id).dirtyLink().version, version + 1) << id;
    }
}

// What feeds the deleted node's first input: a sibling operator, nothing, or a subnet's inner
// input node.
enum class Feed { Sibling, Empty, Elsewhere };

struct HandOverCase {
    const char* label;
    Feed feed;
    // Puts the render flag on high beforehand, so that display and render sit on different nodes
    // when shown is deleted.
    bool renderElsewhere;
};

class DisplayHandOverTest : public SessionTest, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(DisplayHandOverTest, FlagsPassToASibling) {
    const HandOverCase& c = GetParam();
    const int32_t g = geo();
    // Inputs fed from elsewhere are fed by a subnet's inner input node, which
    // is no sibling for the hand-over.
    const int32_t network = c.feed == Feed::Elsewhere ? create(g, "subnet") : g;
    // Made first, so it holds display and render until something moves them.
    const int32_t shown = sop(network, "shown");
    const int32_t low = sop(network, "low");
    const int32_t high = sop(network, "high");
    const int32_t other = geo("other");
    const int32_t outside = sop(other, "outside");
    if (c.feed == Feed::Sibling) {
        ASSERT_EQ(session.connectInput(shown, 0, low, 0), Result::Success);
    }
    if (c.feed == Feed::Elsewhere) {
        ASSERT_EQ(session.connectInput(shown, 0, network + 1, 0), Result::Success);
    }
    if (c.renderElsewhere) {
        ASSERT_EQ(session.setNodeFlag(high, kFlagRender, true), Result::Success);
    }
    ASSERT_EQ(session.deleteNode(shown), Result::Success);
    // A sibling that feeds the deleted node takes over; without one the choice falls on high, the
    // later made of the two left.
    const int32_t expected = c.feed == Feed::Sibling ? low : high;
    const int32_t notExpected = expected == low ? high : low;
    EXPECT_TRUE(node(expected).displayFlag());
    EXPECT_FALSE(node(notExpected).displayFlag());
    // Bools add up as integers, so 1 means that exactly one of the two renders.
    EXPECT_EQ(node(high).renderFlag() + node(low).renderFlag(), 1);
    // A render flag that already sat on high stays there, even when display goes to low; otherwise
    // it moves along with the display.
    EXPECT_TRUE(c.renderElsewhere ? node(high).renderFlag() : node(expected).renderFlag());
    EXPECT_TRUE(node(outside).displayFlag());
}

INSTANTIATE_TEST_SUITE_P(Delete, DisplayHandOverTest,
                         ::testing::Values(HandOverCase{"input_sibling", Feed::Sibling, false},
                                           HandOverCase{"empty_input", Feed::Empty, false},
                                           HandOverCase{"render_kept", Feed::Empty, true},
                                           HandOverCase{"input_sibling_render_kept", Feed::Sibling, true},
                                           HandOverCase{"fed_by_subnet_input", Feed::Elsewhere, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SessionTest, DeletingTheLastOperatorLeavesNoDisplay) {
    const int32_t g = geo();
    const int32_t only = sop(g, "only");
    ASSERT_EQ(session.deleteNode(only), Result::Success);
    int32_t shown = -1;
    EXPECT_EQ(session.displayNode(g, &shown), Result::Failure);
}

TEST_F(SessionTest, DeletingASubnetsDisplayedChildFeedsItFromTheNext) {
    const int32_t g = geo();
    const int32_t s = create(g, "subnet");
    const int32_t first = sop(s, "first");
    const int32_t second = sop(s, "second");
    // Different point counts tell from the subnet's output which child fed it: 1 for first, 7 for
    // second.
    node(first).addedPoints = 1;
    node(second).addedPoints = 7;
    ASSERT_EQ(cookAndWait(s), static_cast<int32_t>(CookState::Done));
    EXPECT_EQ(node<SopSubnet>(s).output()->pointCount(), 1);
    ASSERT_EQ(session.deleteNode(first), Result::Success);
    EXPECT_TRUE(node(second).displayFlag());
    EXPECT_EQ(node<SopSubnet>(s).outputLinks(), (TrackedVector<NodeBase*>{&node(second)}));
    // The subnet itself was not edited, but the source of its output changed, so the old result
    // with 1 point must not be reused.
    EXPECT_TRUE(session.isNodeDirty(s));
    ASSERT_EQ(cookAndWait(s), static_cast<int32_t>(CookState::Done));
    EXPECT_EQ(node<SopSubnet>(s).output()->pointCount(), 7);
}

TEST_F(SessionTest, DeletingADisplayedSubnetworkWithInsidesRelinksTheNetworkAroundIt) {
    const int32_t g = geo();
    const int32_t s = create(g, "subnet");
    const int32_t inner = create(s, "subnet");
    const int32_t deep = sop(inner, "deep");
    const int32_t second = sop(s, "second");
    node(second).addedPoints = 7;
    ASSERT_TRUE(session.getNode(inner)->displayFlag());
    ASSERT_EQ(node<SopSubnet>(s).outputLinks(), (TrackedVector<NodeBase*>{session.getNode(inner)}));
    // The displayed child goes with all it holds, deep included, so the new display node and the
    // output link of s must come from what is left in s, here second.
    ASSERT_EQ(session.deleteNode(inner), Result::Success);
    EXPECT_EQ(session.getNode(deep), nullptr);
    EXPECT_TRUE(node(second).displayFlag());
    EXPECT_EQ(node<SopSubnet>(s).outputLinks(), (TrackedVector<NodeBase*>{&node(second)}));
    ASSERT_EQ(cookAndWait(s), static_cast<int32_t>(CookState::Done));
    EXPECT_EQ(node<SopSubnet>(s).output()->pointCount(), 7);
}

TEST_F(SessionTest, DeletionDropsQueuedCooksOfErasedNodesOnly) {
    const int32_t g = geo();
    const int32_t busy = sop(g, "busy");
    const int32_t doomed = sop(g, "doomed");
    const int32_t kept = sop(g, "kept");
    {
        std::lock_guard hold(session.apiMutex());
        ASSERT_EQ(session.cook(busy, nullptr), Result::Success);
        // The worker has taken busy but cannot cook it while the lock is held here, so doomed and
        // kept stay behind it in the queue and the count of 2 is certain.
        waitUntilActive();
        ASSERT_EQ(session.cook(doomed, nullptr), Result::Success);
        ASSERT_EQ(session.cook(kept, nullptr), Result::Success);
        EXPECT_EQ(session.queuedCount(), 2);
        ASSERT_EQ(session.deleteNode(doomed), Result::Success);
        EXPECT_EQ(session.queuedCount(), 1);
        // After the deletion the id is unknown: its state reads -1 and a new wait is refused.
        EXPECT_EQ(session.cookState(doomed), -1);
        EXPECT_EQ(session.waitCook(doomed, 0), Result::InvalidNode);
    }
    EXPECT_EQ(session.waitCook(kept, -1), Result::Success);
    EXPECT_EQ(session.cookState(kept), static_cast<int32_t>(CookState::Done));
    EXPECT_EQ(CookLog::take(), (std::vector<std::string>{"busy", "kept"}));
    EXPECT_EQ(session.lastCookResult(), 0);
}

TEST_F(SessionTest, WaiterOfADeletedNodeWakesUp) {
    const int32_t g = geo();
    const int32_t busy = sop(g, "busy");
    const int32_t doomed = sop(g, "doomed");
    std::unique_lock hold(session.apiMutex());
    ASSERT_EQ(session.cook(busy, nullptr), Result::Success);
    waitUntilActive();
    ASSERT_EQ(session.cook(doomed, nullptr), Result::Success);
    std::atomic<bool> started{false};
    bool woke = false;
    std::thread waiter([&] {
        started = true;
        // A wait begun before the deletion ends in Success, while one begun after it would get
        // InvalidNode.
        woke = session.waitCook(doomed, -1) == Result::Success;
    });
    while (!started) {
        std::this_thread::yield();
    }
    // Give the waiter time to block in its wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(session.deleteNode(doomed), Result::Success);
    // Joining with the lock still held shows that the waiter needs neither a cook nor the api lock
    // to wake up. The join also makes the plain bool woke fit to read here.
    waiter.join();
    EXPECT_TRUE(woke);
    // busy cannot cook until the lock is free, so waiting for it any earlier would never end.
    hold.unlock();
    EXPECT_EQ(session.waitCook(busy, -1), Result::Success);
}

TEST_F(SessionTest, ReferenceReadersAreDirtiedAndUnlinked) {
    const int32_t g = geo();
    const int32_t target = sop(g, "target");
    const int32_t reader = sop(g, "reader", kReaderSopType);
    node<ReaderSop>(reader).pattern = "../target";
    ASSERT_EQ(cookAndWait(reader), static_cast<int32_t>(CookState::Done));
    EXPECT_EQ(node<ReaderSop>(reader).referencedNodes(), (TrackedVector<NodeBase*>{&node(target)}));
    // Cooking the reader made the referenced target cook too; the reader adds no log entry of its
    // own.
    EXPECT_EQ(CookLog::take(), std::vector<std::string>{"target"});
    // A change of what it read dirties the reader.
    dirtyDownstream(node(target).dirtyLink());
    EXPECT_TRUE(session.isNodeDirty(reader));
    ASSERT_EQ(cookAndWait(reader), static_cast<int32_t>(CookState::Done));
    // Clean again, so the dirt seen after the deletion can only come from the deletion.
    EXPECT_FALSE(session.isNodeDirty(reader));
    ASSERT_EQ(session.deleteNode(target), Result::Success);
    EXPECT_TRUE(session.isNodeDirty(reader));
    EXPECT_TRUE(node<ReaderSop>(reader).referencedNodes().empty());
    // What is left upstream is one link for each of the reader's own parameters; a leftover link
    // to target would make it one more.
    EXPECT_EQ(node<ReaderSop>(reader).dirtyLink().upstream.size(),
              static_cast<size_t>(node<ReaderSop>(reader).parms().count()));
}

TEST_F(SessionTest, IssuedStringsOfErasedNodesAreReleased) {
    const int32_t g = geo();
    const int32_t a = sop(g, "a");
    const int32_t b = sop(g, "b");
    const int32_t gone = session.issueString(a, issueKey(IssuePurpose::NodePath, 0), "/obj/geo1/a");
    const int32_t shared = session.issueString(a, issueKey(IssuePurpose::NodeName, 0), "same name");
    const int32_t kept = session.issueString(b, issueKey(IssuePurpose::NodePath, 0), "/obj/geo1/b");
    // The same text gives the same handle, now held by both a and b.
    EXPECT_EQ(session.issueString(b, issueKey(IssuePurpose::NodeName, 0), "same name"), shared);
    ASSERT_EQ(session.deleteNode(a), Result::Success);
    EXPECT_LT(session.strings().getBufLength(gone), 0);
    // Lengths count the terminating zero: the 11 characters of /obj/geo1/b make 12, and the 9 of
    // the shared text make 10.
    EXPECT_EQ(session.strings().getBufLength(kept), 12);
    // A text that another node's handle holds stays.
    EXPECT_EQ(session.strings().getBufLength(shared), 10);
}

}  // namespace
}  // namespace zv::test
