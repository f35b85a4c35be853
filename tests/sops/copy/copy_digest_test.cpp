/*
 * Cooks the two copy operators on small fixed geometry and compares a digest of the output with a
 * recorded 64-bit value. One builder fills the source and another the target points; a case then
 * adds its parameter writes to a node, which is cooked and its output 0 hashed. The copy-to-points
 * test wires up its two inputs itself, while the copy-transform test hands its cases and the
 * source builder to a shared helper. The recorded digests depend on the exact numbers in the
 * builders, so an edit there changes the geometry that they describe.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/strings_table.h"
#include "sops/copy/copy_to_points.h"
#include "sops/copy/copy_xform.h"
#include "sops/sop_digest_table.h"

namespace zv {
namespace {

using sop_test::DigestCase;

// Three quads in a row and a triangle apart, each primitive with an integer
// "piece" of its number modulo 2.
void buildCopySource(geo::Detail& d) {
    // The quads share points 1, 2, 5 and 6, so 15 vertices use 11 points. The last point is lifted
    // to z = 0.5, which tilts the triangle out of the plane.
    sop_test::setPolylines(d,
                           {{0, 0, 0},
                            {1, 0, 0},
                            {2, 0, 0},
                            {3, 0, 0},
                            {0, 1, 0},
                            {1, 1, 0},
                            {2, 1, 0},
                            {3, 1, 0},
                            {5, 0, 0},
                            {6, 0, 0},
                            {5, 1, 0.5}},
                           {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {8, 9, 10}}, true);
    geo::Attribute* piece =
        d.addAttribute(geo::AttributeOwner::Primitive, "piece", geo::Storage::Int, 1, 0, nullptr);
    // The four primitives get pieces 0, 1, 0, 1, so either piece joins two primitives that are not
    // neighbours in number.
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        piece->setFromDouble(p, 0, static_cast<double>(p % 2));
    }
}

// Seven target points on a slope with normals, a "pscale" and a "piece" of
// their number modulo 3.
void buildCopyTargets(geo::Detail& d) {
    d.clear();
    d.setPointCount(7);
    geo::Attribute* n = d.addAttribute(geo::AttributeOwner::Point, "N", geo::Storage::Float, 3, 0, nullptr);
    geo::Attribute* scale =
        d.addAttribute(geo::AttributeOwner::Point, "pscale", geo::Storage::Float, 1, 0, nullptr);
    geo::Attribute* piece =
        d.addAttribute(geo::AttributeOwner::Point, "piece", geo::Storage::Int, 1, 0, nullptr);
    // Positions, normals and scales differ from point to point, so copies that swap places change
    // the digest. Point 6, for example, lies at (12, 10.8) with scale 1.1.
    for (int64_t p = 0; p < 7; ++p) {
        d.P()->setFromDouble(p, 0, 2.0 * p);
        d.P()->setFromDouble(p, 1, 0.3 * p * p);
        n->setFromDouble(p, 0, std::sin(0.4 * p));
        n->setFromDouble(p, 2, std::cos(0.4 * p));
        scale->setFromDouble(p, 0, 0.5 + 0.1 * p);
        // Points 2 and 5 get piece 2, which the source lacks, so the piece case also covers
        // targets without a match.
        piece->setFromDouble(p, 0, static_cast<double>(p % 3));
    }
}

TEST(CopyToPointsDigest, OutputsStayBitForBit) {
    const std::vector<DigestCase> cases = {
        {"the whole source onto every point", {}, 0x8be4c97f507f4c03},
        {"the quads onto every other point",
         {{"sourcegroup", 0, 0, "0-2"}, {"targetgroup", 0, 0, "0-6:2"}},
         0xaaa1b069e9dc7e0a},
        {"pieces by a shared attribute",
         {{"useidattrib", 0, 1}, {"idattrib", 0, 0, "piece"}},
         0x4cadf042d3d9b87d},
    };
    for (const DigestCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Everything is built anew per case, so no parameter write carries over. The node is
        // declared last and thus destroyed first, while its inputs and the strings table still
        // exist.
        StringsTable strings;
        sop_test::SourceSop source{&strings, 7};
        sop_test::SourceSop targets{&strings, 8};
        buildCopySource(*source.output());
        buildCopyTargets(*targets.output());
        CopyToPoints node{3, TrackedString("copytopoints1"), &strings, 0};
        ASSERT_TRUE(node.connect(0, &source, 0));
        ASSERT_TRUE(node.connect(1, &targets, 0));
        ASSERT_TRUE(sop_test::applyWrites(node, c.writes));
        // A failed cook ends the test here, before a digest is taken of an output that the cook
        // did not finish.
        ASSERT_EQ(sop_test::cookFailure(node), "no failure");
        EXPECT_EQ(sop_test::hexDigest(sop_test::geometryDigest(*node.outputGeo(0))),
                  sop_test::hexDigest(c.digest));
    }
}

TEST(CopyXformDigest, OutputsStayBitForBit) {
    const std::vector<DigestCase> cases = {
        {"five copies turned and moved",
         {{"ncy", 0, 5}, {"r", 1, 20}, {"t", 0, 0.5}, {"s", 2, 1.1}},
         0x326cc027e1508472},
        {"copies of the quads numbered",
         {{"ncy", 0, 4}, {"sourcegroup", 0, 0, "0-2"}, {"t", 1, 2}, {"docopyattrib", 0, 1}},
         0xb2f540b1d5029af6},
    };
    sop_test::expectDigests<CopyXform>(cases, buildCopySource, 3, "copyxform1");
}

}  // namespace
}  // namespace zv
