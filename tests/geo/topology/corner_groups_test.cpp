/*
 * Checks two ways of grouping primitive corners by the point they use: groupCornersByPoint, which
 * hands its result to a sink, and groupCornersByPointInPlace, which leaves it in the scratch's
 * bucketed list. Both get the same mesh and the same filter and must give equal start offsets and
 * corners. The order is then checked on the sink's result, which also covers the other once the
 * two are equal.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/memory_tracker.h"
#include "geo/topology/corner_groups.h"

namespace zv::geo::topology {
namespace {

// Primitives of 1 to 6 corners over scattered points, every seventh left
// out, enough of them for several blocks and buckets.
struct Mesh {
    explicit Mesh(int64_t points) : points(points) {
        uint32_t seed = 99;
        int64_t v = 0;
        for (int64_t prim = 0; prim < 9000; ++prim) {
            // Six primitives in a row have 1 + 2 + ... + 6 = 21 corners, so 9000 of them make
            // 31500.
            const auto n = static_cast<int32_t>(1 + prim % 6);
            prims.push_back({v, n, true});
            for (int32_t i = 0; i < n; ++i, ++v) {
                seed = seed * 1664525u + 1013904223u;
                // The low bits of this kind of generator repeat after short periods, so they are
                // dropped before the remainder is taken.
                links.push_back(static_cast<int64_t>(seed >> 8) % points);
            }
        }
    }
    static bool keep(int64_t prim) { return prim % 7 != 3; }

    int64_t points;
    std::vector<PrimitiveInfo> prims;
    std::vector<int64_t> links;
};

TEST(CornerGroups, InPlaceGroupingMatchesTheSink) {
    // One point puts all kept corners into a single group; 40000 points outnumber the 31500
    // corners, so many groups are empty.
    for (const int64_t points : {int64_t{1}, int64_t{700}, int64_t{5000}, int64_t{40000}}) {
        const Mesh mesh(points);
        struct Sink {
            std::vector<PointCorner>& out;
            bool keep(int64_t prim, const PrimitiveInfo&) const { return Mesh::keep(prim); }
            void resize(int64_t total) { out.resize(static_cast<std::size_t>(total)); }
            // Writes by index without growing the list, so resize() has to come first.
            void place(int64_t slot, const PointCorner& c) { out[static_cast<std::size_t>(slot)] = c; }
        };
        std::vector<PointCorner> placed;
        Sink sink{placed};
        CornerGroupScratch scratch;
        std::vector<int32_t> starts(static_cast<std::size_t>(points + 1));
        groupCornersByPoint(points, mesh.prims.data(), static_cast<int64_t>(mesh.prims.size()),
                            mesh.links.data(), scratch, starts.data(), sink);

        CornerGroupScratch inPlace;
        std::vector<int32_t> inPlaceStarts(static_cast<std::size_t>(points + 1));
        groupCornersByPointInPlace(points, mesh.prims.data(), static_cast<int64_t>(mesh.prims.size()),
                                   mesh.links.data(), inPlace, inPlaceStarts.data(),
                                   [](int64_t prim, const PrimitiveInfo&) { return Mesh::keep(prim); });
        EXPECT_EQ(inPlaceStarts, starts) << points << " points";
        ASSERT_EQ(inPlace.bucketed.size(), placed.size()) << points << " points";
        for (std::size_t k = 0; k < placed.size(); ++k) {
            EXPECT_EQ(inPlace.bucketed[k].vertex, placed[k].vertex) << points << " points, slot " << k;
            EXPECT_EQ(inPlace.bucketed[k].prim, placed[k].prim) << points << " points, slot " << k;
        }
        // Every point's corners in primitive order, then vertex order.
        for (int64_t p = 0; p < points; ++p) {
            for (int32_t k = starts[p]; k < starts[p + 1]; ++k) {
                EXPECT_EQ(mesh.links[static_cast<std::size_t>(placed[k].vertex)], p);
                if (k > starts[p]) {
                    // Vertex numbers rise from primitive to primitive in this mesh, so this one
                    // comparison covers both orders and also rules out duplicates.
                    EXPECT_LT(placed[k - 1].vertex, placed[k].vertex);
                }
            }
        }
    }
}

}  // namespace
}  // namespace zv::geo::topology
