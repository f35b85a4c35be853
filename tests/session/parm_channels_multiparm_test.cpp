/*
 * Drives a multiparm's count with an expression and checks that instances appear and vanish to
 * match, and that the link argument decides whether they get references of their own. The fixture
 * gives a second operator two instances holding 5 and 7; each test then sets a count expression on
 * `op` and looks its instances up by name.
 */
#include <gtest/gtest.h>

#include "session/parm_channels_test_support.h"

namespace zv::test {
namespace {

class CountExpressionTest : public ParmChannelsTest {
protected:
    void SetUp() override {
        ParmChannelsTest::SetUp();
        other = sop(geo1, "other", kChannelsSopType);
        ASSERT_EQ(session.setMultiparmCount(other, index(other, "items"), 2), Result::Success);
        parm(other, "v1").setNumeric(0, 5.0);
        parm(other, "v2").setNumeric(0, 7.0);
    }
    Result setCount(const char* text, bool link) {
        return session.setParmExpression(op, index(op, "items"), 0, text, nullptr, link);
    }
    // Looked up afresh on every call, because changing the count can remove the parameter.
    params::Parm* instance(const char* name) { return session.getNode(op)->findParm(name); }

    int32_t other = -1;
};

TEST_F(CountExpressionTest, InstancesFollowTheCountAtOnce) {
    ASSERT_EQ(setCount("3", false), Result::Success);
    EXPECT_NE(instance("v3"), nullptr);
    EXPECT_EQ(instance("v4"), nullptr);
    // A negative count leaves no instances, so even v1 is gone.
    ASSERT_EQ(setCount("-2", false), Result::Success);
    EXPECT_EQ(instance("v1"), nullptr);
}

TEST_F(CountExpressionTest, LinkingGivesEveryInstanceAReference) {
    ASSERT_EQ(setCount("ch(\"../other/items\")", true), Result::Success);
    ASSERT_NE(instance("v2"), nullptr);
    EXPECT_EQ(instance("v3"), nullptr);
    EXPECT_EQ(expression(op, "v1", 0), "ch(\"../other/v1\")");
    EXPECT_EQ(instance("v2")->evalNumeric(0), 7.0);
}

TEST_F(CountExpressionTest, WithoutLinkingOnlyTheCountFollows) {
    ASSERT_EQ(setCount("ch(\"../other/items\")", false), Result::Success);
    ASSERT_NE(instance("v2"), nullptr);
    EXPECT_EQ(expression(op, "v1", 0), "");
    // The count of 2 is followed, but v2 holds its default 0 and not the other operator's 7.
    EXPECT_EQ(instance("v2")->evalNumeric(0), 0.0);
}

}  // namespace
}  // namespace zv::test
