// Long ch() chains: evaluation and the cycle check must stay flat and linear.
#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "ch_test_support.h"
#include "nodes/ch/manager.h"

namespace zv::ch {
namespace {

using test::addParm;
using test::ChTestNode;

// One node with the parameters "p0" ... "p<n-1>", each p<i> (i > 0) reading
// p<i-1> plus one; "p<i>" resolves by its number, not by a scan.
class ChainTest : public testing::Test {
protected:
    static constexpr int32_t kLinks = 100000;

    void SetUp() override {
        parms.reserve(kLinks);
        for (int32_t i = 0; i < kLinks; ++i) {
            parms.push_back(addParm(node, params::kTypeFloat, 1, ("p" + std::to_string(i)).c_str(), {1.0}));
        }
        for (int32_t i = 1; i < kLinks; ++i) {
            ASSERT_TRUE(manager.setExpression(&node, parms[i], 0, link(i - 1), nullptr)) << i;
        }
    }

    static std::string link(int32_t to) { return "ch(\"p" + std::to_string(to) + "\") + 1"; }

    double eval(int32_t i) {
        double out = -1.0;
        EXPECT_TRUE(manager.evaluate(parms[i], 0, out));
        return out;
    }

    ChTestNode node{"n"};
    std::vector<params::Parm*> parms;
    Manager manager{[this](NodeBase* from, const TrackedString& path, ParmRef& ref) {
        int32_t index = -1;
        const std::string_view text(path);
        if (text.size() < 2 || text[0] != 'p' ||
            std::from_chars(text.data() + 1, text.data() + text.size(), index).ec != std::errc() ||
            index < 0 || index >= static_cast<int32_t>(parms.size())) {
            return false;
        }
        ref.node = from;
        ref.parm = parms[static_cast<size_t>(index)];
        ref.component = 0;
        return true;
    }};
};

TEST_F(ChainTest, EveryLinkOfALongChainEvaluatesAndFollowsItsSource) {
    EXPECT_DOUBLE_EQ(eval(kLinks - 1), kLinks);
    EXPECT_DOUBLE_EQ(eval(kLinks / 2), kLinks / 2 + 1);
    EXPECT_DOUBLE_EQ(parms[kLinks - 1]->evalNumeric(0), kLinks);

    // A later evaluation sees a changed source: nothing is cached across calls.
    parms[0]->values[0] = 100.0;
    EXPECT_DOUBLE_EQ(eval(kLinks - 1), kLinks + 99);
    EXPECT_DOUBLE_EQ(eval(1), 101.0);

    manager.onGraphChanged();
    EXPECT_DOUBLE_EQ(eval(kLinks - 1), kLinks + 99);
}

TEST_F(ChainTest, ClosingTheChainIntoACycleIsRefused) {
    TrackedString error;
    EXPECT_FALSE(manager.setExpression(&node, parms[0], 0, link(kLinks - 1), &error));
    EXPECT_EQ(std::string(error), "Cyclic channel reference: ch(\"p" + std::to_string(kLinks - 1) + "\")");
    EXPECT_FALSE(manager.setExpression(&node, parms[kLinks / 2], 0, link(kLinks - 2), nullptr));

    // The chain is as it was, and a reference backwards is still allowed.
    EXPECT_DOUBLE_EQ(eval(kLinks - 1), kLinks);
    ASSERT_TRUE(manager.setExpression(&node, parms[kLinks - 1], 0, link(0), nullptr));
    EXPECT_DOUBLE_EQ(eval(kLinks - 1), 2.0);
}

}  // namespace
}  // namespace zv::ch
