// Mouse navigation, wheel zoom towards the cursor and picking.
#include <qopengl.h>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>

#include "view_fixture.h"
#include "viewport/drawable.h"

namespace glview {
namespace {

using zorvan3DView::Vector3;

// A slab from (-1, -0.5, -1) to (1, 0.5, 1) in immediate mode.
class Slab : public IDrawable, public zorvan3DView::IRenderable {
public:
    void setNode(int) override {}
    void setNodes(const std::vector<int>&) override {}
    RenderableType getType() const override { return Geometry; }
    bool getBounds(Vector3<float>& lo, Vector3<float>& hi) const override {
        lo = {-1.0f, -0.5f, -1.0f};
        hi = {1.0f, 0.5f, 1.0f};
        return true;
    }
    void render(zorvan3DView::IViewport*) override {
        const float x[2] = {-1.0f, 1.0f};
        const float y[2] = {-0.5f, 0.5f};
        const float z[2] = {-1.0f, 1.0f};
        glBegin(GL_QUADS);
        for (int axis = 0; axis < 3; ++axis) {
            for (int side = 0; side < 2; ++side) {
                for (int k = 0; k < 4; ++k) {
                    const int a = (k == 1 || k == 2) ? 1 : 0;
                    const int b = k >= 2 ? 1 : 0;
                    const int c[3] = {axis == 0 ? side : a, axis == 1 ? side : (axis == 0 ? a : b),
                                      axis == 2 ? side : b};
                    glVertex3f(x[c[0]], y[c[1]], z[c[2]]);
                }
            }
        }
        glEnd();
    }
};

class NavigationTest : public ViewTest {
protected:
    void send(QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, pos, view->mapToGlobal(pos), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &event);
    }

    // A left press at from, one move and a release at to.
    void leftDrag(QPointF from, QPointF to) {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    void wheel(QPointF pos, int delta) {
        QWheelEvent event(pos, view->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.get(), &event);
    }
};

TEST_F(NavigationTest, PickClicksToleranceFourPixels) {
    view->setPickMode(true);
    QSignalSpy clicks(view.get(), &zorvan3DView::OGLView::pointClicked);
    leftDrag({100, 100}, {103, 101});
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.takeFirst().at(0).toPointF(), QPointF(103, 101));
    leftDrag({100, 100}, {103, 102});
    EXPECT_EQ(clicks.count(), 0);
    view->setPickMode(false);
    leftDrag({100, 100}, {100, 100});
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(NavigationTest, RightButtonStartsNothing) {
    view->setPickMode(true);
    QSignalSpy clicks(view.get(), &zorvan3DView::OGLView::pointClicked);
    const Vector3<float> before = view->camera().angle();
    send(QEvent::MouseButtonPress, {100, 100}, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, {160, 190}, Qt::NoButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, {100, 100}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(view->camera().angle(), before);
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(NavigationTest, RotationStopsAtEightyNineDegrees) {
    view->setMouseActionToRotate();
    leftDrag({100, 0}, {100, 1000});
    EXPECT_FLOAT_EQ(view->camera().angle().x, 89.0f);
    leftDrag({100, 1000}, {100, 0});
    EXPECT_FLOAT_EQ(view->camera().angle().x, -89.0f);
}

TEST_F(NavigationTest, PanAndZoomDrags) {
    view->setMouseActionToZoom();
    const float distance = view->camera().distance();
    leftDrag({100, 100}, {100, 140});  // 40 pixels down: one step of 1.15 nearer
    EXPECT_NEAR(view->camera().distance(), distance / 1.15f, 1e-4f);
    view->setMouseActionToPan();
    const Vector3<float> target = view->camera().target();
    leftDrag({100, 100}, {250, 100});
    EXPECT_NEAR((view->camera().target() - target).length(), 1.0f, 1e-5f);
    view->setMouseActionToRotate();
}

TEST_F(NavigationTest, WheelKeepsTheSurfacePointUnderTheCursor) {
    view->m_drawable = std::make_shared<Slab>();
    const QPointF cursor(kWidth / 2 + 5, kHeight / 2 - 5);
    Vector3<float> before;
    ASSERT_TRUE(view->pickPoint(cursor, before));
    EXPECT_GT(before.y, 0.4f);  // on the slab, not the ground
    const float distance = view->camera().distance();
    wheel(cursor, 120);
    EXPECT_NEAR(view->camera().distance(), distance / 1.15f, 1e-4f);
    Vector3<float> after;
    ASSERT_TRUE(view->pickPoint(cursor, after));
    EXPECT_LT((after - before).length(), 0.01f);
    // Towards the user: away from the current target.
    const Vector3<float> target = view->camera().target();
    wheel(cursor, -120);
    EXPECT_EQ(view->camera().target(), target);
}

TEST_F(NavigationTest, GroundPicksLookingDownAndNotLookingUp) {
    const QPointF centre(kWidth / 2.0, kHeight / 2.0);
    view->camera().lookAt(Vector3<float>{0.3f, 5.0f, 5.0f}, Vector3<float>{0.0f, 0.0f, 0.0f});
    frame();
    Vector3<float> ground;
    ASSERT_TRUE(view->pickPoint(centre, ground));
    EXPECT_EQ(ground.y, 0.0f);
    EXPECT_NEAR(ground.x, 0.0f, 1e-3f);
    EXPECT_NEAR(ground.z, 0.0f, 1e-3f);
    view->camera().lookAt(Vector3<float>{0.0f, 1.0f, 0.0f}, Vector3<float>{0.0f, 5.0f, -5.0f});
    frame();
    EXPECT_FALSE(view->pickPoint(centre, ground));
}

TEST_F(NavigationTest, GuideClosesOnlyLoopsOfThreeOrMorePoints) {
    view->showHideGrid(false);
    // A triangle on the ground; the closing segment runs from (1, 0, -1) back to (-1, 0, 1).
    auto guide = [](bool closed, int points) {
        zorvan3DView::OGLView::Guide g;
        g.points = {{-1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, -1.0f}};
        g.primitives = {points == 3 ? std::vector<int>{0, 1, 2} : std::vector<int>{0, 2}};
        g.closed = {closed};
        return g;
    };
    const Rgb line{242, 217, 89};
    const QPoint closing = project(0.0f, 0.0f, 0.0f);
    const QPoint first = project(0.0f, 0.0f, 1.0f);
    view->setGuide(guide(true, 3));
    QImage image = frame();
    EXPECT_TRUE(foundNear(image, closing, 1, line, 3));
    EXPECT_TRUE(foundNear(image, first, 1, line, 3));
    EXPECT_TRUE(foundNear(image, project(1.0f, 0.0f, -1.0f), 1, {121, 251, 253}, 3));
    view->setGuide(guide(false, 3));
    EXPECT_FALSE(foundNear(frame(), closing, 1, line, 3));
    // Two points closed: an open strip, the one segment between them.
    view->setGuide(guide(true, 2));
    image = frame();
    EXPECT_TRUE(foundNear(image, closing, 1, line, 3));
    EXPECT_FALSE(foundNear(image, first, 1, line, 3));
}

}  // namespace
}  // namespace glview
