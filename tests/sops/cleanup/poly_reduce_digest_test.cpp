/*
 * Cooks a PolyReduce node on a bumpy torus under nine settings and compares a digest of each
 * output with a stored one. buildTorus makes both the geometry to reduce and the rest shape,
 * buildView makes the viewpoints, and each row of reduceCases says which optional inputs to
 * connect. Sources, string table and node are rebuilt for each row, so nothing carries over
 * between them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "sops/bumpy_torus.h"
#include "sops/cleanup/poly_reduce.h"
#include "sops/sop_digest.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::ParmWrite;
using Owner = geo::AttributeOwner;

struct ReduceCase {
    const char* label;
    std::vector<ParmWrite> writes;
    // These two flags decide whether input 1, the rest geometry, and input 2, the viewpoints, are
    // connected.
    bool rest;
    bool view;
    uint64_t digest;
};

// The bumpy 24 x 16 torus with "Cd" green in two bands and the primitive
// group "band"; bump shifts the bumps.
void buildTorus(geo::Detail& d, double bump) {
    sop_test::buildBumpyTorus(d, {24, 16, 0.08, 1.3, 0.17}, bump);
    // The attribute is looked up, not added, so buildBumpyTorus has to have created it. In each
    // run of 16 points the first eight get 0.2 and the rest 0.9.
    geo::Attribute* cd = d.findAttribute(Owner::Point, "Cd");
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        cd->setFromDouble(p, 1, p % 16 < 8 ? 0.2 : 0.9);
    }
    geo::ElementGroup* band = d.addGroup(Owner::Primitive, "band", false, false);
    // Primitives 32 to 199, 168 in all, form the group.
    for (int64_t p = 32; p < 200; ++p) {
        band->add(p);
    }
}

// Viewpoints around the torus, inside and outside it.
void buildView(geo::Detail& d) {
    const double points[][3] = {{0, 0, 4}, {3, 0.5, 0}, {-1, 2, -2}, {0.2, 0, 0}, {0, -5, 1}};
    d.setPointCount(5);
    for (int64_t p = 0; p < 5; ++p) {
        for (int k = 0; k < 3; ++k) {
            d.P()->setFromDouble(p, k, points[p][k]);
        }
    }
}

const std::vector<ReduceCase>& reduceCases() {
    // The first, third and fourth rows share one digest on purpose: a view input with default
    // weights, or with weights below one, must give the same result as no view at all. Weights
    // above one change it.
    static const std::vector<ReduceCase> table = {
        {"a quarter of the polygons", {{"percentage", 0, 25}}, false, false, 0x4976a165c71263c7},
        {"measured on the rest", {{"percentage", 0, 25}}, true, false, 0xfceade0ed1a7e397},
        {"viewed with the default weights", {{"percentage", 0, 25}}, false, true, 0x4976a165c71263c7},
        {"viewed with weights below one",
         {{"percentage", 0, 25}, {"silhouetteweight", 0, 0.5}, {"frontfacingweight", 0, 0.25}},
         false,
         true,
         0x4976a165c71263c7},
        {"silhouettes kept",
         {{"percentage", 0, 25}, {"silhouetteweight", 0, 4}},
         false,
         true,
         0x0cd8a2a4b059b2d6},
        {"front faces kept",
         {{"percentage", 0, 25}, {"frontfacingweight", 0, 3}},
         false,
         true,
         0x53d42dc466a27f73},
        {"both with falloffs, on the rest",
         {{"percentage", 0, 20},
          {"silhouetteweight", 0, 3},
          {"usesilhouettefalloff", 0, 1},
          {"silhouettefalloffdist", 0, 2.5},
          {"frontfacingweight", 0, 2},
          {"usefrontfacingfalloff", 0, 1},
          {"frontfacingfalloffdist", 0, 3}},
         true,
         true,
         0xb6788f9b391e4b5f},
        {"point count with uv seams",
         {{"target", 0, 3}, {"finalcount", 0, 120}, {"vattribseamweight", 0, 2}, {"seamattribs", 0, 0, "uv"}},
         false,
         false,
         0xdd839fa7b11ba802},
        {"original points of a group",
         {{"percentage", 0, 40}, {"originalpoints", 0, 1}, {"group", 0, 0, "band"}},
         false,
         true,
         0x4a35a849c30d56ff},
    };
    return table;
}

TEST(PolyReduceDigest, OutputsStayBitForBit) {
    for (const ReduceCase& c : reduceCases()) {
        SCOPED_TRACE(c.label);
        StringsTable strings;
        sop_test::SourceSop source{&strings, 7};
        sop_test::SourceSop rest{&strings, 8};
        sop_test::SourceSop view{&strings, 9};
        buildTorus(*source.output(), 0);
        // Same grid with shifted bumps: the point count matches the source, which the node
        // requires before it uses rest geometry, while the measured shape differs.
        buildTorus(*rest.output(), 2);
        buildView(*view.output());
        PolyReduce node{1, TrackedString("polyreduce1"), &strings, 0};
        ASSERT_TRUE(node.connect(0, &source, 0));
        // The connection is made while the condition is evaluated: a row without the flag skips
        // the call, passes the check and leaves the input open.
        ASSERT_TRUE(!c.rest || node.connect(1, &rest, 0));
        ASSERT_TRUE(!c.view || node.connect(2, &view, 0));
        ASSERT_TRUE(sop_test::applyWrites(node, c.writes));
        ASSERT_EQ(sop_test::cookFailure(node), "no failure");
        // Makes sure that points were really removed, whatever the digest says.
        EXPECT_LT(node.outputGeo(0)->pointCount(), source.output()->pointCount());
        EXPECT_EQ(sop_test::hexDigest(sop_test::geometryDigest(*node.outputGeo(0))),
                  sop_test::hexDigest(c.digest));
    }
}

}  // namespace
}  // namespace zv
