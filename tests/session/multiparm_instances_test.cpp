/*
 * Exercises setting a multiparm's count and inserting or removing single instances through the
 * session, on nodes whose multiparms all start empty. An instance's parameters sit directly behind
 * their count parameter, so the tests work out expected indexes from the count's index. An edit in
 * the middle renames the later instances in place, and their values and channels move with them.
 * An edit that changes the count also replaces an expression on it with a plain number.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "multiparm_test_support.h"

namespace zv::test {
namespace {

using Op = std::function<int(Session&, int32_t id, int32_t index)>;

// One pair of arguments that setting, inserting and removing must all refuse with the same result.
struct Refusal {
    const char* what;
    int32_t id;
    int32_t index;
    int expected;
};

TEST_F(MultiparmSessionTest, BadNodesAndIndexesAreRefused) {
    const int32_t a = multi("a");
    const int32_t gone = multi("gone");
    ASSERT_TRUE(session.deleteNode(gone));
    // No multiparm has instances yet, so this is the number of template parameters and also the
    // first index past the list.
    const int32_t templates = list(a).count();
    const Refusal refusals[] = {
        {"deleted node", gone, 0, ZV_RESULT_INVALID_NODE},
        {"id beyond the counter", 9999, 0, ZV_RESULT_INVALID_NODE},
        {"negative index", a, -1, ZV_RESULT_INVALID_ARGUMENT},
        {"index at the template count", a, templates, ZV_RESULT_INVALID_ARGUMENT},
        {"not a multiparm", a, index(a, "f"), ZV_RESULT_INVALID_ARGUMENT},
        {"root without parameters", 0, 0, ZV_RESULT_INVALID_ARGUMENT},
    };
    const Op ops[] = {
        [](Session& s, int32_t id, int32_t i) { return s.setMultiparmCount(id, i, 2); },
        [](Session& s, int32_t id, int32_t i) { return s.insertMultiparmInstance(id, i, 1); },
        [](Session& s, int32_t id, int32_t i) { return s.removeMultiparmInstance(id, i, 1); },
    };
    for (const Refusal& r : refusals) {
        for (const Op& op : ops) {
            EXPECT_EQ(op(session, r.id, r.index), r.expected) << r.what;
        }
    }
    // None of the refused calls added or dropped a parameter on the valid node.
    EXPECT_EQ(list(a).count(), templates);
}

TEST_F(MultiparmSessionTest, SettingTheCount) {
    const int32_t a = multi("a");
    setExpression(a, "n", "2");
    session.syncLinkedMultiparms();
    ASSERT_EQ(count(a, "n"), 2);

    // Asking for the count that is already there succeeds without touching the expression; only a
    // different count, as in the next call, replaces it.
    EXPECT_EQ(session.setMultiparmCount(a, index(a, "n"), 2), ZV_RESULT_SUCCESS);
    EXPECT_EQ(expression(a, "n", 0), "2") << "the same count leaves the expression";

    EXPECT_EQ(session.setMultiparmCount(a, index(a, "n"), 3), ZV_RESULT_SUCCESS);
    EXPECT_EQ(expression(a, "n", 0), "");
    EXPECT_EQ(count(a, "n"), 3);
    EXPECT_EQ(parm(a, "n").evalNumeric(0), 3.0);
    // Each instance adds a "p#" and a "q#", so three instances fill offsets 1 to 6 and q3 is the
    // last of them.
    EXPECT_EQ(index(a, "q3"), index(a, "n") + 6);

    // A negative count is taken as 0 and still succeeds, leaving "m" directly behind "n" again.
    EXPECT_EQ(session.setMultiparmCount(a, index(a, "n"), -5), ZV_RESULT_SUCCESS);
    EXPECT_EQ(count(a, "n"), 0);
    EXPECT_EQ(index(a, "p1"), -1);
    EXPECT_EQ(index(a, "m"), index(a, "n") + 1);
}

// Without child templates there is nothing to instantiate: the count is just a stored number, and
// inserting or removing is refused even at number 1.
TEST_F(MultiparmSessionTest, CountWithoutChildTemplatesIsStored) {
    const int32_t a = multi("a");
    EXPECT_EQ(session.setMultiparmCount(a, index(a, "bare"), 4), ZV_RESULT_SUCCESS);
    EXPECT_EQ(parm(a, "bare").values[0], 4.0);
    EXPECT_EQ(session.insertMultiparmInstance(a, index(a, "bare"), 1), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(session.removeMultiparmInstance(a, index(a, "bare"), 1), ZV_RESULT_INVALID_ARGUMENT);
}

TEST_F(MultiparmSessionTest, InsertingRenamesLaterInstancesWithTheirValuesAndChannels) {
    const int32_t a = multi("a");
    ASSERT_EQ(session.setMultiparmCount(a, index(a, "n"), 2), ZV_RESULT_SUCCESS);
    // The addresses are kept to show that an insertion renames the existing parameter objects and
    // does not copy them into new ones.
    params::Parm* oldP1 = &parm(a, "p1");
    oldP1->setNumeric(0, 7.0);
    params::Parm* oldQ2 = &parm(a, "q2");
    setExpression(a, "q2", "$F * 2");

    ASSERT_EQ(session.insertMultiparmInstance(a, index(a, "n"), 1), ZV_RESULT_SUCCESS);
    EXPECT_EQ(count(a, "n"), 3);
    // Inserting at 1 moves every instance up by one: p1 becomes p2 and q2 becomes q3, while the
    // new p1 starts at its default of 0.
    EXPECT_EQ(&parm(a, "p2"), oldP1);
    EXPECT_EQ(oldP1->values[0], 7.0);
    EXPECT_EQ(&parm(a, "q3"), oldQ2);
    EXPECT_EQ(expression(a, "q3", 0), "$F * 2");
    EXPECT_EQ(parm(a, "p1").values[0], 0.0);
    EXPECT_EQ(parm(a, "n").values[0], 3.0);

    ASSERT_EQ(session.insertMultiparmInstance(a, index(a, "n"), 4), ZV_RESULT_SUCCESS) << "count + 1 appends";
    EXPECT_EQ(index(a, "q4"), index(a, "n") + 8);
    // With four instances an insertion takes 1 to 5 and a removal 1 to 4, so 0 and 6 lie just
    // outside both. The extreme integers check that the range test itself does not overflow.
    for (const int32_t number : {0, 6, INT_MIN, INT_MAX}) {
        EXPECT_EQ(session.insertMultiparmInstance(a, index(a, "n"), number), ZV_RESULT_INVALID_ARGUMENT)
            << number;
        EXPECT_EQ(session.removeMultiparmInstance(a, index(a, "n"), number), ZV_RESULT_INVALID_ARGUMENT)
            << number;
    }
    EXPECT_EQ(count(a, "n"), 4);
}

TEST_F(MultiparmSessionTest, RemovingAnInstance) {
    const int32_t a = multi("a");
    ASSERT_EQ(session.setMultiparmCount(a, index(a, "n"), 3), ZV_RESULT_SUCCESS);
    params::Parm* oldP3 = &parm(a, "p3");
    // The channel sits on the instance about to be removed. It must go with it, and must not pass
    // to the old p3 when that takes over the name p2.
    setExpression(a, "p2", "$F");
    ASSERT_EQ(session.removeMultiparmInstance(a, index(a, "n"), 2), ZV_RESULT_SUCCESS);
    EXPECT_EQ(&parm(a, "p2"), oldP3);
    EXPECT_EQ(expression(a, "p2", 0), "") << "the removed parameter's channel is gone";
    EXPECT_EQ(session.channels().channelCount(), 0);

    // Two instances are left, so number 2 now means the one that was created as instance 3.
    ASSERT_EQ(session.removeMultiparmInstance(a, index(a, "n"), 2), ZV_RESULT_SUCCESS);
    EXPECT_EQ(parm(a, "n").values[0], 1.0);
    ASSERT_EQ(session.removeMultiparmInstance(a, index(a, "n"), 1), ZV_RESULT_SUCCESS);
    // An empty multiparm has no valid number to remove, not even its first.
    EXPECT_EQ(session.removeMultiparmInstance(a, index(a, "n"), 1), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(count(a, "n"), 0);
}

TEST_F(MultiparmSessionTest, ReferencesToARemovedInstanceNoLongerReadIt) {
    const int32_t a = multi("a");
    ASSERT_EQ(session.setMultiparmCount(a, index(a, "m"), 2), ZV_RESULT_SUCCESS);
    parm(a, "v2").setNumeric(0, 7.0);
    // Gives 7 + 1 = 8 while v2 exists; any later 8 would mean the removed parameter is still being
    // read.
    setExpression(a, "f", "ch(\"v2\") + 1");
    double value = 0.0;
    ASSERT_TRUE(session.channels().evaluate(&parm(a, "f"), 0, value));
    EXPECT_EQ(value, 8.0);
    ASSERT_EQ(session.removeMultiparmInstance(a, index(a, "m"), 2), ZV_RESULT_SUCCESS);
    session.setTime(0.5);
    // The return value of the next call is not checked, so the old 8 is overwritten first and
    // cannot be mistaken for a new result.
    value = -1.0;
    session.channels().evaluate(&parm(a, "f"), 0, value);
    EXPECT_NE(value, 8.0) << "the removed parameter is not read any more";
    // Going from one instance back to two creates a fresh v2 with the default 1, so the expression
    // gives 1 + 1 = 2.
    ASSERT_EQ(session.setMultiparmCount(a, index(a, "m"), 2), ZV_RESULT_SUCCESS);
    ASSERT_TRUE(session.channels().evaluate(&parm(a, "f"), 0, value));
    EXPECT_EQ(value, 2.0) << "a new instance 2 resolves again, with its default";
}

// "z" numbers its instances from 0, which shifts the accepted range: with two instances an
// insertion takes 0 to 2, and 3 is refused.
TEST_F(MultiparmSessionTest, FirstInstanceZeroIsNumberZero) {
    const int32_t a = multi("a");
    ASSERT_EQ(session.insertMultiparmInstance(a, index(a, "z"), 0), ZV_RESULT_SUCCESS);
    ASSERT_EQ(session.insertMultiparmInstance(a, index(a, "z"), 0), ZV_RESULT_SUCCESS);
    EXPECT_EQ(index(a, "z0"), index(a, "z") + 1);
    EXPECT_EQ(index(a, "z1"), index(a, "z") + 2);
    EXPECT_EQ(session.insertMultiparmInstance(a, index(a, "z"), 3), ZV_RESULT_INVALID_ARGUMENT);
    ASSERT_EQ(session.removeMultiparmInstance(a, index(a, "z"), 1), ZV_RESULT_SUCCESS);
    EXPECT_EQ(index(a, "z1"), -1);
}

TEST_F(MultiparmSessionTest, InsertingIntoALinkedMultiparmLeavesAPlainCount) {
    const int32_t a = multi("a");
    const int32_t b = multi("b");
    ASSERT_EQ(session.setMultiparmCount(a, index(a, "n"), 3), ZV_RESULT_SUCCESS);
    setExpression(b, "n", "ch(\"../a/n\")");
    session.syncLinkedMultiparms();
    ASSERT_EQ(count(b, "n"), 3);

    // The insertion makes the fourth instance and stores 4 as a plain number. Had the expression
    // stayed, it would still read 3 from node a and contradict the instances.
    ASSERT_EQ(session.insertMultiparmInstance(b, index(b, "n"), 2), ZV_RESULT_SUCCESS);
    EXPECT_EQ(expression(b, "n", 0), "");
    EXPECT_EQ(parm(b, "n").values[0], 4.0) << "the instance count, not the expression's last value";
    EXPECT_EQ(count(b, "n"), 4);
    ASSERT_EQ(session.setMultiparmCount(a, index(a, "n"), 1), ZV_RESULT_SUCCESS);
    EXPECT_EQ(count(b, "n"), 4) << "the link is cut";
}

}  // namespace
}  // namespace zv::test
