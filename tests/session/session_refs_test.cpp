/*
 * Checks that parameter expressions keep up when the node they refer to is renamed or deleted, or
 * when they lose their own node. SetUp gives the first component of t on geo1 a value, the tests
 * put ch() expressions on t of geo2, and the helpers read back the text or the evaluated number.
 */
#include <gtest/gtest.h>

#include "session/graph_test_support.h"

namespace zv::test {
namespace {

class SessionRefsTest : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        geo1 = geo("geo1");
        geo2 = geo("geo2");
        parm(geo1, "t").setNumeric(0, 4.0);
    }
    void express(int32_t id, int32_t c, const char* text) {
        ASSERT_TRUE(session.channels().setExpression(session.getNode(id), &parm(id, "t"), c, text, nullptr))
            << text;
    }
    std::string expression(int32_t id, int32_t c) {
        TrackedString out;
        EXPECT_TRUE(session.channels().expression(&parm(id, "t"), c, &out));
        return std::string(out);
    }
    // Starts from a value no test expects, so an evaluation that writes nothing does not pass by
    // chance.
    double value(int32_t id, int32_t c) {
        double out = -99.0;
        EXPECT_TRUE(session.channels().evaluate(&parm(id, "t"), c, out));
        return out;
    }

    int32_t geo1 = -1;
    int32_t geo2 = -1;
};

TEST_F(SessionRefsTest, RenameRewritesAbsoluteAndRelativePaths) {
    // With 4 in geo1's tx the two expressions give 4 + 1 = 5 and 4 * 2 = 8.
    express(geo2, 0, "ch(\"/obj/geo1/tx\") + 1");
    express(geo2, 1, "ch(\"../geo1/tx\") * 2");
    ASSERT_DOUBLE_EQ(value(geo2, 0), 5.0);
    ASSERT_DOUBLE_EQ(value(geo2, 1), 8.0);

    ASSERT_EQ(session.renameNode(geo1, "rock"), ZV_RESULT_SUCCESS);
    EXPECT_EQ(expression(geo2, 0), "ch(\"/obj/rock/tx\") + 1");
    EXPECT_EQ(expression(geo2, 1), "ch(\"../rock/tx\") * 2");
    // A new value shows that the rewritten paths are still live: 6 gives 7 and 12, not the earlier
    // results.
    parm(geo1, "t").setNumeric(0, 6.0);
    EXPECT_DOUBLE_EQ(value(geo2, 0), 7.0);
    EXPECT_DOUBLE_EQ(value(geo2, 1), 12.0);
}

TEST_F(SessionRefsTest, DeletedTargetReadsZeroUntilANodeTakesItsPath) {
    express(geo2, 0, "ch(\"../geo1/tx\") + 1");
    ASSERT_DOUBLE_EQ(value(geo2, 0), 5.0);

    ASSERT_TRUE(session.deleteNode(geo1));
    // The expression stays in place and its missing reference counts as 0, leaving 0 + 1.
    EXPECT_DOUBLE_EQ(value(geo2, 0), 1.0);

    // A different node under the old name is picked up without setting the expression again: 9 + 1
    // is 10.
    const int32_t again = geo("geo1");
    parm(again, "t").setNumeric(0, 9.0);
    EXPECT_DOUBLE_EQ(value(geo2, 0), 10.0);
}

TEST_F(SessionRefsTest, DeletingTheReferringNodeRemovesItsChannels) {
    // The parameter may have readers of its own already, so the test compares against this count
    // and not against zero.
    const size_t readersBefore = parm(geo1, "t").dirtyLink.downstream.size();
    express(geo2, 0, "ch(\"../geo1/tx\")");
    ASSERT_EQ(session.channels().channelCount(), 1);
    ASSERT_EQ(parm(geo1, "t").dirtyLink.downstream.size(), readersBefore + 1);
    ASSERT_TRUE(session.deleteNode(geo2));
    EXPECT_EQ(session.channels().channelCount(), 0);
    EXPECT_EQ(parm(geo1, "t").dirtyLink.downstream.size(), readersBefore);
}

}  // namespace
}  // namespace zv::test
