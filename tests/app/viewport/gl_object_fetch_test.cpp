/*
 * Checks what GLObject::setNodes collects from a list of nodes: which nodes yield parts, how
 * points and primitives are numbered across them, and where their object places them. Nodes are
 * built and cooked through the fixture first, because an uncooked node adds nothing. The results
 * are then read from the drawable's accessors, with vertices in the part's own space and point
 * positions, centroids and bounds already placed.
 */
#include "fetch_fixture.h"

using namespace zorvan3DView;

using zorvan3DView::Vector3;

namespace {

// Flattens the vertex positions so they can be compared with the list the mesh was built from.
std::vector<float> corners(const GLObject::PartData& part) {
    std::vector<float> out;
    for (const GLObject::Vertex& v : part.vertices) {
        out.insert(out.end(), v.position, v.position + 3);
    }
    return out;
}

}  // namespace

TEST_F(FetchTest, NodeListCases) {
    load(R"({"path": "/obj/g", "type": "geo"})");
    const int object = node("/obj/g");
    const int quad = mesh({4}, {0, 1, 2, 3}, kQuad);
    commit(quad);
    const int uncooked = mesh({4}, {0, 1, 2, 3}, kQuad);
    // Committed but not cooked, unlike commit(), which does both.
    ASSERT_EQ(zvCommitGeo(session, uncooked), ZV_RESULT_SUCCESS);

    struct Case {
        const char* name;
        std::vector<int> nodes;
        size_t parts;
    };
    for (const Case& c :
         {Case{"empty", {}, 0}, Case{"-1", {-1}, 0}, Case{"uncooked", {uncooked}, 0},
          Case{"object", {object}, 0}, Case{"unknown id", {99999}, 0},
          Case{"among skipped", {-1, uncooked, quad, object}, 1}, Case{"twice", {quad, quad}, 2}}) {
        GLObject drawable(session);
        // A first fetch leaves something to replace, so a list that yields nothing must clear the
        // old parts, points and centroids.
        drawable.setNodes({quad});
        drawable.setNodes(c.nodes);
        EXPECT_EQ(drawable.parts().size(), c.parts) << c.name;
        // One quad adds 4 points of 3 floats and one centroid. A node listed twice is counted
        // twice.
        EXPECT_EQ(drawable.pointPositions().size(), 12 * c.parts) << c.name;
        EXPECT_EQ(drawable.primitiveCentroids().size(), 3 * c.parts) << c.name;
        // Marker values: when there is nothing to bound, getBounds must leave both arguments as
        // they were.
        Vector3<float> min{-9, -9, -9};
        Vector3<float> max{9, 9, 9};
        EXPECT_EQ(drawable.getBounds(min, max), c.parts > 0) << c.name;
        if (c.parts == 0) {
            EXPECT_EQ(min.x, -9.0f);
            EXPECT_EQ(max.z, 9.0f);
        }
        // Holds for an empty result too, since what was fetched before has to give way.
        EXPECT_TRUE(drawable.uploadPending()) << c.name;
    }
}

TEST_F(FetchTest, NewObjectIsVisibleWithNothingFetched) {
    GLObject drawable(session);
    EXPECT_TRUE(drawable.isVisible());
    EXPECT_EQ(drawable.getType(), zorvan3DView::IRenderable::Geometry);
    EXPECT_FALSE(drawable.uploadPending());
    Vector3<float> min, max;
    EXPECT_FALSE(drawable.getBounds(min, max));
}

// Points without faces get no vertices or centroids but still count for the bounds. Without a
// colour attribute they are opaque white.
TEST_F(FetchTest, BarePointsGiveOnlyPoints) {
    const int points = input(ZV_PARTTYPE_MESH, 0, {0, 0, 0, 1, 2, 3, -1, 5, 0}, 0);
    commit(points);
    GLObject drawable(session);
    const GLObject::PartData& part = fetchOne(drawable, points);
    ASSERT_EQ(part.points.size(), 3u);
    EXPECT_TRUE(part.vertices.empty());
    EXPECT_FALSE(part.hasVertices);
    EXPECT_FALSE(part.hasColor);
    EXPECT_EQ(part.points[1].position[2], 3.0f);
    EXPECT_EQ(part.points[1].color[0], 1.0f);
    EXPECT_EQ(part.points[1].color[3], 1.0f);
    EXPECT_TRUE(drawable.primitiveCentroids().empty());
    Vector3<float> min, max;
    ASSERT_TRUE(drawable.getBounds(min, max));
    EXPECT_EQ(min, (Vector3<float>{-1, 0, 0}));
    EXPECT_EQ(max, (Vector3<float>{1, 5, 3}));
}

TEST_F(FetchTest, NumbersCountAcrossPartsAndNodes) {
    const int first = mesh({4}, {0, 1, 2, 3}, kQuad);
    commit(first);
    // The second quad is lifted to y = 2, so a y value tells which node a point or centroid came
    // from.
    std::vector<float> moved = kQuad;
    for (size_t i = 1; i < moved.size(); i += 3) {
        moved[i] = 2.0f;
    }
    const int second = mesh({3, 1}, {0, 1, 2, 3}, moved);
    commit(second);
    GLObject drawable(session);
    drawable.setNodes({first, second});
    ASSERT_EQ(drawable.parts().size(), 2u);
    const std::vector<float>& points = drawable.pointPositions();
    ASSERT_EQ(points.size(), 24u);
    // The first node holds points 0-3, so number 4 is the first point of the second node.
    // Primitives run on in the same way: 0 is the quad, 1 the triangle and 2 the single corner at
    // (0, 2, 1).
    EXPECT_EQ(points[3 * 4 + 1], 2.0f);
    EXPECT_EQ(points[3 * 3 + 1], 0.0f);
    const std::vector<float>& centroids = drawable.primitiveCentroids();
    ASSERT_EQ(centroids.size(), 9u);
    EXPECT_FLOAT_EQ(centroids[0], 0.5f);
    EXPECT_FLOAT_EQ(centroids[1], 0.0f);
    EXPECT_FLOAT_EQ(centroids[3 + 1], 2.0f);
    EXPECT_FLOAT_EQ(centroids[6 + 2], 1.0f);
    Vector3<float> min, max;
    ASSERT_TRUE(drawable.getBounds(min, max));
    EXPECT_EQ(max, (Vector3<float>{1, 2, 1}));
}

TEST_F(FetchTest, PartsArePlacedByTheirObject) {
    load(R"({"path": "/obj/moved", "type": "geo", "parms": {"t": [0, 0, 4], "scale": 2}})");
    const int object = node("/obj/moved");
    // Built step by step because mesh() has no way to put the node under a given object.
    const int quad = input(ZV_PARTTYPE_MESH, 1, kQuad, 4, object);
    const int counts[1] = {4};
    const int list[4] = {0, 1, 2, 3};
    ASSERT_EQ(zvSetFaceCounts(session, quad, 0, counts, 0, 1), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvSetVertexList(session, quad, 0, list, 0, 4), ZV_RESULT_SUCCESS);
    commit(quad);

    GLObject drawable(session);
    float matrix[16];
    drawable.objectMatrix(quad, matrix);
    // The scale is on the diagonal and the translation in elements 12 to 14, so z = 4 is at index
    // 14.
    const float expected[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 4, 1};
    for (int k = 0; k < 16; ++k) {
        EXPECT_NEAR(matrix[k], expected[k], 1e-6f) << k;
    }
    // A node id of -1 gives the identity matrix.
    drawable.objectMatrix(-1, matrix);
    EXPECT_EQ(matrix[14], 0.0f);
    EXPECT_EQ(matrix[0], 1.0f);

    const GLObject::PartData& part = fetchOne(drawable, quad);
    for (int k = 0; k < 16; ++k) {
        EXPECT_NEAR(part.matrix[k], expected[k], 1e-6f) << k;
    }
    // The vertices stay unplaced and the part's matrix carries the move. Point 2 at (1, 0, 1) is
    // placed at x = 2, z = 1 * 2 + 4 = 6, and the centroid at z = 0.5 * 2 + 4 = 5.
    EXPECT_EQ(corners(part), kQuad);
    const std::vector<float>& points = drawable.pointPositions();
    ASSERT_EQ(points.size(), 12u);
    EXPECT_NEAR(points[3 * 2 + 0], 2.0f, 1e-6f);
    EXPECT_NEAR(points[3 * 2 + 2], 6.0f, 1e-6f);
    EXPECT_NEAR(drawable.primitiveCentroids()[2], 5.0f, 1e-6f);
    Vector3<float> min, max;
    ASSERT_TRUE(drawable.getBounds(min, max));
    EXPECT_NEAR(min.z, 4.0f, 1e-6f);
    EXPECT_NEAR(max.z, 6.0f, 1e-6f);
    EXPECT_NEAR(max.x, 2.0f, 1e-6f);
}

TEST_F(FetchTest, MaterialsAreKeptAcrossFetches) {
    GLObject drawable(session);
    QHash<QString, Material> library;
    Material wood;
    wood.name = "wood";
    library.insert(wood.name, wood);
    drawable.setMaterials(library);
    // Fetching an empty list clears the geometry but must not touch the material library.
    drawable.setNodes({});
    EXPECT_EQ(drawable.materials().size(), 1);
    EXPECT_TRUE(drawable.materials().contains("wood"));
}
