/*
 * Pins the smooth node's output to recorded digests. Each row of the table lists parameter writes
 * and the expected digest; for each one the test builds the same torus, connects it, applies the
 * writes, cooks, and compares hex texts. The input carries point, vertex and group data of several
 * kinds so that rows can smooth positions, other attributes or both. Changing the input
 * invalidates all the digests at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "geo/generators/torus.h"
#include "sops/mesh/smooth.h"
#include "sops/sop_digest.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::ParmWrite;
using Owner = geo::AttributeOwner;

struct SmoothCase {
    const char* label;
    std::vector<ParmWrite> writes;
    uint64_t digest;
};

// A noisy 30 x 20 torus with point normals, a point weight, a vertex "uv"
// split along one seam, a double point value and a primitive group.
void buildInput(geo::Detail& d) {
    geo::generators::TorusShape shape;
    shape.rows = 30;
    shape.cols = 20;
    geo::generators::TorusBuilder().build(d, shape, nullptr);
    geo::Attribute* P = d.P();
    geo::Attribute* n =
        d.addAttribute(Owner::Point, "N", geo::Storage::Float, 3, geo::kTypeInfoNormal, nullptr);
    geo::Attribute* w = d.addAttribute(Owner::Point, "weight", geo::Storage::Float, 1, 0, nullptr);
    geo::Attribute* heat = d.addAttribute(Owner::Point, "heat", geo::Storage::Double, 1, 0, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        // The noise moves y by at most 0.05 and depends only on the point number, so each run
        // smooths the same surface.
        P->setFromDouble(p, 1, P->getAsDouble(p, 1) + 0.05 * std::sin(1.7 * static_cast<double>(p)));
        // Every normal gets the same y, whatever way the surface faces, so recomputed normals can
        // be told from these.
        n->setFromDouble(p, 1, 1);
        // Weights climb from 0 to 1 in sixths and start over: point 9 gets 2/6.
        w->setFromDouble(p, 0, static_cast<double>(p % 7) / 6);
        heat->setFromDouble(p, 0, static_cast<double>(p % 11));
    }
    geo::Attribute* uv =
        d.addAttribute(Owner::Vertex, "uv", geo::Storage::Float, 3, geo::kTypeInfoTexture, nullptr);
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        // A vertex on point 25 gets 5/20 = 0.25, or 1.25 if its own number is divisible by 4.
        // Vertices on one point can thus disagree.
        uv->setFromDouble(v, 0,
                          static_cast<double>(d.vertexPoint.get(v, 0) % 20) / 20 + (v % 4 == 0 ? 1 : 0));
    }
    geo::ElementGroup* band = d.addGroup(Owner::Primitive, "band", false, false);
    // Covers primitives 40 to 159; the point group below holds the first 30 points.
    for (int64_t p = 40; p < 160; ++p) {
        band->add(p);
    }
    geo::ElementGroup* held = d.addGroup(Owner::Point, "held", false, false);
    for (int64_t p = 0; p < 30; ++p) {
        held->add(p);
    }
}

const std::vector<SmoothCase>& smoothCases() {
    // Names have to match the node's parameters letter for letter, unusual spellings included. An
    // empty write list tests the defaults.
    static const std::vector<SmoothCase> table = {
        {"positions", {}, 0xb2af3b831ca58435},
        {"positions of a group, held points",
         {{"group", 0, 0, "band"}, {"constrainedpoints", 0, 0, "held"}},
         0x9b2ee37d89df76be},
        {"every attribute, weighted",
         {{"attributes", 0, 0, "*"}, {"useweightattribute", 0, 1}, {"weightattribute", 0, 0, "weight"}},
         0x195df67471d06fdb},
        {"edge length method, strong",
         {{"method", 0, 1}, {"strength", 0, 20}, {"filterquality", 0, 4}},
         0x306dfba274621cee},
        {"third method, free boundary",
         {{"method", 0, 2}, {"contrainedboundary", 0, 0}, {"attributes", 0, 0, "P uv"}},
         0x046b9d993689fc8f},
        {"values only, no normal update",
         {{"attributes", 0, 0, "heat uv"}, {"updateaffectednmls", 0, 0}},
         0xc112b807651374c8},
        {"strong, high filter quality", {{"filterquality", 0, 5}, {"strength", 0, 50}}, 0x84859bd96503b513},
        {"third method, high filter quality, held points",
         {{"method", 0, 2},
          {"filterquality", 0, 5},
          {"strength", 0, 10},
          {"constrainedpoints", 0, 0, "held"}},
         0x174c5884d0988ede},
        {"positions without normal update",
         {{"updateaffectednmls", 0, 0}, {"strength", 0, 3}},
         0x02d83f30a4061536},
    };
    return table;
}

TEST(SmoothDigest, OutputsStayBitForBit) {
    for (const SmoothCase& c : smoothCases()) {
        SCOPED_TRACE(c.label);
        // Each row gets its own string table, source and node, so no parameter or cooked state
        // carries over from the row before.
        StringsTable strings;
        sop_test::SourceSop source{&strings};
        buildInput(*source.output());
        Smooth node{1, TrackedString("smooth1"), &strings, 0};
        ASSERT_TRUE(node.connect(0, &source, 0));
        ASSERT_TRUE(sop_test::applyWrites(node, c.writes));
        ASSERT_EQ(sop_test::cookFailure(node), "no failure");
        EXPECT_EQ(sop_test::hexDigest(sop_test::geometryDigest(*node.outputGeo(0))),
                  sop_test::hexDigest(c.digest));
    }
}

}  // namespace
}  // namespace zv
