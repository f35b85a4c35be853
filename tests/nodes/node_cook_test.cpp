#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "core/cook_error.h"
#include "nodes/network_node.h"
#include "nodes/node_cook.h"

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
    addNodeMessage(node, kMessageWarning, "earlier");
    if (c.throws) {
        EXPECT_ANY_THROW(runCook(node)) << c.what;
    } else {
        EXPECT_NO_THROW(runCook(node)) << c.what;
    }

    const auto messages = node.messages();
    ASSERT_EQ(messages.size(), c.message ? 2u : 1u) << c.what;
    if (c.message) {
        EXPECT_EQ(messages[1].kind, kMessageError);
        EXPECT_EQ(messages[1].text, c.message);
    }
}

const char kStoredText[] = "Too many points.";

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
        FAIL() << "no exception";
    } catch (const CookError& e) {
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

TEST(NetworkNode, EachCookCountsOnce) {
    NetworkNode network(0, TrackedString("sleepy"), -1);
    EXPECT_EQ(network.cookCount(), 0);
    runCook(network);
    network.cook();
    EXPECT_EQ(network.cookCount(), 2);
    EXPECT_TRUE(network.messages().empty());
}

}  // namespace
}  // namespace zv
