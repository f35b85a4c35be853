// The OBJ model loader of the viewport: corners, groups, materials, scaling and bad faces.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>
#include <string>

#include "viewport/common_resources.h"
#include "viewport/obj_model.h"

using namespace zorvan3DView;

using zorvan3DView::ObjModel;

namespace {

// Gives each test a temporary folder of its own, removed with the fixture. Material files must be
// written before load(), because the loader opens them while it reads the OBJ text.
class ObjModelTest : public ::testing::Test {
protected:
    // Writes a file into the temporary folder (creating sub-folders) and returns its path.
    QString write(const QString& name, const std::string& text) {
        const QString path = dir_.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // EXPECT rather than ASSERT, since ASSERT returns without a value and so does not compile
        // in a function that returns one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
        // The QFile goes out of scope here, which flushes and closes it before a caller opens the
        // path.
        return path;
    }

    // Every call reuses the name model.obj, so a second load in one test overwrites the first
    // text. The result is passed on unchecked, which lets tests expect a failure too.
    bool load(ObjModel& model, const std::string& obj, float scale = 1.0f) {
        return model.loadModel(write("model.obj", obj), scale);
    }

    QTemporaryDir dir_;
};

// Has five v lines and no face, so tests can append their own. Index 5 is the last valid one, and
// 6 and -6 are the first to fall outside.
const char* const kSquare = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 2 0\n";

// A polygon of n corners gives n - 2 triangles, so the quad and the pentagon add 2 + 3 = 5 face
// normals and 15 indices.
TEST_F(ObjModelTest, PolygonsBecomeFansOfTheirFirstCorner) {
    ObjModel model;
    ASSERT_TRUE(load(model, std::string(kSquare) + "f 1 2 3 4\nf 1 2 3 4 5\n"));
    // The quad: 1 2 3, 3 4 1; the pentagon: 1 2 3, 3 4 1, 4 5 1, all sharing the cached corners.
    const std::vector<uint32_t> expected = {0, 1, 2, 2, 3, 0, 0, 1, 2, 2, 3, 0, 3, 4, 0};
    EXPECT_EQ(model.indices(), expected);
    // Both faces name corners 1 to 4 by the same text, so only five vertices of three floats
    // exist.
    EXPECT_EQ(model.vertices().size(), 15u);
    EXPECT_EQ(model.faceNormals().size(), 5u);
    ASSERT_EQ(model.groups().size(), 1u);
    EXPECT_EQ(model.groups()[0].name, "obj_model_default_group");
    EXPECT_EQ(model.groups()[0].indexCount, 15u);
}

TEST_F(ObjModelTest, CornersKeepOneNormalEach) {
    ObjModel model;
    ASSERT_TRUE(load(model, std::string(kSquare) +
                                "vn 0 0 2\nvn 0 0 0.001\nvt 0.25 0.75\n"
                                "f 1//1 2//1 3//1\n"  // file normal
                                "f 1/1/2 2/1/2 3/1/2\n"
                                "f 1//1 2//1 3//1\n"  // the same texts again: no new vertex
                                "f 4/1 5/1 3/1\n"));  // v/t: face normal
    // The four faces add 3 + 3 + 0 + 3 vertices: the third repeats the corner texts of the first
    // and reuses its vertices, yet still adds three indices.
    EXPECT_EQ(model.vertices().size() / 3, 9u);
    ASSERT_EQ(model.normals().size(), model.vertices().size());
    EXPECT_EQ(model.indices().size(), 12u);
    // (0, 0, 2) is normalised, (0, 0, 0.001) is too short to be.
    EXPECT_FLOAT_EQ(model.normals()[2], 1.0f);
    // Vertex 3 is the first corner of the second face, and + 2 picks its z.
    EXPECT_FLOAT_EQ(model.normals()[3 * 3 + 2], 0.001f);
    // The v/t face (0,1,0) (2,2,0) (1,1,0) runs clockwise seen from +z.
    EXPECT_FLOAT_EQ(model.normals()[3 * 6 + 2], -1.0f);
    // vt 0.25 0.75 is stored with v flipped.
    ASSERT_GE(model.texCoords().size(), 2u);
    EXPECT_FLOAT_EQ(model.texCoords()[0], 0.25f);
    EXPECT_FLOAT_EQ(model.texCoords()[1], 0.25f);
}

// A bad face does not fail the load. It must leave nothing behind, and the good face after it
// shows that parsing goes on.
TEST_F(ObjModelTest, BadFacesAreSkippedWhole) {
    const char* const faces[] = {
        "f 1 2\n",                      // fewer than three corners
        "f 1 2 0\n",                    // index 0
        "f 1 2 6\n",                    // past the last "v" line
        "f 1 2 -6\n",                   // before the first one
        "f 1 x 3\n",                    // not a number
        "f 1//1 2 3\n",                 // mixed forms
        "f 1/1/1/1 2/1/1/1 3/1/1/1\n",  // four parts
        "f 1/1 2/1 3/1\n",              // texture index without "vt" lines
        "f 1//2 2//2 3//2\n",           // normal index past the "vn" lines
    };
    for (const char* face : faces) {
        ObjModel model;
        ASSERT_TRUE(load(model, std::string(kSquare) + "vn 0 0 1\n" + face + "f 1 2 3\n")) << face;
        EXPECT_EQ(model.indices().size(), 3u) << face;
        // A corner kept from a rejected face would show here: a leftover 1//1 from the mixed face
        // would be a fourth vertex, 12 floats instead of 9.
        EXPECT_EQ(model.vertices().size(), 9u) << face;
        EXPECT_EQ(model.normals().size(), 9u) << face;
        EXPECT_EQ(model.faceNormals().size(), 1u) << face;
    }
}

// loadModel counts back from the last v line of the whole file, even one below the face, so -1 is
// (7, 7, 7). parseMesh on bare lines knows only the lines read so far, so there -1 is (5, 0, 0).
TEST_F(ObjModelTest, NegativeIndicesCountFromTheEnd) {
    ObjModel whole;
    ASSERT_TRUE(load(whole, "v 0 0 0\nv 1 0 0\nf 1 2 -1\nv 7 7 7\n"));
    EXPECT_FLOAT_EQ(whole.vertices()[6], 7.0f);

    ObjModel onePass;
    onePass.parseMesh({"v 0 0 0", "v 1 0 0", "v 5 0 0", "f 1 2 -1", "v 7 7 7"});
    ASSERT_EQ(onePass.vertices().size(), 9u);
    EXPECT_FLOAT_EQ(onePass.vertices()[6], 5.0f);
}

TEST_F(ObjModelTest, GroupsAndMaterials) {
    // Lies next to model.obj, while the mtllib line below names folders that do not exist. The
    // load finds it by its file name alone.
    write("colours.mtl",
          "Kd 9 9 9\n"  // before any newmtl: ignored
          "newmtl red\nKd 1 0 0\nKa 0.5 0.5 0.5\nKs 0.1 0.2 0.3\nNs 250\nd 0.5\nmap_Kd red.png\n"
          "newmtl blue\nKd 0 0 1\n");
    ObjModel model;
    ASSERT_TRUE(load(model, std::string(kSquare) + "mtllib elsewhere/deeper/colours.mtl\n"
                                                   "usemtl red\n"
                                                   "g A\nf 1 2 3\n"
                                                   "usemtl blue\nf 1 3 4\n"
                                                   "g B\nf 2 3 4\n"
                                                   "g \ng C\nf 1 2 4\n"
                                                   "g \nf 3 4 5\n"));
    ASSERT_EQ(model.materials().size(), 2u);
    const auto& red = model.materials()[0];
    EXPECT_EQ(red.textureName, "red.png");
    EXPECT_FLOAT_EQ(red.diffuse[0], 1.0f);
    // Slot 3 is the alpha, taken from the "d 0.5" line; the ambient colour gets the same value.
    EXPECT_FLOAT_EQ(red.diffuse[3], 0.5f);
    EXPECT_FLOAT_EQ(red.ambient[3], 0.5f);
    EXPECT_FLOAT_EQ(red.specular[2], 0.3f);
    EXPECT_FLOAT_EQ(red.shininess, 250.0f);
    EXPECT_EQ(model.mtlFileName(), "colours.mtl");

    // Six "g" lines and one material switch leave five groups, since a group that received no face
    // is dropped.
    ASSERT_EQ(model.groups().size(), 5u);
    const auto& g = model.groups();
    EXPECT_EQ(g[0].name, "A");
    EXPECT_EQ(g[0].materialName, "red");
    EXPECT_EQ(g[0].materialIndex, 0);
    EXPECT_EQ(g[1].name, "blue");  // switching material inside A starts a group
    EXPECT_EQ(g[1].materialIndex, 1);
    EXPECT_EQ(g[2].name, "B");  // the first "g" after "usemtl" takes its material
    EXPECT_EQ(g[2].materialIndex, 1);
    EXPECT_EQ(g[3].name, "C");  // later ones do not; the empty "g" before it had no faces
    EXPECT_EQ(g[3].materialIndex, -1);
    EXPECT_EQ(g[4].name, "");
    for (size_t i = 0; i < g.size(); ++i) {
        // The groups cover the index array without gaps, one triangle each: offsets 0, 3, 6, 9 and
        // 12.
        EXPECT_EQ(g[i].indexOffset, 3 * i);
        EXPECT_EQ(g[i].indexCount, 3u);
    }
}

TEST_F(ObjModelTest, MaterialBeforeTheFirstGroupGoesToIt) {
    write("m.mtl", "newmtl red\nKd 1 0 0\n");
    ObjModel model;
    // The "o" line starts no group, so the face falls into the default one, which takes the
    // pending material.
    ASSERT_TRUE(load(model, std::string(kSquare) + "mtllib m.mtl\nusemtl red\no thing\nf 1 2 3\n"));
    ASSERT_EQ(model.groups().size(), 1u);
    EXPECT_EQ(model.groups()[0].name, "obj_model_default_group");
    EXPECT_EQ(model.groups()[0].materialName, "red");

    ObjModel missing;
    // A material file that cannot be opened still lets the load succeed. The problem shows only in
    // errorMessage() and in the unresolved index -1.
    ASSERT_TRUE(load(missing, std::string(kSquare) + "mtllib none.mtl\nusemtl red\nf 1 2 3\n"));
    EXPECT_EQ(missing.groups()[0].materialIndex, -1);
    // rfind with position 0 tests for a prefix; the rest of the message is left unchecked.
    EXPECT_EQ(missing.errorMessage().rfind("Failed to open a MTL file to read: ", 0), 0u);
}

TEST_F(ObjModelTest, ScaleAndBounds) {
    struct Case {
        float scale;
        float maxX;
    };
    // A scale this close to 1 must count as 1: applied, it would give about 2.0000019, which is 8
    // float steps from 2, and EXPECT_FLOAT_EQ allows 4. The others are plain products, 2 * 0.05 =
    // 0.1 and 2 * 0 = 0.
    for (const Case c : {Case{1.000001f, 2.0f}, Case{0.05f, 0.1f}, Case{0.0f, 0.0f}}) {
        ObjModel model;
        ASSERT_TRUE(load(model, std::string(kSquare) + "f 1 2 5\n", c.scale));
        EXPECT_FLOAT_EQ(model.boundingBox()[1], c.maxX) << c.scale;
        EXPECT_FLOAT_EQ(model.vertices()[6], c.maxX) << c.scale;
    }
    ObjModel empty;
    ASSERT_TRUE(load(empty, kSquare));
    EXPECT_TRUE(empty.groups().empty());
    EXPECT_TRUE(empty.vertices().empty());
    // With no face nothing enters the box, so it keeps its inverted start values, each minimum
    // above its maximum. The v lines alone do not count.
    const std::array<float, 6> none = {1000000, -1000000, 1000000, -1000000, 1000000, -1000000};
    EXPECT_EQ(empty.boundingBox(), none);
    EXPECT_EQ(empty.buildInterleavedVertices(), 32);
    EXPECT_TRUE(empty.interleavedVertices().empty());
}

TEST_F(ObjModelTest, InterleavedStrides) {
    ObjModel withNormals;
    ASSERT_TRUE(load(withNormals, std::string(kSquare) + "f 1 2 3\n"));
    // The stride is in bytes: 3 position and 3 normal floats make 6 * 4 = 24, and texture
    // coordinates raise it to 8 * 4 = 32.
    EXPECT_EQ(withNormals.buildInterleavedVertices(), 24);
    EXPECT_EQ(withNormals.interleavedVertices().size(), 18u);

    ObjModel withUV;
    ASSERT_TRUE(load(withUV, std::string(kSquare) + "vt 0 0\nf 1/1 2/1 3/1\n"));
    EXPECT_EQ(withUV.buildInterleavedVertices(), 32);
    EXPECT_EQ(withUV.interleavedVertices().size(), 24u);
}

TEST_F(ObjModelTest, LoadFailures) {
    ObjModel model;
    EXPECT_FALSE(model.loadModel(QString(), 1.0f));
    EXPECT_EQ(model.errorMessage(), "File name is not defined.");
    EXPECT_FALSE(model.loadModel(dir_.filePath("absent.obj"), 1.0f));
    EXPECT_EQ(model.errorMessage(),
              "Failed to open a OBJ file to read: " + dir_.filePath("absent.obj").toStdString());
    // The two failures before do not use the model up: it can still be loaded once.
    ASSERT_TRUE(load(model, std::string(kSquare) + "f 1 2 3\n"));
    EXPECT_FALSE(load(model, std::string(kSquare) + "f 1 2 3 4\n"));
    EXPECT_EQ(model.errorMessage(), "Already loaded");
    // The refused quad would have given 6 indices, so 3 shows that the first mesh is untouched.
    EXPECT_EQ(model.indices().size(), 3u);
}

TEST_F(ObjModelTest, NumbersIgnoreTheDecimalCommaOfTheLocale) {
    const char* const names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"};
    // Copied into a string because later setlocale calls may overwrite the buffer it returns.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
#ifdef ZV_COMMA_LOCALE_DIR
    // The build compiles de_DE.UTF-8 into its own tree; setlocale reads LOCPATH on each call.
    setenv("LOCPATH", ZV_COMMA_LOCALE_DIR, 1);
#endif
    const char* found = nullptr;
    for (const char* name : names) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            found = name;
            break;
        }
    }
    unsetenv("LOCPATH");
    // No setlocale call succeeded on this path, so there is no locale to restore before the skip.
    if (found == nullptr) {
        GTEST_SKIP() << "no locale with a decimal comma";
    }
    write("m.mtl", "newmtl half\nKd 0.5 0.25 1e-1\n");
    ObjModel model;
    const bool loaded = load(model, "mtllib m.mtl\nv 0.5 0 0\nv 1.5 0 0\nv 0 2.25 0\nf 1 2 3\n");
    // Restored before the assertion, which could leave the test early and pass the comma locale on
    // to later tests.
    std::setlocale(LC_ALL, previous.c_str());
    ASSERT_TRUE(loaded);
    EXPECT_FLOAT_EQ(model.vertices()[0], 0.5f);
    EXPECT_FLOAT_EQ(model.vertices()[7], 2.25f);
    EXPECT_FLOAT_EQ(model.materials()[0].diffuse[0], 0.5f);
    EXPECT_FLOAT_EQ(model.materials()[0].diffuse[2], 0.1f);
}

// Parsing stops at the first character that does not fit, so "2abc" reads as 2 and "junk" as 0.
// Neither rejects the line.
TEST_F(ObjModelTest, NumbersReadLikeAtof) {
    ObjModel model;
    ASSERT_TRUE(load(model, "v +1.5 2abc junk\nv 0 0 0\nv 0 1 0\nf 1 2 3\n"));
    EXPECT_FLOAT_EQ(model.vertices()[0], 1.5f);
    EXPECT_FLOAT_EQ(model.vertices()[1], 2.0f);
    EXPECT_FLOAT_EQ(model.vertices()[2], 0.0f);
}

TEST(AxesModelTest, ResourceHoldsFourColouredGroups) {
    const ObjModel& model = zorvan3DView::CommonResources::getInst().axesModel;
    EXPECT_EQ(model.indices().size(), 3u * 954u);
    EXPECT_EQ(model.normals().size(), model.vertices().size());
    ASSERT_EQ(model.groups().size(), 4u);
    const char* const materials[] = {"redMat", "greenMat", "blueMat", "whiteMat"};
    const float diffuse[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        const auto& group = model.groups()[i];
        EXPECT_EQ(group.materialName, materials[i]);
        // Must stop the test here: an unresolved material has index -1, which cannot index
        // materials().
        ASSERT_GE(group.materialIndex, 0);
        const auto& material = model.materials()[group.materialIndex];
        for (int c = 0; c < 3; ++c) {
            EXPECT_FLOAT_EQ(material.diffuse[c], diffuse[i][c]);
        }
        EXPECT_FLOAT_EQ(material.shininess, 250.0f);
    }
    // Arrows reach 1 along each axis; nothing lies below -0.15.
    EXPECT_NEAR(model.boundingBox()[1], 1.0f, 1e-6f);
    // The box is ordered min x, max x, min y, max y, min z, max z, so the odd slots are the
    // maxima.
    EXPECT_NEAR(model.boundingBox()[3], 1.0f, 1e-6f);
    EXPECT_NEAR(model.boundingBox()[5], 1.0f, 1e-6f);
    EXPECT_GE(model.boundingBox()[0], -0.15f - 1e-6f);
}

}  // namespace
