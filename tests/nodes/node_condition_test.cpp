/*
 * Checks how parameter conditions see a node's inputs through hasinput and ninputs.
 */
#include <gtest/gtest.h>

#include <string>

#include "node_test_nodes.h"

namespace zv {
namespace {

TEST(NodeConditionTest, InputsOutsideTheNodeAreNeverConnected) {
    test::RecordingNode source("source", 0, 1);
    test::RecordingNode node("node", 2, 1);
    ASSERT_TRUE(node.connect(1, &source, 0));
    const params::ParmsList& list = node.parms();
    EXPECT_TRUE(list.evalCondition("{ hasinput(0) == 0 hasinput(1) == 1 }"));
    // Only input 1 is connected, so this is one past the last connected input, not the number of
    // connections.
    EXPECT_TRUE(list.evalCondition("{ ninputs() == 2 }"));
    // Covers both sides of the 32-bit range and a number beyond 64 bits; none may wrap round to
    // input 1.
    for (const char* index :
         {"2", "63", "64", "-1", "2147483647", "2147483648", "-2147483649", "99999999999999999999999"}) {
        const std::string condition = std::string("{ hasinput(") + index + ") == 0 }";
        EXPECT_TRUE(list.evalCondition(condition)) << condition;
    }
    node.disconnectAll();
    EXPECT_TRUE(list.evalCondition("{ ninputs() == 0 }"));
}

}  // namespace
}  // namespace zv
