// A spare ramp whose count comes from an expression in a document: tens of
// thousands of instances, then edits in the middle of them.
#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "session/graph_test_support.h"
#include "session/multiparm_links.h"

namespace zv::test {
namespace {

// Doubles as the number of the last instance, since the ramp counts from 1.
constexpr int32_t kInstances = 50000;

// Loads a document in which the ramp's count exists only as an expression, then finds the node's
// id and the ramp's index for the tests.
class LargeCountTest : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        const std::string text =
            R"({"format": "zorvan.graph", "version": 1, "nodes": [{"path": "/obj/g", "type": "geo", )"
            R"("spare": [{"name": "ramp", "type": "rampfloat", "label": "Ramp"}], )"
            R"("parms": {"ramp": {"expr": ")" +
            std::to_string(kInstances) + R"("}}}]})";
        ASSERT_EQ(loadGraph(session, text, false), Result::Success) << message();
        {
            // Held for the lookups whose names end in Locked, and released at the end of the block
            // before getNode is called.
            std::lock_guard lock(session.nodeTableMutex());
            id = session.nodeIdLocked(session.resolveNodePathLocked(session.getNodeLocked(0), "/obj/g"));
        }
        ASSERT_GT(id, 0);
        params::ParmsList& list = session.getNode(id)->parms();
        // The ramp's index depends on how many parameters the node has before it, so it is looked
        // up by name.
        for (int32_t i = 0; i < list.count(); ++i) {
            if (list.parmAt(i)->name == "ramp") {
                ramp = i;
            }
        }
        ASSERT_GE(ramp, 0);
    }
    // Counts the instances that were really made, not the number the count parameter evaluates to.
    int32_t count() { return multiparmInstanceCount(session.getNode(id)->parms(), ramp); }
    // Component 0 of the named parameter, or -1 when there is none.
    double value(const std::string& name) {
        const params::Parm* parm = session.getNode(id)->findParm(name.c_str());
        return parm ? parm->evalNumeric(0) : -1.0;
    }

    int32_t id = -1;
    int32_t ramp = -1;
};

TEST_F(LargeCountTest, ExpressionCountMakesEveryInstanceWithItsDefaults) {
    EXPECT_EQ(count(), kInstances);
    // The first two keys run from 0 to 1 in position and value; from the third on both default to
    // 0, while the interpolation stays 1.
    EXPECT_EQ(value("ramp1pos"), 0.0);
    EXPECT_EQ(value("ramp2pos"), 1.0);
    EXPECT_EQ(value("ramp2value"), 1.0);
    EXPECT_EQ(value("ramp2interp"), 1.0);
    EXPECT_EQ(value("ramp3value"), 0.0);
    const std::string last = std::to_string(kInstances);
    EXPECT_EQ(value("ramp" + last + "pos"), 0.0);
    EXPECT_EQ(value("ramp" + last + "interp"), 1.0);
    // One past the last instance there is no parameter, which the helper reports as -1.
    EXPECT_EQ(value("ramp" + std::to_string(kInstances + 1) + "pos"), -1.0);
}

TEST_F(LargeCountTest, EditsInTheMiddleRenumberTheLaterInstances) {
    // 0.5 is no default here, so it marks this key: it moves to number 2 on the removal and back
    // to 3 on the insertion.
    session.getNode(id)->findParm("ramp3value")->setNumeric(0, 0.5);
    ASSERT_EQ(session.removeMultiparmInstance(id, ramp, 2), Result::Success);
    EXPECT_EQ(count(), kInstances - 1);
    EXPECT_EQ(value("ramp2value"), 0.5);
    EXPECT_EQ(value("ramp" + std::to_string(kInstances) + "pos"), -1.0);

    ASSERT_EQ(session.insertMultiparmInstance(id, ramp, 1), Result::Success);
    EXPECT_EQ(count(), kInstances);
    EXPECT_EQ(value("ramp3value"), 0.5);
    EXPECT_EQ(value("ramp1pos"), 0.0);

    // Setting the expression through the session resizes the ramp without a separate sync.
    // Shrinking drops instances from the end, so the marked key 3 survives.
    ASSERT_EQ(session.setParmExpression(id, ramp, 0, "3", nullptr, false), Result::Success);
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(value("ramp3value"), 0.5);
    EXPECT_EQ(value("ramp4value"), -1.0);
}

}  // namespace
}  // namespace zv::test
