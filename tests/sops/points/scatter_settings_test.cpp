#include <gtest/gtest.h>

#include <cstdint>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/scatter/scatter.h"
#include "sops/points/scatter.h"
#include "sops/points/scatter_fixture.h"
#include "sops/sop_digest.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using geo::AttributeOwner;

// Values on every owner, so that a default transfer pattern that differs
// from the node's carries a different set of attributes.
void addAttributes(geo::Detail& d) {
    const auto add = [&](AttributeOwner owner, const char* name, int tuple, int64_t count) {
        geo::Attribute* a = d.addAttribute(owner, name, geo::Storage::Float, tuple, 0, nullptr);
        for (int64_t e = 0; e < count; ++e) {
            for (int c = 0; c < tuple; ++c) {
                a->setFromDouble(e, c, 0.25 * static_cast<double>(e) + c);
            }
        }
    };
    add(AttributeOwner::Point, "Cd", 3, d.pointCount());
    add(AttributeOwner::Vertex, "uv", 3, d.vertexCount());
    add(AttributeOwner::Vertex, "rest", 3, d.vertexCount());
    add(AttributeOwner::Primitive, "width", 1, d.primitiveCount());
    add(AttributeOwner::Detail, "scale", 1, 1);
}

// The settings record's defaults are the node's parameter defaults: a
// default node and a default record scatter the same bits.
TEST(ScatterSettings, DefaultsMatchTheNodesParameters) {
    StringsTable strings;
    sop_test::SourceSop source{&strings, 7};
    scatter_test::addGrid(*source.output(), 4, 5);
    addAttributes(*source.output());
    Scatter node{1, TrackedString("scatter1"), &strings, 0};
    ASSERT_TRUE(node.connect(0, &source, 0));
    ASSERT_EQ(sop_test::cookFailure(node), "no failure");

    geo::Detail direct(&strings);
    const TrackedPtr<geo::scatter::ScatterScratch> scratch = geo::scatter::makeScatterScratch();
    const geo::scatter::ScatterInput input{source.output().get(), &strings, nullptr, {}};
    TrackedString message;
    ASSERT_EQ(geo::scatter::scatterPoints(direct, input, geo::scatter::ScatterSettings{}, *scratch, message),
              nullptr);
    EXPECT_EQ(direct.pointCount(), 1000);
    EXPECT_EQ(sop_test::hexDigest(sop_test::geometryDigest(direct)),
              sop_test::hexDigest(sop_test::geometryDigest(*node.outputGeo(0))));
}

}  // namespace
}  // namespace zv
