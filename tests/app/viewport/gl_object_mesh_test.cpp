/*
 * Checks how GLObject builds mesh parts: corners, triangles, outlines, normals, colours, texture
 * coordinates and material batches. Most values are followed from an attribute set on an input
 * node, through the cook, to the vertices that fetchOne returns. Faces are expanded to one vertex
 * per corner, so triangle, edge and line indices refer to those vertices and not to the node's
 * points. The last tests call buildFaces and Attr::index directly, with numbers that do not fit
 * the data.
 */
#include "fetch_fixture.h"

using namespace zorvan3DView;

namespace {

std::vector<float> normalOf(const GLObject::Vertex& v) {
    return {v.normal[0], v.normal[1], v.normal[2]};
}

std::vector<float> colourOf(const float* c) {
    return {c[0], c[1], c[2], c[3]};
}

}  // namespace

// The normal points to the side from which the corners run clockwise. For the quad, (1, 0, 0) x
// (1, 0, 1) is (0, -1, 0), and the expected normal is its opposite. Reversing the corners flips
// it, and a face with no area gets a zero normal.
TEST_F(FetchTest, FlatNormalsFollowTheCornerOrder) {
    struct Case {
        const char* name;
        std::vector<int> list;
        std::vector<float> normal;
    };
    for (const Case& c : {Case{"quad", {0, 1, 2, 3}, {0, 1, 0}}, Case{"reversed", {3, 2, 1, 0}, {0, -1, 0}},
                          Case{"degenerate", {2, 2, 2, 2}, {0, 0, 0}}}) {
        const int id = mesh({4}, c.list, kQuad);
        commit(id);
        GLObject drawable(session);
        const GLObject::PartData& part = fetchOne(drawable, id);
        ASSERT_EQ(part.vertices.size(), 4u) << c.name;
        for (const GLObject::Vertex& v : part.vertices) {
            EXPECT_EQ(normalOf(v), c.normal) << c.name;
        }
        // Four corners make two triangles, but the edges follow the outline, so the diagonal is
        // not among them.
        EXPECT_EQ(part.triangles.size(), 6u) << c.name;
        EXPECT_EQ(part.edges, (std::vector<unsigned>{0, 1, 1, 2, 2, 3, 3, 0})) << c.name;
        EXPECT_TRUE(part.lines.empty());
        EXPECT_TRUE(part.batches.empty());
        EXPECT_TRUE(part.hasVertices);
        EXPECT_FALSE(part.hasUV);
        // In this table a zero y means the degenerate face, which has no direction to draw a line
        // in.
        if (c.normal[1] == 0.0f) {
            EXPECT_TRUE(part.normalLines.empty()) << c.name;
        } else {
            // Flat normals give one line for the whole face. It starts at the face centre and is
            // 0.2 long.
            ASSERT_EQ(part.normalLines.size(), 2u) << c.name;
            const float* a = part.normalLines[0].position;
            const float* b = part.normalLines[1].position;
            EXPECT_EQ((std::vector<float>{a[0], a[1], a[2]}), (std::vector<float>{0.5f, 0.0f, 0.5f}));
            EXPECT_FLOAT_EQ(b[1], 0.2f * c.normal[1]);
            EXPECT_EQ(colourOf(part.normalLines[1].color), (std::vector<float>{0.25f, 0.45f, 1.0f, 1.0f}));
        }
    }
}

TEST_F(FetchTest, BoxFromAGraphDocumentFacesOutwards) {
    load(R"({"path": "/obj/geo1", "type": "geo"},
            {"path": "/obj/geo1/box1", "type": "box", "flags": {"display": true}})");
    const int box = node("/obj/geo1/box1");
    struct Case {
        int maxFaceSize;
        size_t edges;
    };
    // Whole quads give 54 * 4 edges of two indices, 432. Split to three corners, there are 108
    // faces with 3 edges each, 648, because the cut is now a face edge. The triangle count is the
    // same either way: 54 * 2 * 3 = 324.
    for (const Case& c : {Case{0, 432u}, Case{3, 648u}}) {
        cook(box, c.maxFaceSize);
        GLObject drawable(session);
        drawable.setNodes({box});
        ASSERT_EQ(drawable.parts().size(), 1u);
        const GLObject::PartData& part = drawable.parts().front();
        // 54 quads, three by three on each side.
        EXPECT_EQ(part.triangles.size(), 324u) << c.maxFaceSize;
        EXPECT_EQ(part.edges.size(), c.edges) << c.maxFaceSize;
        zorvan3DView::Vector3<float> min, max;
        ASSERT_TRUE(drawable.getBounds(min, max));
        // The box is convex, so a normal faces outwards when it points the same way as the vector
        // from the centre to its corner. That makes the dot product a test of orientation for both
        // face sizes.
        const zorvan3DView::Vector3<float> centre = (min + max) * 0.5f;
        for (size_t t = 0; t < part.triangles.size(); t += 3) {
            const GLObject::Vertex& a = part.vertices[part.triangles[t]];
            const zorvan3DView::Vector3<float> n{a.normal[0], a.normal[1], a.normal[2]};
            const zorvan3DView::Vector3<float> p{a.position[0], a.position[1], a.position[2]};
            EXPECT_NEAR(n.length(), 1.0f, 1e-5f);
            EXPECT_GT(n.dot(p - centre), 0.0f) << "triangle " << t / 3 << " at " << c.maxFaceSize;
        }
    }
}

// The faces take vertices 0, then 1-2, then 3-5. One corner is drawn as a point, two as a line,
// and three as a triangle with an outline.
TEST_F(FetchTest, FacesOfOneAndTwoVertices) {
    const int id = mesh({1, 2, 3}, {3, 0, 1, 0, 1, 2}, kQuad);
    commit(id);
    GLObject drawable(session);
    const GLObject::PartData& part = fetchOne(drawable, id);
    ASSERT_EQ(part.vertices.size(), 6u);
    // This is vertex 0, which stands for point 3 of the node, as the centroid (0, 0, 1) shows.
    EXPECT_EQ(part.pointIndices, (std::vector<unsigned>{0}));
    EXPECT_EQ(part.lines, (std::vector<unsigned>{1, 2}));
    EXPECT_EQ(part.triangles, (std::vector<unsigned>{3, 4, 5}));
    EXPECT_EQ(part.edges, (std::vector<unsigned>{3, 4, 4, 5, 5, 3}));
    // Fewer than three corners span no plane, so the normal stays zero.
    EXPECT_EQ(normalOf(part.vertices[0]), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(normalOf(part.vertices[1]), (std::vector<float>{0, 0, 0}));
    const std::vector<float>& centroids = drawable.primitiveCentroids();
    ASSERT_EQ(centroids.size(), 9u);
    EXPECT_EQ((std::vector<float>(centroids.begin(), centroids.begin() + 3)), (std::vector<float>{0, 0, 1}));
    EXPECT_FLOAT_EQ(centroids[3], 0.5f);
}

// N is used when it has three components and belongs to points, vertices or primitives. With two
// components or on the detail, the flat normal (0, 1, 0) takes its place. Point and vertex normals
// give four lines, which is 8 line vertices, while primitive and flat normals give one line per
// face. The primitive case also shows that a given normal keeps its length of 3.
TEST_F(FetchTest, UnusableNormalsAreReplacedByFlatOnes) {
    struct Case {
        const char* name;
        ZV_AttributeOwner owner;
        int tupleSize;
        std::vector<float> values;
        std::vector<float> expected;
        size_t normalLines;
    };
    const Case cases[] = {
        {"tuple size 2", ZV_ATTROWNER_POINT, 2, {1, 0, 1, 0, 1, 0, 1, 0}, {0, 1, 0}, 2},
        {"detail", ZV_ATTROWNER_DETAIL, 3, {1, 0, 0}, {0, 1, 0}, 2},
        {"point", ZV_ATTROWNER_POINT, 3, {1, 0, 0, 0, 0, 2, 0, 0, 3, 0, 0, 4}, {1, 0, 0}, 8},
        {"vertex", ZV_ATTROWNER_VERTEX, 3, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, {0, 0, 1}, 8},
        {"primitive", ZV_ATTROWNER_PRIM, 3, {0, -3, 0}, {0, -3, 0}, 2},
    };
    for (const Case& c : cases) {
        const int id = mesh({4}, {0, 1, 2, 3}, kQuad);
        setFloats(id, "N", c.owner, c.tupleSize, c.values);
        commit(id);
        GLObject drawable(session);
        const GLObject::PartData& part = fetchOne(drawable, id);
        ASSERT_EQ(part.vertices.size(), 4u) << c.name;
        EXPECT_EQ(normalOf(part.vertices[0]), c.expected) << c.name;
        EXPECT_EQ(part.normalLines.size(), c.normalLines) << c.name;
    }
}

// The second point has a zero normal and gets no line, which leaves three lines of two vertices.
TEST_F(FetchTest, PointNormalLinesStartAtThePoints) {
    const int id = mesh({4}, {0, 1, 2, 3}, kQuad);
    setFloats(id, "N", ZV_ATTROWNER_POINT, 3, {0, 5, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0});
    commit(id);
    GLObject drawable(session);
    const GLObject::PartData& part = fetchOne(drawable, id);
    ASSERT_EQ(part.normalLines.size(), 6u);
    // The normal has length 5, yet the line is 0.2 long: its length does not follow the attribute.
    EXPECT_FLOAT_EQ(part.normalLines[1].position[1], 0.2f);
    // The second line belongs to point 2 at (1, 0, 1), since point 1 was passed over.
    EXPECT_FLOAT_EQ(part.normalLines[2].position[0], 1.0f);
    EXPECT_FLOAT_EQ(part.normalLines[2].position[2], 1.0f);
}

// One Cd component spreads to grey, a fourth one serves as alpha, and a separate Alpha is
// multiplied in: 0.5 * 0.5 = 0.25. Points take colours owned by points or the detail. Colours on
// vertices or primitives have no single value for a point, so the points stay white.
TEST_F(FetchTest, ColoursFromCdAndAlpha) {
    struct Case {
        const char* name;
        ZV_AttributeOwner cdOwner;
        int cdSize;
        std::vector<float> cd;
        std::vector<float> alpha;
        std::vector<float> vertexColour;
        std::vector<float> pointColour;
        bool pointColors;
    };
    const Case cases[] = {
        {"grey",
         ZV_ATTROWNER_POINT,
         1,
         {0.5f, 0.5f, 0.5f, 0.5f},
         {},
         {0.5f, 0.5f, 0.5f, 1},
         {0.5f, 0.5f, 0.5f, 1},
         true},
        {"rgba",
         ZV_ATTROWNER_PRIM,
         4,
         {0.1f, 0.2f, 0.3f, 0.4f},
         {},
         {0.1f, 0.2f, 0.3f, 0.4f},
         {1, 1, 1, 1},
         false},
        {"rgba times alpha",
         ZV_ATTROWNER_DETAIL,
         4,
         {0.1f, 0.2f, 0.3f, 0.5f},
         {0.5f},
         {0.1f, 0.2f, 0.3f, 0.25f},
         {0.1f, 0.2f, 0.3f, 0.25f},
         true},
        {"rgb on vertices",
         ZV_ATTROWNER_VERTEX,
         3,
         {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0},
         {},
         {0, 1, 0, 1},
         {1, 1, 1, 1},
         false},
        {"alpha alone", ZV_ATTROWNER_DETAIL, 0, {}, {0.5f}, {1, 1, 1, 0.5f}, {1, 1, 1, 0.5f}, false},
    };
    for (const Case& c : cases) {
        const int id = mesh({4}, {0, 1, 2, 3}, kQuad);
        // A size of 0 stands for a mesh without Cd, so the alpha works on white.
        if (c.cdSize > 0) {
            setFloats(id, "Cd", c.cdOwner, c.cdSize, c.cd);
        }
        if (!c.alpha.empty()) {
            setFloats(id, "Alpha", ZV_ATTROWNER_DETAIL, 1, c.alpha);
        }
        commit(id);
        GLObject drawable(session);
        const GLObject::PartData& part = fetchOne(drawable, id);
        ASSERT_EQ(part.vertices.size(), 4u) << c.name;
        ASSERT_EQ(part.points.size(), 4u) << c.name;
        EXPECT_TRUE(part.hasColor) << c.name;
        // The flag follows Cd alone: Alpha on its own tints the points but leaves it false.
        EXPECT_EQ(part.pointColors, c.pointColors) << c.name;
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(part.vertices[2].color[k], c.vertexColour[k], 1e-6f) << c.name << " " << k;
            EXPECT_NEAR(part.points[2].color[k], c.pointColour[k], 1e-6f) << c.name << " " << k;
        }
    }
}

// Two components are needed and a third is ignored, so the 9s must not appear. A single component
// counts as no coordinates at all, leaving the flag off and the values at zero.
TEST_F(FetchTest, TextureCoordinatesComeFromVerticesThenPoints) {
    struct Case {
        const char* name;
        ZV_AttributeOwner owner;
        int tupleSize;
        std::vector<float> values;
        bool hasUV;
        std::vector<float> third;
    };
    const Case cases[] = {
        {"vertex", ZV_ATTROWNER_VERTEX, 2, {0, 0, 0.5f, 0, 0.5f, 0.25f, 0, 1}, true, {0.5f, 0.25f}},
        {"point, three components",
         ZV_ATTROWNER_POINT,
         3,
         {0, 0, 9, 1, 0, 9, 1, 1, 9, 0, 1, 9},
         true,
         {1, 1}},
        {"one component", ZV_ATTROWNER_VERTEX, 1, {1, 1, 1, 1}, false, {0, 0}},
    };
    for (const Case& c : cases) {
        const int id = mesh({4}, {0, 1, 2, 3}, kQuad);
        setFloats(id, "uv", c.owner, c.tupleSize, c.values);
        commit(id);
        GLObject drawable(session);
        const GLObject::PartData& part = fetchOne(drawable, id);
        ASSERT_EQ(part.vertices.size(), 4u) << c.name;
        EXPECT_EQ(part.hasUV, c.hasUV) << c.name;
        EXPECT_EQ((std::vector<float>{part.vertices[2].uv[0], part.vertices[2].uv[1]}), c.third) << c.name;
    }
}

TEST_F(FetchTest, FacesBatchByMaterialName) {
    // Five quads side by side along x.
    std::vector<float> positions;
    std::vector<int> counts;
    std::vector<int> list;
    for (int q = 0; q < 5; ++q) {
        for (float corner : kQuad) {
            positions.push_back(corner);
        }
        for (int k = 0; k < 4; ++k) {
            // The last 12 floats are the quad just added. Its four x values are shifted by 2q,
            // which keeps the centroids apart: quad q is centred at x = 2q + 0.5.
            positions[positions.size() - 12 + 3 * k] += static_cast<float>(2 * q);
            list.push_back(4 * q + k);
        }
        counts.push_back(4);
    }
    const int id = mesh(counts, list, positions);
    setStrings(id, "sop_materialpath", ZV_ATTROWNER_PRIM,
               {"/mat/wood", "", "wood", " /mat/wood", "/mat/stone"});
    // The detail value fills in for primitives with an empty name, so the second quad becomes
    // metal.
    setStrings(id, "sop_materialpath", ZV_ATTROWNER_DETAIL, {"/mat/metal"});
    commit(id);

    GLObject drawable(session);
    const GLObject::PartData& part = fetchOne(drawable, id);
    // The text after the last slash is the name, so quads 0, 2 and 3 all fall under wood. Batches
    // come in the order in which their names first appear.
    ASSERT_EQ(part.batches.size(), 3u);
    EXPECT_EQ(part.batches[0].material, "wood");
    EXPECT_EQ(part.batches[1].material, "metal");
    EXPECT_EQ(part.batches[2].material, "stone");
    EXPECT_EQ(part.triangles.size(), 30u);
    // Walks the batches to show that they follow each other without gaps and cover all 30 triangle
    // indices. Each face range must lie inside its own batch and hold two triangles.
    int next = 0;
    for (const GLObject::MaterialBatch& batch : part.batches) {
        EXPECT_EQ(batch.first, next) << batch.material.toStdString();
        next += batch.count;
        for (const GLObject::BatchFace& face : batch.faces) {
            EXPECT_GE(face.first, batch.first);
            EXPECT_LE(face.first + face.count, batch.first + batch.count);
            EXPECT_EQ(face.count, 6);
        }
    }
    EXPECT_EQ(next, 30);
    ASSERT_EQ(part.batches[0].faces.size(), 3u);
    EXPECT_EQ(part.batches[0].count, 18);
    // The second wood face is quad 2, centred at 2 * 2 + 0.5 = 4.5, which shows that its triangles
    // were moved up next to those of quad 0.
    EXPECT_FLOAT_EQ(part.batches[0].faces[1].centroid[0], 4.5f);
    EXPECT_EQ(part.batches[1].faces.size(), 1u);
    EXPECT_FLOAT_EQ(part.batches[1].faces[0].centroid[0], 2.5f);
    // Sorting into batches moves triangle indices but not vertices: the metal batch still starts
    // at vertex 4, the first corner of quad 1.
    EXPECT_EQ(part.triangles[part.batches[1].first], 4u);
}

// Both names come down to nothing, one being empty and the other ending in a slash, and no detail
// value steps in. The faces share one unnamed batch of 12 indices, which keeps no list of single
// faces.
TEST_F(FetchTest, EmptyMaterialNamesFormABatchOfTheirOwn) {
    const int id = mesh({4, 4}, {0, 1, 2, 3, 0, 1, 2, 3}, kQuad);
    setStrings(id, "sop_materialpath", ZV_ATTROWNER_PRIM, {"", "/mat/"});
    commit(id);
    GLObject drawable(session);
    const GLObject::PartData& part = fetchOne(drawable, id);
    ASSERT_EQ(part.batches.size(), 1u);
    EXPECT_TRUE(part.batches[0].material.isEmpty());
    EXPECT_EQ(part.batches[0].count, 12);
    EXPECT_TRUE(part.batches[0].faces.empty());
}

// Without the attribute there is no batch at all, in contrast to one that is present but empty.
TEST_F(FetchTest, WithoutMaterialPathsTrianglesAreUnbatched) {
    const int id = mesh({4}, {0, 1, 2, 3}, kQuad);
    commit(id);
    GLObject drawable(session);
    EXPECT_TRUE(fetchOne(drawable, id).batches.empty());
}

TEST(GLObjectFaces, OutOfRangePointsReadPointZero) {
    GLObject drawable(0);
    GLObject::PartData part;
    const GLObject::Attr none;
    // With three points, -5 and 3 are both out of range, so the first and last corner read point 0
    // at (7, 8, 9). The triangle is kept rather than dropped.
    drawable.buildFaces({3}, {-5, 1, 3}, {7, 8, 9, 1, 0, 0, 0, 1, 0}, none, none, none, none, {}, {}, part);
    ASSERT_EQ(part.vertices.size(), 3u);
    EXPECT_EQ(part.vertices[0].position[0], 7.0f);
    EXPECT_EQ(part.vertices[1].position[0], 1.0f);
    EXPECT_EQ(part.vertices[2].position[2], 9.0f);
    EXPECT_EQ(part.triangles, (std::vector<unsigned>{0, 1, 2}));
}

TEST(GLObjectFaces, FacesPastTheVertexListEndTheWalk) {
    GLObject drawable(0);
    GLObject::PartData part;
    const GLObject::Attr none;
    // Counts of 0 and -2 are passed over. The face of 2 uses two of the five list entries, and the
    // face of 4 then finds three left. That ends the walk, so the last face of one corner is not
    // built although it would fit.
    drawable.buildFaces({0, -2, 2, 4, 1}, {0, 1, 0, 1, 2}, {0, 0, 0, 1, 0, 0, 0, 1, 0}, none, none, none,
                        none, {}, {}, part);
    EXPECT_EQ(part.vertices.size(), 2u);
    EXPECT_EQ(part.lines, (std::vector<unsigned>{0, 1}));
    EXPECT_TRUE(part.triangles.empty());
    EXPECT_EQ(drawable.primitiveCentroids().size(), 3u);
}

// Owners 0, 1 and 2 pick the vertex, point or primitive number, and 3 gives 0 whatever the numbers
// are. Six floats in tuples of three make two elements, so index 2 is out of range and yields -1,
// as do a negative index and an owner of -1.
TEST(GLObjectAttr, IndexFollowsTheOwner) {
    GLObject::Attr attr;
    attr.data = {1, 2, 3, 4, 5, 6};
    attr.tupleSize = 3;
    struct Case {
        int owner;
        int vertex, point, primitive;
        int expected;
    };
    for (const Case& c :
         {Case{-1, 0, 0, 0, -1}, Case{0, 1, 0, 0, 1}, Case{1, 0, 1, 0, 1}, Case{2, 0, 0, 1, 1},
          Case{3, 5, 5, 5, 0}, Case{1, 0, 2, 0, -1}, Case{0, -1, 0, 0, -1}}) {
        attr.owner = c.owner;
        EXPECT_EQ(attr.index(c.vertex, c.point, c.primitive), c.expected) << c.owner;
    }
    attr.owner = 1;
    // A tuple size of 0 leaves no elements to count, so the answer must be -1 even for index 0.
    attr.tupleSize = 0;
    EXPECT_EQ(attr.index(0, 0, 0), -1);
}
