/*
 * Checks the upper limit on a multiparm's instance count along the routes by which a count
 * arrives: set directly, raised by an insertion, computed by an expression or read from a graph
 * document. The fixture gives one node a ramp and keeps the node's id and the ramp's index for the
 * tests. These then read back the count, the node's parameter total or the expression, because a
 * refused count must leave what is there alone.
 */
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

    // `g` comes from the fixture's session, so reading another session relies on the loaded node
    // having the same id there.
    double count(Session& s) { return s.getNode(g)->findParm("rmp")->evalNumeric(0); }
    // Covers all parameters of the node, so it shows instances being made or dropped whatever the
    // count's own value says.
    int32_t parmCount(Session& s) { return s.getNode(g)->parms().count(); }

    // The saved document with the text `from` replaced by `to` once.
    std::string edited(const std::string& from, const std::string& to) {
        std::string text = document();
        const size_t at = text.find(from);
        // Only recorded as a failure, since a gtest ASSERT cannot be used in a function that
        // returns a value; the text then goes back unchanged.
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
    // The refusal has to come before any change, because an accepted new count removes the
    // expression.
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
    // 100001 is one above the limit, so the sync keeps the parameters that 100000 made.
    EXPECT_EQ(parmCount(session), n);
}

TEST_F(MultiparmBoundTest, CountsInGraphDocuments) {
    ASSERT_EQ(session.setMultiparmCount(g, rampIndex, 3), Result::Success);
    // The cases store this same pointer, which lets the loop recognise a refusal by comparing
    // pointers.
    constexpr const char* kRefused = "Graph loaded with warnings: Invalid instance count of /obj/g/rmp. ";
    // Large values must not wrap: 4294967299 is 2^32 + 3 and would become 3 in 32 bits, but the
    // ramp keeps its two initial keys. A small negative such as -3 is accepted as 0. Beside an
    // expression a bad stored count is refused, and the expression's 4 still decides.
    const struct {
        std::string value;
        int32_t count;  // -1: the count the document's expression gives
        const char* message;
    } cases[] = {
        {std::to_string(params::kMaxInstanceCount), params::kMaxInstanceCount, "Graph loaded"},
        {std::to_string(params::kMaxInstanceCount + 1), 2, kRefused},
        {"4294967299", 2, kRefused},
        {"1e300", 2, kRefused},
        {"-4294967299", 2, kRefused},
        {"-3", 0, "Graph loaded"},
        {R"({"expr": "4", "count": 4})", 4, "Graph loaded"},
        {R"({"expr": "4", "count": 4294967299})", 4, kRefused},
        {R"({"expr": "4", "count": -2147483649})", 4, kRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Session other(2);
        // Instance 3's position follows the count in the document.
        ASSERT_EQ(
            loadGraph(other, edited("\"rmp\": 3", "\"rmp\": " + c.value + ", \"rmp3pos\": 0.75"), false),
            Result::Success);
        EXPECT_EQ(message(other), c.message);
        EXPECT_EQ(count(other), c.count);
        const params::Parm* third = other.getNode(g)->findParm("rmp3pos");
        EXPECT_EQ(third != nullptr, c.count >= 3);
        // A refused count makes no instances that later entries could set.
        if (third && c.message == kRefused) {
            // With a refused count, instance 3 exists only where the expression made it, so it
            // must hold its default and not the document's 0.75.
            EXPECT_NE(third->evalNumeric(0), 0.75);
        }
    }
}

}  // namespace
}  // namespace zv::test
