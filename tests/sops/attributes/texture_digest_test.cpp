/*
 * Cooks the texture node over one irregular geometry under many parameter settings and compares a
 * digest of each result with a stored value. buildInput makes a bent torus with curves and, when a
 * row asks for it, a uv attribute that the node has to modify, convert or keep. Each row gets its
 * own strings table, source and node, so no setting carries over to the next. A mismatch shows
 * that the output changed, but not where.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "geo/generators/torus.h"
#include "sops/attributes/texture.h"
#include "sops/sop_digest.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::ParmWrite;
using Owner = geo::AttributeOwner;

// Which coordinates the input already carries.
enum class Given { None, PointUv, VertexUv4Double };

// One row of the table. The writes go onto a newly built node, so a parameter that a row does not
// list stays at its default.
struct TextureCase {
    const char* label;
    Given given;
    std::vector<ParmWrite> writes;
    // Depends on the geometry from buildInput as well as on the writes, so changing the torus, the
    // curves or the uv values means new digests too.
    uint64_t digest;
};

// Appends two open polylines of uneven spacing and an open NURBS curve of
// order 4, seven points each.
void addCurves(geo::Detail& d) {
    // The old counts have to be read before the resize below, because they are the offsets at
    // which the new points, vertices and primitives start.
    const int64_t p0 = d.pointCount();
    const int64_t v0 = d.vertexCount();
    const int64_t r0 = d.primitiveCount();
    d.setPointCount(p0 + 21);
    d.setVertexAndPrimitiveCounts(v0 + 21, r0 + 3);
    for (int64_t i = 0; i < 21; ++i) {
        // Restarts at 0 for every run of seven, so i = 8 gives t = 1 on the second curve. With x =
        // 2 + 0.1 * t * t the gaps grow: 2, 2.1, 2.4, 2.9.
        const double t = static_cast<double>(i % 7);
        d.P()->setFromDouble(p0 + i, 0, 2 + t * t * 0.1);
        // The integer division i / 7 gives 0, 1 or 2 and lifts each curve one unit above the one
        // before.
        d.P()->setFromDouble(p0 + i, 1, std::cos(t) + static_cast<double>(i / 7));
        d.P()->setFromDouble(p0 + i, 2, 0.3 * t);
        d.setVertexPoint(v0 + i, p0 + i);
    }
    d.setPrimitive(r0, v0, 7, false);
    d.setPrimitive(r0 + 1, v0 + 7, 7, false);
    // Order 4 over seven points needs 7 + 4 = 11 knots. The end values repeat four times, which
    // ties the curve to its first and last point, and the step from 2 to 4 makes the spacing
    // uneven.
    const double knots[] = {0, 0, 0, 0, 1, 2, 4, 5, 5, 5, 5};
    d.setCurvePrimitive(r0 + 2, 1, v0 + 14, 7, false, 4, knots, 11);
}

// A 40 x 40 torus, moved off the origin and bent so that no projection is
// symmetric, over several pages of points and vertices, and a few curves.
void buildInput(geo::Detail& d, Given given) {
    geo::generators::TorusShape shape;
    shape.rows = 40;
    shape.cols = 40;
    shape.t[0] = 0.5f;
    shape.t[2] = -0.25f;
    geo::generators::TorusBuilder().build(d, shape, nullptr);
    geo::Attribute* P = d.P();
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        P->setFromDouble(p, 1, P->getAsDouble(p, 1) + 0.1 * std::sin(0.37 * static_cast<double>(p)));
    }
    // The curves go in before any uv is added, so the loops below fill values for their points and
    // vertices too.
    addCurves(d);
    if (given == Given::PointUv) {
        geo::Attribute* uv = d.addAttribute(Owner::Point, "uv", geo::Storage::Float, 3, 0, nullptr);
        for (int64_t p = 0; p < d.pointCount(); ++p) {
            uv->setFromDouble(p, 0, 0.001 * static_cast<double>(p));
            uv->setFromDouble(p, 1, 0.5);
        }
    } else if (given == Given::VertexUv4Double) {
        geo::Attribute* uv = d.addAttribute(Owner::Vertex, "uv", geo::Storage::Double, 4, 0, nullptr);
        for (int64_t v = 0; v < d.vertexCount(); ++v) {
            for (int c = 0; c < 4; ++c) {
                uv->setFromDouble(v, c, 0.01 * static_cast<double>(v) + c);
            }
        }
    }
}

const std::vector<TextureCase>& textureCases() {
    static const std::vector<TextureCase> table = {
        {"orthographic auto", Given::None, {}, 0x2f6c71db9a34d806},
        {"orthographic x vertices placed",
         Given::None,
         {{"axis", 0, 0}, {"coord", 0, 2}, {"s", 0, 1.5}, {"offset", 1, 0.25}, {"angle", 0, 30}},
         0x6364422fc18fe750},
        {"polar points", Given::None, {{"type", 0, 1}, {"coord", 0, 1}}, 0xfbb06fc559709320},
        {"polar group fix seams",
         Given::None,
         {{"type", 0, 1}, {"group", 0, 0, "0-700"}, {"fixseams", 0, 1}},
         0xac60352536032dab},
        {"cylindrical fix seams",
         Given::None,
         {{"type", 0, 2}, {"fixseams", 0, 1}, {"axis", 0, 2}},
         0x1760d856633a8e31},
        {"cylindrical points group",
         Given::None,
         {{"type", 0, 2}, {"coord", 0, 1}, {"group", 0, 0, "5-900"}},
         0x95fc4345154871e9},
        {"rows and columns", Given::None, {{"type", 0, 3}, {"angle", 0, 45}}, 0xd9dd386042f41203},
        {"face group", Given::None, {{"type", 0, 4}, {"group", 0, 0, "10-20 400"}}, 0x9c242fc3b3546322},
        {"uniform spline", Given::None, {{"type", 0, 6}}, 0x2afa61a8127d3012},
        {"average spline points", Given::None, {{"type", 0, 7}, {"coord", 0, 1}}, 0xcd24649562d9d9f6},
        {"arc length spline fix seams",
         Given::None,
         {{"type", 0, 8}, {"fixseams", 0, 1}},
         0x95f537dbc1826be8},
        {"modify point uv",
         Given::PointUv,
         {{"type", 0, 5}, {"s", 1, 2}, {"angle", 0, 90}},
         0xcc68997e4801bd83},
        {"modify vertex uv group",
         Given::VertexUv4Double,
         {{"type", 0, 5}, {"group", 0, 0, "3-300"}, {"offset", 2, 1}},
         0x8fc8154d22e6a0f9},
        {"point uv to vertices",
         Given::PointUv,
         {{"type", 0, 1}, {"coord", 0, 2}, {"group", 0, 0, "0-99"}},
         0xc37e48e184a73c2d},
        {"vertex uv to points",
         Given::VertexUv4Double,
         {{"type", 0, 0}, {"coord", 0, 1}, {"group", 0, 0, "50-60"}},
         0xf0f8de68f9c151c9},
        {"kept vertex uv",
         Given::VertexUv4Double,
         {{"type", 0, 2}, {"group", 0, 0, "7-800"}, {"s", 0, 3}},
         0xb38e5ccf0cd33eec},
        {"kept vertex uv whole", Given::VertexUv4Double, {{"type", 0, 0}}, 0x542497ed25f6c6c0},
        {"positions as the target",
         Given::None,
         {{"uvattrib", 0, 0, "P"}, {"coord", 0, 1}, {"type", 0, 1}},
         0x0ce50ed173d994e3},
    };
    return table;
}

TEST(TextureDigest, OutputsStayBitForBit) {
    for (const TextureCase& c : textureCases()) {
        SCOPED_TRACE(c.label);
        StringsTable strings;
        sop_test::SourceSop source{&strings};
        buildInput(*source.output(), c.given);
        Texture texture{1, TrackedString("texture1"), &strings, 0};
        // ASSERT leaves the whole test, so a row that cannot be connected, set or cooked also
        // stops the rows after it, while a digest mismatch lets them run.
        ASSERT_TRUE(texture.connect(0, &source, 0));
        ASSERT_TRUE(sop_test::applyWrites(texture, c.writes));
        ASSERT_EQ(sop_test::cookFailure(texture), "no failure");
        EXPECT_EQ(sop_test::hexDigest(sop_test::geometryDigest(*texture.outputGeo(0))),
                  sop_test::hexDigest(c.digest));
    }
}

}  // namespace
}  // namespace zv
