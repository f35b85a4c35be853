/*
 * Checks the toy figure node: its three levels of detail, how a transform acts on positions and
 * normals, and that a cook clears whatever the output held before. The default cook is compared
 * with the mesh tables the figure is built from. The transform tests instead compare against a
 * second, untransformed node, whose positions, normals and vertex order are first copied into the
 * fixture. Large meshes are mostly sampled at a stride to keep the loops short.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/strings_table.h"
#include "geo/generators/toy_figure.h"
#include "nodes/ch/manager.h"
#include "sops/generators/toy.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using sop_test::position;
using sop_test::setParm;

// Needs a point attribute N of at least three components; the lookup is used without a null check,
// so call it only on cooked output.
math::Vec3<float> normalAt(const geo::Detail& d, int64_t p) {
    const geo::Attribute* n = d.findAttribute(AttributeOwner::Point, "N");
    return {static_cast<float>(n->getAsDouble(p, 0)), static_cast<float>(n->getAsDouble(p, 1)),
            static_cast<float>(n->getAsDouble(p, 2))};
}

class ToyTest : public testing::Test {
protected:
    const geo::Detail& cook() {
        toy.cook();
        return *toy.outputGeo(0);
    }

    // Positions and normals of a default cook, to compare transformed cooks with.
    void keepDefaults() {
        // A separate node supplies the reference, so the one under test stays uncooked until its
        // parameters are set. The loops append, so call this at most once per test.
        Toy plain{8, TrackedString("plain"), &strings, 0};
        plain.cook();
        const geo::Detail& d = *plain.outputGeo(0);
        for (int64_t p = 0; p < d.pointCount(); ++p) {
            positions.push_back(position(d, p));
            normals.push_back(normalAt(d, p));
        }
        // The point index behind each vertex, kept to show later whether a transform reorders the
        // triangles.
        for (int64_t v = 0; v < d.vertexCount(); ++v) {
            corners.push_back(d.vertexPoint.get(v, 0));
        }
    }

    StringsTable strings;
    Toy toy{7, TrackedString("toy1"), &strings, 0};
    std::vector<math::Vec3<float>> positions, normals;
    std::vector<int64_t> corners;
};

TEST_F(ToyTest, DefaultsGiveTheHighLevelInItsBox) {
    const geo::Detail& d = cook();
    ASSERT_EQ(d.pointCount(), 32000);
    ASSERT_EQ(d.primitiveCount(), 63976);
    EXPECT_EQ(d.vertexCount(), 3 * 63976);
    const math::BBox3<float> box = d.boundingBox();
    const toy::LodMesh& m = toy::kLods[0];
    // The figure must fill the whole span of its table, from the origin to 65535 steps beyond it
    // on each axis. The low end is compared exactly, the high end with room for rounding.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(box.min[k], m.origin[k]) << k;
        EXPECT_NEAR(box.max[k], m.origin[k] + 65535.0 * m.step[k], 1e-6) << k;
    }
    EXPECT_EQ(d.findAttribute(AttributeOwner::Point, "N")->typeInfo, 4);
    const geo::Attribute* cd = d.findAttribute(AttributeOwner::Primitive, "Cd");
    ASSERT_NE(cd, nullptr);
    EXPECT_EQ(cd->typeInfo, 5);
    // Samples every 97th triangle. Each has three vertices in a row, so triangle t starts at
    // vertex 3t, and its colour is looked up in the palette through the table's index for t.
    for (int64_t t = 0; t < d.primitiveCount(); t += 97) {
        const geo::PrimitiveInfo info = d.primitiveInfo(t);
        ASSERT_EQ(info.start, 3 * t);
        ASSERT_EQ(info.vertexCount, 3);
        ASSERT_TRUE(info.closed);
        const float* expected = toy::kPalette[m.colours[t]];
        for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(static_cast<float>(cd->getAsDouble(t, k)), expected[k]) << t;
        }
        ASSERT_EQ(d.vertexPoint.get(3 * t + 1, 0), m.triangles[3 * t + 1]);
    }
    for (int64_t p = 0; p < d.pointCount(); p += 131) {
        const math::Vec3<float> n = normalAt(d, p);
        ASSERT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1, 1e-6) << p;
    }
}

// Truncation shows in 1.9, which gives level 1 with 12000 points, where rounding would give level
// 2 with 4000. Out-of-range results go to the nearest end: -3 to level 0 and 7 to level 2.
TEST_F(ToyTest, LevelByExpressionIsTruncatedAndClamped) {
    ch::Manager manager{ch::Manager::Resolver{}};
    params::Parm* lod = toy.findParm("lod");
    ASSERT_NE(lod, nullptr);
    const struct {
        const char* expression;
        int64_t points;
    } cases[] = {{"1.9", 12000}, {"-3", 32000}, {"7", 4000}, {"2", 4000}};
    for (const auto& c : cases) {
        TrackedString error;
        ASSERT_TRUE(manager.setExpression(nullptr, lod, 0, c.expression, &error)) << error;
        EXPECT_EQ(cook().pointCount(), c.points) << c.expression;
    }
}

// Normals must come out at their old length: a scale of 2 doubles positions only.
TEST_F(ToyTest, UniformScaleDoublesPositionsAndKeepsNormals) {
    keepDefaults();
    setParm(toy, "scale", 0, 2);
    const geo::Detail& d = cook();
    for (int64_t p = 0; p < d.pointCount(); p += 7) {
        const math::Vec3<float> a = position(d, p);
        const math::Vec3<float>& e = positions[p];
        ASSERT_NEAR(a.x, 2.0 * e.x, 1e-6) << p;
        ASSERT_NEAR(a.y, 2.0 * e.y, 1e-6) << p;
        ASSERT_NEAR(a.z, 2.0 * e.z, 1e-6) << p;
        const math::Vec3<float> n = normalAt(d, p);
        ASSERT_NEAR(n.x, normals[p].x, 1e-6) << p;
        ASSERT_NEAR(n.y, normals[p].y, 1e-6) << p;
        ASSERT_NEAR(n.z, normals[p].z, 1e-6) << p;
    }
}

// Mirroring in x flips the x of positions and normals alike. Positions are compared exactly
// because negating a float loses nothing. The vertex order must stay as it was, although a
// mirrored triangle then winds the other way.
TEST_F(ToyTest, NegativeScaleMirrorsPositionsAndNormalsKeepingTheOrder) {
    keepDefaults();
    setParm(toy, "s", 0, -1);
    const geo::Detail& d = cook();
    for (int64_t p = 0; p < d.pointCount(); p += 7) {
        const math::Vec3<float> a = position(d, p);
        ASSERT_EQ(a.x, -positions[p].x) << p;
        ASSERT_EQ(a.y, positions[p].y) << p;
        const math::Vec3<float> n = normalAt(d, p);
        ASSERT_NEAR(n.x, -normals[p].x, 1e-6) << p;
        ASSERT_NEAR(n.y, normals[p].y, 1e-6) << p;
        ASSERT_NEAR(n.z, normals[p].z, 1e-6) << p;
    }
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        ASSERT_EQ(d.vertexPoint.get(v, 0), corners[v]) << v;
    }
}

// With y scaled to 0 the transform has no inverse, and normals are expected to be zero in all
// components. Comparing with == also rules out NaN, which equals nothing.
TEST_F(ToyTest, ZeroScaleFlattensAndZeroesNormals) {
    setParm(toy, "s", 1, 0);
    const geo::Detail& d = cook();
    for (int64_t p = 0; p < d.pointCount(); p += 7) {
        ASSERT_EQ(position(d, p).y, 0) << p;
        const math::Vec3<float> n = normalAt(d, p);
        ASSERT_TRUE(n.x == 0 && n.y == 0 && n.z == 0) << p;
    }
}

TEST_F(ToyTest, EarlierAttributesAndGroupsAreGone) {
    // Fills the output before the first cook with one of each kind of leftover: attributes on all
    // four owners, point, primitive and edge groups, and curve data.
    geo::Detail& out = *toy.output();
    out.setPointCount(3);
    out.setVertexAndPrimitiveCounts(3, 1);
    for (const AttributeOwner owner :
         {AttributeOwner::Point, AttributeOwner::Vertex, AttributeOwner::Primitive, AttributeOwner::Detail}) {
        out.addAttribute(owner, "extra", geo::Storage::Float, 1, 0, nullptr);
    }
    // Shares its name with the figure's own colour attribute but has the wrong storage, so finding
    // Cd by name is not enough to reuse it; the check below expects Float.
    out.addAttribute(AttributeOwner::Primitive, "Cd", geo::Storage::Int, 1, 0, nullptr);
    out.addGroup(AttributeOwner::Point, "pts", false, false);
    out.addGroup(AttributeOwner::Primitive, "prims", false, false);
    out.edgeGroups.create("edges", false);
    const double knots[] = {0, 0, 1, 1};
    out.setCurvePrimitive(0, 2, 0, 3, false, 2, knots, 4);
    setParm(toy, "lod", 0, 2);
    const geo::Detail& d = cook();
    EXPECT_FALSE(d.hasCurveData());
    // The size checks prove that nothing extra survives, which looking up the expected names alone
    // would not show.
    EXPECT_EQ(d.attributes(AttributeOwner::Point).live.size(), 2u);
    EXPECT_NE(d.findAttribute(AttributeOwner::Point, "N"), nullptr);
    EXPECT_EQ(d.attributes(AttributeOwner::Vertex).live.size(), 0u);
    EXPECT_EQ(d.attributes(AttributeOwner::Detail).live.size(), 0u);
    ASSERT_EQ(d.attributes(AttributeOwner::Primitive).live.size(), 1u);
    EXPECT_EQ(d.findAttribute(AttributeOwner::Primitive, "Cd")->storage, geo::Storage::Float);
    for (const geo::GroupTable& table : d.groupTables) {
        EXPECT_TRUE(table.live.empty());
    }
    EXPECT_TRUE(d.edgeGroups.live.empty());
    EXPECT_EQ(d.pointCount(), 4000);
}

}  // namespace
}  // namespace zv
