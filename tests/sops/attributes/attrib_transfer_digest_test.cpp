/*
 * Cooks a transfer node between two copies of a bumpy grid and compares the output digests with
 * recorded values. The second grid is shifted against the first and gives the attributes that the
 * first receives. A case writes its parameters on a new node before cooking, and one with no
 * writes tests the defaults. The digests also depend on the grids, so a change to the builder
 * calls for new ones.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/strings_table.h"
#include "sops/attributes/attrib_transfer.h"
#include "sops/sop_digest_table.h"

namespace zv {
namespace {

using sop_test::DigestCase;

// A bumpy grid of 8 x 6 quads, shifted by (dx, dy), with point, primitive
// and vertex attributes that vary over it.
void buildBumpyGrid(geo::Detail& d, double dx, double dy) {
    std::vector<std::array<double, 3>> points;
    std::vector<std::vector<int64_t>> quads;
    for (int j = 0; j <= 6; ++j) {
        for (int i = 0; i <= 8; ++i) {
            points.push_back({i + dx, j + dy, 0.3 * std::sin(0.9 * i + 0.4 * j)});
        }
    }
    for (int j = 0; j < 6; ++j) {
        for (int i = 0; i < 8; ++i) {
            // A row holds 9 points. For i = 2 and j = 1 the corners are 11, 12, 21 and 20.
            const int64_t a = j * 9 + i;
            quads.push_back({a, a + 1, a + 10, a + 9});
        }
    }
    sop_test::setPolylines(d, points, quads, true);
    geo::Attribute* heat =
        d.addAttribute(geo::AttributeOwner::Point, "heat", geo::Storage::Float, 1, 0, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        heat->setFromDouble(p, 0, std::cos(0.3 * p));
    }
    geo::Attribute* cls =
        d.addAttribute(geo::AttributeOwner::Primitive, "cls", geo::Storage::Int, 1, 0, nullptr);
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        cls->setFromDouble(p, 0, static_cast<double>(p % 5));
    }
    geo::Attribute* uv =
        d.addAttribute(geo::AttributeOwner::Vertex, "uv", geo::Storage::Float, 3, 0, nullptr);
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        uv->setFromDouble(v, 0, 0.1 * v);
        // Component 2 is not written and keeps its default of 0.
        uv->setFromDouble(v, 1, std::sin(0.2 * v));
    }
}

TEST(AttribTransferDigest, OutputsStayBitForBit) {
    const std::vector<DigestCase> cases = {
        {"points and primitives, nearest only", {}, 0xfa39fbb663bce669},
        {"eight samples within a radius",
         {{"maxsamplecount", 0, 8}, {"kernelradius", 0, 1.5}, {"kernel", 0, 2}},
         0x45d29132f21b5d90},
        {"vertices and a blend band",
         {{"vertexattribs", 0, 1}, {"thresholddist", 0, 0.3}, {"blendwidth", 0, 0.5}},
         0x5d20897ca6e6892a},
    };
    for (const DigestCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The strings, both sources and the node are rebuilt for each case, so no parameter or
        // cooked result carries over.
        StringsTable strings;
        sop_test::SourceSop dest{&strings, 7};
        sop_test::SourceSop source{&strings, 8};
        buildBumpyGrid(*dest.output(), 0, 0);
        // The shift is a fraction of a cell, so in the plane no two points of the grids coincide.
        buildBumpyGrid(*source.output(), 0.35, 0.2);
        AttribTransfer node{3, TrackedString("attribtransfer1"), &strings, 0};
        ASSERT_TRUE(node.connect(0, &dest, 0));
        ASSERT_TRUE(node.connect(1, &source, 0));
        // A failed write ends the whole test, so later cases do not run.
        ASSERT_TRUE(sop_test::applyWrites(node, c.writes));
        ASSERT_EQ(sop_test::cookFailure(node), "no failure");
        EXPECT_EQ(sop_test::hexDigest(sop_test::geometryDigest(*node.outputGeo(0))),
                  sop_test::hexDigest(c.digest));
    }
}

}  // namespace
}  // namespace zv
