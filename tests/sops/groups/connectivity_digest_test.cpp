/*
 * Pins the output of the Connectivity node for one fixed input under several parameter sets.
 * buildIslands makes geometry that each mode can split differently: by the gap between two grids,
 * by a primitive group, by an edge group or by a jump in "uv". The cases list the parameters to
 * set and the digest expected from the cook, so a change to the input geometry also invalidates
 * the digests.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/strings_table.h"
#include "sops/groups/connectivity.h"
#include "sops/sop_digest_table.h"

namespace zv {
namespace {

using sop_test::DigestCase;

// Two islands of quads (a 5 x 4 and a 3 x 4 grid side by side), a vertex
// "uv" that splits the first island along a seam, a primitive group "seam"
// of its middle column and an edge group "cut" across the second island.
void buildIslands(geo::Detail& d) {
    std::vector<std::array<double, 3>> points;
    std::vector<std::vector<int64_t>> quads;
    for (const int island : {0, 1}) {
        const int64_t base = static_cast<int64_t>(points.size());
        const int nx = island == 0 ? 5 : 3;
        for (int j = 0; j <= 4; ++j) {
            for (int i = 0; i <= nx; ++i) {
                points.push_back({i + 7.0 * island, static_cast<double>(j), 0.2 * std::sin(i + 3.0 * j)});
            }
        }
        for (int j = 0; j < 4; ++j) {
            for (int i = 0; i < nx; ++i) {
                // Rows hold nx + 1 points, and base skips the points of the earlier island: 0 for
                // the first, 30 for the second.
                const int64_t a = base + j * (nx + 1) + i;
                quads.push_back({a, a + 1, a + nx + 2, a + nx + 1});
            }
        }
    }
    sop_test::setPolylines(d, points, quads, true);
    geo::Attribute* uv =
        d.addAttribute(geo::AttributeOwner::Vertex, "uv", geo::Storage::Float, 3, 0, nullptr);
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        const int64_t p = d.vertexPoint.get(v, 0);
        // Works because all primitives are quads with their vertices stored in order.
        const int64_t prim = v / 4;
        // Columns 3 and 4 of the first island move by 10 in u. On the edge at x = 3, column 2 has
        // u = 3 and column 3 has u = 13, so the quads share points but not UVs.
        const double shift = prim < 20 && prim % 5 >= 3 ? 10 : 0;
        uv->setFromDouble(v, 0, d.P()->getAsDouble(p, 0) + shift);
        uv->setFromDouble(v, 1, d.P()->getAsDouble(p, 1));
    }
    geo::ElementGroup* seam = d.addGroup(geo::AttributeOwner::Primitive, "seam", false, false);
    for (int64_t prim = 2; prim < 20; prim += 5) {
        seam->add(prim);
    }
    geo::EdgeGroup* cut = d.edgeGroups.create("cut", false);
    for (int64_t i = 0; i <= 3; ++i) {
        // The second island starts at point 30 with four points per row, so 2 * 4 leads to its
        // third row, at point 38.
        cut->add(30 + 2 * 4 + i, 30 + 2 * 4 + i + 1);
    }
}

TEST(ConnectivityDigest, OutputsStayBitForBit) {
    const std::vector<DigestCase> cases = {
        {"points", {}, 0x9c89fcf14c45deb8},
        {"primitives as strings",
         {{"connecttype", 0, 1}, {"attribtype", 0, 1}, {"prefix", 0, 0, "island"}},
         0x8ff591898216255e},
        {"primitives across a primitive seam",
         {{"connecttype", 0, 1}, {"seamgroup", 0, 0, "seam"}},
         0x8b923f7ab160672b},
        {"primitives across an edge seam",
         {{"connecttype", 0, 1}, {"seamgroup", 0, 0, "cut"}},
         0xef293addec91b3ba},
        {"primitives by uv", {{"connecttype", 0, 1}, {"byuv", 0, 1}}, 0xdb6127c96f3959da},
    };
    sop_test::expectDigests<Connectivity>(cases, buildIslands, 3, "connectivity1");
}

}  // namespace
}  // namespace zv
