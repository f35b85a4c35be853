// The viewport on a platform without OpenGL (the offscreen platform without an X server).
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "viewport/ogl_view.h"

using namespace zorvan3DView;

namespace {

TEST(ViewWithoutContextTest, DrawsNothingAndGrabsNothing) {
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        GTEST_SKIP() << "an X server is reachable: the view gets a context";
    }
    zorvan3DView::OGLView view;
    view.resize(200, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.renderNow();
    view.setDisplayMode(0x5);
    view.showHideGrid(false);
    EXPECT_TRUE(view.grabFrame().isNull());
    zorvan3DView::Vector3<float> point;
    // Picking falls back to the ground plane without a context.
    EXPECT_TRUE(view.pickPoint(QPointF(100, 90), point));
    EXPECT_EQ(point.y, 0.0f);
    EXPECT_EQ(view.getDisplayMode(), 0x5);
}

}  // namespace
