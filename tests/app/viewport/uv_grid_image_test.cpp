/*
 * Samples single pixels of the generated UV grid image and compares them with the expected size,
 * grid lines, checker pattern, hue ramp and vertical shading. One 1024 pixel image is built before
 * the first test and shared through a static pointer, since the tests just read it. Most checks
 * compare two nearby or matching pixels instead of absolute colours.
 */
#include "viewport/uv_grid_image.h"

#include <gtest/gtest.h>

#include <QColor>

using namespace zorvan3DView;

namespace {

QColor pixel(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

}  // namespace

class UVGridImage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { image_ = new QImage(zorvan3DView::makeUVGridImage(1024)); }
    static void TearDownTestSuite() {
        delete image_;
        image_ = nullptr;
    }
    static QImage* image_;
};

QImage* UVGridImage::image_ = nullptr;

TEST_F(UVGridImage, IsASquareOpaqueRgbaImage) {
    EXPECT_EQ(image_->size(), QSize(1024, 1024));
    EXPECT_EQ(image_->format(), QImage::Format_RGBA8888);
    EXPECT_EQ(pixel(*image_, 500, 20).alpha(), 255);
}

TEST_F(UVGridImage, LastCellLinesLieOnTheLastRowAndColumn) {
    struct Case {
        QPoint line;
        QPoint beside;
    };
    // Each pair steps across a line and keeps the other coordinate. For example 1023 and 1010
    // share row 130, so hue and checker shade hardly differ and the drop in brightness comes from
    // the line.
    for (const Case& c :
         {Case{{1023, 130}, {1010, 130}}, Case{{130, 1023}, {130, 1010}}, Case{{0, 130}, {14, 130}},
          Case{{130, 0}, {130, 14}}, Case{{102, 130}, {90, 130}}}) {
        const float onLine = pixel(*image_, c.line.x(), c.line.y()).valueF();
        const float off = pixel(*image_, c.beside.x(), c.beside.y()).valueF();
        EXPECT_LT(onLine, 0.35f * off) << c.line.x() << "," << c.line.y();
    }
}

TEST_F(UVGridImage, CheckerAlternatesFullAndDimmedBrightness) {
    const float even = pixel(*image_, 20, 20).valueF();
    // Cells are about 102 pixels wide, so 20, 122 and 224 sit at the same offset in three
    // neighbouring cells.
    const float odd = pixel(*image_, 122, 20).valueF();
    const float evenAgain = pixel(*image_, 224, 20).valueF();
    EXPECT_NEAR(odd / even, 0.82f, 0.01f);
    EXPECT_NEAR(evenAgain, even, 0.01f);
    const float belowOdd = pixel(*image_, 20, 122).valueF();
    // Brightness also falls down the image, so the dimmed cell below gets an upper bound and no
    // exact ratio.
    EXPECT_LT(belowOdd, 0.84f * even);
}

TEST_F(UVGridImage, HueRisesFromLeftToRight) {
    float previous = -1.0f;
    for (int x : {20, 300, 600, 900}) {
        const float hue = pixel(*image_, x, 20).hsvHueF() * 360.0f;
        // The hue is taken at the pixel centre and spans 300 degrees: x = 300 gives 300.5 / 1024 *
        // 300, about 88 degrees.
        EXPECT_NEAR(hue, (x + 0.5f) / 1024.0f * 300.0f, 2.0f) << x;
        EXPECT_GT(hue, previous);
        previous = hue;
    }
}

TEST_F(UVGridImage, BrighterAndLessSaturatedTowardsTheTop) {
    const QColor top = pixel(*image_, 20, 20);
    const QColor bottom = pixel(*image_, 20, 930);
    EXPECT_GT(top.valueF(), bottom.valueF());
    EXPECT_LT(top.hsvSaturationF(), bottom.hsvSaturationF());
}
