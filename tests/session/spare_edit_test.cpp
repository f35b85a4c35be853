/*
 * Exercises removing and renaming spare parameters through the session, and what each call does to
 * the parameter list, the last API message and expressions that read the parameters. Each test
 * starts from two boxes with the first one's declared parameter count noted, so entries at or past
 * that count are spares and can be compared as a list of names. Indices returned by add are kept
 * for later calls, which works only while nothing in front of them is added or removed. Rename
 * tests set up reading expressions first, then compare both their text and their value after the
 * rename.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/graph_test_support.h"

namespace zv::test {
namespace {

SpareParmTemplate record(SpareParmType type, const char* name, int32_t size = 1) {
    // Value-initialising leaves the fields not set below at zero or null, so a test spells out
    // only what it depends on.
    SpareParmTemplate r{};
    r.type = type;
    r.name = name;
    r.size = size;
    return r;
}

// Two boxes inside geo1: box1 holds the spare parameters, box2 reads them.
class SpareEditTest : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        geo1 = geo("geo1");
        box = create(geo1, "box", "box1");
        reader = create(geo1, "box", "box2");
        // Taken before a test adds anything; names() and the checks for an emptied list measure
        // from this count.
        declared = parms().count();
    }

    // A negative id stands for box, the node most tests work on.
    params::ParmsList& parms(int32_t id = -1) { return session.getNode(id < 0 ? box : id)->parms(); }

    int32_t add(const SpareParmTemplate& r, int32_t parent = -1, int32_t id = -1) {
        // Starts at a value that is no valid index, so a success that never wrote the index would
        // show. The check below is EXPECT because gtest's fatal checks can't be used in a function
        // that returns a value.
        int32_t index = -7;
        EXPECT_EQ(session.addSpareParm(id < 0 ? box : id, r, parent, &index), Result::Success) << message();
        return index;
    }

    // Lists the spares of box in list order, relying on them following the declared parameters.
    // Folder sets and ramp keys are entries of their own and appear here too.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (int32_t i = declared; i < parms().count(); ++i) {
            out.emplace_back(parms().parmAt(i)->name);
        }
        return out;
    }

    // A spare float on `id` driven by `expression`; its index.
    int32_t readerOf(int32_t id, const char* name, const char* expression) {
        // Adds at the root and puts the expression on component 0. Tests find the reader again by
        // name, so they need not track its index.
        const int32_t index = add(record(kSpareFloat, name), -1, id);
        EXPECT_EQ(session.setParmExpression(id, index, 0, expression, nullptr, false), Result::Success);
        return index;
    }

    std::string expressionOf(int32_t id, const char* name) {
        TrackedString text;
        EXPECT_EQ(session.parmExpression(id, name, 0, nullptr, &text), Result::Success);
        return std::string(text);
    }

    double valueOf(int32_t id, const char* name) { return parm(id, name).evalNumeric(0); }

    int32_t geo1 = -1;
    int32_t box = -1;
    int32_t reader = -1;
    int32_t declared = 0;
};

// The setup plants names that a rename could collide with, directly or through a derived name. All
// additions land behind amp, pos and the ramp, so their stored indices stay valid for the table.
TEST_F(SpareEditTest, RefusalsLeaveTheirMessageAndChangeNothing) {
    const int32_t amp = add(record(kSpareFloat, "amp"));
    add(record(kSpareFloat, "other"));
    const int32_t pos = add(record(kSpareFloat, "pos", 3));
    SpareParmTemplate rampRecord = record(kSpareMultiparmList, "rmp");
    rampRecord.folderType = kScriptRampFlt;
    const int32_t ramp = add(rampRecord);
    // Blocks renaming the ramp to "g": the position of its second key would become g2pos, which
    // this toggle already holds.
    add(record(kSpareToggle, "g2pos"));
    const int32_t folder = add(record(kSpareFolder, "tab"));
    // Adding a plain folder also creates a folder set directly in front of it, and the set is what
    // the "rename folder set" case aims at.
    const int32_t folderSet = folder - 1;
    ASSERT_EQ(parms().parmAt(folderSet)->name, "tab_folders");
    // Blocks renaming the vector to "pos2": nothing is called pos2 itself, but the y component
    // would become pos2y.
    add(record(kSpareToggle, "pos2y"));
    const std::vector<std::string> before = names();

    // Lambdas without captures convert to plain function pointers, so remove and rename calls fit
    // one table. Node and index come in as arguments since they are known only at run time.
    const struct {
        const char* what;
        Result (*call)(Session&, int32_t node, int32_t index);
        int32_t index;
        const char* message;
    } cases[] = {
        {"remove declared", [](Session& s, int32_t n, int32_t) { return s.removeSpareParm(n, 0); }, 0,
         "Only spare parameters can be removed."},
        {"remove -1", [](Session& s, int32_t n, int32_t i) { return s.removeSpareParm(n, i); }, -1,
         "No such parameter."},
        {"remove past the end", [](Session& s, int32_t n, int32_t i) { return s.removeSpareParm(n, i); },
         100000, "No such parameter."},
        {"rename -1", [](Session& s, int32_t n, int32_t i) { return s.renameSpareParm(n, i, "x"); }, -1,
         "No such parameter."},
        {"rename declared", [](Session& s, int32_t n, int32_t) { return s.renameSpareParm(n, 0, "x"); }, 0,
         "Only spare parameters can be renamed."},
        {"rename folder set", [](Session& s, int32_t n, int32_t i) { return s.renameSpareParm(n, i, "x"); },
         folderSet, "Only spare parameters can be renamed."},
        {"digit first", [](Session& s, int32_t n, int32_t i) { return s.renameSpareParm(n, i, "2amp"); }, amp,
         "Invalid parameter name."},
        {"empty", [](Session& s, int32_t n, int32_t i) { return s.renameSpareParm(n, i, ""); }, amp,
         "Invalid parameter name."},
        {"null", [](Session& s, int32_t n, int32_t i) { return s.renameSpareParm(n, i, nullptr); }, amp,
         "Invalid parameter name."},
        {"name taken", [](Session& s, int32_t n, int32_t i) { return s.renameSpareParm(n, i, "other"); }, amp,
         "Parameter name \"other\" is already used by the node."},
        {"a component name taken",
         [](Session& s, int32_t n, int32_t i) { return s.renameSpareParm(n, i, "pos2"); }, pos,
         "Parameter name \"pos2\" is already used by the node."},
        {"another name taken",
         [](Session& s, int32_t n, int32_t i) { return s.renameSpareParm(n, i, "pos"); }, amp,
         "Parameter name \"pos\" is already used by the node."},
        {"a folder's name taken",
         [](Session& s, int32_t n, int32_t i) { return s.renameSpareParm(n, i, "tab"); }, amp,
         "Parameter name \"tab\" is already used by the node."},
        {"ramp keys taken", [](Session& s, int32_t n, int32_t i) { return s.renameSpareParm(n, i, "g"); },
         ramp, "Names of the keys of ramp \"g\" are already used by the node."},
    };
    for (const auto& c : cases) {
        // Resetting the message before each call keeps a text left by the previous case from
        // passing, which matters where neighbouring cases expect the same words.
        session.setLastApiMessage("unchanged");
        EXPECT_EQ(c.call(session, box, c.index), Result::InvalidArgument) << c.what;
        EXPECT_EQ(message(), c.message) << c.what;
        // Comparing the whole list shows that a refused call did not take effect halfway, for
        // example by renaming a ramp but not its keys.
        EXPECT_EQ(names(), before) << c.what;
    }

    // An unknown node is reported by the result code alone and the last message stays as it was,
    // unlike the refusals above, which set one.
    session.setLastApiMessage("unchanged");
    EXPECT_EQ(session.removeSpareParm(9999, amp), Result::InvalidNode);
    EXPECT_EQ(session.removeSpareParms(9999), Result::InvalidNode);
    EXPECT_EQ(session.renameSpareParm(9999, amp, "x"), Result::InvalidNode);
    EXPECT_EQ(message(), "unchanged");
}

TEST_F(SpareEditTest, RemovingOneOrAll) {
    // Removing all spares when there are none still succeeds and sets the usual message.
    EXPECT_EQ(session.removeSpareParms(box), Result::Success);
    EXPECT_EQ(message(), "Spare parameters removed");
    EXPECT_EQ(parms().count(), declared);

    const int32_t a = add(record(kSpareFloat, "a"));
    add(record(kSpareFloat, "b"));
    EXPECT_EQ(session.removeSpareParm(box, a), Result::Success);
    EXPECT_EQ(message(), "Spare parameter removed");
    // With a gone, b moves down into its index, so an index held for a later parameter is stale
    // after a removal.
    EXPECT_EQ(names(), std::vector<std::string>{"b"});

    add(record(kSpareFloat, "c"));
    add(record(kSpareFloat, "d"));
    EXPECT_EQ(session.removeSpareParms(box), Result::Success);
    EXPECT_EQ(message(), "Spare parameters removed");
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(parms().count(), declared);
}

TEST_F(SpareEditTest, RemovingAFolderTakesItsContentsAndALoneSet) {
    SpareParmTemplate group = record(kSpareFolder, "group");
    group.folderType = kScriptGroupCollapsible;
    const int32_t collapsible = add(group);
    add(record(kSpareFloat, "inner"), collapsible);
    add(record(kSpareFloat, "outer"));
    // Four entries result from three additions, because the collapsible folder brings its own set.
    // Removing the folder must take the set before it and the content after it, leaving only
    // outer.
    EXPECT_EQ(names(), (std::vector<std::string>{"group_folders", "group", "inner", "outer"}));
    ASSERT_EQ(session.removeSpareParm(box, collapsible), Result::Success);
    EXPECT_EQ(names(), std::vector<std::string>{"outer"});

    const int32_t tabA = add(record(kSpareFolder, "a"));
    const int32_t tabB = add(record(kSpareFolder, "b"));
    EXPECT_EQ(parms().parmAt(tabA - 1)->name, "a_folders");
    add(record(kSpareToggle, "onb"), tabB);
    ASSERT_EQ(session.removeSpareParm(box, tabB), Result::Success);
    // Tab b leaves together with its toggle, while the set stays because a is still in it. As b
    // came after a, tabA remains a valid index for the next removal.
    EXPECT_EQ(names(), (std::vector<std::string>{"outer", "a_folders", "a"}));
    // The only folder of its set takes the set with it.
    ASSERT_EQ(session.removeSpareParm(box, tabA), Result::Success);
    EXPECT_EQ(names(), std::vector<std::string>{"outer"});
}

TEST_F(SpareEditTest, RenamingRewritesTheReferencesThatReadIt) {
    SpareParmTemplate ampRecord = record(kSpareFloat, "amp");
    ampRecord.defaults[0] = 3;
    const int32_t amp = add(ampRecord);
    // Shares the prefix "amp", so a rename that replaced text without checking where the name ends
    // would turn this reference into "gainkeep".
    SpareParmTemplate keepRecord = record(kSpareFloat, "ampkeep");
    keepRecord.defaults[0] = 5;
    add(keepRecord);
    readerOf(reader, "far", "ch(\"../box1/amp\") * 2");
    readerOf(reader, "untouched", "ch(\"../box1/ampkeep\")");
    readerOf(box, "near", "ch(\"amp\") + 1");
    EXPECT_EQ(valueOf(reader, "far"), 6);

    session.setLastApiMessage("unchanged");
    // Renaming a parameter to the name it already has is a success, not a clash with itself, and
    // leaves the expressions alone.
    ASSERT_EQ(session.renameSpareParm(box, amp, "amp"), Result::Success);
    EXPECT_EQ(message(), "Spare parameter renamed");
    EXPECT_EQ(expressionOf(reader, "far"), "ch(\"../box1/amp\") * 2");

    ASSERT_EQ(session.renameSpareParm(box, amp, "gain"), Result::Success);
    EXPECT_EQ(message(), "Spare parameter renamed");
    EXPECT_EQ(parms().parmAt(amp)->name, "gain");
    EXPECT_EQ(expressionOf(reader, "far"), "ch(\"../box1/gain\") * 2");
    EXPECT_EQ(expressionOf(box, "near"), "ch(\"gain\") + 1");
    EXPECT_EQ(expressionOf(reader, "untouched"), "ch(\"../box1/ampkeep\")");
    // A new value proves the rewritten references are live: far becomes 4 * 2 = 8 and near 4 + 1 =
    // 5, while untouched keeps reading the default 5 of ampkeep.
    parms().parmAt(amp)->setNumeric(0, 4);
    EXPECT_EQ(valueOf(reader, "far"), 8);
    EXPECT_EQ(valueOf(box, "near"), 5);
    EXPECT_EQ(valueOf(reader, "untouched"), 5);
}

// A reference can name a component or a ramp key instead of the parameter itself. Those derived
// names change with the base name, so posy has to become offsety and rmp2pos has to become g2pos.
TEST_F(SpareEditTest, RenamingAVectorOrARampRewritesComponentsAndKeys) {
    const int32_t pos = add(record(kSpareFloat, "pos", 3));
    SpareParmTemplate rampRecord = record(kSpareMultiparmList, "rmp");
    rampRecord.folderType = kScriptRampFlt;
    const int32_t ramp = add(rampRecord);
    readerOf(reader, "y", "ch(\"../box1/posy\")");
    readerOf(reader, "key", "ch(\"../box1/rmp2pos\") + ch(\"../box1/rmp1value\")");
    // Recorded instead of written as a number, since the point is only that the rename leaves the
    // key values as they were.
    const double keyBefore = valueOf(reader, "key");

    ASSERT_EQ(session.renameSpareParm(box, pos, "offset"), Result::Success);
    ASSERT_EQ(session.renameSpareParm(box, ramp, "g"), Result::Success);
    EXPECT_EQ(expressionOf(reader, "y"), "ch(\"../box1/offsety\")");
    EXPECT_EQ(expressionOf(reader, "key"), "ch(\"../box1/g2pos\") + ch(\"../box1/g1value\")");
    EXPECT_EQ(names(), (std::vector<std::string>{"offset", "g", "g1pos", "g1value", "g1interp", "g2pos",
                                                 "g2value", "g2interp"}));
    // Component 1 is y, the one the expression reads through offsety.
    parm(box, "offset").setNumeric(1, 7);
    EXPECT_EQ(valueOf(reader, "y"), 7);
    EXPECT_EQ(valueOf(reader, "key"), keyBefore);
}

}  // namespace
}  // namespace zv::test
