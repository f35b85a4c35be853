/*
 * Checks which groups GroupDelete removes for a name pattern and group type, and which warnings it
 * leaves. The fixture gives a small grid eight groups, some with the same name on different
 * element types. Each test sets the numbered parms of one or more deletions, cooks, and compares
 * the names left in the output. The input keeps its groups across cooks, so deletions of one cook
 * do not carry over to the next.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "sops/groups/group_delete.h"
#include "sops/groups/group_test_support.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using sop_test::setParm;
using Names = std::set<std::string>;

// Values of the grouptype# parm; kAny searches the groups of all element types.
constexpr int kAny = 0;
constexpr int kPointGroups = 1;
constexpr int kEdgeGroups = 3;

class GroupDeleteTest : public testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(node.connect(0, &source, 0));
        group_test::buildGrid(input(), 3, 2);
        // The name a also goes to a primitive group below, so a case can tell whether the type
        // setting limits a match.
        for (const char* name : {"a", "ab", "b", "keep"}) {
            group_test::addGroup(input(), AttributeOwner::Point, name, {0});
        }
        group_test::addGroup(input(), AttributeOwner::Primitive, "a", {1});
        group_test::addGroup(input(), AttributeOwner::Vertex, "v", {2});
        input().edgeGroups.create("e1", false)->add(0, 1);
        input().edgeGroups.create("e2", false)->add(1, 2);
    }

    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    void set(const char* name, double value, int i) {
        // Parms of a repeated block carry # in their name; instanceName puts in the instance
        // number, which these tests count from 1.
        setParm(node, params::instanceName(name, i).c_str(), 0, value);
    }
    void setPattern(const std::string& text, int i = 1) {
        group_test::setString(node, params::instanceName("group#", i).c_str(), text);
    }
    void cook() { ASSERT_NO_THROW(node.cook()); }
    // Every group left, as "owner:name" with p, r, v and e.
    Names groups() const {
        Names names;
        // The position of a tag must match the table's index in groupTables: points, vertices,
        // then primitives.
        const char* tags[] = {"p", "v", "r"};
        for (int o = 0; o < 3; ++o) {
            const geo::GroupTable& t = out().groupTables[o];
            for (const auto& g : t.live) {
                std::string name;
                strings.get(g->nameId, name);
                names.insert(std::string(tags[o]) + ":" + name);
            }
        }
        for (const auto& g : out().edgeGroups.live) {
            std::string name;
            strings.get(g->nameId(), name);
            names.insert("e:" + name);
        }
        return names;
    }
    std::vector<std::string> warnings() const { return group_test::messages(node, 0); }

    StringsTable strings;
    sop_test::SourceSop source{&strings};
    GroupDelete node{3, TrackedString("groupdelete1"), &strings, 0};
};

TEST_F(GroupDeleteTest, PatternsRemoveMatchingGroups) {
    const Names all{"p:a", "p:ab", "p:b", "p:keep", "r:a", "v:v", "e:e1", "e:e2"};
    // Tokens work from left to right: "* ^keep" spares keep, but in "^keep *" the later star takes
    // it in again. A plain name must match in full, so a leaves ab alone. A comma does not
    // separate names, and a blank pattern does nothing without a warning. A plain name that finds
    // nothing is reported differently from a pattern, and v fails for point groups because it
    // exists on vertices.
    const struct {
        const char* pattern;
        int type;
        Names removed;
        const char* warning;
    } cases[] = {
        {"a*", kPointGroups, {"p:a", "p:ab"}, nullptr},
        {"a", kAny, {"p:a", "r:a"}, nullptr},
        {"* ^keep", kPointGroups, {"p:a", "p:ab", "p:b"}, nullptr},
        {"^keep *", kPointGroups, {"p:a", "p:ab", "p:b", "p:keep"}, nullptr},
        {"*", kEdgeGroups, {"e:e1", "e:e2"}, nullptr},
        {"e?", kAny, {"e:e1", "e:e2"}, nullptr},
        {"missing", kAny, {}, "'missing' is not a valid group."},
        {"mis*", kAny, {}, "No groups match pattern 'mis*'."},
        {"a,b", kAny, {}, "No groups match pattern 'a,b'."},
        {"v", kPointGroups, {}, "'v' is not a valid group."},
        {"   ", kAny, {}, nullptr},
    };
    for (const auto& c : cases) {
        // The check below compares the whole warning list, so the previous case's text has to go
        // first.
        node.clearMessages();
        setPattern(c.pattern);
        set("grouptype#", c.type, 1);
        cook();
        Names expected;
        for (const std::string& g : all) {
            if (!c.removed.count(g)) {
                expected.insert(g);
            }
        }
        EXPECT_EQ(groups(), expected) << c.pattern;
        EXPECT_EQ(warnings(), c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{})
            << c.pattern;
    }
    EXPECT_EQ(out().pointCount(), input().pointCount());
    EXPECT_EQ(out().primitiveCount(), input().primitiveCount());
    EXPECT_EQ(out().vertexCount(), input().vertexCount());
}

TEST_F(GroupDeleteTest, DisabledInstancesAndRepeatedWarnings) {
    setPattern("missing");
    set("enable#", 0, 1);
    cook();
    // A disabled instance doesn't even look up its pattern, which would otherwise warn here.
    EXPECT_TRUE(warnings().empty());
    EXPECT_EQ(groups().size(), 8u);

    group_test::setInstances(node, "deletions", 3);
    set("enable#", 1, 1);
    setPattern("a", 1);
    setPattern("a", 2);
    setPattern("a", 3);
    cook();
    cook();
    // The second and third instances find nothing left; the text is kept once.
    EXPECT_EQ(warnings(), std::vector<std::string>{"'a' is not a valid group."});
    // Deletions run one after another on the same output: the first instance already removed a
    // from points and primitives alike.
    EXPECT_EQ(groups().count("r:a"), 0u);
}

TEST_F(GroupDeleteTest, DeleteUnusedGroupsWithoutInstances) {
    // Without any deletion block, removegrp is the one thing left that can remove a group.
    group_test::setInstances(node, "deletions", 0);
    input().addGroup(AttributeOwner::Primitive, "emptyprims", false, false);
    input().edgeGroups.create("noedges", false);
    // Point 0 was the sole member of b, so b becomes empty by removal while the two groups above
    // never had members. All three must go.
    input().groupTables[0].find("b")->remove(0);
    setParm(node, "removegrp", 0, 1);
    cook();
    EXPECT_EQ(groups(), (Names{"p:a", "p:ab", "p:keep", "r:a", "v:v", "e:e1", "e:e2"}));
}

TEST_F(GroupDeleteTest, NoInputFails) {
    node.disconnect(0);
    EXPECT_EQ(group_test::cookFailure(node), "Not enough sources specified.");
    // The failed cook leaves an output that can be read and has no points.
    EXPECT_EQ(out().pointCount(), 0);
}

}  // namespace
}  // namespace zv
