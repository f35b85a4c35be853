/*
 * Tests how one multiparm follows another through its count's expression. If that expression is
 * nothing but one quoted ch() reference to a multiparm, a sync copies the count and also gives the
 * children of each instance expressions that read the matching instance. Other expressions drive
 * only the count. The first tests cover the parsing of the reference, the middle ones the pairing
 * of children and components, and the last ones when syncs happen and when they stop.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "multiparm_test_support.h"

namespace zv::test {
namespace {

struct PathCase {
    const char* text;
    const char* path;  // "" when the text is no link expression
};

class LinkExpression : public testing::TestWithParam<PathCase> {};

// Blanks are allowed around each token and either quote mark will do, but it must close with the
// same mark, so the other one may occur inside the path. An empty path gives the same "" as no
// link.
TEST_P(LinkExpression, TakesOnlyASingleQuotedReference) {
    EXPECT_EQ(linkExpressionPath(GetParam().text), GetParam().path) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, LinkExpression,
                         testing::Values(PathCase{"ch(\"../a/n\")", "../a/n"},
                                         PathCase{" \t ch ( '../a/n' ) \n", "../a/n"},
                                         PathCase{"ch('a\"b')", "a\"b"}, PathCase{"ch(\"n\")", "n"},
                                         PathCase{"ch(\"../a/n\") + 1", ""}, PathCase{"ch(\"\")", ""},
                                         PathCase{"ch(\"../a/n')", ""}, PathCase{"chs(\"n\")", ""},
                                         PathCase{"ch(n)", ""}, PathCase{"ch(\"a\" \"b\")", ""},
                                         PathCase{"ch(\"a\"", ""}, PathCase{"", ""},
                                         PathCase{"2 * ch(\"n\")", ""}));

// The slash stays on, so a parameter name can be appended directly: "../grid1/" and "p2x" give
// "../grid1/p2x". A reference within the same node has an empty prefix.
TEST(ReferencePrefix, IsThePathUpToItsLastSlash) {
    EXPECT_EQ(referencePrefix("../grid1/pts"), "../grid1/");
    EXPECT_EQ(referencePrefix("/obj/net/a/n"), "/obj/net/a/");
    EXPECT_EQ(referencePrefix("pts"), "");
}

TEST_F(MultiparmSessionTest, LinkedInstancesReadTheMatchingInstance) {
    const int32_t grid = multi("grid1");
    const int32_t b = multi("b");
    ASSERT_EQ(session.setMultiparmCount(grid, index(grid, "n"), 3), ZV_RESULT_SUCCESS);
    // Component 1 is the y of p2; it is read back below through the link on w2.
    parm(grid, "p2").setNumeric(1, 4.5);

    // "wide" has one child of five floats; it follows "n", whose first child has three.
    setExpression(b, "wide", "ch(\"../grid1/n\")");
    // "m" has one child of one float; only the x of each "p#" is read.
    setExpression(b, "m", "ch(\"../grid1/n\")");
    session.syncLinkedMultiparms();

    EXPECT_EQ(count(b, "wide"), 3);
    // Children are paired by their order in the template and not by name, so "w#" reads "p#".
    // Components pair by index, with x, y and z appended to the referenced name.
    EXPECT_EQ(expression(b, "w2", 0), "ch(\"../grid1/p2x\")");
    EXPECT_EQ(expression(b, "w2", 1), "ch(\"../grid1/p2y\")");
    EXPECT_EQ(expression(b, "w2", 2), "ch(\"../grid1/p2z\")");
    EXPECT_EQ(expression(b, "w2", 3), "") << "the referenced child has no fourth component";
    EXPECT_EQ(parm(b, "w2").evalNumeric(1), 4.5);
    EXPECT_EQ(count(b, "m"), 3);
    for (int k = 1; k <= 3; ++k) {
        const std::string v = "v" + std::to_string(k);
        EXPECT_EQ(expression(b, v.c_str(), 0), "ch(\"../grid1/p" + std::to_string(k) + "x\")");
    }
    // The "q#" children belong to b's own "n", which stays empty. Links never add children that
    // the linked multiparm has no template for.
    for (const char* q : {"q1", "q2", "q3"}) {
        EXPECT_EQ(session.getNode(b)->findParm(q), nullptr);
    }

    // Counts follow the referenced multiparm; new instances are linked too.
    ASSERT_EQ(session.setMultiparmCount(grid, index(grid, "n"), 4), ZV_RESULT_SUCCESS);
    // No sync is called here: changing the count on the referenced node already brings the linked
    // multiparm along.
    EXPECT_EQ(count(b, "m"), 4);
    EXPECT_EQ(expression(b, "v4", 0), "ch(\"../grid1/p4x\")");
    ASSERT_EQ(session.removeMultiparmInstance(grid, index(grid, "n"), 1), ZV_RESULT_SUCCESS);
    EXPECT_EQ(count(b, "m"), 3);
}

// The reverse of a vector source: "v#" has a single float, so its name takes no component letter
// and all three components of "p#" read the same value.
TEST_F(MultiparmSessionTest, ScalarChildIsReadByEveryComponent) {
    const int32_t a = multi("a");
    const int32_t b = multi("b");
    ASSERT_EQ(session.setMultiparmCount(a, index(a, "m"), 2), ZV_RESULT_SUCCESS);
    setExpression(b, "n", "ch(\"../a/m\")");
    session.syncLinkedMultiparms();
    ASSERT_EQ(count(b, "n"), 2);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(expression(b, "p2", c), "ch(\"../a/v2\")") << c;
    }
    EXPECT_EQ(expression(b, "q2", 0), "") << "the second child has no partner";
}

TEST_F(MultiparmSessionTest, ComponentsBeyondWAreNotLinked) {
    const int32_t a = multi("a");
    const int32_t b = multi("b");
    ASSERT_EQ(session.setMultiparmCount(a, index(a, "wide"), 1), ZV_RESULT_SUCCESS);
    setExpression(b, "wide", "ch(\"../a/wide\")");
    session.syncLinkedMultiparms();
    ASSERT_EQ(count(b, "wide"), 1);
    // The letters are x, y, z and w, so index 3 is the last component that can be referenced by
    // name.
    EXPECT_EQ(expression(b, "w1", 3), "ch(\"../a/w1w\")");
    EXPECT_EQ(expression(b, "w1", 4), "") << "no letter names a fifth component";
}

// A count can follow an expression without its children being linked. The first case takes its 3
// from the default of "f", the second from 2 + 1, and the third gets 2 from a real multiparm whose
// child is a string.
TEST_F(MultiparmSessionTest, WhatIsNotALinkOnlyDrivesTheCount) {
    const int32_t a = multi("a");
    const int32_t b = multi("b");
    ASSERT_EQ(session.setMultiparmCount(a, index(a, "strs"), 2), ZV_RESULT_SUCCESS);
    struct Case {
        const char* multiparm;
        const char* expression;
        int32_t count;
        const char* firstChild;
    };
    const Case cases[] = {
        {"m", "ch(\"../a/f\")", 3, "v1"},         // names a float, not a multiparm
        {"n", "ch(\"../a/strs\") + 1", 3, "p1"},  // arithmetic around the reference
        {"wide", "ch(\"../a/strs\")", 2, "w1"},   // a string child has nothing to read
    };
    for (const Case& c : cases) {
        setExpression(b, c.multiparm, c.expression);
        session.syncLinkedMultiparms();
        EXPECT_EQ(count(b, c.multiparm), c.count) << c.expression;
        EXPECT_EQ(expression(b, c.firstChild, 0), "") << c.expression;
    }
}

// Calls the linking step directly, with the instances already made, so that its start position can
// be checked apart from the sync.
TEST_F(MultiparmSessionTest, LinkingStartsAtTheGivenPosition) {
    const int32_t a = multi("a");
    const int32_t b = multi("b");
    ASSERT_EQ(session.setMultiparmCount(a, index(a, "m"), 3), ZV_RESULT_SUCCESS);
    ASSERT_EQ(session.setMultiparmCount(b, index(b, "m"), 3), ZV_RESULT_SUCCESS);
    setExpression(b, "m", "ch(\"../a/m\")");
    NodeBase* node = session.getNode(b);
    // Position 2 is where linking starts, so v1 stays without an expression.
    session.linkMultiparmInstances(node, index(b, "m"), 2);
    EXPECT_EQ(expression(b, "v1", 0), "");
    EXPECT_EQ(expression(b, "v2", 0), "ch(\"../a/v2\")");
    EXPECT_EQ(expression(b, "v3", 0), "ch(\"../a/v3\")");
    session.linkMultiparmInstances(node, index(b, "m"), -4);
    EXPECT_EQ(expression(b, "v1", 0), "ch(\"../a/v1\")") << "positions below 1 start at 1";

    // Nothing for an index that is no count with a link.
    const int channels = session.channels().channelCount();
    // In order: below the list, a plain float, a multiparm without an expression, and one past the
    // end of the list.
    for (const int32_t i : {-1, index(b, "f"), index(b, "n"), list(b).count()}) {
        session.linkMultiparmInstances(node, i, 1);
    }
    // A null node is ignored as well, and the unchanged channel total shows that none of these
    // calls linked anything.
    session.linkMultiparmInstances(nullptr, index(b, "m"), 1);
    EXPECT_EQ(session.channels().channelCount(), channels);
}

// Each node refers to the one before it, and the expressions are set from the far end. One sync
// call must still carry a's 3 through b and c to d.
TEST_F(MultiparmSessionTest, AChainSettlesInOneSync) {
    const int32_t a = multi("a");
    const int32_t b = multi("b");
    const int32_t c = multi("c");
    const int32_t d = multi("d");
    ASSERT_EQ(session.setMultiparmCount(a, index(a, "n"), 3), ZV_RESULT_SUCCESS);
    setExpression(d, "n", "ch(\"../c/n\")");
    setExpression(c, "n", "ch(\"../b/n\")");
    setExpression(b, "n", "ch(\"../a/n\")");
    session.syncLinkedMultiparms();
    for (const int32_t id : {b, c, d}) {
        EXPECT_EQ(count(id, "n"), 3) << id;
    }
    // The link names the direct neighbour c and not the start of the chain; component 2 is z.
    EXPECT_EQ(expression(d, "q3", 2), "ch(\"../c/q3z\")");
}

// Every "v#" defaults to 1, so the count asks for one more than it has: it
// never settles, and the sync stops after its 32nd pass.
TEST_F(MultiparmSessionTest, SyncEndsAfterThirtyTwoPasses) {
    const int32_t a = multi("a");
    std::string growing = "1";
    // With k instances the sum is 1 + k, as the terms for missing ones add nothing. Each pass
    // therefore adds exactly one instance, up to 1 + 40 = 41.
    for (int k = 1; k <= 40; ++k) {
        growing += " + ch(\"v" + std::to_string(k) + "\")";
    }
    setExpression(a, "m", growing.c_str());
    session.syncLinkedMultiparms();
    EXPECT_EQ(count(a, "m"), 32);
    session.syncLinkedMultiparms();
    EXPECT_EQ(count(a, "m"), 41) << "the next sync goes on until the 41st, which no term reads";
}

TEST_F(MultiparmSessionTest, ACountWithoutChildrenStoresWhatItsChannelAsks) {
    const int32_t a = multi("a");
    setExpression(a, "bare", "$F");
    // The repeated 2 checks that staying on a frame leaves the stored value as it is.
    for (const int frame : {5, 2, 2, 9}) {
        session.setFrame(frame);
        EXPECT_EQ(parm(a, "bare").values[0], static_cast<double>(frame));
    }
    // The stored number is not an instance count: without child templates there are no instances
    // to find.
    EXPECT_EQ(count(a, "bare"), 0);
}

// While the loading flag is set, a frame change leaves the counts alone. The sync after the flag
// is cleared catches up with frame 5.
TEST_F(MultiparmSessionTest, NoSyncWhileAGraphLoads) {
    const int32_t a = multi("a");
    session.setGraphLoading(true);
    setExpression(a, "m", "$F");
    session.setFrame(5);
    EXPECT_EQ(count(a, "m"), 0);
    session.setGraphLoading(false);
    session.syncLinkedMultiparms();
    EXPECT_EQ(count(a, "m"), 5);
}

// Every change the session makes to time, names and nodes re-syncs counts.
struct ResyncCase {
    // Also becomes the test's name, so it must be unique and made only of characters gtest accepts
    // there.
    const char* what;
    const char* countExpression;  // on "m" of node "b"
    // Receives the ids of the referenced node, first named "x", and of node "b", which carries the
    // count.
    std::function<void(Session&, int32_t a, int32_t b)> change;
    int32_t count;
};

// gtest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// struct. Without it a failure would print the raw bytes of the case.
void PrintTo(const ResyncCase& c, std::ostream* os) {
    *os << c.what;
}

// The base fixture is already a testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Resync : public MultiparmSessionTest, public testing::WithParamInterface<ResyncCase> {};

TEST_P(Resync, CountFollows) {
    const ResyncCase& c = GetParam();
    // Named "x" so that "../a/n" resolves to nothing until the rename case turns it into "a".
    const int32_t a = multi("x");
    const int32_t b = multi("b");
    ASSERT_EQ(session.setMultiparmCount(a, index(a, "n"), 3), ZV_RESULT_SUCCESS);
    setExpression(b, "m", c.countExpression);
    // The change alone has to update the count, so no sync follows it here.
    c.change(session, a, b);
    EXPECT_EQ(count(b, "m"), c.count);
    // Skipped for a count of 0, because expression() throws when v1 does not exist.
    if (c.count > 0 && std::string(c.countExpression).find("ch(") == std::string::npos) {
        EXPECT_EQ(expression(b, "v1", 0), "") << "a count without a link links nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, Resync,
    testing::Values(ResyncCase{"frame", "$F", [](Session& s, int32_t, int32_t) { s.setFrame(4); }, 4},
                    ResyncCase{"time", "$F", [](Session& s, int32_t, int32_t) { s.setTime(5.0 / 60.0); }, 6},
                    ResyncCase{"timeline", "$FEND",
                               [](Session& s, int32_t, int32_t) {
                                   // The last frame follows from the rate and the end time: 0.7 *
                                   // 10 + 1 = 8, as frames count from 1.
                                   const ZV_TimelineOptions options{10.0, 0.0, 0.7};
                                   s.setTimelineOptions(&options);
                               },
                               8},
                    ResyncCase{"rename", "ch(\"../a/n\")",
                               [](Session& s, int32_t a, int32_t) {
                                   ASSERT_EQ(s.renameNode(a, "a"), ZV_RESULT_SUCCESS);
                               },
                               3},
                    ResyncCase{"delete", "ch(\"../x/n\")",
                               [](Session& s, int32_t a, int32_t b) {
                                   // Makes the three instances first, so that the 0 expected after
                                   // the deletion is a real drop and not the starting state.
                                   s.syncLinkedMultiparms();
                                   ASSERT_NE(s.getNode(b)->findParm("v3"), nullptr);
                                   ASSERT_TRUE(s.deleteNode(a));
                               },
                               0}),
    [](const testing::TestParamInfo<ResyncCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace zv::test
