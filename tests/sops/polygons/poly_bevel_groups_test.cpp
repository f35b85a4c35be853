/*
 * Cooks a bevel of a cube or a small grid and checks which polygons, points and edges land in the
 * groups the node writes. The fixture connects a source to the bevel; a test edits the source
 * geometry or the parameters, cooks, and compares the group members read from the output with
 * expected lists. Expected edge groups are derived from the cooked polygons, while primitive and
 * point groups rely on the order in which the bevel numbers its output. A lookup yields no value
 * for a group that does not exist, which the tests keep apart from a group that exists but is
 * empty.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/strings_table.h"
#include "sops/polygons/poly_bevel.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using sop_test::cookFailure;
using sop_test::setParm;
using sop_test::setText;
using Edges = std::vector<std::pair<int64_t, int64_t>>;

// Every edge of the unit cube bevelled round at offset 0.1. With one division
// the output is the 6 shrunken faces, then 12 edge quads, then 8 corner
// triangles; the 24 points are the offset points.
class PolyBevelGroupsTest : public testing::Test {
protected:
    PolyBevelGroupsTest() {
        sop_test::setUnitCube(*source.output());
        bevel.connect(0, &source, 0);
        setParm(bevel, "offset", 0, 0.1);
    }

    // A failed cook is reported without ending the test, since an ASSERT cannot be used in a
    // function that returns a value. The reference leads into the node's own output, so whatever
    // is needed from it should be taken before the next cook.
    const geo::Detail& cook() {
        EXPECT_EQ(cookFailure(bevel), "no failure");
        return *bevel.outputGeo(0);
    }

    // Walks each polygon's points, with the modulo adding the closing edge. Each edge is stored
    // with its lower point first, so an edge shared by two polygons enters the set once, and the
    // result comes out sorted. A triangle 5, 2, 9 gives (2,5), (2,9), (5,9).
    static Edges polygonEdges(const geo::Detail& d, const std::vector<int64_t>& prims) {
        std::set<std::pair<int64_t, int64_t>> edges;
        for (const int64_t prim : prims) {
            const std::vector<int64_t> points = sop_test::primPoints(d, prim);
            for (size_t k = 0; k < points.size(); ++k) {
                const int64_t a = points[k];
                const int64_t b = points[(k + 1) % points.size()];
                edges.insert({std::min(a, b), std::max(a, b)});
            }
        }
        return {edges.begin(), edges.end()};
    }

    // The end is exclusive: range(6, 18) holds the twelve numbers 6 to 17.
    static std::vector<int64_t> range(int64_t first, int64_t last) {
        std::vector<int64_t> v;
        for (int64_t i = first; i < last; ++i) {
            v.push_back(i);
        }
        return v;
    }

    // Declared first because the source and the bevel take its address when they are built;
    // destruction runs the other way round.
    StringsTable strings;
    sop_test::SourceSop source{&strings};
    PolyBevel bevel{1, TrackedString("polybevel1"), &strings, 0};
};

TEST_F(PolyBevelGroupsTest, EachToggleMakesItsGroupOfWhatTheBevelMade) {
    const geo::Detail& d = cook();
    ASSERT_EQ(d.primitiveCount(), 26);
    ASSERT_EQ(d.pointCount(), 24);
    // The three ranges follow the output order and together cover 6 + 12 + 8 = 26 primitives, so
    // the counts are asserted before them.
    const std::vector<int64_t> faces = range(0, 6);
    const std::vector<int64_t> strips = range(6, 18);
    const std::vector<int64_t> corners = range(18, 26);
    for (const int64_t prim : strips) {
        EXPECT_EQ(sop_test::primPoints(d, prim).size(), 4u) << prim;
    }
    for (const int64_t prim : corners) {
        EXPECT_EQ(sop_test::primPoints(d, prim).size(), 3u) << prim;
    }
    struct Case {
        const char* toggle;
        const char* group;
        AttributeOwner owner;  // Detail: an edge group
        std::vector<int64_t> members;
        Edges edges;
    };
    // The edge lists are computed here, from the first cook, before the loop cooks again. The
    // merged points case expects an empty group rather than none: with one division the toggle
    // still creates it.
    const Case cases[] = {
        {"useptfilletgroup", "pointfilletpolys", AttributeOwner::Primitive, corners, {}},
        {"useedgefilletgroup", "edgefilletpolys", AttributeOwner::Primitive, strips, {}},
        {"useptfilletedges", "pointfilletedges", AttributeOwner::Detail, {}, polygonEdges(d, corners)},
        {"useoffsetedges", "offsetedges", AttributeOwner::Detail, {}, polygonEdges(d, faces)},
        {"useoffsetpoints", "offsetpoints", AttributeOwner::Point, range(0, 24), {}},
        {"usemergedpoints", "mergedpoints", AttributeOwner::Point, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toggle);
        setParm(bevel, c.toggle, 0, 1);
        const geo::Detail& out = cook();
        if (c.owner == AttributeOwner::Detail) {
            EXPECT_EQ(sop_test::edgeGroupEdges(out, c.group), std::optional<Edges>(c.edges));
            // Neither list has shared edges to drop: 8 triangles of 3 edges and 6 quads of 4 edges
            // both come to 24.
            EXPECT_EQ(c.edges.size(), 24u);
        } else {
            EXPECT_EQ(sop_test::groupMembers(out, c.owner, c.group), std::optional(c.members));
        }
        // Switching the toggle off must remove the group altogether, whichever kind it is, and
        // leaves the next case with a single toggle on.
        setParm(bevel, c.toggle, 0, 0);
        EXPECT_FALSE(sop_test::groupMembers(cook(), c.owner, c.group).has_value());
        EXPECT_FALSE(sop_test::edgeGroupEdges(cook(), c.group).has_value());
    }
}

// With two divisions every cube point stays as the merged middle point of
// its corner, numbered first.
TEST_F(PolyBevelGroupsTest, MergedPointsAreTheCornersMiddlePoints) {
    setParm(bevel, "divisions", 0, 2);
    setParm(bevel, "usemergedpoints", 0, 1);
    EXPECT_EQ(sop_test::groupMembers(cook(), AttributeOwner::Point, "mergedpoints"),
              std::optional(range(0, 8)));
    // With three divisions the cube points are no longer in the group, but the group itself is
    // still made.
    setParm(bevel, "divisions", 0, 3);
    EXPECT_EQ(sop_test::groupMembers(cook(), AttributeOwner::Point, "mergedpoints"),
              std::optional(std::vector<int64_t>{}));
}

TEST_F(PolyBevelGroupsTest, SharedPatchEdgesAreListedOnce) {
    // Four divisions split each corner into several patch polygons, which is why more than 8 are
    // expected. Neighbouring patches then share edges, and the exact comparison with the sorted
    // set would fail on a repeated pair.
    setParm(bevel, "divisions", 0, 4);
    setParm(bevel, "useptfilletgroup", 0, 1);
    setParm(bevel, "useptfilletedges", 0, 1);
    const geo::Detail& d = cook();
    const auto patches = sop_test::groupMembers(d, AttributeOwner::Primitive, "pointfilletpolys");
    ASSERT_TRUE(patches.has_value());
    EXPECT_GT(patches->size(), 8u);
    const auto edges = sop_test::edgeGroupEdges(d, "pointfilletedges");
    ASSERT_TRUE(edges.has_value());
    EXPECT_EQ(*edges, polygonEdges(d, *patches));
}

TEST_F(PolyBevelGroupsTest, AnOutputGroupReplacesATransferredOneOfItsName) {
    // Both input groups carry the default name of an output group and hold only element 0, so a
    // merge of old and new members would show up as extra entries.
    geo::Detail& in = *source.output();
    in.addGroup(AttributeOwner::Primitive, "pointfilletpolys", false, false)->add(0);
    in.addGroup(AttributeOwner::Point, "offsetpoints", false, false)->add(0);
    setParm(bevel, "useptfilletgroup", 0, 1);
    EXPECT_EQ(sop_test::groupMembers(cook(), AttributeOwner::Primitive, "pointfilletpolys"),
              std::optional(range(18, 26)));
    // An invalid name makes no group and leaves the transferred one alone.
    const std::optional<std::vector<int64_t>> transferred =
        sop_test::groupMembers(cook(), AttributeOwner::Point, "offsetpoints");
    ASSERT_TRUE(transferred.has_value());
    // An offset point group would hold all 24 points, so a smaller size proves that this is the
    // transferred group.
    EXPECT_LT(transferred->size(), 24u);
    setParm(bevel, "useoffsetpoints", 0, 1);
    // A leading digit, a space and an empty name are all refused.
    for (const char* name : {"1points", "two words", ""}) {
        setText(bevel, "offsetpoints", name);
        const geo::Detail& d = cook();
        EXPECT_EQ(sop_test::groupMembers(d, AttributeOwner::Point, "offsetpoints"), transferred) << name;
        // One live point group means that nothing was created under another name either.
        EXPECT_EQ(d.groupTables[static_cast<size_t>(AttributeOwner::Point)].live.size(), 1u) << name;
    }
}

TEST_F(PolyBevelGroupsTest, APointBevelMakesNoEdgeFilletGroup) {
    setParm(bevel, "grouptype", 0, 1);
    setParm(bevel, "useedgefilletgroup", 0, 1);
    setParm(bevel, "useptfilletgroup", 0, 1);
    const geo::Detail& d = cook();
    EXPECT_FALSE(sop_test::groupMembers(d, AttributeOwner::Primitive, "edgefilletpolys").has_value());
    const auto patches = sop_test::groupMembers(d, AttributeOwner::Primitive, "pointfilletpolys");
    ASSERT_TRUE(patches.has_value());
    // One patch for each of the cube's 8 corners.
    EXPECT_EQ(patches->size(), 8u);
}

// The centre point of a 2 x 2 grid bevelled: the other points keep their
// order at the front of the output.
TEST_F(PolyBevelGroupsTest, InputEdgeGroupsKeepOnlyEdgesBetweenUnmovedPoints) {
    // The grid replaces the cube that the fixture put into the source.
    geo::Detail& in = *source.output();
    sop_test::setQuadGrid(in, 2, 2);
    geo::EdgeGroup* seam = in.edgeGroups.create("seam", false);
    // Edges 1-4 and 4-3 touch the bevelled point 4 and must go. Edge 0-1 keeps its numbers, while
    // 7-8 becomes 6-7 because the points after 4 move down by one.
    for (const auto& [a, b] : Edges{{0, 1}, {1, 4}, {4, 3}, {7, 8}}) {
        seam->add(a, b);
    }
    // The group's edge 0-1 would survive the bevel, so its absence from the output comes from the
    // name, which begins with a digit.
    in.edgeGroups.create("1seam", false)->add(0, 1);
    setParm(bevel, "grouptype", 0, 1);
    setText(bevel, "group", "4");
    const geo::Detail& d = cook();
    EXPECT_EQ(sop_test::edgeGroupEdges(d, "seam"), std::optional(Edges{{0, 1}, {6, 7}}));
    EXPECT_FALSE(sop_test::edgeGroupEdges(d, "1seam").has_value());
    EXPECT_EQ(d.edgeGroups.live.size(), 1u);
    setParm(bevel, "useoffsetedges", 0, 1);
    setText(bevel, "offsetedges", "seam");
    // A point bevel has no bevelled edges: the output group replaces the
    // transferred one empty.
    EXPECT_EQ(sop_test::edgeGroupEdges(cook(), "seam"), std::optional(Edges{}));
}

}  // namespace
}  // namespace zv
