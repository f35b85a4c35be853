#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "geo/generators/torus.h"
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
    bool rest;
    bool view;
    uint64_t digest;
};

// A bumpy 24 x 16 torus of quads with a point "Cd", a vertex "uv" split
// along one seam and a primitive group; bump shifts the bumps.
void buildTorus(geo::Detail& d, double bump) {
    geo::generators::TorusShape shape;
    shape.rows = 24;
    shape.cols = 16;
    geo::generators::TorusBuilder().build(d, shape, nullptr);
    geo::Attribute* cd =
        d.addAttribute(Owner::Point, "Cd", geo::Storage::Float, 3, geo::kTypeInfoColor, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        const double t = static_cast<double>(p);
        for (int k = 0; k < 3; ++k) {
            d.P()->setFromDouble(p, k, d.P()->getAsDouble(p, k) * (1 + 0.08 * std::sin(1.3 * t + bump + k)));
        }
        cd->setFromDouble(p, 0, std::fmod(0.17 * t, 1.0));
        cd->setFromDouble(p, 1, p % 16 < 8 ? 0.2 : 0.9);
    }
    geo::Attribute* uv =
        d.addAttribute(Owner::Vertex, "uv", geo::Storage::Float, 3, geo::kTypeInfoTexture, nullptr);
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        const int64_t point = d.vertexPoint.get(v, 0);
        uv->setFromDouble(v, 0, static_cast<double>(point % 16) / 16 + (v % 4 == 0 ? 1 : 0));
        uv->setFromDouble(v, 1, static_cast<double>(point / 16) / 24);
    }
    geo::ElementGroup* band = d.addGroup(Owner::Primitive, "band", false, false);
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
        buildTorus(*rest.output(), 2);
        buildView(*view.output());
        PolyReduce node{1, TrackedString("polyreduce1"), &strings, 0};
        ASSERT_TRUE(node.connect(0, &source, 0));
        ASSERT_TRUE(!c.rest || node.connect(1, &rest, 0));
        ASSERT_TRUE(!c.view || node.connect(2, &view, 0));
        ASSERT_TRUE(sop_test::applyWrites(node, c.writes));
        ASSERT_EQ(sop_test::cookFailure(node), "no failure");
        EXPECT_LT(node.outputGeo(0)->pointCount(), source.output()->pointCount());
        EXPECT_EQ(sop_test::hexDigest(sop_test::geometryDigest(*node.outputGeo(0))),
                  sop_test::hexDigest(c.digest));
    }
}

}  // namespace
}  // namespace zv
