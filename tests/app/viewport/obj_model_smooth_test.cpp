// Normal smoothing within a crease angle and merging of exactly equal vertices of a loaded model.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <string>

#include "viewport/obj_model.h"

using namespace zorvan3DView;

using zorvan3DView::ObjModel;
using zorvan3DView::Vector3;

namespace {

// Loads small OBJ texts through real files and checks the result corner by corner. The passes
// renumber vertices, but the corner order of indices() stays, so a corner number means the same
// before and after a pass.
class ObjSmoothTest : public ::testing::Test {
protected:
    // A failing ASSERT leaves only this helper, so the calling test still runs on with whatever
    // the model holds.
    void load(ObjModel& model, const std::string& obj) {
        const QString path = dir_.filePath(QStringLiteral("model%1.obj").arg(++files_));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(obj.data(), static_cast<qint64>(obj.size()));
        // Closing flushes the buffered text; without it loadModel could read a short file.
        file.close();
        ASSERT_TRUE(model.loadModel(path, 1.0f)) << model.errorMessage();
    }

    static Vector3<float> position(const ObjModel& model, uint32_t corner) {
        // Nothing checks the range: corner must be below indices().size().
        const uint32_t v = model.indices()[corner];
        return {model.vertices()[3 * v], model.vertices()[3 * v + 1], model.vertices()[3 * v + 2]};
    }

    static Vector3<float> normal(const ObjModel& model, uint32_t corner) {
        const uint32_t v = model.indices()[corner];
        return {model.normals()[3 * v], model.normals()[3 * v + 1], model.normals()[3 * v + 2]};
    }

    // The lowest corner at the position of corner c.
    static uint32_t firstCornerAt(const ObjModel& model, uint32_t c) {
        // Corner c matches itself, so the scan ends at c at the latest and never returns a higher
        // corner.
        for (uint32_t k = 0; k < model.indices().size(); ++k) {
            if (position(model, k) == position(model, c)) {
                return k;
            }
        }
        return c;
    }

    QTemporaryDir dir_;
    int files_ = 0;
};

// A unit cube of six quads whose corners share its eight vertices.
const char* const kCube =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
    "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 4 8 7 3\nf 1 5 8 4\nf 2 3 7 6\n";

// Neighbouring cube faces differ by 90 degrees, more than the 30 allowed, so shared vertices must
// split and each corner takes its own face's normal.
TEST_F(ObjSmoothTest, CubeAtThirtyDegreesKeepsCreases) {
    ObjModel model;
    load(model, kCube);
    ASSERT_EQ(model.vertices().size(), 24u);
    ASSERT_EQ(model.indices().size(), 36u);
    model.smoothNormals(30.0f);
    ASSERT_EQ(model.indices().size(), 36u);
    size_t expectedVertices = 0;
    for (uint32_t c = 0; c < 36; ++c) {
        const Vector3<float> face = model.faceNormals()[c / 3];
        EXPECT_EQ(normal(model, c), face) << c;
        const uint32_t first = firstCornerAt(model, c);
        const bool onFirstFace = model.faceNormals()[first / 3] == face;
        // At each position the corners on the first face share one vertex and each other corner
        // gets its own. All first corners lie on the first two quads, which hold 12 corners, so
        // the count is 8 + (36 - 12) = 32.
        if (first == c || !onFirstFace) {
            ++expectedVertices;
        }
        for (uint32_t k = 0; k < 36; ++k) {
            if (k == c || !(position(model, k) == position(model, c))) {
                continue;
            }
            const bool bothOnFirstFace =
                onFirstFace && model.faceNormals()[k / 3] == model.faceNormals()[first / 3];
            EXPECT_EQ(model.indices()[k] == model.indices()[c], bothOnFirstFace) << c << " " << k;
        }
    }
    EXPECT_EQ(model.vertices().size() / 3, expectedVertices);
    EXPECT_GT(expectedVertices, 8u);
}

TEST_F(ObjSmoothTest, CubeAtHundredDegreesBecomesOneVertexPerPosition) {
    ObjModel model;
    load(model, kCube);
    model.smoothNormals(100.0f);
    ASSERT_EQ(model.vertices().size(), 24u);
    for (uint32_t c = 0; c < 36; ++c) {
        Vector3<float> sum;
        for (uint32_t k = 0; k < 36; ++k) {
            if (position(model, k) == position(model, c)) {
                EXPECT_EQ(model.indices()[k], model.indices()[c]);
                // Each triangle adds its normal once, so a quad with two triangles at the corner
                // weighs double. At (1, 0, 0) the sum is (0, 0, -1) + (0, -1, 0) + 2 * (1, 0, 0) =
                // (2, -1, -1), which is then divided by the root of 6.
                sum += model.faceNormals()[k / 3];
            }
        }
        const Vector3<float> expected = sum / sum.length();
        const Vector3<float> n = normal(model, c);
        EXPECT_NEAR(n.x, expected.x, 1e-6f);
        EXPECT_NEAR(n.y, expected.y, 1e-6f);
        EXPECT_NEAR(n.z, expected.z, 1e-6f);
        // Never the axis-aligned face normal: three faces meet at every corner.
        EXPECT_GT(std::fabs(n.x) * std::fabs(n.y) * std::fabs(n.z), 0.0f);
    }
}

TEST_F(ObjSmoothTest, CoplanarTrianglesShareTheirEdge) {
    ObjModel model;
    // File normals make all six corners distinct vertices.
    load(model,
         "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nvn 0 0 0.5\n"
         "f 1//1 2//1 3//1\nf 1//2 3//2 4//2\n");
    ASSERT_EQ(model.vertices().size(), 18u);
    model.smoothNormals(10.0f);
    EXPECT_EQ(model.vertices().size(), 12u);
    EXPECT_EQ(model.indices()[0], model.indices()[3]);
    EXPECT_EQ(model.indices()[2], model.indices()[4]);
    for (uint32_t c = 0; c < 6; ++c) {
        EXPECT_EQ(normal(model, c), (Vector3<float>{0.0f, 0.0f, 1.0f})) << c;
    }
}

TEST_F(ObjSmoothTest, DegenerateFaceNormalStaysShort) {
    ObjModel model;
    // A zero-area triangle has the zero face normal, which no other corner joins.
    load(model, "v 0 0 0\nv 1 0 0\nv 2 0 0\nf 1 2 3\n");
    model.smoothNormals(30.0f);
    ASSERT_EQ(model.vertices().size(), 9u);
    for (uint32_t c = 0; c < 3; ++c) {
        // Normalising a zero vector would give NaN, which equals nothing, so this also fails if
        // the pass divides by the zero length.
        EXPECT_EQ(normal(model, c), model.faceNormals()[0]);
    }
    EXPECT_LT(model.faceNormals()[0].lengthSquared(), 0.00001f);
}

TEST_F(ObjSmoothTest, DuplicatesMergeOnlyWhenExactlyEqual) {
    const std::string square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0.5 0.5\n";
    struct Case {
        const char* second;  // the second texture coordinate
        size_t vertices;
    };
    // 0.50000006 is the float just above 0.5.
    const Case cases[] = {{"vt 0.5 0.5\n", 4}, {"vt 0.50000006 0.5\n", 6}};
    // The faces name their corners by different texts, so loading keeps six vertices. Equal
    // coordinates let two pairs collapse to four; a comparison with a tolerance would merge the
    // second case as well.
    for (const Case& c : cases) {
        ObjModel model;
        load(model, square + c.second + "f 1/1 2/1 3/1\nf 1/2 3/2 4/2\n");
        ASSERT_EQ(model.vertices().size(), 18u);
        model.removeDuplicates();
        EXPECT_EQ(model.vertices().size() / 3, c.vertices) << c.second;
        EXPECT_EQ(model.texCoords().size() / 2, c.vertices);
        EXPECT_EQ(model.indices().size(), 6u);
        // Corners 3 and 5 must still lead to the first and fourth v lines after renumbering.
        EXPECT_EQ(position(model, 3), (Vector3<float>{0.0f, 0.0f, 0.0f}));
        EXPECT_EQ(position(model, 5), (Vector3<float>{0.0f, 1.0f, 0.0f}));
    }

    ObjModel distinct;
    load(distinct, kCube);
    distinct.removeDuplicates();
    EXPECT_EQ(distinct.vertices().size(), 24u);
}

TEST_F(ObjSmoothTest, PassesEmptyTheInterleavedArray) {
    ObjModel model;
    load(model, kCube);
    model.buildInterleavedVertices();
    ASSERT_EQ(model.interleavedVertices().size(), 8u * 6u);
    model.smoothNormals(30.0f);
    // The split from 8 to 32 vertices makes the old array stale, so it is dropped and rebuilt on
    // request: 96 position floats become 192 with the normals.
    EXPECT_TRUE(model.interleavedVertices().empty());
    model.getInterleavedVertices();
    EXPECT_EQ(model.interleavedVertices().size(), model.vertices().size() * 2);
}

}  // namespace
