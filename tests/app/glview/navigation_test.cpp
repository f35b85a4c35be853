// Mouse navigation, wheel zoom towards the cursor and picking.
#include <qopengl.h>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>
#include <algorithm>

#include "view_fixture.h"
#include "viewport/drawable.h"

using namespace zorvan3DView;

namespace glview {
namespace {

using zorvan3DView::Vector3;

// A box in immediate mode, by default the slab from (-1, -0.5, -1) to (1, 0.5, 1).
class Slab : public IDrawable, public zorvan3DView::IRenderable {
public:
    // The corners are kept as given and getBounds hands them out unsorted, so lo has to be the
    // smaller one on each axis.
    explicit Slab(Vector3<float> lo = {-1.0f, -0.5f, -1.0f}, Vector3<float> hi = {1.0f, 0.5f, 1.0f})
        : lo_(lo), hi_(hi) {}
    void setNode(int) override {}
    void setNodes(const std::vector<int>&) override {}
    RenderableType getType() const override { return Geometry; }
    bool getBounds(Vector3<float>& lo, Vector3<float>& hi) const override {
        lo = lo_;
        hi = hi_;
        return true;
    }
    void render(zorvan3DView::IViewport*) override {
        const float x[2] = {lo_.x, hi_.x};
        const float y[2] = {lo_.y, hi_.y};
        const float z[2] = {lo_.z, hi_.z};
        glBegin(GL_QUADS);
        // Two faces per axis, six in all. As k runs from 0 to 3, (a, b) goes (0, 0), (1, 0), (1,
        // 1), (0, 1): around the face, which is the order GL_QUADS needs. Swapping the last two
        // would fold the quad into a bow tie.
        for (int axis = 0; axis < 3; ++axis) {
            for (int side = 0; side < 2; ++side) {
                for (int k = 0; k < 4; ++k) {
                    const int a = (k == 1 || k == 2) ? 1 : 0;
                    const int b = k >= 2 ? 1 : 0;
                    // An entry of 0 selects lo and 1 selects hi. The fixed axis takes side and the
                    // other two take a and b: axis 1 with side 1 gives (a, 1, b), the top face, at
                    // y = 0.5 for the default slab.
                    const int c[3] = {axis == 0 ? side : a, axis == 1 ? side : (axis == 0 ? a : b),
                                      axis == 2 ? side : b};
                    glVertex3f(x[c[0]], y[c[1]], z[c[2]]);
                }
            }
        }
        glEnd();
    }

private:
    Vector3<float> lo_;
    Vector3<float> hi_;
};

// Draws nothing and has no bounds.
class Empty : public IDrawable, public zorvan3DView::IRenderable {
public:
    void setNode(int) override {}
    void setNodes(const std::vector<int>&) override {}
    RenderableType getType() const override { return Geometry; }
    void render(zorvan3DView::IViewport*) override {}
};

// Drives the view with synthetic Qt events. They are delivered synchronously, so the camera and
// the signal spies can be checked right after the call.
class NavigationTest : public ViewTest {
protected:
    // The parameter button is the one that caused the event and held is the set still down
    // afterwards, as Qt defines them: a press includes its own button in held, a release does not,
    // and a move has no causing button.
    void send(QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, pos, view->mapToGlobal(pos), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &event);
    }

    // A press of the button at from, one move and a release at to.
    void drag(Qt::MouseButton button, QPointF from, QPointF to) {
        send(QEvent::MouseButtonPress, from, button, button);
        send(QEvent::MouseMove, to, Qt::NoButton, button);
        send(QEvent::MouseButtonRelease, to, button, Qt::NoButton);
    }

    void leftDrag(QPointF from, QPointF to) { drag(Qt::LeftButton, from, to); }

    void wheel(QPointF pos, int delta) {
        // The pixel delta stays empty, so the zoom has to come from the angle delta. Qt counts
        // that in eighths of a degree, which makes 120 one notch of 15 degrees on a common wheel.
        QWheelEvent event(pos, view->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.get(), &event);
    }
};

// The tolerance is a Manhattan length: (3, 1) adds up to 4 and is still a click, (3, 2) adds up to
// 5 and is a drag. Their straight distances, about 3.2 and 3.6, are both below 4 and would not
// tell them apart.
TEST_F(NavigationTest, PickClicksToleranceFourPixels) {
    view->setPickMode(true);
    QSignalSpy clicks(view.get(), &zorvan3DView::OGLView::pointClicked);
    leftDrag({100, 100}, {103, 101});
    ASSERT_EQ(clicks.count(), 1);
    // The click reports where the button was released, not where it was pressed. takeFirst also
    // empties the spy, so the zero counts below refer to the later drags alone.
    EXPECT_EQ(clicks.takeFirst().at(0).toPointF(), QPointF(103, 101));
    leftDrag({100, 100}, {103, 102});
    EXPECT_EQ(clicks.count(), 0);
    view->setPickMode(false);
    leftDrag({100, 100}, {100, 100});
    EXPECT_EQ(clicks.count(), 0);
}

// Press and release share one position, which would be a click with the left button, and the move
// between them is long enough to show up as a rotation. Neither may happen.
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

// Dragging down raises angle().x and dragging up lowers it. The second drag starts at the upper
// stop, so its 1000 pixels have to cover 178 degrees to reach the lower one.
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
    // Only the length of the shift is checked here, 150 pixels for one unit; the direction is
    // covered by the middle button test.
    leftDrag({100, 100}, {250, 100});
    EXPECT_NEAR((view->camera().target() - target).length(), 1.0f, 1e-5f);
    view->setMouseActionToRotate();
}

TEST_F(NavigationTest, MiddleDragsPanWhateverTheMouseAction) {
    // 150 pixels of drag move the target one unit: right drags to the camera's left, down drags up.
    for (void (zorvan3DView::OGLView::*action)() :
         {&zorvan3DView::OGLView::setMouseActionToRotate, &zorvan3DView::OGLView::setMouseActionToZoom}) {
        (view.get()->*action)();
        // The matrix is column-major, so the camera's axes in world space are the rows of its
        // rotation part: elements 0, 4, 8 point right and 1, 5, 9 point up.
        const zorvan3DView::Matrix4<float> m = view->camera().viewMatrix();
        const Vector3<float> right{m[0], m[4], m[8]};
        const Vector3<float> up{m[1], m[5], m[9]};
        const Vector3<float> angle = view->camera().angle();
        const float distance = view->camera().distance();
        const Vector3<float> target = view->camera().target();
        drag(Qt::MiddleButton, {100, 100}, {250, 130});
        // The drag is 150 pixels right and 30 down. At 150 pixels per unit that is one unit
        // against right and 30 / 150 = 0.2 along up, so the scene follows the cursor.
        const Vector3<float> expected = target - right + up * 0.2f;
        EXPECT_LT((view->camera().target() - expected).length(), 1e-5f);
        EXPECT_EQ(view->camera().angle(), angle);
        EXPECT_FLOAT_EQ(view->camera().distance(), distance);
    }
    view->setMouseActionToRotate();
    // Moves after the release change nothing.
    const Vector3<float> target = view->camera().target();
    send(QEvent::MouseMove, {300, 300}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view->camera().target(), target);
}

TEST_F(NavigationTest, FramingFitsTheDisplayedBoundsAndKeepsTheDirection) {
    struct Case {
        const char* name;
        Vector3<float> lo;
        Vector3<float> hi;
    };
    // Away from the origin; around the default eye, which starts inside.
    for (const Case& c : {Case{"offset", {4.0f, 0.0f, 4.0f}, {8.0f, 2.0f, 6.0f}},
                          Case{"around the eye", {-5.0f, -5.0f, -5.0f}, {5.0f, 5.0f, 5.0f}}}) {
        // Each case starts from the same camera, so the framing of the first box cannot influence
        // the second.
        view->camera().lookAt(Vector3<float>{2.6f, 1.95f, 2.6f}, Vector3<float>{0.0f, 0.0f, 0.0f});
        view->m_drawable = std::make_shared<Slab>(c.lo, c.hi);
        const Vector3<float> angle = view->camera().angle();
        ASSERT_TRUE(view->frameDisplayedGeometry()) << c.name;
        const Vector3<float> centre = (c.lo + c.hi) * 0.5f;
        EXPECT_LT((view->camera().target() - centre).length(), 1e-5f) << c.name;
        EXPECT_LT((view->camera().angle() - angle).length(), 1e-3f) << c.name;
        // The camera has just moved; a frame is drawn before the view matrix and the projected
        // corners are read.
        frame();
        const zorvan3DView::Matrix4<float> m = view->currentViewMatrix();
        // The extremes start at the opposite edges, so the first projected corner inside the
        // window replaces all four.
        float left = kWidth;
        float right = 0.0f;
        float top = kHeight;
        float bottom = 0.0f;
        for (int corner = 0; corner < 8; ++corner) {
            // Bits 0, 1 and 2 of corner choose hi over lo for x, y and z: corner 5 is (hi.x, lo.y,
            // hi.z).
            const Vector3<float> p{(corner & 1) ? c.hi.x : c.lo.x, (corner & 2) ? c.hi.y : c.lo.y,
                                   (corner & 4) ? c.hi.z : c.lo.z};
            // The eye looks along negative z, so the negated view-space z is the distance in front
            // of it. This needs its own check because the perspective divide can also put a point
            // behind the eye inside the window.
            EXPECT_GT(-(m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]), 0.0f)
                << c.name << " corner " << corner << " behind the eye";
            const Vector3<float> s = view->worldToScreen(p);
            // s.z is a normalised depth; staying strictly between -1 and 1 means that neither the
            // near nor the far plane cuts the corner off.
            EXPECT_GT(s.z, -1.0f) << c.name << " corner " << corner;
            EXPECT_LT(s.z, 1.0f) << c.name << " corner " << corner;
            left = std::min(left, s.x);
            right = std::max(right, s.x);
            top = std::min(top, s.y);
            bottom = std::max(bottom, s.y);
        }
        EXPECT_GE(left, 0.0f) << c.name;
        EXPECT_LE(right, static_cast<float>(kWidth)) << c.name;
        EXPECT_GE(top, 0.0f) << c.name;
        EXPECT_LE(bottom, static_cast<float>(kHeight)) << c.name;
        // As near as it fits: some corner comes close to an edge of the window.
        const float reach = std::max({1.0f - 2.0f * left / kWidth, 2.0f * right / kWidth - 1.0f,
                                      1.0f - 2.0f * top / kHeight, 2.0f * bottom / kHeight - 1.0f});
        // reach is 0 at the window centre and 1 at an edge. A box whose leftmost corner lies at 4%
        // of the width gives 1 - 0.08 = 0.92 and passes; one that leaves 5% or more free on all
        // four sides fails.
        EXPECT_GT(reach, 0.9f) << c.name;
    }
    // Nothing displayed: the camera stays.
    view->m_drawable = std::make_shared<Empty>();
    const Vector3<float> eye = view->camera().position();
    EXPECT_FALSE(view->frameDisplayedGeometry());
    EXPECT_EQ(view->camera().position(), eye);
}

// Zooming in has to move the target as well as shorten the distance, or the surface point would
// slide away from the cursor. Picking the same pixel before and after measures that slide.
TEST_F(NavigationTest, WheelKeepsTheSurfacePointUnderTheCursor) {
    view->m_drawable = std::make_shared<Slab>();
    // Slightly off centre, because at the exact centre a zoom straight towards the target could
    // pass as well.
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
    // Compared exactly: zooming out may change the distance but must leave the target untouched.
    EXPECT_EQ(view->camera().target(), target);
}

TEST_F(NavigationTest, GroundPicksLookingDownAndNotLookingUp) {
    const QPointF centre(kWidth / 2.0, kHeight / 2.0);
    view->camera().lookAt(Vector3<float>{0.3f, 5.0f, 5.0f}, Vector3<float>{0.0f, 0.0f, 0.0f});
    frame();
    Vector3<float> ground;
    // The ray through the window centre runs along the view direction, so it meets the ground at
    // the camera's target, the origin.
    ASSERT_TRUE(view->pickPoint(centre, ground));
    EXPECT_EQ(ground.y, 0.0f);
    EXPECT_NEAR(ground.x, 0.0f, 1e-3f);
    EXPECT_NEAR(ground.z, 0.0f, 1e-3f);
    // From height 1 the view direction is (0, 4, -5). Its line crosses y = 0 at parameter -0.25,
    // at z = 1.25 behind the eye, and such a hit must be rejected.
    view->camera().lookAt(Vector3<float>{0.0f, 1.0f, 0.0f}, Vector3<float>{0.0f, 5.0f, -5.0f});
    frame();
    EXPECT_FALSE(view->pickPoint(centre, ground));
}

TEST_F(NavigationTest, GuideClosesOnlyLoopsOfThreeOrMorePoints) {
    view->showHideGrid(false);
    // A triangle on the ground; the closing segment runs from (1, 0, -1) back to (-1, 0, 1).
    auto guide = [](bool closed, int points) {
        // The guide has one primitive, a list of indices into points, with one closed flag for it.
        // With two points the indices are 0 and 2, the ends of the triangle's closing side.
        zorvan3DView::OGLView::Guide g;
        g.points = {{-1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, -1.0f}};
        g.primitives = {points == 3 ? std::vector<int>{0, 1, 2} : std::vector<int>{0, 2}};
        g.closed = {closed};
        return g;
    };
    const Rgb line{242, 217, 89};
    // Both probes are midpoints: closing lies on the side from the third point to the first, and
    // first on the side between points 0 and 1. Each therefore shows whether its own segment was
    // drawn.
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
    // Point 1 is not in the two-point primitive, so the side leading to it must be missing
    // although the point is still in the guide.
    EXPECT_FALSE(foundNear(image, first, 1, line, 3));
}

}  // namespace
}  // namespace glview
