/*
 * Guards PolyBevel against unintended changes by comparing digests of its output with stored
 * values. The builder makes one bumpy grid that carries attributes, and expectDigests takes it
 * together with a table of parameter settings. Edge, primitive and point bevels each have at least
 * one case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "sops/polygons/poly_bevel.h"
#include "sops/sop_digest_table.h"

namespace zv {
namespace {

using sop_test::DigestCase;

// A 6 x 4 grid of quads on a bump, with a point attribute and a vertex uv.
void buildBumpyGrid(geo::Detail& d) {
    sop_test::setQuadGrid(d, 6, 4);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        const double x = d.P()->getAsDouble(p, 0);
        const double y = d.P()->getAsDouble(p, 1);
        // The bump bends the quads, so bevel directions differ across the grid. The heights come
        // from sin and cos, so the digests also depend on how the maths library rounds.
        d.P()->setFromDouble(p, 2, 0.5 * std::sin(1.1 * x) * std::cos(0.8 * y));
    }
    geo::Attribute* mass =
        d.addAttribute(geo::AttributeOwner::Point, "mass", geo::Storage::Float, 1, 0, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        mass->setFromDouble(p, 0, 0.1 * static_cast<double>(p));
    }
    geo::Attribute* uv =
        d.addAttribute(geo::AttributeOwner::Vertex, "uv", geo::Storage::Float, 2, 0, nullptr);
    // Values follow the vertex number, so corners that share a point still carry different uvs and
    // a mix-up between them changes the digest.
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        uv->setFromDouble(v, 0, 0.02 * static_cast<double>(v));
        uv->setFromDouble(v, 1, 1.0 - 0.03 * static_cast<double>(v));
    }
}

TEST(PolyBevelDigest, OutputsStayBitForBit) {
    const std::vector<DigestCase> cases = {
        {"defaults", {}, 0xce0b79c2b0e46272},
        {"edges, three divisions", {{"offset", 0, 0.15}, {"divisions", 0, 3}}, 0x5ef7fd084dd50f0a},
        {"edges, four divisions, solid",
         {{"offset", 0, 0.1}, {"divisions", 0, 4}, {"filletshape", 0, 1}},
         0x276b39561456c023},
        {"primitives, two divisions",
         {{"grouptype", 0, 0}, {"group", 0, 0, "3 4 9"}, {"offset", 0, 0.2}, {"divisions", 0, 2}},
         0x8b5a65522016e653},
        {"points, three divisions",
         {{"grouptype", 0, 1}, {"group", 0, 0, "8 9 16"}, {"offset", 0, 0.2}, {"divisions", 0, 3}},
         0x366023a58a8f8292},
    };
    sop_test::expectDigests<PolyBevel>(cases, buildBumpyGrid, 1, "polybevel1");
}

}  // namespace
}  // namespace zv
