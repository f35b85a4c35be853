#include <gtest/gtest.h>

#include <string>

#include "nodes/params/parms_list.h"
#include "session/graph_test_support.h"

namespace zv::test {
namespace {

// A geometry object with the spare ramp "rmp" of two keys.
class MultiparmBoundTest : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        g = geo("g");
        SpareParmTemplate ramp{};
        ramp.type = kSpareMultiparmList;
        ramp.folderType = kScriptRampFlt;
        ramp.name = "rmp";
        ASSERT_EQ(session.addSpareParm(g, ramp, -1, &rampIndex), Result::Success) << message();
    }

    double count(Session& s) { return s.getNode(g)->findParm("rmp")->evalNumeric(0); }
    int32_t parmCount(Session& s) { return s.getNode(g)->parms().count(); }

    // The saved document with the text `from` replaced by `to` once.
    std::string edited(const std::string& from, const std::string& to) {
        std::string text = document();
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    }

    int32_t g = -1;
    int32_t rampIndex = -1;
};

TEST_F(MultiparmBoundTest, ExplicitCountsAndInsertion) {
    ASSERT_EQ(session.setMultiparmCount(g, rampIndex, params::kMaxInstanceCount), Result::Success);
    const int32_t n = parmCount(session);
    EXPECT_EQ(count(session), params::kMaxInstanceCount);
    EXPECT_EQ(session.setMultiparmCount(g, rampIndex, params::kMaxInstanceCount + 1),
              Result::InvalidArgument);
    EXPECT_NE(session.insertMultiparmInstance(g, rampIndex, 1), Result::Success);
    EXPECT_EQ(count(session), params::kMaxInstanceCount);
    EXPECT_EQ(parmCount(session), n);
}

TEST_F(MultiparmBoundTest, RefusedCountKeepsTheExpression) {
    ASSERT_EQ(session.setParmExpression(g, rampIndex, 0, "3", nullptr, false), Result::Success);
    EXPECT_EQ(session.setMultiparmCount(g, rampIndex, params::kMaxInstanceCount + 1),
              Result::InvalidArgument);
    bool has = false;
    ASSERT_EQ(session.parmExpression(g, "rmp", 0, &has, nullptr), Result::Success);
    EXPECT_TRUE(has);
}

TEST_F(MultiparmBoundTest, ExpressionDrivenCounts) {
    ASSERT_EQ(session.setParmExpression(g, rampIndex, 0, "100000", nullptr, false), Result::Success);
    session.syncLinkedMultiparms();
    EXPECT_EQ(count(session), params::kMaxInstanceCount);
    const int32_t n = parmCount(session);
    session.setParmExpression(g, rampIndex, 0, "100001", nullptr, false);
    session.syncLinkedMultiparms();
    EXPECT_EQ(parmCount(session), n);
}

TEST_F(MultiparmBoundTest, CountsInGraphDocuments) {
    ASSERT_EQ(session.setMultiparmCount(g, rampIndex, 3), Result::Success);
    for (const int32_t wanted : {params::kMaxInstanceCount, params::kMaxInstanceCount + 1}) {
        SCOPED_TRACE(wanted);
        Session other(2);
        ASSERT_EQ(loadGraph(other, edited("\"rmp\": 3", "\"rmp\": " + std::to_string(wanted)), false),
                  Result::Success);
        const NodeBase* loaded = other.getNode(g);
        ASSERT_NE(loaded, nullptr);
        const bool accepted = wanted <= params::kMaxInstanceCount;
        EXPECT_EQ(count(other), accepted ? wanted : 2);
        EXPECT_EQ(loaded->findParm("rmp3pos") != nullptr, accepted);
    }
}

}  // namespace
}  // namespace zv::test
