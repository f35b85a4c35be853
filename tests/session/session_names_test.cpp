/*
 * Checks the rules for node names and what a rename does to text that mentions the node. The first
 * tests cover which names are allowed and how a free name is counted up among siblings. The
 * RenamePathsTest cases then ask for rewritten reference paths and path lists without renaming
 * anything, and finally perform real renames and look at the results, the stored parameters and
 * the dirty state. Methods ending in Locked are called with the node table mutex held.
 */
#include <gtest/gtest.h>

#include <string>

#include "session_test_support.h"

namespace zv::test {
namespace {

TEST(NodeNameRule, AcceptsOnlyTheNameAlphabet) {
    struct Case {
        // A std::string and not a char pointer, so that a name can contain a zero byte and still
        // be passed at its full length.
        std::string name;
        bool valid;
    };
    // The names "." and ".." are refused because paths use them as steps, while "..a" is an
    // ordinary name. Bytes outside ASCII are refused too, so a UTF-8 name such as the one with an
    // accented letter fails.
    const Case cases[] = {
        {"a-b.c_1", true},
        {"A", true},
        {"007", true},
        {"..a", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a b", false},
        {"a/b", false},
        {"a\tb", false},
        {"\x80", false},
        {"caf\xc3\xa9", false},
        {std::string("a\0b", 3), false},
        {"a:b", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isValidNodeName(c.name), c.valid) << c.name;
    }
}

TEST_F(SessionTest, UniqueChildNamesCountUpTheDigitSuffix) {
    struct Case {
        std::vector<const char*> existing;
        const char* wanted;
        const char* unique;
    };
    // The trailing digits are counted up until a name is free, and leading zeros keep their width:
    // geo09 becomes geo10, but x99 grows to x100. A digit run too long to count is treated as text
    // and gets a new number after it: a12345678901234567890 would first become the same name with
    // 1 added, which is taken, so it ends in 2.
    const Case cases[] = {
        {{"box", "box1", "box2"}, "box", "box3"},
        {{"box1"}, "box1", "box2"},
        {{}, "box", "box"},
        {{"box007"}, "box007", "box008"},
        {{"geo01"}, "geo01", "geo02"},
        {{"geo09"}, "geo09", "geo10"},
        {{"x99"}, "x99", "x100"},
        {{"007"}, "007", "008"},
        {{"box0"}, "box0", "box1"},
        {{"a999999999999999999"}, "a999999999999999999", "a1000000000000000000"},
        {{"a12345678901234567890", "a123456789012345678901"},
         "a12345678901234567890",
         "a123456789012345678902"},
        {{"n9999999999999999999"}, "n9999999999999999999", "n99999999999999999991"},
        {{"n99999999999999999"}, "n99999999999999999", "n100000000000000000"},
    };
    for (const Case& c : cases) {
        // A new session for each case keeps the names of one case from colliding with those of the
        // next.
        Session local(9);
        int32_t g = -1;
        ASSERT_EQ(local.createNode(0, "geo", "g", false, &g), Result::Success);
        for (const char* name : c.existing) {
            int32_t id = -1;
            ASSERT_EQ(local.createNodeOfType(g, &kTestSopType, name, false, &id, false), Result::Success);
            // Makes sure the node really got the name asked for; otherwise the case would test a
            // different set of siblings.
            ASSERT_EQ(local.getNode(id)->name(), name);
        }
        // Declared after the session, so the lock is released before the session and its mutex are
        // destroyed at the end of the pass.
        std::lock_guard lock(local.nodeTableMutex());
        EXPECT_EQ(local.uniqueChildNameLocked(g, c.wanted), c.unique) << c.wanted;
        // Names need to be unique only among the children of one parent. The root holds just g
        // here, so the wanted name comes back unchanged.
        EXPECT_EQ(local.uniqueChildNameLocked(0, c.wanted), c.wanted);
    }
}

// /obj/geo1/{box1, box2, other}, /obj/geo2/box1
class RenamePathsTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        geo1 = geo("geo1");
        box1 = sop(geo1, "box1");
        box2 = sop(geo1, "box2");
        other = sop(geo1, "other");
        geo2 = geo("geo2");
        // Has the same name as box1 in geo1, to show that paths are matched by the node they reach
        // and not by the spelling of a step.
        farBox = sop(geo2, "box1");
    }
    int32_t geo1 = -1, box1 = -1, box2 = -1, other = -1, geo2 = -1, farBox = -1;
};

TEST_F(RenamePathsTest, ReferencePathsFollowTheRenamedNode) {
    struct Case {
        const char* ref;
        bool renameGeo;
        const char* expected;
    };
    // The last part is a parameter name and is left alone. Each step that lands on the target is
    // replaced, even twice in one path, while doubled slashes and "." steps stay as written. Once
    // a step finds no node the rest is kept, which is why "../nothing/../box1/tx" does not change.
    const Case cases[] = {
        {"../box1/tx", false, "../cube/tx"},
        {"/obj/geo1/box1/tx", false, "/obj/geo1/cube/tx"},
        {"/obj//geo1/./box1/tx", false, "/obj//geo1/./cube/tx"},
        {"../box1/../box1/tx", false, "../cube/../cube/tx"},
        {"../box2/tx", false, "../box2/tx"},
        {"/obj/geo2/box1/tx", false, "/obj/geo2/box1/tx"},
        {"tx", false, "tx"},
        {"./tx", false, "./tx"},
        {"/tx", false, "/tx"},
        {"/OBJ/geo1/box1/tx", false, "/OBJ/geo1/box1/tx"},
        {"../nothing/../box1/tx", false, "../nothing/../box1/tx"},
        {"/obj/geo1/box1/tx", true, "/obj/rock/box1/tx"},
        {"../../geo1/box1/tx", true, "../../rock/box1/tx"},
    };
    std::lock_guard lock(session.nodeTableMutex());
    const NodeBase* referring = session.getNodeLocked(other);
    for (const Case& c : cases) {
        // The tree keeps its old names during the loop: the call only computes the text that would
        // fit the new name, so the cases do not affect each other.
        const NodeBase* target = session.getNodeLocked(c.renameGeo ? geo1 : box1);
        const char* newName = c.renameGeo ? "rock" : "cube";
        EXPECT_EQ(session.renamedRefPathLocked(referring, c.ref, target, newName), c.expected) << c.ref;
    }
}

TEST_F(RenamePathsTest, NodePathListsKeepTheirSpacing) {
    std::lock_guard lock(session.nodeTableMutex());
    const NodeBase* referring = session.getNodeLocked(other);
    const NodeBase* target = session.getNodeLocked(box1);
    struct Case {
        const char* list;
        const char* expected;
    };
    // Here each item is a node path as a whole, so its last step can be the renamed node. Spaces,
    // tabs, line ends and a trailing slash are copied through.
    const Case cases[] = {
        {"../box1  ../box2", "../cube  ../box2"},
        {" \t../box1\n", " \t../cube\n"},
        {"../box2 /obj/geo2/box1", "../box2 /obj/geo2/box1"},
        {"", ""},
        {"/obj/geo1/box1 ../box1", "/obj/geo1/cube ../cube"},
        {"../box1/", "../cube/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(session.renamedNodePathsLocked(referring, c.list, target, "cube"), c.expected) << c.list;
    }
}

}  // namespace
}  // namespace zv::test

namespace zv::test {
namespace {

TEST_F(RenamePathsTest, RenameResults) {
    const int32_t s = create(geo1, "subnet");
    const int32_t inner = sop(s, "inner");
    struct Case {
        const char* label;
        int32_t id;
        const char* name;
        Result result;
    };
    // The order matters, because the last case really renames box1. A bad name is reported before
    // a bad id, as the bad_name case shows by having both. A name used by a sibling is refused and
    // not counted up, and the subnet's input nodes count as siblings, so inner cannot be called 3.
    const Case cases[] = {
        {"root", 0, "top", Result::Failure},
        {"subnet_input", s + 1, "first", Result::Failure},
        {"negative", -1, "x", Result::InvalidNode},
        {"missing", 9999, "x", Result::InvalidNode},
        {"sibling_name", box1, "box2", Result::Failure},
        {"subnet_input_name", inner, "3", Result::Failure},
        {"null_name", box1, nullptr, Result::InvalidArgument},
        {"empty_name", box1, "", Result::InvalidArgument},
        {"bad_name", -1, "a b", Result::InvalidArgument},
        {"same_name", box1, "box1", Result::Success},
        {"other_network_name", box1, "geo2", Result::Success},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(session.renameNode(c.id, c.name), c.result) << c.label;
    }
    TrackedString path;
    EXPECT_EQ(session.nodePath(box1, -1, path), Result::Success);
    EXPECT_EQ(path, "/obj/geo1/geo2");
    // The refused rename left the input node with its old name.
    EXPECT_EQ(session.nodePath(s + 1, -1, path), Result::Success);
    EXPECT_EQ(path, "/obj/geo1/subnet1/1");
}

TEST_F(RenamePathsTest, RenameRewritesNodePathParameters) {
    const int32_t reader = sop(geo1, "reader", kReaderSopType);
    const int32_t farReader = sop(geo2, "reader", kReaderSopType);
    auto& near = node<ReaderSop>(reader);
    auto& far = node<ReaderSop>(farReader);
    // The two spaces between the paths must survive the rewrite.
    near.findParm("objpath")->setString(0, TrackedString("../box1  ../box2"));
    near.findParm("note")->setString(0, TrackedString("../box1"));
    far.findParm("objpath")->setString(0, TrackedString("/obj/geo1/box1 ../box1"));
    near.pattern = "../box1";
    // The reader has to be cooked and clean first; otherwise its dirty state after the rename
    // would prove nothing.
    ASSERT_EQ(cookAndWait(reader), static_cast<int32_t>(CookState::Done));
    EXPECT_FALSE(session.isNodeDirty(reader));

    ASSERT_EQ(session.renameNode(box1, "cube"), Result::Success);
    EXPECT_EQ(near.findParm("objpath")->getString(0), "../cube  ../box2");
    // Only node-path parameters are paths.
    EXPECT_EQ(near.findParm("note")->getString(0), "../box1");
    // Relative paths are read from the node that holds them.
    EXPECT_EQ(far.findParm("objpath")->getString(0), "/obj/geo1/cube ../box1");
    // Readers of nodes by path resolve again.
    EXPECT_TRUE(session.isNodeDirty(reader));
    TrackedString path;
    EXPECT_EQ(session.nodePath(box1, -1, path), Result::Success);
    EXPECT_EQ(path, "/obj/geo1/cube");

    // Renaming a parent changes the absolute path that spells its name. The reader's own "../cube"
    // does not mention geo1 and stays the same.
    ASSERT_EQ(session.renameNode(geo1, "rock"), Result::Success);
    EXPECT_EQ(far.findParm("objpath")->getString(0), "/obj/rock/cube ../box1");
    EXPECT_EQ(near.findParm("objpath")->getString(0), "../cube  ../box2");
}

}  // namespace
}  // namespace zv::test
