/*
 * Cooks a GroupRange on small meshes and checks which elements end up in its groups, and in what
 * order. Each test edits the source's geometry in place, sets parameters per multiparm instance,
 * then cooks through cooked(), firsts() or failure(), which also release the cook buffers.
 * Parameters persist between cooks of a test, so later expectations build on earlier settings.
 * Index-order members and the separate order list are checked apart, because a group can hold the
 * right elements in the wrong sequence.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "sops/groups/group_range.h"
#include "sops/groups/group_test_support.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using group_test::members;
using group_test::order;
using normals_test::Prim;
using sop_test::setParm;
using Elements = std::vector<int64_t>;

// Values for grouptype#. They are not indices into groupTables: primitives are 1 here, while their
// groups sit in table 2.
constexpr int kRangePoints = 0;
constexpr int kRangePrims = 1;
constexpr int kVertices = 2;

// Fixture with one source feeding one GroupRange, both new for each test, so parameter changes
// never leak from one test into another.
class GroupRangeTest : public testing::Test {
public:
    void SetUp() override { ASSERT_TRUE(node.connect(0, &source, 0)); }

    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    // Parameter `name` ("start#") of instance i.
    void set(const char* name, double value, int i = 1) {
        setParm(node, params::instanceName(name, i).c_str(), 0, value);
    }
    void setString(const char* name, const std::string& text, int i = 1) {
        group_test::setString(node, params::instanceName(name, i).c_str(), text);
    }
    // Cooks expecting an error and returns its text. The release afterwards lets one test provoke
    // several failures in a row on the same node.
    std::string failure() {
        const std::string text = group_test::cookFailure(node);
        node.releaseCookBuffers();
        return text;
    }
    const geo::ElementGroup* group(AttributeOwner owner, const char* name = "group1") const {
        return group_test::findGroup(out(), owner, name);
    }
    Elements cooked(AttributeOwner owner = AttributeOwner::Primitive, const char* name = "group1") {
        EXPECT_NO_THROW(node.cook());
        // Releasing before the lookup means the group is read from what outlives the cook buffers.
        node.releaseCookBuffers();
        const geo::ElementGroup* g = group(owner, name);
        EXPECT_NE(g, nullptr) << name;
        // A missing group gives {-1}, which no expectation uses, so it can't pass for a group that
        // exists but is empty.
        return g ? members(*g) : Elements{-1};
    }
    // The first element of every piece: position 0 of each.
    Elements firsts(AttributeOwner owner) {
        set("method#", 0);
        // method# stays 0 after this call, so a test that wants the range measured from the end
        // again must set it back to 1.
        return cooked(owner);
    }
    // Puts n points along the x axis. Call it before setPrims, whose primitives refer to these
    // points by number.
    void points(int n) {
        std::vector<math::Vec3<float>> p;
        for (int i = 0; i < n; ++i) {
            p.push_back({static_cast<float>(i), 0, 0});
        }
        normals_test::setPositions(input(), p);
    }

    // Declared first and so destroyed last, since the source and the node both hold a pointer to
    // this table. The node likewise goes before the source it is connected to.
    StringsTable strings;
    sop_test::SourceSop source{&strings};
    GroupRange node{3, TrackedString("grouprange1"), &strings, 0};
};

TEST_F(GroupRangeTest, DefaultsGroupEveryPrimitive) {
    group_test::buildGrid(input(), 4, 3);
    EXPECT_EQ(cooked(), (Elements{0, 1, 2, 3, 4, 5}));
    // With no instances the node creates no group, and the one from the previous cook must be gone
    // from the output.
    group_test::setInstances(node, "numrange", 0);
    ASSERT_NO_THROW(node.cook());
    EXPECT_EQ(group(AttributeOwner::Primitive), nullptr);
}

TEST_F(GroupRangeTest, NamesAreSanitised) {
    group_test::buildGrid(input(), 2, 2);
    const struct {
        const char* entered;
        const char* name;
    } cases[] = {{"my group", "my_group"}, {"3rd", "_3rd"}, {"1 a.b", "_1_a_b"}};
    // Characters such as a space or a dot become underscores, and a leading digit gets one put in
    // front: "1 a.b" turns into "_1_a_b".
    for (const auto& c : cases) {
        setString("groupname#", c.entered);
        EXPECT_EQ(cooked(AttributeOwner::Primitive, c.name), (Elements{0})) << c.entered;
    }
    setString("groupname#", "");
    ASSERT_NO_THROW(node.cook());
    EXPECT_TRUE(out().groupTables[2].live.empty());
}

TEST_F(GroupRangeTest, BaseGroupsAndTheOrderedFlag) {
    group_test::buildGrid(input(), 3, 3);
    group_test::addGroup(input(), AttributeOwner::Point, "odd", {1, 3, 5, 7});
    set("grouptype#", kRangePoints);
    // A plain name that matches no group falls back to all 9 points, whereas a wildcard that
    // matches nothing yields an empty group.
    setString("group#", "nosuchgroup");
    EXPECT_EQ(cooked(AttributeOwner::Point).size(), 9u);
    setString("group#", "nosuchgroup*");
    EXPECT_EQ(cooked(AttributeOwner::Point), Elements{});
    setString("group#", "odd");
    EXPECT_EQ(cooked(AttributeOwner::Point), (Elements{1, 3, 5, 7}));
    EXPECT_FALSE(group(AttributeOwner::Point)->ordered);

    // A list of numbers keeps its typed order. Positions 0 to 1 of 5, 3, 1 are 5 and 3, so the
    // members read {3, 5} by index but the order list reads {5, 3}.
    setString("group#", "5 3 1");
    set("method#", 0);
    set("end#", 1);
    EXPECT_EQ(cooked(AttributeOwner::Point), (Elements{3, 5}));
    ASSERT_TRUE(group(AttributeOwner::Point)->ordered);
    EXPECT_EQ(order(*group(AttributeOwner::Point)), (Elements{5, 3}));

    set("grouptype#", kRangePrims);
    set("end#", 9);
    // The four quads without number 2 leave three candidates, and an end of 9 is cut to the last
    // of them. "!" gives an ordered group, "^" an unordered one.
    setString("group#", "!2");
    EXPECT_EQ(cooked(), (Elements{0, 1, 3}));
    EXPECT_TRUE(group(AttributeOwner::Primitive)->ordered);
    setString("group#", "^2");
    cooked();
    EXPECT_FALSE(group(AttributeOwner::Primitive)->ordered);
}

TEST_F(GroupRangeTest, MergeModesAcrossInstances) {
    group_test::buildGrid(input(), 5, 2);  // four quads
    group_test::setInstances(node, "numrange", 2);
    set("end#", 1, 1);  // relative: drops the last primitive
    setString("groupname#", "group1", 2);
    set("method#", 0, 2);
    set("start#", 1, 2);
    set("end#", 3, 2);
    // Instance 1 yields {0, 1, 2} and instance 2 yields {1, 2, 3} under the same name. Mode 0
    // replaces the first set, 1 unites them, 2 intersects them and 3 subtracts the second from the
    // first, leaving {0}.
    const struct {
        int mode;
        Elements expected;
    } cases[] = {{0, {1, 2, 3}}, {1, {0, 1, 2, 3}}, {2, {1, 2}}, {3, {0}}};
    for (const auto& c : cases) {
        set("mergeop#", c.mode, 2);
        EXPECT_EQ(cooked(), c.expected) << c.mode;
    }
}

TEST_F(GroupRangeTest, ReplaceKeepsAnOrderedGroupOrdered) {
    group_test::buildGrid(input(), 5, 2);
    // The input already has an ordered group of that name, whose entries 3 and 0 must vanish from
    // both the members and the order list.
    group_test::addGroup(input(), AttributeOwner::Primitive, "group1", {3, 0}, true);
    setString("group#", "2 1");
    EXPECT_EQ(cooked(), (Elements{1, 2}));
    ASSERT_TRUE(group(AttributeOwner::Primitive)->ordered);
    EXPECT_EQ(order(*group(AttributeOwner::Primitive)), (Elements{2, 1}));
    // Union makes an unordered group ordered for an ordered pattern.
    input().groupTables[2].remove("group1");
    // The existing member 3 comes first in the order list, followed by 2 and 1 in pattern order.
    group_test::addGroup(input(), AttributeOwner::Primitive, "group1", {3});
    set("mergeop#", 1);
    EXPECT_EQ(cooked(), (Elements{1, 2, 3}));
    EXPECT_EQ(order(*group(AttributeOwner::Primitive)), (Elements{3, 2, 1}));
}

TEST_F(GroupRangeTest, EmptyGeometryStillCreatesTheGroup) {
    // The source has no geometry here. A group must still exist in every merge mode, which
    // cooked() tells apart from a missing one.
    for (const int mode : {0, 1, 2, 3}) {
        set("mergeop#", mode);
        EXPECT_EQ(cooked(), Elements{});
    }
}

TEST_F(GroupRangeTest, PrimitivePieces) {
    set("connectedgeo#", 1);
    const struct {
        const char* label;
        int points;
        std::vector<Prim> prims;
        Elements firsts;
    } cases[] = {
        {"shared edge", 4, {{{0, 1, 2}}, {{2, 1, 3}}}, {0}},
        {"shared point, closed", 5, {{{0, 1, 2}}, {{2, 3, 4}}}, {0, 1}},
        {"polylines on a point", 3, {{{0, 1}, false}, {{1, 2}, false}}, {0}},
    };
    // Closed polygons join only across a shared edge, so two triangles meeting at point 2 stay
    // separate, while open polylines join at a shared point.
    for (const auto& c : cases) {
        input().clear();
        points(c.points);
        normals_test::setPrims(input(), c.prims);
        EXPECT_EQ(firsts(AttributeOwner::Primitive), c.firsts) << c.label;
    }
    // A third primitive on the shared point that is no candidate keeps the
    // polylines apart.
    input().clear();
    points(4);
    normals_test::setPrims(input(), {{{0, 1}, false}, {{1, 2}, false}, {{1, 3}, false}});
    setString("group#", "0 1");
    EXPECT_EQ(firsts(AttributeOwner::Primitive), (Elements{0, 1}));
}

TEST_F(GroupRangeTest, CollisionEdgesCutAndRemove) {
    group_test::buildGrid(input(), 3, 2);  // quads share edge {1, 4}
    // Quad 0 is 0, 1, 4, 3 and quad 1 is 1, 2, 5, 4. Cutting their shared edge splits them
    // although connectedgeo# is not set here. With colallowonbnd# off, both go, because each one
    // touches the cut.
    input().edgeGroups.create("cut", false)->add(1, 4);
    set("usecolgroup#", 1);
    setString("colgroup#", "cut");
    EXPECT_EQ(firsts(AttributeOwner::Primitive), (Elements{0, 1}));
    set("colallowonbnd#", 0);
    EXPECT_EQ(firsts(AttributeOwner::Primitive), Elements{});
    // A quad whose every edge is a collision edge goes even with keep on.
    set("colallowonbnd#", 1);
    // The path lists the edges 0-1, 1-4, 4-3 and 3-0, all four sides of quad 0. Quad 1 has only
    // 1-4 among them and stays.
    setString("colgroup#", "p0-1-4-3-0");
    EXPECT_EQ(firsts(AttributeOwner::Primitive), (Elements{1}));
}

TEST_F(GroupRangeTest, CollisionPointsBetweenStrips) {
    // Points 0-2, a collision column 3-5, points 6-8: a 3 x 3 grid of quads
    // sideways, columns x = 0, 1, 2.
    group_test::buildGrid(input(), 3, 3);
    // Points are numbered row by row, so the column x = 1 is 1, 4, 7, with 0, 3, 6 on one side and
    // 2, 5, 8 on the other.
    group_test::addGroup(input(), AttributeOwner::Point, "wall", {1, 4, 7});
    set("grouptype#", kRangePoints);
    set("usecolgroup#", 1);
    set("colgrouptype#", 1);
    setString("colgroup#", "wall");
    // Point 0 starts a piece that takes the wall points it reaches without
    // crossing them; point 2 starts the other piece.
    EXPECT_EQ(firsts(AttributeOwner::Point), (Elements{0, 2}));
    set("colallowonbnd#", 0);
    EXPECT_EQ(firsts(AttributeOwner::Point), (Elements{0, 2}));
    set("method#", 1);
    set("end#", 0);
    // The full range shows what firsts() can't: the wall points belong to no piece once
    // colallowonbnd# is off.
    EXPECT_EQ(cooked(AttributeOwner::Point), (Elements{0, 2, 3, 5, 6, 8}));
    // A wall point first in the candidates starts a piece and extends it.
    set("colallowonbnd#", 1);
    setString("group#", "1 0 2 3 4 5 6 7 8");
    EXPECT_EQ(firsts(AttributeOwner::Point), (Elements{1}));
}

TEST_F(GroupRangeTest, VertexPiecesSplitOnSeams) {
    group_test::buildGrid(input(), 3, 2);  // vertices 0-3 on quad 0, 4-7 on quad 1
    set("grouptype#", kVertices);
    set("connectedgeo#", 1);
    // The quads have separate vertices but share points 1 and 4, which joins them into one piece
    // until an attribute differs there.
    EXPECT_EQ(firsts(AttributeOwner::Vertex), (Elements{0}));
    geo::Attribute* uv =
        input().addAttribute(AttributeOwner::Vertex, "uv", geo::Storage::Float, 1, 0, nullptr);
    for (int64_t v = 4; v < 8; ++v) {
        uv->setFromDouble(v, 0, 1);
    }
    set("useattrib#", 1);
    setString("attrib#", "uv");
    EXPECT_EQ(firsts(AttributeOwner::Vertex), (Elements{0, 4}));
    // Within one polygon a vertex attribute never splits.
    uv->setFromDouble(1, 0, 5);
    EXPECT_EQ(firsts(AttributeOwner::Vertex), (Elements{0, 4}));
    set("usecolgroup#", 1);
    EXPECT_EQ(failure(), "Collision Group is not supported for vertex groups yet.");
}

TEST_F(GroupRangeTest, AttributeTolerance) {
    group_test::buildGrid(input(), 3, 2);
    geo::Attribute* a =
        input().addAttribute(AttributeOwner::Primitive, "v", geo::Storage::Float, 1, 0, nullptr);
    a->setFromDouble(0, 0, 1.0);
    a->setFromDouble(1, 0, 1.05);
    set("useattrib#", 1);
    setString("attrib#", "v");
    // The values differ by 0.05, within a tolerance of 0.1 but not of 0. A negative tolerance
    // splits the quads just as 0 does.
    const struct {
        double tol;
        Elements firsts;
    } cases[] = {{0.1, {0}}, {0, {0, 1}}, {-1, {0, 1}}};
    for (const auto& c : cases) {
        set("tol#", c.tol);
        EXPECT_EQ(firsts(AttributeOwner::Primitive), c.firsts) << c.tol;
    }
    // None of these names splits the quads, even though tol# is still -1 from the loop above.
    for (const char* name : {"P", "", "nosuch"}) {
        setString("attrib#", name);
        EXPECT_EQ(firsts(AttributeOwner::Primitive), (Elements{0})) << name;
    }
    // A point attribute drops the primitives whose points differ.
    geo::Attribute* p = input().addAttribute(AttributeOwner::Point, "w", geo::Storage::Int, 1, 0, nullptr);
    // Point 2 belongs to quad 1 alone, so its points hold both 0 and 3, while those of quad 0 all
    // hold 0.
    p->setFromDouble(2, 0, 3);
    setString("attrib#", "w");
    EXPECT_EQ(firsts(AttributeOwner::Primitive), (Elements{0}));
    set("method#", 1);
    // Taking the whole range proves that quad 1 is gone, not merely a later member of quad 0's
    // piece.
    EXPECT_EQ(cooked(), (Elements{0}));
}

TEST_F(GroupRangeTest, CollisionFailures) {
    group_test::buildGrid(input(), 3, 2);
    set("usecolgroup#", 1);
    set("colgrouptype#", 3);
    EXPECT_EQ(failure(), "Vertex collision groups are not supported yet.");
    set("colgrouptype#", 2);
    setString("colgroup#", "@x");
    // rfind from position 0 tests for a prefix, leaving the rest of the message open.
    EXPECT_EQ(failure().rfind("Unsupported group pattern: ", 0), 0u);
    set("usecolgroup#", 0);
    setString("group#", "@x");
    EXPECT_EQ(failure().rfind("Unsupported group pattern: ", 0), 0u);
    node.disconnect(0);
    // group# still holds the unsupported pattern, so the missing input must be reported ahead of
    // it.
    EXPECT_EQ(failure(), "Not enough sources specified.");
}

TEST_F(GroupRangeTest, ReleaseReturnsTheScratchMemory) {
    group_test::buildGrid(input(), 30, 30);
    set("connectedgeo#", 1);
    cooked();
    cooked();
    // Taken after two cooks and their releases, so the figure already includes the output and
    // whatever else the node keeps between cooks.
    const uint64_t live = MemoryTracker::liveBytes();
    ASSERT_NO_THROW(node.cook());
    EXPECT_GT(MemoryTracker::liveBytes(), live);
    node.releaseCookBuffers();
    EXPECT_EQ(MemoryTracker::liveBytes(), live);
}

}  // namespace
}  // namespace zv
