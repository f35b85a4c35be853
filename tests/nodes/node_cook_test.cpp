/*
 * Checks what cooking a node leaves behind: the messages on the node, the exception that reaches
 * the caller, the cook count and the stop that is current meanwhile. ThrowingNode runs the lambda
 * a test gives it as its cook, so a failure of any type can be raised inside runCook. StopLookup
 * stands in for the session; a test attaches it with setNodeLookup before the cook and then reads
 * how often the cook asked it about stopping. Networks are cooked both through runCook and by
 * calling cook() directly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/cook_error.h"
#include "core/cook_stop.h"
#include "nodes/network_node.h"
#include "nodes/node_cook.h"
#include "nodes/node_lookup.h"

namespace zv {
namespace {

class ThrowingNode : public NodeBase {
public:
    explicit ThrowingNode(std::function<void()> body)
        : NodeBase(1, TrackedString("t"), 0, 0, 1), body_(std::move(body)) {}
    void cook() override { body_(); }
    bool acceptsChildren() const override { return false; }
    int nodeType() const override { return kGeometryOperator; }

private:
    std::function<void()> body_;
};

struct CookCase {
    const char* what;
    std::function<void()> body;
    bool throws;
    const char* message;  // null: no message
};

class RunCook : public testing::TestWithParam<CookCase> {};

TEST_P(RunCook, RecordsFailureAndPassesItOn) {
    const CookCase& c = GetParam();
    ThrowingNode node(c.body);
    // This warning has to outlive the cook: a success leaves it alone in the list, and a failure
    // appends its error behind it, at index 1.
    addNodeMessage(node, kMessageWarning, "earlier");
    if (c.throws) {
        EXPECT_ANY_THROW(runCook(node)) << c.what;
    } else {
        EXPECT_NO_THROW(runCook(node)) << c.what;
    }

    const auto messages = node.messages();
    // An assertion that ends the test, because messages[1] below would read past the end if the
    // error were absent.
    ASSERT_EQ(messages.size(), c.message ? 2u : 1u) << c.what;
    if (c.message) {
        EXPECT_EQ(messages[1].kind, kMessageError);
        EXPECT_EQ(messages[1].text, c.message);
    }
}

// Static storage keeps the text alive after the cook has unwound, and gives it one address that a
// later test can compare.
const char kStoredText[] = "Too many points.";

// An error with null or empty text falls back to "Cook error". The text "x" of the std::exception
// is not passed on: it ends as "Cook failed", just as the thrown int does.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunCook,
    testing::Values(CookCase{"success", [] {}, false, nullptr},
                    CookCase{"text", [] { throw CookError{kStoredText}; }, true, kStoredText},
                    CookCase{"null text", [] { throw CookError{}; }, true, "Cook error"},
                    CookCase{"empty text", [] { throw CookError{""}; }, true, "Cook error"},
                    CookCase{"allocation", [] { throw std::bad_alloc(); }, true, "Out of memory."},
                    CookCase{"std exception", [] { throw std::runtime_error("x"); }, true, "Cook failed"},
                    CookCase{"other", [] { throw 42; }, true, "Cook failed"}));

TEST(RunCook, CookErrorReachesTheCallerUnchanged) {
    ThrowingNode node([] { throw CookError{kStoredText}; });
    try {
        runCook(node);
        // Reached only if runCook swallowed the exception.
        FAIL() << "no exception";
    } catch (const CookError& e) {
        // Both sides decay to pointers, so this compares addresses: the caller must get the very
        // pointer that was thrown, not a copy of the text.
        EXPECT_EQ(e.message, kStoredText);
    }
}

TEST(NetworkNode, RootNetworkShape) {
    NetworkNode root(0, TrackedString("/obj"), -1);
    EXPECT_EQ(root.inputCount(), 0);
    EXPECT_EQ(root.outputCount(), 0);
    EXPECT_EQ(root.parentId(), -1);
    EXPECT_EQ(root.name(), "/obj");
    EXPECT_TRUE(root.typeName().empty());
    EXPECT_TRUE(root.acceptsChildren());
    EXPECT_TRUE(root.isNetwork());
    EXPECT_FALSE(root.isSubnetInput());
    EXPECT_EQ(root.nodeType(), kObjectLevel);
    EXPECT_EQ(root.cookState(), CookState::Initial);
    EXPECT_FALSE(root.hasCooked());
    EXPECT_EQ(root.parms().count(), 0);
}

// A session that asks the running cook to stop when `stopped` is set, and
// counts the cook's looks.
class StopLookup : public NodeLookup {
public:
    void findSops(const NodeBase*, std::string_view, FoundList&) override {}
    NodeBase* objectOf(const NodeBase*) override { return nullptr; }
    NodeBase* findObject(const NodeBase*, std::string_view) override { return nullptr; }
    // Const in the base class, which is why the counter it raises is mutable.
    bool cookInterrupted() const override {
        ++looks;
        return stopped;
    }

    bool stopped = false;
    // How often the cook looked at the stop.
    mutable int looks = 0;
};

// Only a name that holds "sleep" sleeps, for half a second, looking at the
// stop all along; a stop ends the sleep and the cook uncounted.
TEST(NetworkNode, NamesWithSleepSleepUntilTheStop) {
    // The match is case-sensitive and finds "sleep" anywhere in the name. The "net1" row has the
    // stop set and still cooks, because a cook that does not sleep never looks.
    const struct {
        const char* name;
        bool stopped;
        bool sleeps;
        bool interrupted;
    } cases[] = {
        {"sleep1", false, true, false}, {"oversleeping", false, true, false}, {"Sleep", false, false, false},
        {"sleep1", true, true, true},   {"net1", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.stopped ? ", stopped" : ""));
        NetworkNode network(0, TrackedString(c.name), -1);
        StopLookup lookup;
        lookup.stopped = c.stopped;
        network.setNodeLookup(&lookup);
        // A steady clock cannot be set back, and only a lower bound is checked, so a slow machine
        // does not fail the test.
        const auto start = std::chrono::steady_clock::now();
        try {
            network.cook();
            EXPECT_FALSE(c.interrupted);
        } catch (const CookError& e) {
            EXPECT_TRUE(c.interrupted);
            EXPECT_STREQ(e.message, kCookInterrupted);
        }
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(network.cookCount(), c.interrupted ? 0 : 1);
        if (!c.sleeps) {
            EXPECT_TRUE(lookup.looks == 0);
        } else if (c.interrupted) {
            // The first look already answers yes, so there is no second one.
            EXPECT_EQ(lookup.looks, 1);
        } else {
            EXPECT_GT(lookup.looks, 1);
            EXPECT_GE(took, std::chrono::milliseconds(500));
        }
    }
}

// The cook's shared passes find its stop as the thread's current one, and
// only while it runs.
TEST(RunCook, TheNodesStopIsCurrentWhileItCooks) {
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped);
        StopLookup lookup;
        lookup.stopped = stopped;
        // The body reaches the stop through the thread and not through the node, as shared code
        // without a node at hand would.
        ThrowingNode node([] { CookStop::current().check(); });
        node.setNodeLookup(&lookup);
        if (stopped) {
            EXPECT_THROW(runCook(node), CookError);
        } else {
            EXPECT_NO_THROW(runCook(node));
        }
        EXPECT_EQ(lookup.looks, 1);
        // Once runCook has returned, the current stop no longer leads to this lookup: the answer
        // is false even in the stopped round, and the count stays at 1.
        EXPECT_FALSE(CookStop::current().requested());
        EXPECT_EQ(lookup.looks, 1);
    }
}

TEST(NetworkNode, EachCookCountsOnce) {
    NetworkNode network(0, TrackedString("sleepy"), -1);
    EXPECT_EQ(network.cookCount(), 0);
    // runCook adds no count of its own on top of cook(), so one call of each makes 2. No lookup is
    // attached, and the sleep that this name causes must manage without one.
    runCook(network);
    network.cook();
    EXPECT_EQ(network.cookCount(), 2);
    EXPECT_TRUE(network.messages().empty());
}

}  // namespace
}  // namespace zv
