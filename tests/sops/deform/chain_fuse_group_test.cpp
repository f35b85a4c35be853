/*
 * Runs a GroupCreate node through InternalNode, which lets an owner set up and cook a node it
 * holds privately, and checks one cook that succeeds and one that fails. Each test builds a small
 * mesh, hands it over as input 0, sets parameters, cooks, and then reads the output or the error
 * text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/strings_table.h"
#include "geo/deform/chain_test_geometry.h"
#include "sops/groups/group_create.h"
#include "sops/internal_node.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

// The fuse group of a chain: a private GroupCreate outside any network marks
// the points on unshared edges.
TEST(ChainFuseGroupTest, PrivateGroupCreateMarksUnsharedEdgePoints) {
    StringsTable strings;
    geo::Detail grid(&strings);
    std::vector<std::vector<int64_t>> quads;
    for (int64_t r = 0; r < 3; ++r) {
        for (int64_t c = 0; c < 3; ++c) {
            // Points are numbered row by row, four to a row: the quad at r = 1, c = 2 gets 6, 7,
            // 11 and 10.
            quads.push_back({r * 4 + c, r * 4 + c + 1, (r + 1) * 4 + c + 1, (r + 1) * 4 + c});
        }
    }
    chain_test::buildPolygons(grid, 16, quads);
    InternalNode<GroupCreate> inner(3, &strings, 1);
    EXPECT_EQ(inner.node.parentId(), -1);
    inner.setInput(0, grid);
    ASSERT_TRUE(inner.setString("groupname", 0, "__fuse_group"));
    ASSERT_TRUE(inner.setInt("grouptype", 0, 1));
    ASSERT_TRUE(inner.setInt("groupbase", 0, 0));
    ASSERT_TRUE(inner.setInt("groupedges", 0, 1));
    ASSERT_TRUE(inner.setInt("unshared", 0, 1));
    TrackedString text;
    ASSERT_TRUE(inner.cook(text)) << text;
    ASSERT_NE(inner.output(), nullptr);
    const auto members = sop_test::groupMembers(*inner.output(), geo::AttributeOwner::Point, "__fuse_group");
    ASSERT_TRUE(members.has_value());
    // The inner points 5, 6, 9 and 10 are left out, because every edge that meets them belongs to
    // two quads.
    EXPECT_EQ(*members, (std::vector<int64_t>{0, 1, 2, 3, 4, 7, 8, 11, 12, 13, 14, 15}));
    EXPECT_EQ(inner.output()->primitiveCount(), 9);
}

TEST(ChainFuseGroupTest, PrivateGroupCreateFailureReachesTheOwner) {
    StringsTable strings;
    geo::Detail grid(&strings);
    chain_test::buildPolygons(grid, 3, {{0, 1, 2}});
    InternalNode<GroupCreate> inner(3, &strings, 1);
    inner.setInput(0, grid);
    ASSERT_TRUE(inner.setString("groupname", 0, "9bad"));
    TrackedString text;
    // The name starts with a digit, so the cook must return false and leave its message in the
    // caller's string.
    EXPECT_FALSE(inner.cook(text));
    EXPECT_EQ(text, "Invalid group name: \"9bad\".");
}

}  // namespace
}  // namespace zv
