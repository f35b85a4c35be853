/*
 * Runs GroupCreate on one fixed bumpy mesh with several parm sets and checks each result against a
 * stored 64-bit digest. buildInput makes the mesh, the table pairs parms with digests, and
 * expectDigests takes both. The digests belong to this exact mesh, so changing a coordinate or the
 * quad layout in buildInput can invalidate them even when the node is unchanged.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/strings_table.h"
#include "sops/groups/group_create.h"
#include "sops/sop_digest_table.h"

namespace zv {
namespace {

using sop_test::DigestCase;

// A 12 x 9 grid of quads bumped along z, without four quads in its middle
// row, so that it has inner unshared edges too.
void buildInput(geo::Detail& d) {
    std::vector<std::array<double, 3>> points;
    std::vector<std::vector<int64_t>> quads;
    for (int j = 0; j < 10; ++j) {
        for (int i = 0; i < 13; ++i) {
            // The phase i + 13 * j is the point's own index, so the bump runs on from one row into
            // the next instead of repeating.
            points.push_back(
                {static_cast<double>(i), static_cast<double>(j), 0.3 * std::sin(0.7 * (i + 13 * j))});
        }
    }
    for (int j = 0; j < 9; ++j) {
        for (int i = 0; i < 12; ++i) {
            if (j == 4 && i >= 4 && i < 8) {
                continue;
            }
            // Points lie in rows of 13, so a is the quad's lowest corner index: i = 1, j = 2 gives
            // 27, and the corners go round as 27, 28, 41, 40.
            const int64_t a = j * 13 + i;
            quads.push_back({a, a + 1, a + 14, a + 13});
        }
    }
    sop_test::setPolylines(d, points, quads, true);
}

TEST(GroupCreateDigest, OutputsStayBitForBit) {
    // Each parm entry is a name, a component and a value, so the two size entries set x and y of
    // one box.
    const std::vector<DigestCase> cases = {
        {"unshared edges as points",
         {{"grouptype", 0, 1}, {"groupbase", 0, 0}, {"groupedges", 0, 1}, {"unshared", 0, 1}},
         0xe21c8c31d9c5363b},
        {"points by edge depth",
         {{"grouptype", 0, 1},
          {"groupbase", 0, 0},
          {"groupedges", 0, 1},
          {"dodepth", 0, 1},
          {"edgestep", 0, 2}},
         0xd393287bc21a4171},
        {"primitives by edge angle and normal",
         {{"groupbase", 0, 0},
          {"groupedges", 0, 1},
          {"dominedgeangle", 0, 1},
          {"minedgeangle", 0, 20},
          {"groupnormal", 0, 1},
          {"angle", 0, 40}},
         0xc33276867139d270},
        {"edges in a box, by chance",
         {{"grouptype", 0, 2},
          {"groupbounding", 0, 1},
          {"size", 0, 6},
          {"size", 1, 6},
          {"t", 0, 5},
          {"t", 1, 4},
          {"grouprandom", 0, 1},
          {"percent", 0, 40}},
         0x981a60f4901ae9f8},
        {"points by normal",
         {{"grouptype", 0, 1}, {"groupnormal", 0, 1}, {"angle", 0, 30}},
         0x9bbc31c6fce6476b},
    };
    sop_test::expectDigests<GroupCreate>(cases, buildInput, 3, "groupcreate1");
}

}  // namespace
}  // namespace zv
