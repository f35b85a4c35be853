/*
 * Checks how faces are sorted into UDIM tiles by their uv and how a tile's layout finds the face
 * under a uv position. A helper builds a low surface of small triangles that differ only in uv.
 * The tests sort its faces with bucketTiles, hand a bucket to layoutTile and shoot a ray through
 * the resulting uv tree. Scenes without faces are covered at both steps.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/bake/bake_scene.h"
#include "geo/bake/bake_test_mesh.h"
#include "geo/bake/low_surface.h"
#include "geo/bake/tiles.h"

namespace zv {
namespace {

namespace gb = geo::bake;
using bake_test::Poly;
using geo::AttributeOwner;

// Copies into a plain vector so that results can be compared with literal lists.
std::vector<int32_t> plainTiles(const TrackedVector<int32_t>& v) {
    return {v.begin(), v.end()};
}

// Four separate triangles, each at the uv offset given, laid out in UDIM
// tiles.
gb::BakeScene sceneOf(StringsTable& strings, const std::vector<std::array<double, 2>>& offsets) {
    geo::Detail low(&strings);
    std::vector<std::array<double, 3>> points;
    std::vector<Poly> polys;
    std::vector<std::array<double, 2>> uvs;
    for (size_t i = 0; i < offsets.size(); ++i) {
        const int64_t first = static_cast<int64_t>(points.size());
        for (const std::array<double, 2>& corner : {std::array<double, 2>{0, 0}, {0.5, 0}, {0, 0.5}}) {
            // The triangles coincide in space and only their uvs are moved. They share no points,
            // so uvs stored on points can differ from one face to the next.
            points.push_back({corner[0], corner[1], 0});
            uvs.push_back({offsets[i][0] + corner[0], offsets[i][1] + corner[1]});
        }
        polys.push_back({{first, first + 1, first + 2}});
    }
    bake_test::setMesh(low, points, polys);
    bake_test::setUv(low, AttributeOwner::Point, uvs);
    gb::LowSurfaceInput input;
    input.surface = &low;
    input.low = &low;
    input.traceDistance = 1;
    input.udim = true;
    gb::BakeScene scene;
    TrackedString message;
    // The ASSERT macros return without a value, which a function returning a scene does not allow.
    EXPECT_TRUE(gb::buildLowSurface(input, scene, message)) << message;
    return scene;
}

TEST(BakeTiles, FacesBucketedByTileInOrder) {
    StringsTable strings;
    const gb::BakeScene scene = sceneOf(strings, {{1.2, 0.1}, {0.1, 0.1}, {1.4, 0.3}, {-0.25, 0.2}});
    const gb::TileBuckets buckets = gb::bucketTiles(scene);
    // The tile is 1001 + floor(u) + 10 * floor(v): u = 1.2 gives 1002, and u = -0.25 gives 1000.
    // Face 3 reaches from -0.25 to 0.25 and still goes into a single bucket. Tiles come in rising
    // order, and faces keep their scene order within one.
    EXPECT_EQ(plainTiles(buckets.tiles), (std::vector<int32_t>{1000, 1001, 1002}));
    ASSERT_EQ(buckets.faces.size(), 3u);
    EXPECT_EQ(plainTiles(buckets.faces[0]), std::vector<int32_t>{3});
    EXPECT_EQ(plainTiles(buckets.faces[1]), std::vector<int32_t>{1});
    EXPECT_EQ(plainTiles(buckets.faces[2]), (std::vector<int32_t>{0, 2}));

    // A scene without faces still yields the first tile with an empty list, so there is a tile to
    // bake.
    const gb::TileBuckets none = gb::bucketTiles(gb::BakeScene());
    EXPECT_EQ(plainTiles(none.tiles), std::vector<int32_t>{gb::kFirstTile});
    ASSERT_EQ(none.faces.size(), 1u);
    EXPECT_TRUE(none.faces[0].empty());
}

TEST(BakeTiles, LayoutFindsTheFaceUnderAUv) {
    StringsTable strings;
    const gb::BakeScene scene = sceneOf(strings, {{1.2, 0.1}, {0.1, 0.1}, {1.4, 0.3}, {-0.25, 2.2}});
    gb::TileBuckets buckets = gb::bucketTiles(scene);
    struct Case {
        size_t bucket;
        float originU, originV;
        float u, v;
        int32_t face;  // -1: no face there
    };
    // At (1.45, 0.6) the point is beyond the slanted edge of face 0, since 0.25 + 0.5 exceeds 0.5,
    // but inside face 2. The -0.0f compares equal to 0.0f, so the sign of that origin is not
    // tested.
    const Case cases[] = {
        {1, 1, 0, 1.25f, 0.15f, 0}, {1, 1, 0, 1.45f, 0.6f, 2},      {1, 1, 0, 1.9f, 0.9f, -1},
        {0, 0, 0, 0.15f, 0.15f, 1}, {2, -0.0f, 2, -0.2f, 2.25f, 3},
    };
    ASSERT_EQ(plainTiles(buckets.tiles), (std::vector<int32_t>{1001, 1002, 1020}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        gb::TileLayout layout;
        // The layout takes over the list it is given, and several cases use the same bucket, so a
        // copy is handed over.
        TrackedVector<int32_t> faces = buckets.faces[c.bucket];
        gb::layoutTile(scene, buckets.tiles[c.bucket], std::move(faces), layout);
        EXPECT_EQ(layout.originU, c.originU);
        EXPECT_EQ(layout.originV, c.originV);
        double t = 0, a = 0, b = 0;
        // The tree holds uv as (u, 0, v), so a ray from y = -1 along +y passes through exactly one
        // uv position.
        const int id = layout.uvBvh.intersect({c.u, -1.0, c.v}, {0, 5, 0}, t, a, b);
        // A hit is numbered within the tile's own list and has to be mapped back to the scene's
        // face. A miss is negative and must not be used as an index.
        EXPECT_EQ(id < 0 ? -1 : layout.faces[static_cast<size_t>(id)], c.face);
    }
}

TEST(BakeTiles, AnEmptyTileHasTheOrigin0) {
    gb::TileLayout layout;
    gb::layoutTile(gb::BakeScene(), gb::kFirstTile, {}, layout);
    EXPECT_EQ(layout.originU, 0.0f);
    EXPECT_EQ(layout.originV, 0.0f);
    double t = 0, a = 0, b = 0;
    // A tree built from no faces can still be queried and reports a miss.
    EXPECT_EQ(layout.uvBvh.intersect({0.5, -1.0, 0.5}, {0, 5, 0}, t, a, b), -1);
}

}  // namespace
}  // namespace zv
