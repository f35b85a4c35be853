/*
 * Checks both directions between nodes and path texts, and the listing of a node's children. The
 * fixture builds one object with two operators and a subnet, plus an empty object, and the tests
 * compare ids, paths and lists against that tree. Child lists work in two steps: composing one
 * returns it and also stores it in the session, from where it can be copied out up to a given
 * length.
 */
#include <gtest/gtest.h>

#include <string>

#include "session_test_support.h"

namespace zv::test {
namespace {

// /obj/geo1/{box1, xform1, subnet1/{1..4, inner}}, /obj/geo2
class PathsTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        geo1 = geo("geo1");
        // The first operator in geo1 gets the display and render flags, which the filter cases
        // rely on. Creation order is also the order expected in the child lists.
        box1 = sop(geo1, "box1");
        xform1 = sop(geo1, "xform1");
        subnet1 = create(geo1, "subnet");
        inner = sop(subnet1, "inner");
        geo2 = geo("geo2");
    }

    // Lets the tables name nodes by text. A name not listed here gives -1, which childCount treats
    // as the root, so the table entries must match these names exactly.
    int32_t idOf(const char* name) {
        const std::string n = name;
        if (n == "root") {
            return 0;
        }
        if (n == "geo1") {
            return geo1;
        }
        if (n == "geo2") {
            return geo2;
        }
        if (n == "box1") {
            return box1;
        }
        if (n == "xform1") {
            return xform1;
        }
        if (n == "subnet1") {
            return subnet1;
        }
        if (n == "inner") {
            return inner;
        }
        // The four input nodes take the ids right after their subnet, so the first is subnet1 + 1.
        if (n == "input1") {
            return subnet1 + 1;
        }
        return -1;
    }

    int32_t geo1 = -1, box1 = -1, xform1 = -1, subnet1 = -1, inner = -1, geo2 = -1;
};

TEST_F(PathsTest, NodePathsAbsoluteAndRelative) {
    struct Case {
        int32_t node;
        int32_t relativeTo;
        const char* path;
    };
    // A relativeTo of -1 asks for an absolute path, and a negative node id stands for the root.
    // From inner to geo2 the path climbs to subnet1, geo1 and the root, which gives three ".."
    // steps before the name. A node relative to itself is ".".
    const Case cases[] = {
        {0, -1, "/obj"},
        {-3, -1, "/obj"},
        {box1, -1, "/obj/geo1/box1"},
        {subnet1 + 2, -1, "/obj/geo1/subnet1/2"},
        {xform1, box1, "../xform1"},
        {box1, geo1, "box1"},
        {geo1, box1, ".."},
        {box1, box1, "."},
        {inner, geo2, "../geo1/subnet1/inner"},
        {geo2, inner, "../../../geo2"},
        {0, box1, "../.."},
    };
    for (const Case& c : cases) {
        TrackedString path;
        EXPECT_EQ(session.nodePath(c.node, c.relativeTo, path), Result::Success);
        EXPECT_EQ(path, c.path) << c.node << " " << c.relativeTo;
    }
}

TEST_F(PathsTest, PathsOfMissingNodesAreEmpty) {
    const int32_t gone = sop(geo1, "gone");
    ASSERT_EQ(session.deleteNode(gone), Result::Success);
    // Either end may be missing, through deletion or because the id was not given out.
    for (const auto& [node, relativeTo] :
         {std::pair{gone, -1}, std::pair{box1, gone}, std::pair{9999, -1}, std::pair{box1, 9999}}) {
        // Filled beforehand to show that a failure clears the text instead of leaving the old one.
        TrackedString path("stale");
        EXPECT_EQ(session.nodePath(node, relativeTo, path), Result::InvalidNode);
        EXPECT_EQ(path, "");
    }
}

TEST_F(PathsTest, ResolvesPathTexts) {
    struct Case {
        const char* from;
        const char* path;
        const char* expected;
    };
    // Empty and "." steps stay where they are, so doubled and trailing slashes do no harm. Names
    // are compared with case. An absolute path must begin with /obj, so "/" alone finds nothing,
    // and neither does a step above the root.
    const Case cases[] = {
        {"box1", "", "box1"},
        {"box1", ".", "box1"},
        {"box1", "./", "box1"},
        {"box1", "/obj", "root"},
        {"box1", "/obj/", "root"},
        {"box1", "/obj/geo1/box1/", "box1"},
        {"box1", "/obj//geo1/./xform1", "xform1"},
        {"box1", "../xform1", "xform1"},
        {"box1", "../../geo2", "geo2"},
        {"box1", "../subnet1/1", "input1"},
        {"geo1", "..", "root"},
        {"geo1", "../..", nullptr},
        {"box1", "/OBJ/geo1", nullptr},
        {"box1", "/world/geo1", nullptr},
        {"box1", "/", nullptr},
        {"box1", "/obj/..", nullptr},
        {"box1", "../Xform1", nullptr},
        {"box1", "../nothing/box1", nullptr},
        {"root", "geo2", "geo2"},
    };
    std::lock_guard lock(session.nodeTableMutex());
    for (const Case& c : cases) {
        NodeBase* expected = c.expected ? session.getNodeLocked(idOf(c.expected)) : nullptr;
        EXPECT_EQ(session.resolveNodePathLocked(session.getNodeLocked(idOf(c.from)), c.path), expected)
            << c.from << " " << c.path;
    }
    // Without a starting node even "." has nothing to refer to.
    EXPECT_EQ(session.resolveNodePathLocked(nullptr, "."), nullptr);
}

TEST_F(PathsTest, ChildCountsLeaveSubnetInputsOut) {
    EXPECT_EQ(session.childCount(0), 2);
    EXPECT_EQ(session.childCount(-1), 2);
    EXPECT_EQ(session.childCount(geo1), 3);
    // The subnet has five children, but its four inputs are not counted, which leaves inner.
    EXPECT_EQ(session.childCount(subnet1), 1);
    EXPECT_EQ(session.childCount(9999), 0);
    EXPECT_EQ(session.parentId(inner), subnet1);
    EXPECT_EQ(session.parentId(-1), -1);
    EXPECT_EQ(session.parentId(9999), -1);
    // The chain runs from the root down and includes the node itself.
    EXPECT_EQ(session.parentChain(inner), (Session::IdList{0, geo1, subnet1, inner}));
    EXPECT_EQ(session.parentChain(-2), (Session::IdList{0}));
    EXPECT_TRUE(session.parentChain(9999).empty());
}

TEST_F(PathsTest, ChildListsFilterByTypeAndFlags) {
    using List = Session::IdList;
    struct Case {
        const char* parent;
        int32_t type;
        int32_t flags;
        bool recursive;
        List expected;
    };
    // A type of -1 or 0 and flags of -1 or 0 filter nothing; type 1 picks objects and type 2
    // operators. A node must have all the flags given: subnet1 is a network without display and
    // box1 the reverse, so asking for both gives none. Subnet inputs appear only when their flag
    // is asked for. Recursive lists put a parent before its children and leave out the starting
    // node.
    const Case cases[] = {
        {"geo1", -1, -1, false, {box1, xform1, subnet1}},
        {"geo1", 0, 0, false, {box1, xform1, subnet1}},
        {"geo1", 1, -1, false, {}},
        {"geo1", 2, kFlagDisplay, false, {box1}},
        {"geo1", -1, kFlagNetwork, false, {subnet1}},
        {"geo1", -1, kFlagNetwork | kFlagDisplay, false, {}},
        {"geo1", -1, kFlagAny | kFlagRender, false, {box1}},
        {"subnet1", -1, kFlagSubnetInput, false, {subnet1 + 1, subnet1 + 2, subnet1 + 3, subnet1 + 4}},
        {"subnet1", -1, kFlagSubnetInput | kFlagDisplay, false, {}},
        {"subnet1",
         -1,
         kFlagSubnetInput | kFlagAny,
         false,
         {subnet1 + 1, subnet1 + 2, subnet1 + 3, subnet1 + 4}},
        {"root", -1, kFlagNetwork | kFlagDisplay, false, {geo1, geo2}},
        {"root", 1, kFlagObjectNetwork, false, {geo1, geo2}},
        {"root", -1, kFlagCamera, false, {}},
        {"root", -1, -1, true, {geo1, box1, xform1, subnet1, inner, geo2}},
        {"geo1", 2, -1, true, {box1, xform1, subnet1, inner}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(session.composeChildNodeList(idOf(c.parent), c.type, c.flags, c.recursive), c.expected)
            << c.parent << " " << c.type << " " << c.flags;
        // The stored copy must equal the list just returned; 100 is more than any case holds.
        EXPECT_EQ(session.composedChildNodeList(100), c.expected);
    }
}

TEST_F(PathsTest, CamerasAndLightsAreFoundByTheirClass) {
    const int32_t cam = create(0, "camera");
    const int32_t light = create(0, "hlight::2.0");
    // The two objects from SetUp are also children of the root and must not show up here.
    EXPECT_EQ(session.composeChildNodeList(0, -1, kFlagCamera, false), (Session::IdList{cam}));
    EXPECT_EQ(session.composeChildNodeList(0, -1, kFlagLight, false), (Session::IdList{light}));
}

TEST_F(PathsTest, ComposedListIsCopiedOutInPart) {
    session.composeChildNodeList(geo1, -1, -1, false);
    EXPECT_TRUE(session.composedChildNodeList(0).empty());
    EXPECT_TRUE(session.composedChildNodeList(-1).empty());
    // The stored list has three ids, and asking for two gives the first two in order.
    EXPECT_EQ(session.composedChildNodeList(2), (Session::IdList{box1, xform1}));
    // Composing for a missing node also empties the stored list, so the three ids from before are
    // gone afterwards.
    EXPECT_TRUE(session.composeChildNodeList(9999, -1, -1, false).empty());
    EXPECT_TRUE(session.composedChildNodeList(100).empty());
}

}  // namespace
}  // namespace zv::test
