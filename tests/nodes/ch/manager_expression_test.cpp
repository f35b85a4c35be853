/*
 * Sets, replaces, evaluates and removes expressions on parameter components and watches three
 * things: the value, the dirty version and the edges between parameters. An expression's ch()
 * references are resolved when it is set, and each pair of linked parameters shares one edge that
 * carries marks from source to referrer. Setting can fail on the target, on the text or on a
 * cycle, and a failure must leave the previous channel working. Removing writes the last value
 * into the parameter, so what it shows does not jump.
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

// Counts the link entries from both ends, because an edge is stored twice: downstream at the
// source and upstream at the dependent. A mismatch fails the test here. A result of 1 therefore
// also says that several references share a single entry.
long edgesBetween(const params::Parm* source, const params::Parm* dependent) {
    const DirtyLink& s = source->dirtyLink;
    const DirtyLink& d = dependent->dirtyLink;
    const long down = std::count(s.downstream.begin(), s.downstream.end(), &d);
    const long up = std::count(d.upstream.begin(), d.upstream.end(), &s);
    EXPECT_EQ(down, up);
    return down;
}

class ManagerExpressionTest : public test::ManagerFixture {
protected:
    bool set(NodeBase& node, params::Parm* parm, int32_t c, const char* text,
             TrackedString* error = nullptr) {
        return manager.setExpression(&node, parm, c, text, error);
    }

    params::Parm* bs = addParm(b, params::kTypeFloat, 1, "s", {0.5});
    params::Parm* bName = addParm(b, params::kTypeString, 1, "label");
};

TEST_F(ManagerExpressionTest, NonNumericComponentsAreRefused) {
    struct Case {
        params::Parm* parm;
        int32_t component;
    } cases[] = {{bName, 0}, {at, -1}, {at, 3}, {nullptr, 0}};
    // The triple has components 0 to 2, so 3 is the first index past the end. The component is
    // checked as well as the type, and a null parameter gets the same message instead of a crash.
    for (const Case& c : cases) {
        TrackedString error;
        EXPECT_FALSE(set(b, c.parm, c.component, "1", &error));
        EXPECT_EQ(error, "Expressions are supported only on numeric parameter components");
    }
    // The same refusal without an error string: the pointer is optional on the failure path too.
    EXPECT_FALSE(set(b, bName, 0, "1"));
    EXPECT_EQ(manager.channelCount(), 0);
    // Any other type accepts an expression, folders and buttons too.
    for (int32_t type :
         {params::kTypeInt, params::kTypeToggle, params::kTypeButton, params::kTypeMultiparm}) {
        params::Parm* parm = addParm(a, type, 1, "other");
        EXPECT_TRUE(set(a, parm, 0, "1")) << type;
    }
}

TEST_F(ManagerExpressionTest, SettingAttachesMarksAndReplaces) {
    const uint64_t before = at->dirtyLink.version.load();
    // A new manager stands at frame 1, so this evaluates to 1 + 1 = 2. The mark must also travel
    // from the parameter's link to the node's link.
    ASSERT_TRUE(set(a, at, 1, "$F + 1"));
    EXPECT_EQ(at->dirtyLink.version.load(), before + 1);
    EXPECT_TRUE(a.dirtyLink().dirty);
    EXPECT_EQ(at->occupiedSlots.load(), 1);
    EXPECT_EQ(at->manager, &manager);
    ASSERT_NE(at->channelSlots[1], nullptr);
    EXPECT_EQ(at->channelSlots[0], nullptr);
    EXPECT_EQ(eval(at, 1), 2.0);

    TrackedString error("untouched");
    // Replacing fills the same slot, so the counts stay at 1. On success the error string is not
    // even cleared, so callers must go by the return value and not by an empty string.
    ASSERT_TRUE(set(a, at, 1, "7", &error));
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(at->occupiedSlots.load(), 1);
    EXPECT_EQ(manager.channelCount(), 1);
    EXPECT_EQ(eval(at, 1), 7.0);
    TrackedString text;
    EXPECT_TRUE(manager.expression(at, 1, &text));
    EXPECT_EQ(text, "7");
    EXPECT_TRUE(manager.expression(at, 1, nullptr));
    // A failed lookup leaves the text output as it was, which the last check confirms.
    EXPECT_FALSE(manager.expression(at, 0, &text));
    EXPECT_FALSE(manager.expression(nullptr, 0, &text));
    EXPECT_EQ(text, "7");
}

TEST_F(ManagerExpressionTest, RefusedCompileChangesNothing) {
    ASSERT_TRUE(set(a, at, 0, "4"));
    // Taken after the good expression is in place. Both refusals below, an unknown variable and a
    // syntax error, must happen before anything is swapped or marked, or the working "4" would be
    // lost.
    const uint64_t version = at->dirtyLink.version.load();
    TrackedString error;
    EXPECT_FALSE(set(a, at, 0, "$X + 1", &error));
    EXPECT_EQ(error, "Unknown variable: $X");
    EXPECT_FALSE(set(a, at, 0, "1 +", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(at->dirtyLink.version.load(), version);
    EXPECT_EQ(eval(at, 0), 4.0);
    EXPECT_EQ(manager.channelCount(), 1);
}

TEST_F(ManagerExpressionTest, EvaluateNeedsAChannel) {
    // The odd start value shows that a failed evaluate does not write its output.
    double out = -1.0;
    EXPECT_FALSE(manager.evaluate(nullptr, 0, out));
    EXPECT_FALSE(manager.evaluate(at, 0, out));
    ASSERT_TRUE(set(a, at, 2, "3"));
    EXPECT_FALSE(manager.evaluate(at, 3, out));
    EXPECT_FALSE(manager.evaluate(at, -1, out));
    EXPECT_EQ(out, -1.0);
    EXPECT_TRUE(manager.evaluate(at, 2, out));
    EXPECT_EQ(out, 3.0);
}

TEST_F(ManagerExpressionTest, ReferencesReadOtherParameters) {
    ASSERT_TRUE(set(a, at, 0, "ch(\"b/ty\") + ch(\"b/s\") + ch(\"tz\")"));
    // The path b/ty picks component 1 of b's triple, which is 20. The path tz has no node part, so
    // it is looked up on the referring node a and gives 3.
    EXPECT_EQ(eval(at, 0), 20.0 + 0.5 + 3.0);
    // Written straight into the array, which marks nothing. The new sum thus shows that evaluate
    // reads the source again and does not rely on a mark to refresh it.
    bt->values[1] = 40.0;
    EXPECT_EQ(eval(at, 0), 40.0 + 0.5 + 3.0);
}

TEST_F(ManagerExpressionTest, ChainsEvaluateThroughTime) {
    ASSERT_TRUE(set(b, bs, 0, "$F"));
    ASSERT_TRUE(set(a, at, 0, "ch(\"b/s\") * 2"));
    EXPECT_EQ(eval(at, 0), 2.0);
    const uint64_t version = at->dirtyLink.version.load();
    manager.setTime(1.0);
    // Only b.s depends on time itself; the marking reaches a.t through the reference edge.
    EXPECT_EQ(at->dirtyLink.version.load(), version + 1);
    // At 24 frames per second, time 1 is frame 25, so b.s gives 25 and a.t gives 50.
    EXPECT_EQ(eval(at, 0), 50.0);
    EXPECT_EQ(at->evalNumeric(0), 50.0);
}

TEST_F(ManagerExpressionTest, MissingAndStringTargetsStayUnresolved) {
    // A missing parameter, a string parameter and a missing node all count as 0 in the sum,
    // leaving 1. The text still compiles, since an unresolved path is not an error, and no edge is
    // made for it.
    ASSERT_TRUE(set(a, at, 0, "ch(\"b/nothing\") + ch(\"b/label\") + ch(\"zz/t\") + 1"));
    EXPECT_EQ(eval(at, 0), 1.0);
    EXPECT_EQ(edgesBetween(bName, at), 0);
    EXPECT_TRUE(at->dirtyLink.upstream.empty());
    // With no resolver at all, references behave like missing ones: 0 + 2 = 2.
    Manager lonely{nullptr};
    ASSERT_TRUE(lonely.setExpression(&a, bs, 0, "ch(\"b/t\") + 2", nullptr));
    double out = 0.0;
    ASSERT_TRUE(lonely.evaluate(bs, 0, out));
    EXPECT_EQ(out, 2.0);
    // The local manager is destroyed before b, so its channel is taken off bs while both still
    // exist.
    lonely.removeExpression(bs, 0);
}

TEST_F(ManagerExpressionTest, SelfReferenceIsACycle) {
    ASSERT_TRUE(set(a, at, 0, "5"));
    const uint64_t version = at->dirtyLink.version.load();
    TrackedString error;
    // Both references lead back to a.tx, one by node path and one by bare name. The message quotes
    // the first in text order, as it was written.
    EXPECT_FALSE(set(a, at, 0, "ch(\"a/tx\") + ch(\"tx\")", &error));
    EXPECT_EQ(error, "Cyclic channel reference: ch(\"a/tx\")");
    EXPECT_EQ(eval(at, 0), 5.0);
    EXPECT_EQ(at->dirtyLink.version.load(), version);
}

TEST_F(ManagerExpressionTest, LongerCyclesAreRefused) {
    ASSERT_TRUE(set(a, at, 0, "ch(\"b/tx\") + 1"));
    ASSERT_TRUE(set(b, bt, 0, "ch(\"b/s\") * 2"));
    TrackedString error;
    // Now a.tx reads b.tx, and b.tx reads b.s. Letting b.s read a.tx would close the loop b.s,
    // a.tx, b.tx, b.s. The reference to b/ty is not blamed although it shares a parameter with
    // b.tx, because cycles are followed by component.
    EXPECT_FALSE(set(b, bs, 0, "ch(\"b/ty\") + ch(\"a/tx\")", &error));
    EXPECT_EQ(error, "Cyclic channel reference: ch(\"a/tx\")");
    // A shorter loop: b.tx would read a.tx, which already reads b.tx. The refused text leaves
    // b.tx's earlier expression in place, so the channel count stays at 2.
    EXPECT_FALSE(set(b, bt, 0, "ch(\"a/tx\")", &error));
    EXPECT_EQ(manager.channelCount(), 2);
    // Another component of the same parameter is a cycle only when it leads back.
    ASSERT_TRUE(set(a, at, 1, "ch(\"a/tz\")"));
    EXPECT_FALSE(set(a, at, 2, "ch(\"a/ty\")", &error));
    EXPECT_EQ(error, "Cyclic channel reference: ch(\"a/ty\")");
    // This one ends: a.tz reads a.tx, then b.tx, then b.s, which has no channel.
    ASSERT_TRUE(set(a, at, 2, "ch(\"a/tx\")"));
}

TEST_F(ManagerExpressionTest, ReferenceEdgesAreCounted) {
    // Three references to two components of one parameter still give one edge, as edges join
    // parameters and not components.
    ASSERT_TRUE(set(a, at, 0, "ch(\"b/tx\") + ch(\"b/ty\") + ch(\"b/tx\")"));
    EXPECT_EQ(edgesBetween(bt, at), 1);
    // A second channel of a.t uses the same edge. From here the edge has users in two slots, so
    // dropping it when one of them changes would cut off the other.
    ASSERT_TRUE(set(a, at, 1, "ch(\"b/tz\")"));
    EXPECT_EQ(edgesBetween(bt, at), 1);
    // Drop the references one by one; the edge lasts while any remains.
    ASSERT_TRUE(set(a, at, 0, "ch(\"b/ty\")"));
    EXPECT_EQ(edgesBetween(bt, at), 1);
    ASSERT_TRUE(set(a, at, 0, "1"));
    EXPECT_EQ(edgesBetween(bt, at), 1);
    ASSERT_TRUE(set(a, at, 1, "2"));
    EXPECT_EQ(edgesBetween(bt, at), 0);
    // References within one parameter make no edge.
    ASSERT_TRUE(set(a, at, 2, "ch(\"tx\")"));
    EXPECT_EQ(edgesBetween(at, at), 0);
}

TEST_F(ManagerExpressionTest, ReferencedChangeReachesTheReferrer) {
    ASSERT_TRUE(set(a, at, 0, "ch(\"b/s\")"));
    // Setting the expression has already left the node dirty. Clearing its flag makes the next
    // check show that the change to b.s went through a.t and on to the node.
    a.dirtyLink().dirty = false;
    bs->setNumeric(0, 0.75);
    EXPECT_TRUE(at->dirtyLink.dirty);
    EXPECT_TRUE(a.dirtyLink().dirty);
    EXPECT_EQ(eval(at, 0), 0.75);
}

TEST_F(ManagerExpressionTest, RemovingFreezesTheValue) {
    const params::Range range{0, 10, 1, 1};
    params::Parm* count = addParm(a, params::kTypeInt, 1, "count");
    params::Parm* limited = addParm(a, params::kTypeFloat, 1, "limited", {0}, &range);
    struct Case {
        params::Parm* parm;
        const char* text;
        double stored;
    } cases[] = {{count, "2.7", 2},  {count, "-2.7", -2},   {limited, "12", 10},
                 {limited, "-3", 0}, {limited, "4.5", 4.5}, {at, "$FPS", 24}};
    for (const Case& c : cases) {
        ASSERT_TRUE(set(a, c.parm, 0, c.text));
        const uint64_t version = c.parm->dirtyLink.version.load();
        EXPECT_TRUE(manager.removeExpression(c.parm, 0)) << c.text;
        EXPECT_EQ(c.parm->values[0], c.stored) << c.text;
        EXPECT_EQ(c.parm->channelSlots[0], nullptr);
        EXPECT_EQ(c.parm->occupiedSlots.load(), 0);
        EXPECT_EQ(c.parm->dirtyLink.version.load(), version + 1) << c.text;
        // The slot is already empty, so a second removal reports false.
        EXPECT_FALSE(manager.removeExpression(c.parm, 0)) << c.text;
    }
    EXPECT_EQ(manager.channelCount(), 0);
    EXPECT_FALSE(manager.removeExpression(nullptr, 0));
    EXPECT_FALSE(manager.removeExpression(at, 7));
}

// Removal must not compare old and new values to decide on marking: here they are equal, yet the
// parameter has still changed from driven to plain.
TEST_F(ManagerExpressionTest, RemovingMarksEvenWhenTheValueStays) {
    ASSERT_TRUE(set(a, at, 0, "1"));  // the stored value is already 1
    const uint64_t version = at->dirtyLink.version.load();
    EXPECT_TRUE(manager.removeExpression(at, 0));
    EXPECT_EQ(at->values[0], 1.0);
    EXPECT_EQ(at->dirtyLink.version.load(), version + 1);
}

TEST_F(ManagerExpressionTest, RemovingDropsTheEdges) {
    ASSERT_TRUE(set(a, at, 0, "ch(\"b/tx\")"));
    ASSERT_EQ(edgesBetween(bt, at), 1);
    EXPECT_TRUE(manager.removeExpression(at, 0));
    EXPECT_EQ(edgesBetween(bt, at), 0);
    EXPECT_EQ(at->values[0], 10.0);
    // A cycle that was refused before is now allowed the other way round.
    ASSERT_TRUE(set(b, bt, 0, "ch(\"a/tx\")"));
}

TEST_F(ManagerExpressionTest, MultiparmChannelsAreListed) {
    params::Parm* items = addParm(a, params::kTypeMultiparm, 1, "items");
    params::Parm* rows = addParm(b, params::kTypeMultiparm, 1, "rows");
    ASSERT_TRUE(set(a, items, 0, "3"));
    ASSERT_TRUE(set(b, rows, 0, "2"));
    ASSERT_TRUE(set(a, at, 0, "4"));
    EXPECT_EQ(manager.multiparmChannelCount(), 2);
    // Starts with a dummy pair, so a size of 2 afterwards shows that the list is replaced and not
    // appended to. The checks use find because no order is promised.
    TrackedVector<Manager::NodeParm> out{{nullptr, nullptr}};
    manager.multiparmChannels(out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NE(std::find(out.begin(), out.end(), Manager::NodeParm{&a, items}), out.end());
    EXPECT_NE(std::find(out.begin(), out.end(), Manager::NodeParm{&b, rows}), out.end());
    manager.removeExpression(items, 0);
    EXPECT_EQ(manager.multiparmChannelCount(), 1);
    manager.multiparmChannels(out);
    EXPECT_EQ(out.size(), 1u);
}

TEST_F(ManagerExpressionTest, ResolverSeesTheReferringNodeAndPath) {
    std::vector<std::pair<NodeBase*, TrackedString>> calls;
    // The manager fills in the path before the call and leaves the parameter null for the resolver
    // to set. The call is then passed to the fixture's resolver so that the references really
    // resolve.
    Manager recording{[&](NodeBase* node, const TrackedString& path, ParmRef& ref) {
        calls.emplace_back(node, path);
        EXPECT_EQ(ref.path, path);
        EXPECT_EQ(ref.parm, nullptr);
        return resolver(node, path, ref);
    }};
    ASSERT_TRUE(recording.setExpression(&b, bs, 0, "ch(\"a/ty\") + ch(\"t\")", nullptr));
    // Checked before any evaluation: resolving happens while setting, once for each reference and
    // in text order.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, &b);
    EXPECT_EQ(calls[0].second, "a/ty");
    EXPECT_EQ(calls[1].second, "t");
    double out = 0.0;
    ASSERT_TRUE(recording.evaluate(bs, 0, out));
    // a.ty is 2, and the bare name t, looked up on b, reads the first component of its triple, 10.
    EXPECT_EQ(out, 2.0 + 10.0);
    recording.removeExpression(bs, 0);
}

}  // namespace
}  // namespace zv::ch
