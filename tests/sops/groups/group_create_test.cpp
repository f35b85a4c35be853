/*
 * Checks which elements GroupCreate puts in its group, in what order, and with which error text it
 * fails. A test fills the source's output, sets parms on the node, cooks, and reads the group back
 * from the node's output. Input and parms persist within a test, so each step builds on the
 * settings before it and the order of the set calls matters. The helpers that cook also release
 * the node's cook buffers, which leaves the output readable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "core/cook_stop.h"
#include "core/strings_table.h"
#include "nodes/stop_lookup.h"
#include "sops/groups/group_create.h"
#include "sops/groups/group_test_support.h"
#include "sops/sop_test_support.h"
#include "support/stop_requests.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using group_test::members;
using group_test::order;
using sop_test::setParm;

// Values of the grouptype parm. The vertex class has no constant here; OutOfRangeMenusAreClamped
// reaches it through clamping.
constexpr int kPrimClass = 0;
constexpr int kPointClass = 1;
constexpr int kEdgeClass = 2;

class GroupCreateTest : public testing::Test {
public:
    // A fatal failure in SetUp keeps the test body from running, so no test works on an
    // unconnected node.
    void SetUp() override { ASSERT_TRUE(node.connect(0, &source, 0)); }

    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    void set(const char* name, double value, int component = 0) { setParm(node, name, component, value); }
    void setString(const char* name, const std::string& text) { group_test::setString(node, name, text); }
    // The fatal assertion returns from this helper alone: after a throw the release is skipped,
    // but the calling test goes on with whatever the output holds.
    void cook() {
        ASSERT_NO_THROW(node.cook());
        node.releaseCookBuffers();
    }
    // The buffers are released after a failed cook as well, so one test can provoke several
    // failures in a row.
    std::string failure() {
        const std::string text = group_test::cookFailure(node);
        node.releaseCookBuffers();
        return text;
    }
    const geo::ElementGroup* group(AttributeOwner owner, const char* name = "group1") const {
        return group_test::findGroup(out(), owner, name);
    }
    // A missing group gives {-1}, which no real member list equals, so it can't pass for an empty
    // group. The check is a non-fatal EXPECT because gtest's fatal assertions need a function that
    // returns void.
    std::vector<int64_t> cooked(AttributeOwner owner, const char* name = "group1") {
        cook();
        const geo::ElementGroup* g = group(owner, name);
        EXPECT_NE(g, nullptr) << name;
        return g ? members(*g) : std::vector<int64_t>{-1};
    }
    // The cooked edge group as sorted (min, max) pairs.
    std::vector<std::pair<int64_t, int64_t>> cookedEdges(const char* name = "group1") {
        cook();
        std::vector<std::pair<int64_t, int64_t>> edges;
        const geo::EdgeGroup* g = out().edgeGroups.find(name);
        EXPECT_NE(g, nullptr);
        if (g) {
            // Ends are put in ascending order and the list is sorted below, so comparisons depend
            // neither on the edge direction nor on the order of the walk.
            g->forEachEdge([&](int64_t a, int64_t b) { edges.emplace_back(std::min(a, b), std::max(a, b)); });
        }
        std::sort(edges.begin(), edges.end());
        return edges;
    }

    // Two triangles sharing edge {1, 2}, folded 90 degrees along it.
    void buildFold() {
        // Triangle 0 lies in the plane z = 0 and triangle 1 in the plane x = 1. They run along the
        // shared edge in opposite directions, so their windings agree.
        normals_test::build(input(), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 0, 1}},
                            {{{0, 1, 2}}, {{2, 1, 3}}});
    }

    // Must stay ahead of source and node: both take its address when constructed, and reverse
    // destruction order keeps it alive until they are gone.
    StringsTable strings;
    sop_test::SourceSop source{&strings};
    GroupCreate node{3, TrackedString("groupcreate1"), &strings, 0};
};

TEST_F(GroupCreateTest, DefaultsGroupEveryPrimitiveAndNoBaseGivesAnEmptyGroup) {
    // buildGrid counts points, not quads: 4 x 3 points make 3 x 2 = 6 quads.
    group_test::buildGrid(input(), 4, 3);
    EXPECT_EQ(cooked(AttributeOwner::Primitive), (std::vector<int64_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(out().primitiveCount(), 6);
    set("groupbase", 0);
    // The group still has to exist here, because cooked() reports a missing one as a failure.
    EXPECT_EQ(cooked(AttributeOwner::Primitive), std::vector<int64_t>{});
}

TEST_F(GroupCreateTest, WithoutInputCooksAnEmptyGeometryWithAnEmptyGroup) {
    node.disconnect(0);
    EXPECT_EQ(cooked(AttributeOwner::Primitive), std::vector<int64_t>{});
    EXPECT_EQ(out().pointCount(), 0);
    set("grouptype", kEdgeClass);
    EXPECT_EQ(cookedEdges(), (std::vector<std::pair<int64_t, int64_t>>{}));
}

TEST_F(GroupCreateTest, GroupNamesAreCheckedBeforeAnythingElse) {
    group_test::buildGrid(input(), 2, 2);
    set("groupbounding", 1);
    set("boundtype", 2);
    // The bound type and this pattern are both unacceptable as well, so the message tells which
    // check came first. A valid name gets as far as the bound type error, which in turn comes
    // ahead of any complaint about the pattern.
    setString("basegroup", "@bad");
    const struct {
        const char* name;
        bool valid;
    } cases[] = {{"_a1", true}, {"", false}, {"1a", false}, {"a-b", false}};
    // A leading underscore is accepted; an empty name, a leading digit and a hyphen are not.
    for (const auto& c : cases) {
        setString("groupname", c.name);
        const std::string expected = c.valid ? "Only Bounding Box and Bounding Sphere are supported yet."
                                             : std::string("Invalid group name: \"") + c.name + "\".";
        EXPECT_EQ(failure(), expected) << c.name;
    }
}

TEST_F(GroupCreateTest, OutOfRangeMenusAreClamped) {
    group_test::buildGrid(input(), 3, 2);
    // Members 5 and 6 lie outside the new base, so they would survive a union. Their absence from
    // the result shows that mergeop -2 acts as 0, replace.
    group_test::addGroup(input(), AttributeOwner::Vertex, "group1", {5, 6});
    set("grouptype", 7);
    set("mergeop", -2);
    // Vertex number tokens name primitives: primitive 0 has vertices 0 to 3.
    setString("basegroup", "0");
    EXPECT_EQ(cooked(AttributeOwner::Vertex), (std::vector<int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(group(AttributeOwner::Primitive), nullptr);
}

TEST_F(GroupCreateTest, MergeModesOverExistingGroups) {
    // Every case merges the base "5 0 1" into g, which holds 7, 3, 1 in that order; h does not
    // exist. In the ordered union the existing order comes first and the base adds what is new: 7,
    // 3, 1, then 5 and 0, with 1 skipped as already present. Without the base the pattern is
    // ignored and g keeps its members. Intersecting with the missing h still creates a group, an
    // empty one.
    const struct {
        const char* label;
        int mode;
        bool base;
        bool orderedFlag;
        bool existingOrdered;
        const char* target;
        std::vector<int64_t> members;
        bool ordered;
        std::vector<int64_t> order;
    } cases[] = {
        {"replace", 0, true, false, true, "g", {0, 1, 5}, false, {}},
        {"union without base", 1, false, false, true, "g", {1, 3, 7}, false, {}},
        {"ordered union", 1, true, true, true, "g", {0, 1, 3, 5, 7}, true, {7, 3, 1, 5, 0}},
        {"unordered union", 1, true, false, false, "g", {0, 1, 3, 5, 7}, false, {}},
        {"intersect", 2, true, false, false, "g", {1}, false, {}},
        {"intersect ordered", 2, true, true, true, "g", {1}, true, {1}},
        {"intersect missing", 2, true, false, false, "h", {}, false, {}},
        {"subtract", 3, true, false, false, "g", {3, 7}, false, {}},
        {"subtract ordered", 3, true, true, true, "g", {3, 7}, true, {7, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The source is shared by all cases, so the grid and g are rebuilt from nothing each time.
        input().clear();
        group_test::buildGrid(input(), 3, 3);
        group_test::addGroup(input(), AttributeOwner::Point, "g", {7, 3, 1}, c.existingOrdered);
        set("grouptype", kPointClass);
        set("mergeop", c.mode);
        set("groupbase", c.base ? 1 : 0);
        set("ordered", c.orderedFlag ? 1 : 0);
        setString("groupname", c.target);
        setString("basegroup", "5 0 1");
        // members() lists by ascending index even for an ordered group, so the stored order needs
        // the separate comparison below.
        EXPECT_EQ(cooked(AttributeOwner::Point, c.target), c.members);
        const geo::ElementGroup* g = group(AttributeOwner::Point, c.target);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->ordered, c.ordered);
        if (c.ordered) {
            EXPECT_EQ(order(*g), c.order);
        }
    }
}

TEST_F(GroupCreateTest, GeometryFilterOtherThanAllOrPolygonEmptiesTheBase) {
    group_test::buildGrid(input(), 3, 3);
    set("geotype", 19);
    EXPECT_EQ(cooked(AttributeOwner::Primitive).size(), 4u);
    set("geotype", 9);
    EXPECT_EQ(cooked(AttributeOwner::Primitive), std::vector<int64_t>{});
    // Only the edges filter adds to an emptied base.
    set("groupedges", 1);
    set("unshared", 1);
    // In a 2 x 2 block of quads each one has two border edges, so the unshared test brings all
    // four back.
    EXPECT_EQ(cooked(AttributeOwner::Primitive), (std::vector<int64_t>{0, 1, 2, 3}));
}

TEST_F(GroupCreateTest, BoundingRegions) {
    group_test::buildGrid(input(), 5, 5);  // points (0..4, 0..4, 0)
    set("grouptype", kPointClass);
    set("groupbounding", 1);
    set("t", 2, 0);
    set("t", 2, 1);
    set("size", 2, 0);
    set("size", 2, 1);
    // Box of half size 1 around (2, 2): a 3 x 3 block.
    EXPECT_EQ(cooked(AttributeOwner::Point), (std::vector<int64_t>{6, 7, 8, 11, 12, 13, 16, 17, 18}));
    set("boundtype", 1);
    // The sphere has radius 1 and includes its surface: the four direct neighbours at distance 1
    // stay, while the block's corners at about 1.41 drop out.
    EXPECT_EQ(cooked(AttributeOwner::Point), (std::vector<int64_t>{7, 11, 12, 13, 17}));
    // An ellipsoid flat on z keeps the disc of the plane z = 0.
    set("size", 0, 2);
    EXPECT_EQ(cooked(AttributeOwner::Point), (std::vector<int64_t>{7, 11, 12, 13, 17}));
    set("t", 1e-7, 2);
    // The flat axis has a small tolerance: a centre 1e-7 off the plane keeps the disc, and 1e-3
    // below loses it.
    EXPECT_EQ(cooked(AttributeOwner::Point).size(), 5u);
    set("t", 1e-3, 2);
    EXPECT_EQ(cooked(AttributeOwner::Point), std::vector<int64_t>{});
    // A box of size 0 on x keeps the column x = 2.
    set("t", 0, 2);
    set("boundtype", 0);
    set("size", 0, 0);
    set("size", 10, 1);
    set("size", 1, 2);
    // The y extent is 2 - 5 to 2 + 5 and covers all rows; point indices in one column differ by 5.
    EXPECT_EQ(cooked(AttributeOwner::Point), (std::vector<int64_t>{2, 7, 12, 17, 22}));
    set("boundtype", 2);
    EXPECT_EQ(failure(), "Only Bounding Box and Bounding Sphere are supported yet.");
    set("groupbounding", 0);
    // The unsupported bound type matters only while groupbounding is on, so the same value now
    // cooks and every point stays.
    EXPECT_EQ(cooked(AttributeOwner::Point).size(), 25u);
}

TEST_F(GroupCreateTest, KeepFiltersIntersect) {
    group_test::buildGrid(input(), 20, 20);
    set("grouptype", kPointClass);
    set("grouprandom", 1);
    // Each filter first runs alone. Their intersection can match the combined cook exactly only if
    // a point's chance does not depend on which other filters are on.
    const std::vector<int64_t> random = cooked(AttributeOwner::Point);
    set("grouprandom", 0);
    set("groupbounding", 1);
    set("t", 5, 0);
    set("t", 5, 1);
    set("size", 8, 0);
    set("size", 8, 1);
    const std::vector<int64_t> box = cooked(AttributeOwner::Point);
    set("grouprandom", 1);
    std::vector<int64_t> both;
    // set_intersection needs both ranges ascending, which members() provides.
    std::set_intersection(random.begin(), random.end(), box.begin(), box.end(), std::back_inserter(both));
    EXPECT_EQ(cooked(AttributeOwner::Point), both);
    // These bounds keep the comparison from passing trivially. The box spans 1 to 9 on both axes,
    // 81 points, and the chance filter must remove some but not nearly all of them.
    EXPECT_GT(both.size(), 10u);
    EXPECT_LT(both.size(), box.size());
}

TEST_F(GroupCreateTest, FiltersKeepTheOrderOfAnOrderedBase) {
    group_test::buildGrid(input(), 3, 3);
    set("grouptype", kPointClass);
    set("ordered", 1);
    setString("basegroup", "5 1 0 8");
    set("groupbounding", 1);
    set("t", 0.5, 0);
    set("size", 1, 0);
    set("size", 10, 1);
    // The box covers x from 0 to 1. Points 5 and 8 are at x = 2 and drop out, which leaves 1
    // before 0 as in the pattern.
    EXPECT_EQ(cooked(AttributeOwner::Point), (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(order(*group(AttributeOwner::Point)), (std::vector<int64_t>{1, 0}));
    // The edges filter appends what it adds in index order.
    set("groupbounding", 0);
    set("groupedges", 1);
    set("unshared", 1);
    setString("basegroup", "4 7");
    // Called just to cook; the member list is the same for any order, so the next line looks at
    // the order itself.
    cooked(AttributeOwner::Point);
    // Point 4 is the grid's centre and 7 is on the border. The unshared test finds 7 again, but it
    // keeps its place from the base and is not added twice.
    EXPECT_EQ(order(*group(AttributeOwner::Point)), (std::vector<int64_t>{4, 7, 0, 1, 2, 3, 5, 6, 8}));
}

TEST_F(GroupCreateTest, BoundingPrimitivesWhollyOrPartly) {
    group_test::buildGrid(input(), 4, 2);  // quads over x 0-1, 1-2, 2-3
    set("groupbounding", 1);
    set("t", 1.25, 0);
    set("size", 2.5, 0);
    set("size", 5, 1);
    // The box spans x from 0 to 2.5, so quad 2, from 2 to 3, sticks out and counts only once
    // partial containment is allowed.
    EXPECT_EQ(cooked(AttributeOwner::Primitive), (std::vector<int64_t>{0, 1}));
    set("includenotwhollycontained", 1);
    EXPECT_EQ(cooked(AttributeOwner::Primitive), (std::vector<int64_t>{0, 1, 2}));
}

TEST_F(GroupCreateTest, KeepByNormals) {
    // Triangle 0 faces -Z (counter-clockwise from +Z), triangle 1 faces +Z,
    // point 6 belongs to no polygon (zero normal).
    normals_test::build(input(),
                        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 0, 0}, {3, 1, 0}, {4, 0, 0}, {9, 9, 9}},
                        {{{0, 1, 2}}, {{3, 4, 5}}});
    set("groupnormal", 1);
    EXPECT_EQ(cooked(AttributeOwner::Primitive), (std::vector<int64_t>{0, 1}));
    set("grouptype", kPointClass);
    EXPECT_EQ(cooked(AttributeOwner::Point).size(), 7u);  // spread 180 keeps the zero normal
    set("angle", 10);
    // With dir not yet set, the direction kept is +Z, so these are the points of triangle 1.
    EXPECT_EQ(cooked(AttributeOwner::Point), (std::vector<int64_t>{3, 4, 5}));
    set("oppositenormals", 1);
    // Normals within 10 degrees of the reversed direction now count too, which adds triangle 0.
    // Point 6 stays out, as a zero normal has no direction to compare.
    EXPECT_EQ(cooked(AttributeOwner::Point), (std::vector<int64_t>{0, 1, 2, 3, 4, 5}));
    set("dir", 0, 2);
    EXPECT_EQ(cooked(AttributeOwner::Point), std::vector<int64_t>{});
    set("grouptype", kPrimClass);
    set("dir", -1, 2);
    set("oppositenormals", 0);
    EXPECT_EQ(cooked(AttributeOwner::Primitive), std::vector<int64_t>{0});
}

TEST_F(GroupCreateTest, NonPlanarPolygons) {
    normals_test::build(input(),
                        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5f}, {0, 1, 0}, {5, 0, 3}, {6, 0, 0}, {5, 1, 7}},
                        {{{0, 1, 2, 3}}, {{4, 5, 6}}});
    set("groupnormal", 1);
    set("nonplanar", 1);
    // The quad's third corner is lifted by 0.5. The triangle is steep but three points always
    // share a plane, so it never qualifies.
    EXPECT_EQ(cooked(AttributeOwner::Primitive), std::vector<int64_t>{0});
    set("nonplanartol", 1);
    EXPECT_EQ(cooked(AttributeOwner::Primitive), std::vector<int64_t>{});
}

TEST_F(GroupCreateTest, EdgeAnglesOnAFold) {
    buildFold();
    set("grouptype", kEdgeClass);
    set("groupbase", 0);
    set("groupedges", 1);
    using Edges = std::vector<std::pair<int64_t, int64_t>>;
    set("dominedgeangle", 1);
    set("minedgeangle", 30);
    // The fold of 90 degrees passes the minimum of 30. The outer edges belong to one triangle each
    // and have no angle to test.
    EXPECT_EQ(cookedEdges(), (Edges{{1, 2}}));
    set("minedgeangle", 100);
    set("domaxedgeangle", 1);
    set("maxedgeangle", 80);
    // The fold is neither at least 100 nor at most 80, so neither limit picks it.
    EXPECT_EQ(cookedEdges(), Edges{});
    set("maxedgeangle", 95);
    // The limits are alternatives, not a range: 90 is within the maximum of 95, and that suffices
    // although the minimum of 100 still rejects it.
    EXPECT_EQ(cookedEdges(), (Edges{{1, 2}}));
    set("unshared", 1);
    // The unshared test adds its edges to those found by angle, so the edge tests unite where the
    // keep filters intersect.
    EXPECT_EQ(cookedEdges(), (Edges{{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 3}}));
    // Primitives qualify through their edges.
    set("grouptype", kPrimClass);
    set("unshared", 0);
    EXPECT_EQ(cooked(AttributeOwner::Primitive), (std::vector<int64_t>{0, 1}));
}

TEST_F(GroupCreateTest, EdgeLengths) {
    // A 3-4-5 triangle: edge {0, 1} has length 3, {0, 2} has 4 and {1, 2} has 5. Both limits below
    // equal an edge's length, which shows that they are inclusive.
    normals_test::build(input(), {{0, 0, 0}, {3, 0, 0}, {0, 4, 0}}, {{{0, 1, 2}}});
    set("grouptype", kEdgeClass);
    set("groupbase", 0);
    set("groupedges", 1);
    set("dominedgelen", 1);
    set("minedgelen", 4);
    using Edges = std::vector<std::pair<int64_t, int64_t>>;
    EXPECT_EQ(cookedEdges(), (Edges{{0, 2}, {1, 2}}));
    set("dominedgelen", 0);
    set("domaxedgelen", 1);
    set("maxedgelen", 3);
    EXPECT_EQ(cookedEdges(), (Edges{{0, 1}}));
}

TEST_F(GroupCreateTest, UnsharedEdgesAndEdgeDepthOfPoints) {
    group_test::buildGrid(input(), 4, 4);
    set("grouptype", kPointClass);
    set("groupbase", 0);
    set("groupedges", 1);
    set("unshared", 1);
    // All points of the 4 x 4 grid except the inner 5, 6, 9 and 10.
    EXPECT_EQ(cooked(AttributeOwner::Point), (std::vector<int64_t>{0, 1, 2, 3, 4, 7, 8, 11, 12, 13, 14, 15}));
    set("unshared", 0);
    set("dodepth", 1);
    set("edgestep", 2);
    // With edgeptgrp untouched the walk starts at point 0. Steps follow edges, not diagonals, so
    // point 5 at (1, 1) is two steps away and 6 at (2, 1) is three.
    EXPECT_EQ(cooked(AttributeOwner::Point), (std::vector<int64_t>{0, 1, 2, 4, 5, 8}));
    set("edgestep", 0);
    EXPECT_EQ(cooked(AttributeOwner::Point), std::vector<int64_t>{0});
    setString("edgeptgrp", "@x");
    // rfind with position 0 finds the text at the very start or not at all, so this compares the
    // prefix and leaves the rest of the message open.
    EXPECT_EQ(failure().rfind("Unsupported group pattern: ", 0), 0u);
}

TEST_F(GroupCreateTest, RandomChanceIsStablePerSeedAndKey) {
    group_test::buildGrid(input(), 20, 20);
    set("grouptype", kPointClass);
    set("grouprandom", 1);
    const std::vector<int64_t> first = cooked(AttributeOwner::Point);
    // Wide bounds around the 200 expected from 400 points at 50 percent, so that a different but
    // fair random function would still pass.
    EXPECT_GT(first.size(), 120u);
    EXPECT_LT(first.size(), 280u);
    EXPECT_EQ(cooked(AttributeOwner::Point), first);
    set("globalseed", 2);
    EXPECT_NE(cooked(AttributeOwner::Point), first);
    set("percent", 100);
    EXPECT_EQ(cooked(AttributeOwner::Point).size(), 400u);
    set("percent", 0);
    EXPECT_EQ(cooked(AttributeOwner::Point).size(), 0u);

    // An "id" of value i keys on the double's bits, not on the index.
    set("percent", 50);
    set("globalseed", 1);
    geo::Attribute* id = input().addAttribute(AttributeOwner::Point, "id", geo::Storage::Int, 1, 0, nullptr);
    for (int64_t i = 0; i < 400; ++i) {
        id->setFromDouble(i, 0, static_cast<double>(i));
    }
    set("useseedattrib", 1);
    EXPECT_NE(cooked(AttributeOwner::Point), first);
    setString("seedattrib", "nosuch");
    // A seed attribute that doesn't exist falls back to the index. Equality with the first cook
    // also shows that percent 50 and seed 1 are the defaults.
    EXPECT_EQ(cooked(AttributeOwner::Point), first);
}

TEST_F(GroupCreateTest, EdgeClassThroughFiltersAndModes) {
    group_test::buildGrid(input(), 3, 2);  // points 0-2 bottom row, 3-5 top row
    set("grouptype", kEdgeClass);
    using Edges = std::vector<std::pair<int64_t, int64_t>>;
    const Edges all{{0, 1}, {0, 3}, {1, 2}, {1, 4}, {2, 5}, {3, 4}, {4, 5}};
    EXPECT_EQ(cookedEdges(), all);
    setString("basegroup", "p0-1-2");
    EXPECT_EQ(cookedEdges(), (Edges{{0, 1}, {1, 2}}));
    // Bounding keeps the selected edges inside x <= 1.
    set("groupbounding", 1);
    set("t", 0.5, 0);
    set("size", 1, 0);
    set("size", 9, 1);
    // An edge needs both ends in the box: point 2 lies at x = 2, so {1, 2} goes.
    EXPECT_EQ(cookedEdges(), (Edges{{0, 1}}));
    set("groupbase", 0);
    // With the base off, the keep filter starts from all edges rather than from none, so edges
    // outside the pattern appear as well.
    EXPECT_EQ(cookedEdges(), (Edges{{0, 1}, {0, 3}, {1, 4}, {3, 4}}));
    set("groupbounding", 0);
    // Normals: every point normal faces -Z.
    set("groupnormal", 1);
    set("angle", 10);
    EXPECT_EQ(cookedEdges(), Edges{});
    set("dir", -1, 2);
    EXPECT_EQ(cookedEdges(), all);
    set("groupnormal", 0);
    // Random keeps a stable part of the edges.
    set("grouprandom", 1);
    const Edges random = cookedEdges();
    EXPECT_LT(random.size(), all.size());
    EXPECT_EQ(cookedEdges(), random);
    set("grouprandom", 0);

    // Modes against an existing edge group {0, 1}, {1, 4}.
    set("groupbase", 1);
    setString("basegroup", "p0-1-2");
    const struct {
        int mode;
        Edges expected;
    } modes[] = {{0, {{0, 1}, {1, 2}}}, {1, {{0, 1}, {1, 2}, {1, 4}}}, {2, {{0, 1}}}, {3, {{1, 4}}}};
    for (const auto& m : modes) {
        // The input keeps its group between rounds, so it is created once and refilled. The pair
        // (4, 1) is reported by cookedEdges as {1, 4}.
        geo::EdgeGroup* existing = input().edgeGroups.find("group1");
        if (!existing) {
            existing = input().edgeGroups.create("group1", false);
        }
        existing->clear();
        existing->add(0, 1);
        existing->add(4, 1);
        set("mergeop", m.mode);
        EXPECT_EQ(cookedEdges(), m.expected) << "mode " << m.mode;
    }
}

TEST_F(GroupCreateTest, PatternFailureLeavesThePlainCopy) {
    group_test::buildGrid(input(), 2, 2);
    setString("basegroup", "@P.x>0");
    EXPECT_EQ(failure().rfind("Unsupported group pattern: ", 0), 0u);
    // The output can still be read after the failure and holds no half-made group.
    EXPECT_EQ(group(AttributeOwner::Primitive), nullptr);
}

TEST_F(GroupCreateTest, InternalGroupOfTheNameFailsAsAnInvalidName) {
    group_test::buildGrid(input(), 2, 2);
    // The last argument marks the group as internal. The name itself is well formed and cooks in
    // other tests, so the error comes from the clash alone.
    input().addGroup(AttributeOwner::Primitive, "group1", false, true);
    EXPECT_EQ(failure(), "Invalid group name: \"group1\".");
}

// The tables of 130 x 130 quads look at the session's stop along their
// loops and between the filters; a stop at any of those looks fails the cook.
TEST_F(GroupCreateTest, TheSessionsStopEndsTheCook) {
    group_test::buildGrid(input(), 131, 131);
    set("grouptype", kPointClass);
    set("groupbase", 0);
    set("groupedges", 1);
    set("unshared", 1);
    for (const int64_t polls : {0, 1, 4}) {
        // A fresh counter for each round, so that the stop falls at a different look each time.
        const test::StopAfterPolls asked(polls);
        StopLookup lookup(asked.stop());
        node.setNodeLookup(&lookup);
        EXPECT_EQ(failure(), kCookInterrupted) << polls;
    }
    // The node still holds the address of the last round's lookup, which is gone by now; it must
    // be cleared before the next cook.
    node.setNodeLookup(nullptr);
    // A cook after the interrupted ones gives the full result: a border of 131 points a side has 4
    // * 130 points.
    EXPECT_EQ(cooked(AttributeOwner::Point).size(), 4u * 130);
}

TEST_F(GroupCreateTest, ReleaseReturnsTheScratchMemory) {
    group_test::buildGrid(input(), 30, 30);
    set("groupedges", 1);
    set("groupnormal", 1);
    set("grouprandom", 1);
    // Two cooks first let lasting allocations settle, so that the baseline below contains no
    // first-time growth.
    cook();
    cook();
    const uint64_t live = MemoryTracker::liveBytes();
    // Calls the node directly because the fixture's cook() would release the buffers before they
    // could be measured.
    ASSERT_NO_THROW(node.cook());
    EXPECT_GT(MemoryTracker::liveBytes(), live);
    node.releaseCookBuffers();
    EXPECT_EQ(MemoryTracker::liveBytes(), live);
}

}  // namespace
}  // namespace zv
