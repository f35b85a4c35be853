/*
 * Builds a small scene of objects and operators, then checks how text turns into nodes: path
 * patterns into lists of operators, a node into the object holding it, and a reference into a
 * parameter and component. SetUp creates the nodes and stores their ids, which the tests turn back
 * into pointers or paths. The find helper runs a pattern as seen from one node and converts the
 * results to plain strings, so a failed comparison shows paths rather than addresses.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session_test_support.h"

namespace zv::test {
namespace {

// /obj/geo1/{b, a, a2, subnet1/{1..4, inner}}, /obj/geo2 (no display),
// /obj/geo3/{shown}
class LookupTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        geo1 = geo("geo1");
        // Created before a on purpose: the wildcard case expects a, a2, b, so results come in name
        // order and not in creation order. Being the first operator in geo1, b is also the one
        // that geo1 stands for when the object itself is matched.
        b = sop(geo1, "b");
        a = sop(geo1, "a");
        a2 = sop(geo1, "a2");
        subnet1 = create(geo1, "subnet");
        inner = sop(subnet1, "inner");
        geo2 = geo("geo2");
        geo3 = geo("geo3");
        shown = sop(geo3, "shown");
    }

    // Inside the fixture this name hides the status enum, which is why find has to write
    // zv::Result::Success.
    struct Result {
        std::string node;  // path of the found node, or "-" for none
        std::string path;
        bool operator==(const Result&) const = default;
    };

    std::vector<Result> find(int32_t asking, const char* pattern) {
        NodeLookup::FoundList found;
        // An entry placed in the list beforehand shows that findSops appends and leaves earlier
        // results alone. It is checked below and skipped by starting the loop at 1.
        found.push_back({nullptr, TrackedString("kept"), false});
        session.findSops(session.getNode(asking), pattern, found);
        std::vector<Result> out;
        EXPECT_EQ(found.front().path, "kept");
        for (size_t i = 1; i < found.size(); ++i) {
            const auto& f = found[i];
            std::string node = "-";
            // A null node is a valid outcome: the pattern's text is kept in path although no
            // operator was found for it.
            if (f.node) {
                TrackedString path;
                EXPECT_EQ(session.nodePath(idOf(f.node), -1, path), zv::Result::Success);
                node = path;
            }
            out.push_back({node, std::string(f.path)});
        }
        return out;
    }

    // Takes the node table lock itself, because nodeIdLocked expects its caller to hold it.
    int32_t idOf(const NodeBase* node) {
        std::lock_guard lock(session.nodeTableMutex());
        return session.nodeIdLocked(node);
    }

    int32_t geo1 = -1, b = -1, a = -1, a2 = -1, subnet1 = -1, inner = -1, geo2 = -1, geo3 = -1, shown = -1;
};

TEST_F(LookupTest, FindsOperatorsByPathAndWildcard) {
    using R = std::vector<Result>;
    struct Case {
        const char* pattern;
        R expected;
    };
    const Case cases[] = {
        {"", {}},
        {" \t\n", {}},
        {"../a", {{"/obj/geo1/a", "/obj/geo1/a"}}},
        {"../*",
         {{"/obj/geo1/a", "/obj/geo1/a"},
          {"/obj/geo1/a2", "/obj/geo1/a2"},
          {"/obj/geo1/b", "/obj/geo1/b"},
          {"/obj/geo1/subnet1", "/obj/geo1/subnet1"}}},
        {"../a?", {{"/obj/geo1/a2", "/obj/geo1/a2"}}},
        {"../a ../a", {{"/obj/geo1/a", "/obj/geo1/a"}, {"/obj/geo1/a", "/obj/geo1/a"}}},
        {"/obj", {{"-", "/obj"}}},
        {"/obj/*", {{"/obj/geo1/b", "/obj/geo1/b"}, {"/obj/geo3/shown", "/obj/geo3/shown"}}},
        {"/obj/geo1/../geo1/a", {{"/obj/geo1/a", "/obj/geo1/a"}}},
        {"/OBJ/geo1/a", {{"-", "/OBJ/geo1/a"}}},
        {"/obj/geo2", {{"-", "/obj/geo2"}}},
        {"/obj/geo3", {{"/obj/geo3/shown", "/obj/geo3/shown"}}},
        {"../zz*", {}},
        {"../nothing/*", {{"-", "../nothing/*"}}},
        {"../subnet1/*", {{"/obj/geo1/subnet1/inner", "/obj/geo1/subnet1/inner"}}},
        {"../subnet1/1", {{"-", "../subnet1/1"}}},
        {"  ../b\t/obj/geo3  ", {{"/obj/geo1/b", "/obj/geo1/b"}, {"/obj/geo3/shown", "/obj/geo3/shown"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find(a, c.pattern), c.expected) << c.pattern;
    }
}

TEST_F(LookupTest, UnknownAskingNodeFindsOnlyAbsolutePaths) {
    StringsTable strings;
    // Built outside the session, so although it is given geo1's id there is no place in the tree
    // from which "../a" could start. The absolute path in the same text is still found.
    TestSop stranger(7, TrackedString("stranger"), &strings, geo1);
    NodeLookup::FoundList found;
    session.findSops(&stranger, "../a /obj/geo3", found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].node, nullptr);
    EXPECT_EQ(found[0].path, "../a");
    EXPECT_EQ(found[1].node, &node(shown));
}

TEST_F(LookupTest, ObjectsOfNodes) {
    // The search climbs through subnet1 until it meets an object, which is geo1.
    EXPECT_EQ(session.objectOf(&node(inner)), session.getNode(geo1));
    EXPECT_EQ(session.objectOf(session.getNode(geo2)), session.getNode(geo2));
    EXPECT_EQ(session.objectOf(session.getNode(0)), nullptr);
    EXPECT_EQ(session.objectOf(nullptr), nullptr);
    EXPECT_EQ(session.findObject(&node(a), "../subnet1/inner"), session.getNode(geo1));
    EXPECT_EQ(session.findObject(&node(a), "/obj/geo3/shown"), session.getNode(geo3));
    // From a, the first step reaches geo1, the second the root, and the third has nowhere to go.
    EXPECT_EQ(session.findObject(&node(a), "../../.."), nullptr);
    EXPECT_EQ(session.findObject(&node(a), "../missing"), nullptr);
}

TEST_F(LookupTest, ResolvesParameterReferences) {
    struct Case {
        int32_t referring;
        const char* ref;
        bool resolved;
        int32_t node;
        const char* parm;
        int32_t component;
    };
    // The text after the last slash names the parameter, and a trailing x, y or z picks the
    // component: tz is component 2 of t. The suffix must fit the parameter's size, so label2x is
    // component 0 of label2 while label2y fails. A lone x has no parameter name before it.
    const Case cases[] = {
        {geo1, "../geo2/t", true, geo2, "t", 0},
        {geo1, "../geo2/tx", true, geo2, "t", 0},
        {geo1, "../geo2/tz", true, geo2, "t", 2},
        {geo1, "../geo2/tw", false, -1, nullptr, 0},
        {geo1, "tx", true, geo1, "t", 0},
        {geo1, "./ry", true, geo1, "r", 1},
        {geo1, "/obj/geo3/s", true, geo3, "s", 0},
        {geo1, "subnet1/label2", true, subnet1, "label2", 0},
        {geo1, "subnet1/label2x", true, subnet1, "label2", 0},
        {geo1, "subnet1/label2y", false, -1, nullptr, 0},
        {geo1, "../geo2/", false, -1, nullptr, 0},
        {geo1, "/t", false, -1, nullptr, 0},
        {geo1, "", false, -1, nullptr, 0},
        {geo1, "x", false, -1, nullptr, 0},
        {geo1, "../nothing/t", false, -1, nullptr, 0},
    };
    for (const Case& c : cases) {
        ch::ParmRef ref;
        ref.path = c.ref;
        // A value that no case expects, so a failed lookup can be seen to leave the component
        // untouched.
        ref.component = 9;
        ASSERT_EQ(session.resolveParmRef(session.getNode(c.referring), c.ref, ref), c.resolved) << c.ref;
        EXPECT_EQ(ref.path, c.ref);
        if (!c.resolved) {
            EXPECT_EQ(ref.parm, nullptr);
            EXPECT_EQ(ref.component, 9);
            continue;
        }
        EXPECT_EQ(ref.node, session.getNode(c.node)) << c.ref;
        EXPECT_EQ(ref.parm, session.getNode(c.node)->findParm(c.parm)) << c.ref;
        EXPECT_EQ(ref.component, c.component) << c.ref;
    }
}

}  // namespace
}  // namespace zv::test
