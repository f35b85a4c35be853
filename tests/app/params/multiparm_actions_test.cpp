/*
 * Runs the instance actions against a real engine session holding one add node and checks what
 * they leave in its parameters. A test builds a MultiparmAction from the parameter's current
 * record, passes it to a ParamsPanel function, then reads the count and the prim strings back from
 * the engine. The action's callback appends the node id to a list in the fixture, so a test can
 * also tell how many edits were reported. Records are looked up again for each call, because edits
 * add and remove parameters.
 */
#include "params/multiparm_actions.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include "parm_test_session.h"

namespace {

using ParamsPanel::MultiparmAction;

class MultiparmActionsTest : public ::testing::Test {
protected:
    // Must stay declared before add: members initialize in declaration order, and add's
    // initializer creates the node in this session.
    ParmTestSession engine;
    int add = engine.sop("add", "add1");
    QList<int> notified;

    // The callback captures the fixture, so an action must not outlive the test that made it.
    MultiparmAction action(const QString& name) {
        return {engine.id(), add, engine.parm(add, name), [this](int node) {
                    notified.append(node);
                }};
    }
    int count(const QString& name) { return engine.intValue(add, engine.parm(add, name).intValueStart); }
    QString prim(int number) {
        const ZV_ParmInfo info = engine.parm(add, QString("prim%1").arg(number));
        if (info.id < 0) {
            return "<none>";
        }
        int32_t handle = -1;
        zvGetParmStringValues(engine.id(), add, 0, &handle, info.stringValueStart, 1);
        return engine.text(handle);
    }
    void setPrim(int number, const char* text) {
        zvSetParmStringValue(engine.id(), add, text, engine.parm(add, QString("prim%1").arg(number)).id, 0);
    }
};

TEST_F(MultiparmActionsTest, ButtonsAddAndRemoveAtTheEnds) {
    ASSERT_EQ(engine.parm(add, "prims").firstInstanceNumber, 0);
    ASSERT_EQ(count("prims"), 1);
    setPrim(0, "a");
    // The second argument is the instance count before the call: with one instance numbered 0, the
    // new one becomes number 1.
    ParamsPanel::appendInstance(action("prims"), 1);
    EXPECT_EQ(count("prims"), 2);
    setPrim(1, "b");
    ParamsPanel::appendInstance(action("prims"), 2);
    EXPECT_EQ(prim(2), "");
    ParamsPanel::removeLastInstance(action("prims"), 3);
    EXPECT_EQ(count("prims"), 2);
    EXPECT_EQ(prim(1), "b");
    EXPECT_EQ(prim(2), "<none>");
    EXPECT_EQ(notified, QList<int>({add, add, add}));
}

TEST_F(MultiparmActionsTest, InstanceMenusInsertAndRemoveByNumber) {
    ParamsPanel::appendInstance(action("prims"), 1);
    setPrim(0, "a");
    setPrim(1, "b");
    ParamsPanel::insertInstanceBefore(action("prims"), 1);
    EXPECT_EQ(prim(0), "a");
    EXPECT_EQ(prim(1), "");
    EXPECT_EQ(prim(2), "b");
    // The strings go from a, "", b to a, "", b, "" here; removing number 0 then leaves "", b, "",
    // which puts b at number 1.
    ParamsPanel::insertInstanceAfter(action("prims"), 2);
    EXPECT_EQ(prim(2), "b");
    EXPECT_EQ(prim(3), "");
    ParamsPanel::removeThisInstance(action("prims"), 0);
    EXPECT_EQ(count("prims"), 3);
    EXPECT_EQ(prim(1), "b");
    // A refused number changes nothing but still ends like every edit.
    const int before = engine.parmCount(add);
    ParamsPanel::removeThisInstance(action("prims"), 7);
    EXPECT_EQ(engine.parmCount(add), before);
    // One append, two inserts, one removal and the refused removal make five; setPrim writes to
    // the engine directly and reports nothing.
    EXPECT_EQ(notified.size(), 5);
}

TEST_F(MultiparmActionsTest, RampsNumberFromOne) {
    const int ramp = engine.addSpare(add, ZV_PARMTYPE_MULTIPARMLIST, "lift", 1, ZV_PRM_SCRIPT_TYPE_RAMP_FLT);
    ASSERT_GE(ramp, 0);
    ASSERT_EQ(engine.parm(add, "lift").firstInstanceNumber, 1);
    ParamsPanel::appendInstance(action("lift"), 2);
    EXPECT_GE(engine.parm(add, "lift3pos").id, 0);
    ParamsPanel::removeLastInstance(action("lift"), 3);
    ParamsPanel::removeLastInstance(action("lift"), 2);
    EXPECT_EQ(count("lift"), 1);
    EXPECT_GE(engine.parm(add, "lift1pos").id, 0);
    EXPECT_LT(engine.parm(add, "lift2pos").id, 0);
}

TEST_F(MultiparmActionsTest, CountFieldWritesOnlyChangedWholeNumbers) {
    QLineEdit field;
    struct Case {
        QString text;
        int count;
        int notifications;
    };
    // "1" is the current count: nothing is written and nothing cooks.
    for (const Case& c : {Case{"1", 1, 0}, Case{"abc", 1, 0}, Case{"2.5", 1, 0}, Case{"", 1, 0},
                          Case{"4", 4, 1}, Case{"0", 0, 2}, Case{"0", 0, 2}}) {
        // The rows share one node, so counts and notifications carry over: "4" brings the first
        // report, "0" the second, and the repeated "0" equals the current count and adds none.
        field.setText(c.text);
        ParamsPanel::commitInstanceCount(action("prims"), &field);
        EXPECT_EQ(count("prims"), c.count) << c.text.toStdString();
        EXPECT_EQ(notified.size(), c.notifications) << c.text.toStdString();
    }
    EXPECT_EQ(prim(0), "<none>");
}

TEST_F(MultiparmActionsTest, ClearRemovesEveryInstance) {
    ParamsPanel::appendInstance(action("points"), 0);
    ParamsPanel::appendInstance(action("points"), 1);
    ASSERT_EQ(count("points"), 2);
    const int withPoints = engine.parmCount(add);
    ASSERT_GE(engine.parm(add, "pt1").id, 0);
    ParamsPanel::clearInstances(action("points"));
    EXPECT_EQ(count("points"), 0);
    EXPECT_LT(engine.parmCount(add), withPoints);
    EXPECT_LT(engine.parm(add, "pt0").id, 0);
    EXPECT_EQ(notified.size(), 3);
}

}  // namespace
