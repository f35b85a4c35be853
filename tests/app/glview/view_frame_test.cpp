// Frames of the viewport without geometry: background, gizmo, grid and grabbing.
#include <QSignalSpy>
#include <algorithm>

#include "viewport/grid_plane.h"

#include "view_fixture.h"

using namespace zorvan3DView;

namespace glview {
namespace {

// Whether a pixel is a saturated red, green or blue (channel 0, 1 or 2 strongest by far).
int dominantChannel(const Rgb& c) {
    const int v[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) {
        if (v[i] > 90 && v[i] > 2 * v[(i + 1) % 3] + 20 && v[i] > 2 * v[(i + 2) % 3] + 20) {
            return i;
        }
    }
    return -1;
}

TEST_F(ViewTest, EmptyFrameIsTheGradientWithTheGizmoInTheLowerLeftCorner) {
    view->showHideGrid(false);
    QSignalSpy reports(view.get(), &zorvan3DView::OGLView::statisticsReportWasChanged);
    const QImage image = frame();
    ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
    EXPECT_GE(reports.count(), 1);
    const int x = kWidth / 2;
    EXPECT_TRUE(near(pixel(image, x, 0), {50, 50, 50}, 1));
    EXPECT_TRUE(near(pixel(image, x, kHeight - 1), {20, 20, 20}, 1));
    EXPECT_TRUE(near(pixel(image, x, kHeight / 2), {35, 35, 35}, 2));

    bool seen[3] = {false, false, false};
    for (int py = 0; py < kHeight; ++py) {
        for (int px = 0; px < kWidth; ++px) {
            const int channel = dominantChannel(pixel(image, px, py));
            if (channel < 0) {
                continue;
            }
            const bool inCorner = px < 0.15 * kWidth && py >= kHeight - 0.15 * kHeight;
            EXPECT_TRUE(inCorner) << "axis colour at " << px << ", " << py;
            seen[channel] = true;
        }
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST_F(ViewTest, TheGizmoIsLitByTheSceneAmbientAndLightZero) {
    view->showHideGrid(false);
    const QImage image = frame();
    // Pixels of one pure hue lie inside an arrow: their brightness is the lighting alone.
    int darkest[3] = {256, 256, 256};
    int brightest[3] = {0, 0, 0};
    for (int py = 0; py < kHeight; ++py) {
        for (int px = 0; px < kWidth; ++px) {
            const Rgb c = pixel(image, px, py);
            const int v[3] = {c.r, c.g, c.b};
            for (int i = 0; i < 3; ++i) {
                if (v[i] > 0 && v[(i + 1) % 3] == 0 && v[(i + 2) % 3] == 0) {
                    darkest[i] = std::min(darkest[i], v[i]);
                    brightest[i] = std::max(brightest[i], v[i]);
                }
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        // Turned away from the light, the scene's and the light's ambient: 0.4 of the colour.
        EXPECT_NEAR(darkest[i], 102, 3) << "channel " << i;
        EXPECT_EQ(brightest[i], 255) << "channel " << i;
    }
}

TEST_F(ViewTest, GridLinesAppearOnlyWhileShown) {
    // The grid's lines are lighter than the gradient below them near the origin.
    const QPoint origin = project(0.0f, 0.0f, 0.0f);
    const QImage hidden = [&] {
        view->showHideGrid(false);
        return frame();
    }();
    view->showHideGrid(true);
    EXPECT_TRUE(view->isGridVisible());
    const QImage shown = frame();
    int changed = 0;
    for (int y = origin.y() - 20; y <= origin.y() + 20; ++y) {
        for (int x = origin.x() - 20; x <= origin.x() + 20; ++x) {
            changed += pixel(shown, x, y).r != pixel(hidden, x, y).r ? 1 : 0;
        }
    }
    EXPECT_GT(changed, 20);
    // The X axis line is reddish where it crosses the grid.
    const QPoint onX = project(1.5f, 0.0f, 0.0f);
    bool red = false;
    for (int y = onX.y() - 2; y <= onX.y() + 2; ++y) {
        const Rgb c = pixel(shown, onX.x(), y);
        red = red || (c.r > c.g + 15 && c.r > c.b + 15);
    }
    EXPECT_TRUE(red);
}

TEST_F(ViewTest, ProjectionReachesThePastTheGridFade) {
    frame();
    const float fade =
        zorvan3DView::GridPlane::fadeDistance(view->getCameraPosition(), view->getCameraDistance());
    EXPECT_FLOAT_EQ(view->farDistance(), 1.02f * fade);
    view->showHideGrid(false);
    frame();
    // Nothing to show: the orbit camera's own planes.
    EXPECT_FLOAT_EQ(view->nearDistance(), 0.1f);
    EXPECT_FLOAT_EQ(view->farDistance(), 50.0f);
}

TEST_F(ViewTest, GrabbedFrameHasTheDevicePixelSize) {
    const QImage image = frame();
    const qreal dpr = view->devicePixelRatio();
    EXPECT_EQ(image.width(), qRound(kWidth * dpr));
    EXPECT_EQ(image.height(), qRound(kHeight * dpr));
    EXPECT_EQ(image.devicePixelRatio(), dpr);
    // Under QT_SCALE_FACTOR=2 the program runs again and this holds at twice the logical size.
    const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
    if (!scale.isEmpty()) {
        EXPECT_EQ(image.width(), kWidth * scale.toInt());
        EXPECT_EQ(image.height(), kHeight * scale.toInt());
    }
}

}  // namespace
}  // namespace glview
