// Closing a session stops its running cook: the chain cooks no further node,
// and a cook that looks at the interruption returns early.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "session/session_test_support.h"

namespace zv::test {
namespace {

// What the running cook of a StallSop saw; one such cook runs at a time.
std::atomic<bool> g_stallEntered{false};
// Stays false if the cook gave up after its minute without being asked to stop.
std::atomic<bool> g_stallInterrupted{false};

// A cook that only ends when its session asks it to stop (or after a minute,
// which the tests report as a failure); it then fails or returns.
class StallSop : public SopNode {
public:
    StallSop(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
        : SopNode(id, name, strings, parentId, 1, 1) {}

    void cook() override {
        CookLog::add(name());
        g_stallEntered = true;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!nodeLookup()->cookInterrupted() && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        g_stallInterrupted = nodeLookup()->cookInterrupted();
        // The throw comes before countCook, so a failing cook leaves the node's cook count at 0.
        if (failWhenInterrupted) {
            throw CookError{"Stopped."};
        }
        copyInputGeometry(*this, 0);
        countCook();
    }

    bool failWhenInterrupted = false;
};

const OperatorType kStallSopType{"stall", OperatorLevel::Sop, &makeSopNode<StallSop>};

// a -> b -> c, b a StallSop.
struct Chain {
    int32_t a = -1;
    int32_t b = -1;
    int32_t c = -1;
};

// Checks with EXPECT because gtest's ASSERT macros need a function that returns void; a failed
// creation leaves its id at -1.
Chain buildChain(Session& s) {
    Chain chain;
    int32_t g = -1;
    EXPECT_EQ(s.createNode(0, "geo", "g", false, &g), Result::Success);
    EXPECT_EQ(s.createNodeOfType(g, &kTestSopType, "a", false, &chain.a, false), Result::Success);
    EXPECT_EQ(s.createNodeOfType(g, &kStallSopType, "b", false, &chain.b, false), Result::Success);
    EXPECT_EQ(s.createNodeOfType(g, &kTestSopType, "c", false, &chain.c, false), Result::Success);
    EXPECT_EQ(s.connectInput(chain.b, 0, chain.a, 0), Result::Success);
    EXPECT_EQ(s.connectInput(chain.c, 0, chain.b, 0), Result::Success);
    return chain;
}

// Polls until the condition holds; false after two minutes.
template <class Condition>
bool eventually(Condition&& condition) {
    // Longer than the minute a StallSop waits, so a missed interruption shows up as a false
    // g_stallInterrupted rather than as a timeout here.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!condition() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    // Asked once more, so a condition that came true just at the deadline still counts.
    return condition();
}

class SessionInterruptTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // The flags are globals and keep their values from one test to the next, so they are reset
        // before each one.
        g_stallEntered = false;
        g_stallInterrupted = false;
        chain = buildChain(session);
    }

    Chain chain;
};

TEST(SessionInterrupt, ACloseEndsTheRunningCookAndTheChainStopsAfterIt) {
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "the stalled cook fails" : "the stalled cook returns");
        // Each round needs a session of its own, since one that is closing refuses further cooks.
        Session s(8);
        const Chain chain = buildChain(s);
        dynamic_cast<StallSop&>(*s.getNode(chain.b)).failWhenInterrupted = fail;
        CookLog::take();
        g_stallEntered = false;
        g_stallInterrupted = false;
        ASSERT_EQ(s.cook(chain.c, nullptr), Result::Success);
        // Waiting until b is inside its cook makes sure that a is done and that the close meets a
        // running cook.
        ASSERT_TRUE(eventually([] { return g_stallEntered.load(); }));
        s.beginClose();
        ASSERT_TRUE(eventually([&] { return s.activeCount() == 0; }));
        EXPECT_TRUE(g_stallInterrupted);
        EXPECT_EQ(CookLog::take(), (std::vector<std::string>{"a", "b"}));
        // Failed in both rounds: even when b returns normally, c is not cooked, so the chain did
        // not reach its end.
        EXPECT_EQ(s.cookState(chain.c), static_cast<int32_t>(CookState::Failed));
        EXPECT_EQ(s.lastCookResult(), 1);
        EXPECT_EQ(s.getNode(chain.b)->cookCount(), fail ? 0 : 1);
        EXPECT_EQ(s.getNode(chain.c)->cookCount(), 0);
        EXPECT_EQ(s.waitCook(chain.c, -1), Result::InvalidSession);
    }
}

TEST_F(SessionInterruptTest, AJobTakenBeforeTheCloseCooksNothing) {
    {
        std::unique_lock api(session.apiMutex());
        ASSERT_EQ(session.cook(chain.c, nullptr), Result::Success);
        // The job is taken but cannot go on while this thread holds the lock. The close therefore
        // comes before its first node, and once the lock is free not even a cooks.
        waitUntilActive();
        session.beginClose();
    }
    ASSERT_TRUE(eventually([&] { return session.activeCount() == 0; }));
    EXPECT_TRUE(CookLog::take().empty());
    EXPECT_EQ(session.cookState(chain.c), static_cast<int32_t>(CookState::Failed));
    EXPECT_FALSE(g_stallEntered);
}

TEST_F(SessionInterruptTest, AClosingSessionRefusesCooksAndItsChainsOnOtherThreads) {
    session.beginClose();
    // The refusal also shows in the node's state, which reads Failed although no cook was started.
    EXPECT_EQ(session.cook(chain.c, nullptr), Result::InvalidNode);
    EXPECT_EQ(session.cookState(chain.c), static_cast<int32_t>(CookState::Failed));
    {
        std::lock_guard api(session.apiMutex());
        // cookChain reports the closing by throwing, while cookNodeInputs just returns; neither
        // cooks a node.
        EXPECT_ANY_THROW(session.cookChain(chain.c, defaultCookOptions()));
        session.cookNodeInputs(chain.c);
    }
    EXPECT_TRUE(CookLog::take().empty());
}

}  // namespace
}  // namespace zv::test
