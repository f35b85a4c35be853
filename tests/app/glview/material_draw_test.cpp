// Faces shaded by their library materials in the viewport: a base map's colour, an opaque
// material with a translucent hole, translucent faces blended back to front, and the plain
// drawing without a material table.
#include <QImage>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "app/viewport/fetch_fixture.h"
#include "view_fixture.h"

using namespace zorvan3DView;

namespace glview {
namespace {

// A square of side 2 centred over the origin at height y, with texture coordinates over it.
struct Square {
    float y;
    const char* material;
    float u0 = 0.0f;  // the texture's u range over the square
    float u1 = 1.0f;
    float v0 = 0.0f;  // and its v range
    float v1 = 1.0f;
};

class MaterialDrawTest : public FetchTest {
protected:
    void SetUp() override {
        FetchTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        drawable = std::make_shared<GLObject>(session);
        openView();
    }

    // A new window over the drawable, looking down at the origin without the grid.
    void openView() {
        view = std::make_unique<zorvan3DView::OGLView>();
        view->resize(640, 480);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->showHideGrid(false);
        view->camera().lookAt(zorvan3DView::Vector3<float>{0.0f, 6.0f, 1.5f}, zorvan3DView::Vector3<float>{});
        view->m_drawable = drawable;
    }

    void TearDown() override {
        view.reset();
        drawable.reset();
        FetchTest::TearDown();
    }

    // One node whose faces are the squares in order, each naming its material.
    void show(const std::vector<Square>& squares) {
        std::vector<float> positions;
        std::vector<float> uvs;
        std::vector<int> counts;
        std::vector<int> list;
        std::vector<const char*> paths;
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const Square& square : squares) {
            for (const auto& corner : corners) {
                list.push_back(static_cast<int>(positions.size() / 3));
                positions.insert(positions.end(), {corner[0], square.y, corner[1]});
                const float u = square.u0 + (square.u1 - square.u0) * (corner[0] + 1) / 2;
                const float v = square.v0 + (square.v1 - square.v0) * (corner[1] + 1) / 2;
                uvs.insert(uvs.end(), {u, v});
            }
            counts.push_back(4);
            paths.push_back(square.material);
        }
        const int id = mesh(counts, list, positions);
        setFloats(id, "uv", ZV_ATTROWNER_VERTEX, 2, uvs);
        setStrings(id, "sop_materialpath", ZV_ATTROWNER_PRIM, paths);
        commit(id);
        drawable->setNodes({id});
    }

    // A material whose base map is the image.
    Material material(const QString& name, const QImage& base) {
        const QString path = dir.filePath(name + ".png");
        EXPECT_TRUE(base.save(path, "PNG"));
        Material out;
        out.name = name;
        out.map(MaterialMap::BaseColor) = path;
        return out;
    }

    Material plain(const QString& name, QColor colour) {
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(colour);
        return material(name, image);
    }

    void setLibrary(const std::vector<Material>& materials) {
        QHash<QString, Material> library;
        for (const Material& m : materials) {
            library.insert(m.name, m);
        }
        drawable->setMaterials(library);
    }

    Rgb at(float x, float y, float z) {
        const QImage image = view->grabFrame();
        const zorvan3DView::Vector3<float> s = view->worldToScreen({x, y, z});
        const QColor c = image.pixelColor(static_cast<int>(s.x), static_cast<int>(s.y));
        return {c.red(), c.green(), c.blue()};
    }

    static int saturation(const Rgb& c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }

    QTemporaryDir dir;
    std::unique_ptr<zorvan3DView::OGLView> view;
    std::shared_ptr<GLObject> drawable;
};

TEST_F(MaterialDrawTest, ARedBaseMapShadesTheFaceRedAndAnEmptyTableDrawsPlainColours) {
    show({{0.0f, "/mat/red"}});
    setLibrary({plain("red", QColor(255, 0, 0))});
    const Rgb red = at(0.3f, 0.0f, 0.2f);
    EXPECT_GT(red.r, 100);
    EXPECT_GT(red.r, red.g + 80);
    EXPECT_GT(red.r, red.b + 80);

    drawable->setMaterials({});
    EXPECT_LE(saturation(at(0.3f, 0.0f, 0.2f)), 3);
    setLibrary({plain("blue", QColor(0, 0, 255))});
    EXPECT_LE(saturation(at(0.3f, 0.0f, 0.2f)), 3);  // the face's material is not in the table
}

TEST_F(MaterialDrawTest, AnOpaqueBaseShowsTheGeometryBehindOnlyThroughItsTranslucentHole) {
    QImage holed(16, 16, QImage::Format_ARGB32);
    holed.fill(QColor(0, 0, 255));
    for (int y = 4; y < 12; ++y) {
        for (int x = 4; x < 12; ++x) {
            holed.setPixelColor(x, y, QColor(0, 0, 255, 100));
        }
    }
    setLibrary({material("holed", holed), plain("red", QColor(255, 0, 0))});
    show({{0.5f, "holed"}});
    const Rgb holeAlone = at(0.0f, 0.5f, 0.0f);
    const Rgb solidAlone = at(-0.8f, 0.5f, -0.8f);
    show({{0.5f, "holed"}, {0.0f, "red"}});
    const Rgb hole = at(0.0f, 0.5f, 0.0f);
    const Rgb solid = at(-0.8f, 0.5f, -0.8f);
    EXPECT_GT(hole.r, holeAlone.r + 40);
    EXPECT_TRUE(near(solid, solidAlone, 1)) << solid.r << " " << solid.g << " " << solid.b;
    EXPECT_GT(solid.b, 100);
}

TEST_F(MaterialDrawTest, TranslucentFacesBlendBackToFront) {
    const Material red = plain("red", QColor(255, 0, 0, 128));
    const Material green = plain("green", QColor(0, 255, 0, 128));
    // The same two faces in both depth orders: the nearer colour wins either way.
    show({{0.0f, "red"}, {0.5f, "green"}});
    setLibrary({red, green});
    const Rgb greenNear = at(0.0f, 0.5f, 0.0f);
    EXPECT_GT(greenNear.g, greenNear.r + 30);

    show({{0.5f, "red"}, {0.0f, "green"}});
    const Rgb redNear = at(0.0f, 0.5f, 0.0f);
    EXPECT_GT(redNear.r, redNear.g + 30);
}

TEST_F(MaterialDrawTest, FacesOfOneTranslucentMaterialBlendBackToFront) {
    // Left half red, right half green, both half transparent.
    QImage halves(8, 8, QImage::Format_ARGB32);
    halves.fill(QColor(0, 255, 0, 128));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 4; ++x) {
            halves.setPixelColor(x, y, QColor(255, 0, 0, 128));
        }
    }
    setLibrary({material("halves", halves)});
    show({{0.0f, "halves", 0.0f, 0.25f}, {0.5f, "halves", 0.75f, 1.0f}});
    const Rgb greenNear = at(0.0f, 0.5f, 0.0f);
    EXPECT_GT(greenNear.g, greenNear.r + 30);
    show({{0.5f, "halves", 0.0f, 0.25f}, {0.0f, "halves", 0.75f, 1.0f}});
    const Rgb redNear = at(0.0f, 0.5f, 0.0f);
    EXPECT_GT(redNear.r, redNear.g + 30);
}

TEST_F(MaterialDrawTest, FacesOverOpaqueTexelsHideWhatIsBehindAndTheOthersBlend) {
    // Opacity from the red channel: 128 everywhere but a band of 255 for v in [0.75, 0.78125]
    // (the image's rows run top down, v bottom up).
    QImage opacity(256, 256, QImage::Format_RGB32);
    opacity.fill(QColor(128, 0, 0));
    for (int y = 56; y < 64; ++y) {
        for (int x = 0; x < 256; ++x) {
            opacity.setPixelColor(x, y, QColor(255, 0, 0));
        }
    }
    const QString path = dir.filePath("band.png");
    ASSERT_TRUE(opacity.save(path, "PNG"));
    Material banded;
    banded.name = "banded";
    banded.map(MaterialMap::Opacity) = path;
    setLibrary({banded, plain("red", QColor(255, 0, 0))});
    struct Case {
        const char* name;
        Square square;
        bool opaque;
    };
    // The band, the same band one period on, and the translucent rest far from it and beside it.
    for (const Case& c : {Case{"band", {0.5f, "banded", 0.0f, 1.0f, 0.755f, 0.775f}, true},
                          Case{"band wrapped", {0.5f, "banded", 2.0f, 3.0f, -0.245f, -0.225f}, true},
                          Case{"far", {0.5f, "banded", 0.0f, 1.0f, 0.1f, 0.2f}, false},
                          Case{"mirrored band", {0.5f, "banded", 0.0f, 1.0f, 0.22f, 0.24f}, false}}) {
        show({c.square});
        const Rgb alone = at(0.1f, 0.5f, 0.1f);
        show({c.square, {0.0f, "red"}});
        const Rgb over = at(0.1f, 0.5f, 0.1f);
        if (c.opaque) {
            EXPECT_TRUE(near(over, alone, 1)) << c.name << ": " << over.r << " " << over.g << " " << over.b;
        } else {
            EXPECT_GT(over.r, alone.r + 40) << c.name;
        }
    }
}

TEST_F(MaterialDrawTest, ANewContextGetsANewRendererAndDrawsTheNextRefresh) {
    show({{0.0f, "/mat/red"}});
    setLibrary({plain("red", QColor(255, 0, 0))});
    EXPECT_GT(at(0.3f, 0.0f, 0.2f).r, 100);
    // A second window: its first frame drops the parts of the old context.
    openView();
    const Rgb dropped = at(0.3f, 0.0f, 0.2f);
    EXPECT_LT(dropped.r, dropped.g + 20);
    show({{0.0f, "/mat/red"}});
    const Rgb red = at(0.3f, 0.0f, 0.2f);
    EXPECT_GT(red.r, red.g + 80);
}

}  // namespace
}  // namespace glview
