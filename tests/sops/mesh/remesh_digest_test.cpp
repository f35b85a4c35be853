#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "geo/generators/torus.h"
#include "sops/mesh/remesh.h"
#include "sops/sop_digest.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::ParmWrite;
using Owner = geo::AttributeOwner;

struct RemeshCase {
    const char* label;
    std::vector<ParmWrite> writes;
    bool reference;
    uint64_t digest;
};

// A bumpy 20 x 12 torus of quads with a point "Cd", a vertex "uv" split
// along one seam, a primitive "id" and the primitive group "band"; bump
// shifts the bumps.
void buildTorus(geo::Detail& d, double bump) {
    geo::generators::TorusShape shape;
    shape.rows = 20;
    shape.cols = 12;
    geo::generators::TorusBuilder().build(d, shape, nullptr);
    geo::Attribute* cd =
        d.addAttribute(Owner::Point, "Cd", geo::Storage::Float, 3, geo::kTypeInfoColor, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        const double t = static_cast<double>(p);
        for (int k = 0; k < 3; ++k) {
            d.P()->setFromDouble(p, k, d.P()->getAsDouble(p, k) * (1 + 0.06 * std::sin(0.9 * t + bump + k)));
        }
        cd->setFromDouble(p, 0, std::fmod(0.23 * t, 1.0));
    }
    geo::Attribute* uv =
        d.addAttribute(Owner::Vertex, "uv", geo::Storage::Float, 3, geo::kTypeInfoTexture, nullptr);
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        const int64_t point = d.vertexPoint.get(v, 0);
        uv->setFromDouble(v, 0, static_cast<double>(point % 12) / 12 + (v % 4 == 0 ? 1 : 0));
        uv->setFromDouble(v, 1, static_cast<double>(point / 12) / 20);
    }
    geo::Attribute* id = d.addAttribute(Owner::Primitive, "id", geo::Storage::Int, 1, 0, nullptr);
    geo::ElementGroup* band = d.addGroup(Owner::Primitive, "band", false, false);
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        id->setFromDouble(p, 0, static_cast<double>(p * 3));
        if (p >= 24 && p < 150) {
            band->add(p);
        }
    }
}

const std::vector<RemeshCase>& remeshCases() {
    static const std::vector<RemeshCase> table = {
        {"uniform", {{"targetsize", 0, 0.15}}, false, 0xb776e10661170479},
        {"more rounds, smoother",
         {{"targetsize", 0, 0.2}, {"iterations", 0, 4}, {"smoothing", 0, 0.6}},
         false,
         0xf445f30fbb2877ac},
        {"without smoothing, hard uv seams",
         {{"targetsize", 0, 0.15}, {"smoothing", 0, 0}, {"hardenuvseams", 0, 1}},
         false,
         0xa7ab11d0162f70fb},
        {"adaptive with outputs",
         {{"sizing", 0, 1},
          {"density", 0, 3},
          {"useoutmeshsizeattrib", 0, 1},
          {"useoutmeshqualityattrib", 0, 1},
          {"useouthardedgesgroup", 0, 1}},
         false,
         0xae7374ea9a679979},
        {"a group, with a reference",
         {{"targetsize", 0, 0.12}, {"group", 0, 0, "band"}},
         true,
         0x36fe51e90ff85288},
        {"input points only", {{"inputptsonly", 0, 1}}, false, 0x9e20532a31c5df0f},
    };
    return table;
}

TEST(RemeshDigest, OutputsStayBitForBit) {
    for (const RemeshCase& c : remeshCases()) {
        SCOPED_TRACE(c.label);
        StringsTable strings;
        sop_test::SourceSop source{&strings, 7};
        sop_test::SourceSop reference{&strings, 8};
        buildTorus(*source.output(), 0);
        buildTorus(*reference.output(), 1.5);
        Remesh node{1, TrackedString("remesh1"), &strings, 0};
        ASSERT_TRUE(node.connect(0, &source, 0));
        ASSERT_TRUE(!c.reference || node.connect(1, &reference, 0));
        ASSERT_TRUE(sop_test::applyWrites(node, c.writes));
        ASSERT_EQ(sop_test::cookFailure(node), "no failure");
        EXPECT_GT(node.outputGeo(0)->primitiveCount(), 0);
        EXPECT_EQ(sop_test::hexDigest(sop_test::geometryDigest(*node.outputGeo(0))),
                  sop_test::hexDigest(c.digest));
    }
}

}  // namespace
}  // namespace zv
