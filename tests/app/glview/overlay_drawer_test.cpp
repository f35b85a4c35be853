// The number atlas, static labels and the OBJ model drawer, drawn straight into the view's
// context between frames and read back.
#include <qopengl.h>
#include <QDir>
#include <QFile>
#include <QOpenGLContext>
#include <QTemporaryDir>

#include "view_fixture.h"
#include "viewport/obj_model.h"
#include "viewport/obj_model_drawer.h"
#include "viewport/overlay.h"
#include "viewport/overlay_numbers.h"
#include "viewport/overlay_static_label.h"
#include "viewport/render_statistics.h"

using namespace zorvan3DView;

namespace glview {
namespace {

class OverlayTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        frame();  // leaves the view's context current
        ASSERT_NE(QOpenGLContext::currentContext(), nullptr);
        sizes_ = view->getSizes();
    }

    void clear() {
        glViewport(0, 0, static_cast<int>(sizes_.x), static_cast<int>(sizes_.y));
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    QImage read() {
        QImage image(static_cast<int>(sizes_.x), static_cast<int>(sizes_.y), QImage::Format_RGBA8888);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, image.width(), image.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
        return image.mirrored();
    }

    // Columns (device pixels) that hold any lit pixel in the rows [top, top + height).
    static std::vector<bool> litColumns(const QImage& image, int top, int height) {
        std::vector<bool> lit(static_cast<size_t>(image.width()), false);
        for (int y = std::max(0, top); y < std::min(image.height(), top + height); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGreen(image.pixel(x, y)) > 40) {
                    lit[static_cast<size_t>(x)] = true;
                }
            }
        }
        return lit;
    }

    zorvan3DView::Vector2<float> sizes_;
};

TEST_F(OverlayTest, NumbersDrawOneCellPerCharacter) {
    zorvan3DView::OverlayNumbers numbers(view.get(), QColor(121, 251, 253), QColor(46, 46, 46),
                                         QStringLiteral("0123456789"));
    ASSERT_NE(numbers.texture(), nullptr);
    EXPECT_EQ(numbers.texture()->size(), QSize(10 * numbers.cellWidth(), numbers.cellHeight()));
    EXPECT_EQ(numbers.advance(), numbers.cellWidth());
    zorvan3DView::Overlay overlay;
    auto drawn = [&](const QString& text) {
        clear();
        glDisable(GL_LIGHTING);
        glColor4f(1, 1, 1, 1);
        overlay.beginDraw(view.get());
        numbers.drawText(view.get(), text, 20.0f, 40.0f);
        overlay.endDraw();
        return litColumns(read(), 40, numbers.cellHeight());
    };
    auto cellLit = [&](const std::vector<bool>& lit, int cell) {
        for (int x = 20 + cell * numbers.advance(); x < 20 + (cell + 1) * numbers.advance(); ++x) {
            if (lit[static_cast<size_t>(x)]) {
                return true;
            }
        }
        return false;
    };
    const std::vector<bool> twelve = drawn(QStringLiteral("12"));
    EXPECT_TRUE(cellLit(twelve, 0));
    EXPECT_TRUE(cellLit(twelve, 1));
    EXPECT_FALSE(cellLit(twelve, 2));
    // "-" is not in the atlas: a gap of one cell.
    const std::vector<bool> gap = drawn(QStringLiteral("1-2"));
    EXPECT_TRUE(cellLit(gap, 0));
    EXPECT_FALSE(cellLit(gap, 1));
    EXPECT_TRUE(cellLit(gap, 2));
    // The second digit of "12" lands where the third of "1-2" does, one cell later.
    for (int x = 0; x < numbers.advance(); ++x) {
        EXPECT_EQ(twelve[static_cast<size_t>(20 + numbers.advance() + x)],
                  gap[static_cast<size_t>(20 + 2 * numbers.advance() + x)]);
    }
}

TEST_F(OverlayTest, LabelsBehindTheEyeDrawNothing) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(32);
    zorvan3DView::OverlayStaticLabel label(view.get(), QStringLiteral("X"), font, Qt::green, false, QColor());
    ASSERT_NE(label.texture(), nullptr);
    EXPECT_GE(label.texture()->size().width(), 10);
    zorvan3DView::Overlay overlay;
    auto litCount = [&](float z) {
        clear();
        glDisable(GL_LIGHTING);
        glColor4f(1, 1, 1, 1);
        overlay.beginDraw(view.get());
        label.draw(view.get(), {100.0f, 100.0f, z});
        overlay.endDraw();
        const std::vector<bool> lit = litColumns(read(), 0, static_cast<int>(sizes_.y));
        return std::count(lit.begin(), lit.end(), true);
    };
    EXPECT_GT(litCount(0.5f), 3);
    EXPECT_EQ(litCount(-0.5f), 0);
}

class DrawerTest : public OverlayTest {
protected:
    // A model from OBJ text: two groups, the first with a red material, the second with none.
    void load(const std::string& obj) {
        QFile file(dir_.filePath("m.obj"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(obj.data(), static_cast<qint64>(obj.size()));
        file.close();
        QFile mtl(dir_.filePath("m.mtl"));
        ASSERT_TRUE(mtl.open(QIODevice::WriteOnly));
        mtl.write("newmtl red\nKd 1 0 0\n");
        mtl.close();
        ASSERT_TRUE(model_.loadModel(dir_.filePath("m.obj"), 1.0f));
    }

    // Draws the drawer unlit under identity matrices; the colour at the window centre.
    Rgb drawCentre(zorvan3DView::ObjModelDrawer& drawer) {
        clear();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        drawer.render(view.get());
        const QImage image = read();
        return pixel(image, image.width() / 2, image.height() / 2);
    }

    uint64_t triangles() {
        return static_cast<zorvan3DView::RenderStatistics*>(view->getStatistics())
            ->counter(zorvan3DView::IRenderStatistics::Triangles);
    }

    QTemporaryDir dir_;
    zorvan3DView::ObjModel model_;
};

// A quad over the whole window in group "a" (red) and a small triangle in the corner in group "b".
const char* const kTwoGroups =
    "mtllib m.mtl\n"
    "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nv -1 -1 0.1\nv -0.9 -1 0.1\nv -1 -0.9 0.1\n"
    "g a\nusemtl red\nf 1 2 3 4\ng b\nf 5 6 7\n";
// The same quad in a group without material.
const char* const kPlain = "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nf 1 2 3 4\n";

TEST_F(DrawerTest, GroupsTakeTheirMaterialOrTheDefaultColour) {
    load(kTwoGroups);
    zorvan3DView::ObjModelDrawer drawer(&model_);
    const uint64_t before = triangles();
    EXPECT_TRUE(near(drawCentre(drawer), {255, 0, 0}, 1));
    EXPECT_TRUE(drawer.usesBuffers());
    EXPECT_EQ(triangles(), before + 3);  // two of group a, one of group b
}

TEST_F(DrawerTest, DefaultColourIgnoresAlpha) {
    load(kPlain);
    zorvan3DView::ObjModelDrawer drawer(&model_);
    EXPECT_TRUE(near(drawCentre(drawer), {255, 230, 51}, 1));
    drawer.setDefaultColor(QColor(0, 128, 255, 0));
    EXPECT_TRUE(near(drawCentre(drawer), {0, 128, 255}, 1));
}

TEST_F(DrawerTest, TransformScalesThenRotatesThenTranslates) {
    load("v -1 -0.5 0\nv 1 -0.5 0\nv 1 0.5 0\nv -1 0.5 0\nf 1 2 3 4\n");
    zorvan3DView::ObjModelDrawer drawer(&model_);
    // A quarter size, turned upright about z, then moved right: x in [0.375, 0.625], y in [-0.25, 0.25].
    drawer.setDefaultScale(0.25f);
    drawer.setDefaultRotation({0.0f, 0.0f, 90.0f});
    drawer.setDefaultPosition({0.5f, 0.0f, 0.0f});
    drawCentre(drawer);
    const QImage image = read();
    auto at = [&](float x, float y) {
        return pixel(image, static_cast<int>((x + 1.0f) / 2.0f * image.width()),
                     static_cast<int>((1.0f - y) / 2.0f * image.height()));
    };
    const Rgb yellow{255, 230, 51};
    EXPECT_TRUE(near(at(0.5f, 0.0f), yellow, 1));
    EXPECT_TRUE(near(at(0.5f, 0.2f), yellow, 1));
    EXPECT_FALSE(near(at(0.7f, 0.0f), yellow, 1));
    EXPECT_FALSE(near(at(0.0f, 0.0f), yellow, 1));
}

TEST_F(DrawerTest, NullModelAndNullView) {
    EXPECT_THROW(zorvan3DView::ObjModelDrawer(nullptr), std::runtime_error);
    load(kPlain);
    zorvan3DView::ObjModelDrawer drawer(&model_);
    drawer.render(nullptr);
    EXPECT_FALSE(drawer.usesBuffers());
    drawCentre(drawer);
    EXPECT_TRUE(drawer.usesBuffers());
    EXPECT_TRUE(drawer.shaderReady());
}

}  // namespace
}  // namespace glview
