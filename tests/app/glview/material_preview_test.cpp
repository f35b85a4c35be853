// MaterialPreview's sphere in its private context, and the context it leaves current.
#include <gtest/gtest.h>

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QTemporaryDir>

#include "viewport/material_preview.h"

using namespace zorvan3DView;

namespace {

QColor colourAt(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

TEST(MaterialPreview, AMaplessSphereIsGreyOnTheBackground) {
    MaterialPreview preview;
    const QColor background(31, 47, 59);
    Material material;
    material.name = "plain";
    const QImage image = preview.render(material, background).toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(160, 160));
    // The sphere does not reach the corners, so they must hold the background exactly; 159 is the
    // last row and column of the 160 pixel image.
    for (const QPoint corner : {QPoint(0, 0), QPoint(159, 0), QPoint(0, 159), QPoint(159, 159)}) {
        EXPECT_EQ(colourAt(image, corner.x(), corner.y()).rgb(), background.rgb())
            << corner.x() << corner.y();
    }
    const QColor centre = colourAt(image, 80, 80);
    // Distance between the strongest and weakest channel: (120, 115, 110) gives 10 and would still
    // count as grey.
    const int spread = std::max({centre.red(), centre.green(), centre.blue()}) -
                       std::min({centre.red(), centre.green(), centre.blue()});
    EXPECT_LE(spread, 12);  // the lights are slightly warm and cool, the material grey
    // The value is the largest channel. The background's is 59, so a centre above 90 must be the
    // lit sphere.
    EXPECT_GT(centre.value(), 90);
}

TEST(MaterialPreview, ABaseMapColoursTheSphere) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage base(4, 4, QImage::Format_RGB32);
    base.fill(QColor(0, 200, 0));
    const QString path = dir.filePath("green.png");
    ASSERT_TRUE(base.save(path));
    Material material;
    material.map(MaterialMap::BaseColor) = path;
    MaterialPreview preview;
    const QColor centre = preview.render(material, Qt::black).toImage().pixelColor(80, 80);
    // Green has to lead by a margin instead of matching 200, because the lighting changes the
    // map's colour.
    EXPECT_GT(centre.green(), centre.red() + 60);
    EXPECT_GT(centre.green(), centre.blue() + 60);
}

TEST(MaterialPreview, TheCallersContextStaysCurrent) {
    QOpenGLContext own;
    ASSERT_TRUE(own.create());
    QOffscreenSurface surface;
    // The surface takes the format of the created context so that the two fit together in
    // makeCurrent.
    surface.setFormat(own.format());
    surface.create();
    ASSERT_TRUE(own.makeCurrent(&surface));

    MaterialPreview preview;
    preview.retainMaps({});  // before initialize: returns early
    EXPECT_EQ(QOpenGLContext::currentContext(), &own);
    ASSERT_TRUE(preview.initialize());
    EXPECT_EQ(QOpenGLContext::currentContext(), &own);
    // The surface is checked as well, since the same context could have been made current again on
    // another one.
    EXPECT_EQ(own.surface(), &surface);
    // A repeated call must succeed too.
    EXPECT_TRUE(preview.initialize());
    EXPECT_FALSE(preview.render({}, Qt::white).isNull());
    EXPECT_EQ(QOpenGLContext::currentContext(), &own);
    preview.retainMaps({});
    EXPECT_EQ(QOpenGLContext::currentContext(), &own);
    EXPECT_EQ(own.surface(), &surface);

    // The opposite case: when the caller has no current context, the preview must not leave its
    // own one current after rendering.
    own.doneCurrent();
    EXPECT_FALSE(preview.render({}, Qt::white).isNull());
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
}

}  // namespace
