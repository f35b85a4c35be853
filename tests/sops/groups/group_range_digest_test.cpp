/*
 * Cooks a GroupRange on one fixed mesh under several parameter sets and compares each result with
 * a stored digest. buildTwoPieces makes the mesh, and expectDigests takes it along with the cases,
 * so changing the mesh or its numbering invalidates the stored values.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/strings_table.h"
#include "sops/groups/group_range.h"
#include "sops/sop_digest_table.h"

namespace zv {
namespace {

using sop_test::DigestCase;

// Two grids of quads, 6 x 4 and 3 x 3, side by side: two connected pieces.
void buildTwoPieces(geo::Detail& d) {
    std::vector<std::array<double, 3>> points;
    std::vector<std::vector<int64_t>> quads;
    for (const int piece : {0, 1}) {
        // Offsets the second grid's point numbers past the 7 x 5 = 35 points of the first, so the
        // pieces share no point.
        const int64_t base = static_cast<int64_t>(points.size());
        const int nx = piece == 0 ? 6 : 3;
        const int ny = piece == 0 ? 4 : 3;
        for (int j = 0; j <= ny; ++j) {
            for (int i = 0; i <= nx; ++i) {
                points.push_back({i + 8.0 * piece, static_cast<double>(j), 0});
            }
        }
        for (int j = 0; j < ny; ++j) {
            for (int i = 0; i < nx; ++i) {
                const int64_t a = base + j * (nx + 1) + i;
                quads.push_back({a, a + 1, a + nx + 2, a + nx + 1});
            }
        }
    }
    sop_test::setPolylines(d, points, quads, true);
}

TEST(GroupRangeDigest, OutputsStayBitForBit) {
    // The second piece starts at point 35, not a multiple of 3, so an every-third count that
    // failed to restart there would pick other points.
    const std::vector<DigestCase> cases = {
        {"every third point of each piece",
         {{"grouptype1", 0, 0}, {"connectedgeo1", 0, 1}, {"selectamount1", 0, 1}, {"selecttotal1", 0, 3}},
         0x29d57947c2855a22},
        {"the first five primitives of each piece",
         {{"connectedgeo1", 0, 1}, {"method1", 0, 2}, {"length1", 0, 5}},
         0x1044f4b9bbbc14b3},
        {"a partition of the vertices, inverted",
         {{"grouptype1", 0, 2},
          {"method1", 0, 3},
          {"partition1", 0, 1},
          {"numpartition1", 0, 3},
          {"invert1", 0, 1}},
         0xaa5fed75821742cb},
    };
    sop_test::expectDigests<GroupRange>(cases, buildTwoPieces, 3, "grouprange1");
}

}  // namespace
}  // namespace zv
