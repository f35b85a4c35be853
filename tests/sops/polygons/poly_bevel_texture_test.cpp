/*
 * Checks how the bevel carries vertex attributes over to its output, comparing a texture
 * attribute, which is interpolated, with a plain one, which is copied from a corner. Each test
 * puts geometry into the source, adds the attributes as a function of point position, cooks, and
 * compares the values at each output vertex with what that function predicts. The geometry has to
 * come first, because the attributes are filled for the vertices present at that moment.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "core/strings_table.h"
#include "core/type_info.h"
#include "sops/polygons/poly_bevel.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using sop_test::cookFailure;
using sop_test::setParm;
using sop_test::setText;

class PolyBevelTextureTest : public testing::Test {
protected:
    PolyBevelTextureTest() {
        bevel.connect(0, &source, 0);
        setParm(bevel, "offset", 0, 0.3);
        setParm(bevel, "divisions", 0, 3);
    }

    // A texture "uv" and a plain "f" per vertex: fn(point position, component).
    template <class Fn>
    void addVertexAttributes(Fn&& fn) {
        geo::Detail& in = *source.output();
        // The negative defaults lie outside the values the tests write, so a vertex left at its
        // default is easy to tell from an interpolated one.
        const double defaults[] = {-5, -6, -7};
        geo::Attribute* uv = in.addAttribute(AttributeOwner::Vertex, "uv", geo::Storage::Float, 3,
                                             geo::kTypeInfoTexture, defaults);
        geo::Attribute* f = in.addAttribute(AttributeOwner::Vertex, "f", geo::Storage::Float, 1,
                                            geo::kTypeInfoNone, defaults);
        for (int64_t v = 0; v < in.vertexCount(); ++v) {
            // The value belongs to the vertex but is computed from the position of the point it
            // refers to, so vertices that share a point agree.
            const math::Vec3<float> p = sop_test::position(in, in.vertexPoint.get(v, 0));
            for (int c = 0; c < 3; ++c) {
                uv->setFromDouble(v, c, fn(p, c));
            }
            f->setFromDouble(v, 0, fn(p, 0));
        }
    }

    const geo::Detail& cook() {
        EXPECT_EQ(cookFailure(bevel), "no failure");
        return *bevel.outputGeo(0);
    }

    StringsTable strings;
    sop_test::SourceSop source{&strings};
    PolyBevel bevel{1, TrackedString("polybevel1"), &strings, 0};
};

// Mean value weights reproduce a linear field: on a planar grid with uv =
// (x, y, 0) every vertex of a rebuilt polygon carries its own position.
// The plain attribute keeps its corner's value.
TEST_F(PolyBevelTextureTest, ALinearFieldIsReproducedOnRebuiltPolygons) {
    sop_test::setQuadGrid(*source.output(), 4, 4);
    addVertexAttributes(
        [](const math::Vec3<float>& p, int c) { return c == 0 ? p.x : (c == 1 ? p.y : 0.0f); });
    // Type 2 bevels the path of edges through points 6, 7, 12 and 17; type 1 bevels the single
    // point 12.
    for (const int type : {2, 1}) {
        setParm(bevel, "grouptype", 0, type);
        setText(bevel, "group", type == 2 ? "p6-7-12-17" : "12");
        const geo::Detail& d = cook();
        const geo::Attribute* uv = d.findAttribute(AttributeOwner::Vertex, "uv");
        const geo::Attribute* f = d.findAttribute(AttributeOwner::Vertex, "f");
        ASSERT_NE(uv, nullptr);
        ASSERT_NE(f, nullptr);
        // The 4 x 4 grid has 5 x 5 = 25 points, so a larger count shows that the bevel really
        // happened.
        ASSERT_GT(d.pointCount(), 25);
        int moved = 0;
        // The first 16 primitives stand for the 16 grid faces; fillet polygons after them are not
        // checked here.
        for (int64_t prim = 0; prim < 16; ++prim) {
            const geo::PrimitiveInfo info = d.primitiveInfo(prim);
            for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
                const math::Vec3<float> p = sop_test::position(d, d.vertexPoint.get(v, 0));
                EXPECT_NEAR(uv->getAsDouble(v, 0), p.x, 1e-5) << "vertex " << v;
                EXPECT_NEAR(uv->getAsDouble(v, 1), p.y, 1e-5) << "vertex " << v;
                EXPECT_NEAR(uv->getAsDouble(v, 2), 0, 1e-5) << "vertex " << v;
                const double plain = f->getAsDouble(v, 0);
                // Grid points lie on whole numbers, so a copied corner value is whole. A vertex
                // moved from x = 2 to x = 1.7 should carry 1.7 in uv but still 2 in f.
                EXPECT_EQ(plain, std::round(plain)) << "vertex " << v;
                // Counts vertices off the whole-number columns. Without one, the checks above
                // would hold even if no polygon had been rebuilt.
                moved += std::fabs(p.x - std::round(p.x)) > 1e-3 ? 1 : 0;
            }
        }
        EXPECT_GT(moved, 0) << type;
    }
}

// A constant texture stays constant on rebuilt polygons and edge fillets;
// patch vertices take the defaults.
TEST_F(PolyBevelTextureTest, AConstantFieldStaysConstantOffThePatches) {
    sop_test::setUnitCube(*source.output());
    // The three components are 0.25, 0.5 and 0.75 everywhere, so any weights that sum to one
    // return them unchanged.
    addVertexAttributes([](const math::Vec3<float>&, int c) { return 0.25f * static_cast<float>(c + 1); });
    setParm(bevel, "offset", 0, 0.2);
    // The group is what tells the corner patches from the other polygons in the check below.
    setParm(bevel, "useptfilletgroup", 0, 1);
    for (const int divisions : {1, 2, 3}) {
        setParm(bevel, "divisions", 0, divisions);
        const geo::Detail& d = cook();
        const auto patches = sop_test::groupMembers(d, AttributeOwner::Primitive, "pointfilletpolys");
        ASSERT_TRUE(patches.has_value());
        ASSERT_FALSE(patches->empty());
        const std::set<int64_t> patch(patches->begin(), patches->end());
        const geo::Attribute* uv = d.findAttribute(AttributeOwner::Vertex, "uv");
        ASSERT_NE(uv, nullptr);
        for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
            const geo::PrimitiveInfo info = d.primitiveInfo(prim);
            const bool isPatch = patch.count(prim) > 0;
            for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
                for (int c = 0; c < 3; ++c) {
                    // Patch vertices expect the defaults -5, -6 and -7 for components 0 to 2;
                    // other vertices expect 0.25, 0.5 and 0.75.
                    const double expected = isPatch ? -5 - c : 0.25 * (c + 1);
                    EXPECT_NEAR(uv->getAsDouble(v, c), expected, 1e-6)
                        << "divisions " << divisions << " primitive " << prim << " component " << c;
                }
            }
        }
    }
}

}  // namespace
}  // namespace zv
