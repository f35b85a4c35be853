/*
 * Follows references while the graph changes around them. The manager keeps a reference's path
 * when its target is erased, drops the edge, and tries the path again on onGraphChanged, so
 * another node at that path can take over. The tests also rewrite paths inside expression texts,
 * register references made by code instead of ch(), and read a reference directly as numbers or
 * text.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ch_test_support.h"
#include "manager_fixture.h"
#include "nodes/ch/channel.h"
#include "nodes/ch/manager.h"

namespace zv::ch {
namespace {

using test::addParm;
using test::ChTestNode;
using test::TestResolver;

// Reads the source's side of the edge; the count says how many entries lead to the dependent.
long edgesBetween(const params::Parm* source, const params::Parm* dependent) {
    const DirtyLink& s = source->dirtyLink;
    return std::count(s.downstream.begin(), s.downstream.end(), &dependent->dirtyLink);
}

class ManagerRefsTest : public test::ManagerFixture {
protected:
    // Not yet known to the resolver, so paths to c fail until a test adds it.
    ChTestNode c{"c"};
    params::Parm* ct = addParm(c, params::kTypeFloat, 3, "t", {100, 200, 300});
    params::Parm* bName = addParm(b, params::kTypeString, 1, "label");
};

TEST_F(ManagerRefsTest, ErasedNodeUnresolvesAndGraphChangeResolvesAgain) {
    ASSERT_TRUE(manager.setExpression(&a, at, 0, "ch(\"b/ty\") + 1", nullptr));
    EXPECT_DOUBLE_EQ(eval(at, 0), 21.0);
    EXPECT_EQ(edgesBetween(bt, at), 1);

    // The reference stays listed but unresolved and counts as 0, so the sum falls from 21 to 1.
    // Edges must go now, before the node's memory does.
    manager.onNodeErased(&b);
    EXPECT_EQ(edgesBetween(bt, at), 0);
    EXPECT_DOUBLE_EQ(eval(at, 0), 1.0);
    int refs = 0;
    manager.forEachReference([&](NodeBase* node, const ParmRef& ref) {
        ++refs;
        EXPECT_EQ(node, &a);
        EXPECT_EQ(ref.path, "b/ty");
        EXPECT_FALSE(ref.resolved());
    });
    EXPECT_EQ(refs, 1);

    // A node at the same path takes its place.
    ChTestNode again{"b"};
    params::Parm* againT = addParm(again, params::kTypeFloat, 3, "t", {7, 8, 9});
    resolver.add(again);
    // Adding a node to the resolver alone changes nothing; this call makes the manager look the
    // path up again. The result is then 8 + 1 = 9.
    manager.onGraphChanged();
    EXPECT_EQ(edgesBetween(againT, at), 1);
    EXPECT_DOUBLE_EQ(eval(at, 0), 9.0);

    manager.onNodeErased(&a);
    EXPECT_EQ(manager.channelCount(), 0);
    EXPECT_EQ(edgesBetween(againT, at), 0);
    EXPECT_EQ(at->channelSlots[0], nullptr);
}

TEST_F(ManagerRefsTest, ErasedParmLosesItsChannelsAndReferences) {
    ASSERT_TRUE(manager.setExpression(&b, bt, 1, "2", nullptr));
    ASSERT_TRUE(manager.setExpression(&b, bt, 2, "3", nullptr));
    ASSERT_TRUE(manager.setExpression(&a, at, 0, "ch(\"b/tz\")", nullptr));
    EXPECT_DOUBLE_EQ(eval(at, 0), 3.0);

    // Works in both directions: b.t's own two channels go, and a.tx, which read b.tz, is left with
    // an unresolved reference. That last channel is the one still counted.
    manager.onParmErased(bt);
    EXPECT_EQ(manager.channelCount(), 1);
    EXPECT_EQ(bt->channelSlots[1], nullptr);
    EXPECT_EQ(bt->channelSlots[2], nullptr);
    EXPECT_EQ(edgesBetween(bt, at), 0);
    EXPECT_DOUBLE_EQ(eval(at, 0), 0.0);
}

TEST_F(ManagerRefsTest, RewriteChangesOnlyTheMappedPaths) {
    ASSERT_TRUE(manager.setExpression(&a, at, 0, "ch(\"b/tx\") * 2", nullptr));
    ASSERT_TRUE(manager.setExpression(&a, at, 1, "ch(\"b/ty\")", nullptr));
    // Returning the path unchanged means no rewrite, so the text must come back exactly as typed.
    manager.rewriteReferencePaths([](NodeBase*, std::string_view path) { return TrackedString(path); });
    TrackedString text;
    ASSERT_TRUE(manager.expression(at, 0, &text));
    EXPECT_EQ(text, "ch(\"b/tx\") * 2");

    resolver.add(c);
    manager.rewriteReferencePaths([](NodeBase*, std::string_view path) {
        return path == "b/tx" ? TrackedString("c/tx") : TrackedString(path);
    });
    ASSERT_TRUE(manager.expression(at, 0, &text));
    EXPECT_EQ(text, "ch(\"c/tx\") * 2");
    // Now reads c.tx: 100 * 2. The second expression was not mapped and keeps the edge from b
    // alive until it is removed below.
    EXPECT_DOUBLE_EQ(eval(at, 0), 200.0);
    EXPECT_DOUBLE_EQ(eval(at, 1), 20.0);
    EXPECT_EQ(edgesBetween(ct, at), 1);
    EXPECT_EQ(edgesBetween(bt, at), 1);
    ASSERT_TRUE(manager.removeExpression(at, 1));
    EXPECT_EQ(edgesBetween(bt, at), 0);
}

TEST_F(ManagerRefsTest, CodeReferencesCountEachEdgeOnce) {
    const TrackedVector<TrackedString> paths{TrackedString("b/t"), TrackedString("b/label")};
    manager.setCodeReferences(&a, at, paths, false);
    // Setting the same list again replaces the first and does not add to it. Otherwise clearing
    // the list once would leave edges behind.
    manager.setCodeReferences(&a, at, paths, false);
    EXPECT_EQ(edgesBetween(bt, at), 1);
    // A string parameter is a valid target for code, while a ch() reference to one stays
    // unresolved.
    EXPECT_EQ(edgesBetween(bName, at), 1);

    manager.onNodeErased(&b);
    EXPECT_EQ(edgesBetween(bt, at), 0);
    // The resolver still knows b, so the stored paths resolve again and the edges return.
    manager.onGraphChanged();
    EXPECT_EQ(edgesBetween(bt, at), 1);

    manager.setCodeReferences(&a, at, {}, false);
    EXPECT_EQ(edgesBetween(bt, at), 0);
    EXPECT_EQ(edgesBetween(bName, at), 0);
}

TEST_F(ManagerRefsTest, EvaluateReferenceReadsComponentsOrText) {
    bName->strings[0] = TrackedString("hello");
    struct Case {
        const char* path;
        bool found;
        double values[3];
        const char* text;
    } cases[] = {
        {"b/ty", true, {20, 30, 0}, ""},
        {"b/label", true, {0, 0, 0}, "hello"},
        {"b/missing", false, {0, 0, 0}, ""},
    };
    for (const Case& k : cases) {
        // Filled with stale data to show that all outputs are overwritten, even when the path is
        // not found.
        double values[3] = {-1, -1, -1};
        TrackedString text("stale");
        EXPECT_EQ(manager.evaluateReference(&a, k.path, values, 3, &text), k.found) << k.path;
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(values[i], k.values[i]) << k.path << i;
        }
        EXPECT_EQ(text, k.text) << k.path;
    }
    NodeBase* holder = nullptr;
    EXPECT_EQ(manager.resolveReference(&a, "b/label", &holder), bName);
    EXPECT_EQ(holder, &b);
    EXPECT_EQ(manager.resolveReference(&a, "nowhere/t", nullptr), nullptr);
}

}  // namespace
}  // namespace zv::ch
