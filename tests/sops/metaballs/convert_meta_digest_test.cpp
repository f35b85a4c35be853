/*
 * Cooks a ConvertMeta node on one fixed input under several parameter settings and compares a
 * digest of the output geometry with a stored value. The case table drives the loop: a row says
 * whether the input carries normals, which parameters are written and which digest must come out.
 * The input is built from constants alone, so a mismatch means that the node, the input or the
 * digest function has changed. Editing the input so that the output changes therefore calls for
 * new digests in the table.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "sops/metaballs/convert_meta.h"
#include "sops/sop_digest.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::ParmWrite;
using Owner = geo::AttributeOwner;

// One row of the table. The writes go to a newly made node, so a parameter that is not listed
// keeps its default.
struct ConvertMetaCase {
    const char* label;
    bool pointNormals;
    std::vector<ParmWrite> writes;
    uint64_t digest;
};

// The radii land on the diagonal of "metatransform", so unequal values give an ellipsoid. The last
// field goes to "metaexpxy"; "metaexpz" is not taken from this table.
struct Ball {
    double center[3];
    double radius[3];
    double weight;
    const char* kernel;
    double expXY;
};

// A triangle over points 0-2 whose third corner is also a metaball, then six
// more balls of several kernels and shapes, with float, double and integer
// point attributes and a primitive attribute.
void buildInput(geo::Detail& d, bool pointNormals) {
    const Ball balls[] = {
        {{0.4, 0.1, 0}, {0.8, 0.8, 0.8}, 1.5, "wyvill", 1},
        {{0.9, 0.3, 0.2}, {0.6, 0.9, 0.5}, 2, "elendt", 1},
        {{-0.3, 0.5, -0.4}, {0.7, 0.7, 0.7}, 1, "blinn", 1},
        {{0.2, -0.6, 0.3}, {0.5, 0.5, 0.9}, 1.2, "links", 0.5},
        {{1.4, 0.8, -0.2}, {0.4, 0.4, 0.4}, -0.5, "prman", 1},
        {{-0.8, -0.2, 0.6}, {0.9, 0.6, 0.6}, 1, "hart", 1},
        {{0.1, 0.9, 0.9}, {0.5, 0.5, 0.5}, 0.8, "wyvill", 2},
    };
    // Row i of the table becomes point i + 2, since points 0 and 1 are plain corners: seven balls
    // give nine points, 0 to 8.
    const int64_t n = 2 + static_cast<int64_t>(std::size(balls));
    d.setPointCount(n);
    d.setVertexAndPrimitiveCounts(3, 1);
    d.setVertexPoint(0, 0);
    d.setVertexPoint(1, 1);
    d.setVertexPoint(2, 2);
    d.setPrimitive(0, 0, 3, true);
    d.P()->setFromDouble(0, 0, -1);
    d.P()->setFromDouble(1, 0, 1);
    d.P()->setFromDouble(1, 2, -1);
    geo::Attribute* t =
        d.addAttribute(Owner::Point, "metatransform", geo::Storage::Float, 9, geo::kTypeInfoMatrix3, nullptr);
    geo::Attribute* w = d.addAttribute(Owner::Point, "metaweight", geo::Storage::Float, 1, 0, nullptr);
    geo::Attribute* kernel = d.addAttribute(Owner::Point, "metakernel", geo::Storage::String, 1, 0, nullptr);
    geo::Attribute* exp = d.addAttribute(Owner::Point, "metaexpxy", geo::Storage::Float, 1, 0, nullptr);
    const double one[] = {1};
    // No later line writes "metaexpz", so its value comes from the 1 passed here. The primitive
    // attribute "side" is filled the same way.
    d.addAttribute(Owner::Point, "metaexpz", geo::Storage::Float, 1, 0, one);
    geo::Attribute* cd =
        d.addAttribute(Owner::Point, "Cd", geo::Storage::Float, 3, geo::kTypeInfoColor, nullptr);
    geo::Attribute* mass = d.addAttribute(Owner::Point, "mass", geo::Storage::Double, 1, 0, nullptr);
    geo::Attribute* id = d.addAttribute(Owner::Point, "id", geo::Storage::Int, 1, 0, nullptr);
    d.addAttribute(Owner::Primitive, "side", geo::Storage::Int, 1, 0, one);
    geo::ElementGroup* group = d.addGroup(Owner::Point, "metaball", false, false);
    for (int64_t p = 0; p < n; ++p) {
        cd->setFromDouble(p, 0, 0.1 * static_cast<double>(p));
        cd->setFromDouble(p, 1, 1 - 0.1 * static_cast<double>(p));
        cd->setFromDouble(p, 2, 0.5);
        mass->setFromDouble(p, 0, 1.0 / static_cast<double>(p + 1));
        id->setFromDouble(p, 0, static_cast<double>(100 + p));
        // The plain corners get the general attributes above but no ball data, and they stay out
        // of the "metaball" group.
        if (p < 2) {
            continue;
        }
        const Ball& b = balls[p - 2];
        for (int k = 0; k < 3; ++k) {
            d.P()->setFromDouble(p, k, b.center[k]);
            // Component 4 * k is 0, 4 and 8, the diagonal of a 3x3 matrix stored as nine values.
            t->setFromDouble(p, 4 * k, b.radius[k]);
        }
        // An off-diagonal term shears the ball, so its axes are no longer perpendicular. The first
        // ball, with radius 0.8, gets 0.16.
        t->setFromDouble(p, 1, 0.2 * b.radius[0]);
        w->setFromDouble(p, 0, b.weight);
        // A string attribute stores integer indices, so the name is registered first and the index
        // it returns is what the point holds.
        std::get<geo::PageAttribute<int>>(kernel->values).set(p, 0, kernel->addString(b.kernel));
        exp->setFromDouble(p, 0, b.expXY);
        group->add(p);
    }
    if (pointNormals) {
        geo::Attribute* normal =
            d.addAttribute(Owner::Point, "N", geo::Storage::Float, 3, geo::kTypeInfoNormal, nullptr);
        for (int64_t p = 0; p < n; ++p) {
            normal->setFromDouble(p, 1, 1);
        }
    }
}

const std::vector<ConvertMetaCase>& cases() {
    // The group text "3-5" counts points, not rows of the ball table, so it picks rows 1 to 3: the
    // elendt, blinn and links balls.
    static const std::vector<ConvertMetaCase> table = {
        {"default step", false, {}, 0xd37c30966b727a2c},
        {"uneven steps without adjusting",
         false,
         {{"s", 0, 0.07}, {"s", 2, 0.13}, {"adjust", 0, 0}},
         0xcbd25c255d5013d3},
        {"divisions",
         false,
         {{"style1", 0, 1}, {"div", 0, 12}, {"div", 1, 9}, {"div", 2, 1}},
         0x08e74c0767bf2db3},
        {"without normals", false, {{"nml", 0, 0}, {"s", 1, 0.05}}, 0x9b2b2fe8528d3818},
        {"selected balls", false, {{"group", 0, 0, "3-5"}}, 0x99fe3994ab5172c1},
        {"input normals kept", true, {{"s", 0, 0.09}}, 0x4a831b7c9b71ec17},
        {"input normals replaced by none", true, {{"nml", 0, 0}}, 0xd4e9f9c9907dc166},
    };
    return table;
}

TEST(ConvertMetaDigest, OutputsStayBitForBit) {
    for (const ConvertMetaCase& c : cases()) {
        SCOPED_TRACE(c.label);
        // Strings, source and node are rebuilt for each case, so no parameter or geometry carries
        // over from the row before. The string table comes first because the other two hold its
        // address.
        StringsTable strings;
        sop_test::SourceSop source{&strings};
        buildInput(*source.output(), c.pointNormals);
        ConvertMeta node{1, TrackedString("convertmeta1"), &strings, 0};
        ASSERT_TRUE(node.connect(0, &source, 0));
        ASSERT_TRUE(sop_test::applyWrites(node, c.writes));
        ASSERT_EQ(sop_test::cookFailure(node), "no failure");
        // The input has a single primitive, so more than ten shows that a surface was built,
        // whatever the digest says.
        EXPECT_GT(node.outputGeo(0)->primitiveCount(), 10);
        EXPECT_EQ(sop_test::hexDigest(sop_test::geometryDigest(*node.outputGeo(0))),
                  sop_test::hexDigest(c.digest));
    }
}

}  // namespace
}  // namespace zv
