/*
 * Checks how a low mesh, or a cage in its place, becomes the faces that a bake rasterises, with
 * positions, uvs, tangents, rays, tiles and pieces. Tests set the fixture's meshes and options,
 * call build, which returns an empty string or the error message, and then read the scene. The low
 * mesh is handed over even when a cage is the surface, because the cage can borrow its uvs. The
 * last test covers the name list that gives pieces their numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/bake/bake_scene.h"
#include "geo/bake/bake_test_mesh.h"
#include "geo/bake/low_surface.h"

namespace zv {
namespace {

namespace gb = geo::bake;
using bake_test::Poly;
using geo::AttributeOwner;

struct LowSurface : testing::Test {
    // Builds the low part of scene from low (and cage when given).
    std::string build(const geo::Detail* cageGeo = nullptr) {
        gb::LowSurfaceInput input;
        // Without a cage the low mesh is both the surface and the source of uvs.
        input.surface = cageGeo ? cageGeo : &low;
        input.low = &low;
        input.cage = cageGeo != nullptr;
        input.traceDistance = distance;
        input.bakeByName = byName;
        input.udim = udim;
        scene = gb::BakeScene();
        TrackedString message;
        // On failure the message is returned as text, so a failing ASSERT_EQ against an empty
        // string prints the reason.
        return gb::buildLowSurface(input, scene, message) ? "" : std::string(message);
    }
    std::vector<int32_t> faceSizes() const {
        std::vector<int32_t> sizes;
        // faceEnds starts with a 0 and has one entry more than there are faces. Writing f + 1 <
        // size() also copes with an empty list, where size() - 1 would wrap around.
        for (size_t f = 0; f + 1 < scene.faceEnds.size(); ++f) {
            sizes.push_back(scene.faceEnds[f + 1] - scene.faceEnds[f]);
        }
        return sizes;
    }

    StringsTable strings;
    geo::Detail low{&strings};
    geo::Detail cage{&strings};
    gb::BakeScene scene;
    float distance = 1.0f;
    bool byName = false;
    bool udim = true;
};

TEST_F(LowSurface, PolygonsBecomeTrianglesAndConvexQuads) {
    struct Case {
        const char* name;
        std::vector<std::array<double, 3>> points;
        std::vector<Poly> polys;
        std::vector<int32_t> faces;
        std::vector<int32_t> prims;
    };
    const std::vector<std::array<double, 3>> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // Only a strictly convex quad stays whole. The concave one has its corner (0.2, 0.2) inside
    // the triangle of the other three, and the collinear one has a straight corner at (0.5, 0), so
    // both become two triangles. In the last case the open polygon and the one with two points
    // give nothing, and the face keeps its source primitive number 2.
    const std::vector<Case> cases = {
        {"triangle", square, {{{0, 1, 2}}}, {3}, {0}},
        {"convex quad", square, {{{0, 1, 2, 3}}}, {4}, {0}},
        {"concave quad", {{0, 0, 0}, {1, 0, 0}, {0.2, 0.2, 0}, {0, 1, 0}}, {{{0, 1, 2, 3}}}, {3, 3}, {0, 0}},
        {"collinear quad", {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2, 3}}}, {3, 3}, {0, 0}},
        {"pentagon",
         {{0, 0, 0}, {1, 0, 0}, {1.3, 0.6, 0}, {0.5, 1.2, 0}, {-0.3, 0.6, 0}},
         {{{0, 1, 2, 3, 4}}},
         {3, 3, 3},
         {0, 0, 0}},
        {"open and short polygons", square, {{{0, 1, 2}, false}, {{0, 1}}, {{1, 2, 3}}}, {3}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bake_test::setMesh(low, c.points, c.polys);
        bake_test::setPlanarUv(low);
        ASSERT_EQ(build(), "");
        EXPECT_EQ(faceSizes(), c.faces);
        EXPECT_EQ(std::vector<int32_t>(scene.facePrim.begin(), scene.facePrim.end()), c.prims);
        EXPECT_EQ(scene.cornerP.size(), scene.faceEnds.back());
        EXPECT_EQ(scene.cornerTangent.size(), scene.cornerP.size());
    }
}

TEST_F(LowSurface, CurvesGiveNoFace) {
    bake_test::setMesh(low, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{{0, 1, 2, 3}}, {{0, 1, 2}}});
    const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
    // Primitive 0 becomes a curve over the same four vertices. It is skipped, and the triangle
    // still reports primitive 1 rather than a number counted over faces.
    low.setCurvePrimitive(0, 1, 0, 4, true, 4, knots, 8);
    bake_test::setPlanarUv(low);
    ASSERT_EQ(build(), "");
    EXPECT_EQ(faceSizes(), std::vector<int32_t>{3});
    EXPECT_EQ(scene.facePrim[0], 1);

    bake_test::setMesh(low, {{0, 0, 0}}, {});
    bake_test::setPlanarUv(low);
    ASSERT_EQ(build(), "") << "a surface without faces is no error";
    // Only the leading 0 is left when there are no faces.
    EXPECT_EQ(scene.faceEnds.size(), 1u);
}

TEST_F(LowSurface, UvSources) {
    bake_test::setMesh(low, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}});
    EXPECT_EQ(build(), "The LOW geometry has no uv attribute.");
    low.addAttribute(AttributeOwner::Vertex, "uv", geo::Storage::String, 1, 0, nullptr);
    EXPECT_EQ(build(), "The LOW geometry has no uv attribute.") << "a string uv is no uv";
    // The string uv is still on the vertices here, so the lookup has to go past an unusable
    // attribute to the next owner. The missing third component reads as 0.
    bake_test::setUv(low, AttributeOwner::Point, {{0.1, 0.2}, {0.3, 0.4}, {0.5, 0.6}});
    ASSERT_EQ(build(), "");
    EXPECT_FLOAT_EQ(scene.cornerUv[2].x, 0.5f);
    EXPECT_FLOAT_EQ(scene.cornerUv[2].z, 0.0f);
    low.attributes(AttributeOwner::Vertex).remove("uv");
    bake_test::setUv(low, AttributeOwner::Vertex, {{0.7, 0.8}, {0.75, 0.8}, {0.7, 0.85}});
    ASSERT_EQ(build(), "");
    EXPECT_FLOAT_EQ(scene.cornerUv[0].x, 0.7f) << "the vertex uv wins";
    EXPECT_FLOAT_EQ(scene.cornerUv[1].y, 0.8f);
}

TEST_F(LowSurface, TheCageTakesLowsUvAndTurnsItsRays) {
    bake_test::setMesh(low, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}});
    bake_test::setUv(low, AttributeOwner::Point, {{0.1, 0.2}, {0.3, 0.4}, {0.5, 0.6}});
    // The cage polygon starts at point 2, so matching by point number would give its first corner
    // LOW's uv 0.5. Matching by vertex gives 0.1, the uv of LOW's vertex 0.
    bake_test::setMesh(cage, {{0, 0, 2}, {4, 0, 2}, {0, 4, 2}}, {{{2, 0, 1}}});
    const double up[] = {0, 0, 1};
    cage.addAttribute(AttributeOwner::Point, "N", geo::Storage::Float, 3, 4, up);
    distance = 0.5f;
    ASSERT_EQ(build(&cage), "");
    EXPECT_FLOAT_EQ(scene.cornerP[0].z, 2.0f);
    EXPECT_FLOAT_EQ(scene.cornerUv[0].x, 0.1f) << "cage vertex 0 read at LOW's vertex 0";
    EXPECT_FLOAT_EQ(scene.cornerUv[1].x, 0.3f);
    // The normal (0, 0, 1) is scaled by the distance 0.5 and negated, since rays from a cage go
    // back towards the surface.
    EXPECT_EQ(scene.cornerRay[0], (math::Vec3<float>{0, 0, -0.5f}));
    bake_test::setUv(cage, AttributeOwner::Vertex, {{0.9, 0.9}, {0.8, 0.9}, {0.9, 0.8}});
    ASSERT_EQ(build(&cage), "");
    EXPECT_FLOAT_EQ(scene.cornerUv[0].x, 0.9f) << "the cage's own uv comes first";
}

TEST_F(LowSurface, RaysFollowTheVertexNormals) {
    bake_test::setMesh(low, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{{0, 1, 2, 3}}});
    bake_test::setPlanarUv(low);
    const double up[] = {0, 0, 1};
    low.addAttribute(AttributeOwner::Point, "N", geo::Storage::Float, 3, 4, up);
    distance = 0.25f;
    ASSERT_EQ(build(), "");
    for (const math::Vec3<float>& ray : scene.cornerRay) {
        EXPECT_EQ(ray, (math::Vec3<float>{0, 0, 0.25f}));
    }
    for (const math::Vec3<float>& t : scene.cornerTangent) {
        EXPECT_NEAR(t.x, 1.0f, 1e-5) << "the tangent runs along u";
        EXPECT_NEAR(t.y, 0.0f, 1e-5);
    }
    // Passing the low mesh as its own cage changes nothing but the role, so the flipped sign comes
    // from the cage flag alone.
    ASSERT_EQ(build(&low), "");
    for (const math::Vec3<float>& ray : scene.cornerRay) {
        EXPECT_EQ(ray, (math::Vec3<float>{0, 0, -0.25f})) << "a cage shoots inwards";
    }
    // A distance of 0 makes all rays zero, and the build must still succeed.
    distance = 0.0f;
    ASSERT_EQ(build(), "") << "zero tangent normals still give tangents";
    EXPECT_EQ(scene.cornerRay[0], (math::Vec3<float>{0, 0, 0}));
}

TEST_F(LowSurface, Tiles) {
    struct Case {
        const char* name;
        std::array<double, 2> a, b, c;
        bool udim;
        int32_t faceTile;
        std::vector<int32_t> cornerTiles;
    };
    // A tile is 1001 + floor(u) + 10 * floor(v), so (3.5, 2.5) gives 1001 + 3 + 20 = 1024. u is
    // not limited to ten columns: (10.5, 0.5) and (0.5, 1.5) both land on 1011. Huge values clamp
    // to the int32 limits, because converting them directly would be undefined. In these cases the
    // face's tile equals that of its first corner, which is also the lowest.
    const Case cases[] = {
        {"below zero", {-0.25, 0.5}, {0.5, 0.5}, {0.5, 0.9}, true, 1000, {1000, 1001, 1001}},
        {"across 1001 and 1002", {0.5, 0.5}, {1.5, 0.5}, {0.5, 0.9}, true, 1001, {1001, 1002, 1001}},
        {"rows of ten", {10.5, 0.5}, {0.5, 1.5}, {3.5, 2.5}, true, 1011, {1011, 1011, 1024}},
        {"no UDIM", {-3, 0.5}, {5.5, 7.5}, {0.5, 0.9}, false, 1001, {1001, 1001, 1001}},
        {"NaN floors to 0", {NAN, 0.5}, {0.5, NAN}, {0.5, 0.5}, true, 1001, {1001, 1001, 1001}},
        {"saturated",
         {-1e30, -1e30},
         {1e30, 1e30},
         {0.5, 0.5},
         true,
         INT32_MIN,
         {INT32_MIN, INT32_MAX, 1001}},
    };
    bake_test::setMesh(low, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bake_test::setUv(low, AttributeOwner::Vertex, {c.a, c.b, c.c});
        udim = c.udim;
        ASSERT_EQ(build(), "");
        EXPECT_EQ(scene.faceTile[0], c.faceTile);
        EXPECT_EQ(std::vector<int32_t>(scene.cornerTile.begin(), scene.cornerTile.end()), c.cornerTiles);
    }
}

TEST_F(LowSurface, PiecesByName) {
    bake_test::setMesh(low, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}, {{0, 2, 1}}, {{1, 0, 2}}});
    bake_test::setPlanarUv(low);
    scene.pieceNames.clear();
    ASSERT_EQ(build(), "");
    // Without baking by name all faces share one piece called default. With it, a mesh that has no
    // name attribute gets a single piece with an empty name.
    EXPECT_EQ(scene.pieceNames, (TrackedVector<TrackedString>{"default"}));
    EXPECT_EQ(std::vector<int32_t>(scene.facePiece.begin(), scene.facePiece.end()),
              (std::vector<int32_t>{0, 0, 0}));
    byName = true;
    ASSERT_EQ(build(), "");
    EXPECT_EQ(scene.pieceNames, (TrackedVector<TrackedString>{""})) << "no name attribute";
    bake_test::setNames(low, {"b", "a", "b"});
    ASSERT_EQ(build(), "");
    // Pieces are numbered in order of first appearance, not alphabetically, so b is 0 and the
    // third face returns to it.
    EXPECT_EQ(scene.pieceNames, (TrackedVector<TrackedString>{"b", "a"}));
    EXPECT_EQ(std::vector<int32_t>(scene.facePiece.begin(), scene.facePiece.end()),
              (std::vector<int32_t>{0, 1, 0}));
}

TEST(BakeNames, FindOrAppend) {
    TrackedVector<TrackedString> names;
    EXPECT_EQ(gb::findOrAppendName(names, "x"), 0);
    EXPECT_EQ(gb::findOrAppendName(names, "y"), 1);
    EXPECT_EQ(gb::findOrAppendName(names, "x"), 0);
    // An empty name is an entry like the others. The final size of 3 shows that the repeated x was
    // found and not added again.
    EXPECT_EQ(gb::findOrAppendName(names, ""), 2);
    EXPECT_EQ(names.size(), 3u);
}

}  // namespace
}  // namespace zv
