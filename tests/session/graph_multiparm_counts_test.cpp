/*
 * Checks that the instance count of a repeated ramp parameter, and the values of its instances,
 * survive a save and a load into a second session. The fixture adds the ramp to a geometry node,
 * and both tests compare what the loaded node evaluates to. One test goes through several counts
 * with and without expressions, while the other edits the saved text by hand to show that the
 * count takes effect before the values that depend on it.
 */
#include <gtest/gtest.h>

#include <string>

#include "session/graph_test_support.h"

namespace zv::test {
namespace {

class GraphMultiparmCountTest : public GraphTest {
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

    // For example, key(3, "pos") gives rmp3pos.
    static std::string key(int n, const char* field) { return "rmp" + std::to_string(n) + field; }

    int32_t g = -1;
    int32_t rampIndex = -1;
};

TEST_F(GraphMultiparmCountTest, CountsAndInstanceValuesSurviveASaveAndLoad) {
    for (const bool withExpressions : {false, true}) {
        // The rounds share one node, so the count also shrinks, from 50 back to 0, when the pass
        // with expressions begins.
        for (const int count : {0, 1, 3, 50}) {
            SCOPED_TRACE(std::to_string(count) + (withExpressions ? " with expressions" : ""));
            ASSERT_EQ(session.setMultiparmCount(g, rampIndex, count), Result::Success);
            for (int k = 1; k <= count; ++k) {
                // Sixty-fourths are exact in binary, as are the halves below, so the loaded values
                // can be compared with plain equality.
                parm(g, key(k, "pos").c_str()).setNumeric(0, k / 64.0);
                parm(g, key(k, "value").c_str()).setNumeric(0, 0.5 + k);
                parm(g, key(k, "interp").c_str()).setNumeric(0, k % 7);
            }
            if (withExpressions) {
                // The count itself is driven, and so is the last key's value.
                const std::string countText = "0 * $F + " + std::to_string(count);
                // A text such as 0 * $F + 3 gives 3 at every frame, so the count is driven by an
                // expression while its value stays known.
                ASSERT_EQ(session.setParmExpression(g, rampIndex, 0, countText.c_str(), nullptr, false),
                          Result::Success);
                if (count > 0) {
                    params::ParmsList& list = session.getNode(g)->parms();
                    // Searched after the resize, because the last key exists only once the count
                    // has been applied.
                    int32_t valueIndex = -1;
                    for (int32_t i = 0; i < list.count(); ++i) {
                        if (list.parmAt(i)->name == key(count, "value").c_str()) {
                            valueIndex = i;
                        }
                    }
                    ASSERT_EQ(session.setParmExpression(g, valueIndex, 0, "$F + 0.25", nullptr, false),
                              Result::Success);
                }
            }
            const std::string saved = document();

            Session other(2);
            ASSERT_EQ(loadGraph(other, saved, false), Result::Success);
            EXPECT_EQ(message(other), "Graph loaded");
            EXPECT_EQ(document(other), saved);
            const NodeBase* loaded = other.getNode(g);
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(loaded->findParm("rmp")->evalNumeric(0), count);
            // With a count of 3, rmp4pos must not exist.
            EXPECT_EQ(loaded->findParm(key(count + 1, "pos").c_str()), nullptr);
            for (int k = 1; k <= count; ++k) {
                const params::Parm* pos = loaded->findParm(key(k, "pos").c_str());
                ASSERT_NE(pos, nullptr) << k;
                EXPECT_EQ(pos->evalNumeric(0), k / 64.0);
                EXPECT_EQ(loaded->findParm(key(k, "interp").c_str())->evalNumeric(0), k % 7);
                const std::string value = key(k, "value");
                EXPECT_EQ(loaded->findParm(value.c_str())->evalNumeric(0),
                          parm(g, value.c_str()).evalNumeric(0))
                    << k;
                // The last key's value may follow $F + 0.25, so the fixed 0.5 + k is checked only
                // for keys without an expression; the comparison with the source session covers
                // both.
                if (!withExpressions || k < count) {
                    EXPECT_EQ(loaded->findParm(value.c_str())->evalNumeric(0), 0.5 + k) << k;
                }
            }
            if (withExpressions) {
                // Lets the next round start from a plain count again.
                ASSERT_EQ(session.removeParmExpression(g, rampIndex, 0), Result::Success);
            }
        }
    }
}

TEST_F(GraphMultiparmCountTest, ACountIsAppliedBeforeTheInstanceValuesThatFollowIt) {
    const std::string saved = document();
    const std::string from = "\"parms\": {}";
    const size_t at = saved.find(from);
    ASSERT_NE(at, std::string::npos) << saved;

    for (const char* count : {"3", "{\"expr\": \"3\", \"count\": 3}"}) {
        // Each round edits a fresh copy, so the position found in saved stays valid for both.
        std::string edited = saved;
        edited.replace(at, from.size(),
                       std::string("\"parms\": {\"rmp\": ") + count + ", \"rmp3pos\": 0.75}");
        Session other(2);
        ASSERT_EQ(loadGraph(other, edited, false), Result::Success) << edited;
        // The parameter rmp3pos exists only with at least three instances, so finding it with 0.75
        // shows that the count was applied first.
        const params::Parm* pos = other.getNode(g)->findParm("rmp3pos");
        ASSERT_NE(pos, nullptr) << count;
        EXPECT_EQ(pos->evalNumeric(0), 0.75) << count;
    }
}

}  // namespace
}  // namespace zv::test
