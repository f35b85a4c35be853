// Looking through a scene camera: aiming, keeping the navigated view, the projection of the
// camera and the write-back of navigation, without drawing.
#include <gtest/gtest.h>
#include <zorvan.h>

#include <QSignalSpy>
#include <QWheelEvent>
#include <cmath>
#include <cstring>

#include "fetch_fixture.h"
#include "viewport/drawable.h"
#include "viewport/node_parms.h"
#include "viewport/ogl_view.h"
#include "viewport/scene_objects.h"

using namespace zorvan3DView;

using zorvan3DView::Matrix4;
using zorvan3DView::SceneCamera;
using zorvan3DView::Vector3;

namespace {

// Bounds only: a box around a centre.
class Box : public IDrawable, public zorvan3DView::IRenderable {
public:
    explicit Box(Vector3<float> centre) : centre_(centre) {}
    void setNode(int) override {}
    void setNodes(const std::vector<int>&) override {}
    RenderableType getType() const override { return Geometry; }
    // Reports a cube of half size 1, so its middle is exactly the centre given. Aiming is expected
    // to use that middle: a box at z 2 seen from z 12 gives a pivot distance of 10, not the 9 to
    // its front face.
    bool getBounds(Vector3<float>& lo, Vector3<float>& hi) const override {
        lo = centre_ - Vector3<float>{1, 1, 1};
        hi = centre_ + Vector3<float>{1, 1, 1};
        return true;
    }
    void render(zorvan3DView::IViewport*) override {}

private:
    Vector3<float> centre_;
};

// A camera at p looking down -Z.
SceneCamera cameraAt(int id, float x, float y, float z) {
    SceneCamera camera;
    camera.nodeId = id;
    // Elements 12 to 14 hold the translation. The other elements keep the defaults of SceneCamera,
    // which the tests rely on as an unrotated camera.
    camera.matrix[12] = x;
    camera.matrix[13] = y;
    camera.matrix[14] = z;
    return camera;
}

bool sameBits(const Matrix4<float>& a, const Matrix4<float>& b) {
    // Compares the raw bytes with no tolerance, so even 0.0 and -0.0 count as different. That is
    // what shows a view was kept rather than computed again with new rounding.
    return std::memcmp(a.data(), b.data(), sizeof(float) * 16) == 0;
}

class ViewCameraTest : public ::testing::Test {
protected:
    // The 4:3 size matters: the projection test derives its expected values from 640 / 480, and
    // the wheel events are placed at the window centre, 320, 240.
    void SetUp() override { view.resize(640, 480); }

    void expectNear(const Vector3<float>& a, const Vector3<float>& b, float tolerance = 1e-4f) {
        EXPECT_NEAR(a.x, b.x, tolerance);
        EXPECT_NEAR(a.y, b.y, tolerance);
        EXPECT_NEAR(a.z, b.z, tolerance);
    }

    // A delta of 120 is one notch of an ordinary mouse wheel. The event is delivered
    // synchronously, so the camera has already changed when this returns, but the signal waits for
    // the next frame.
    void wheel(int delta) {
        QWheelEvent event(QPointF(320, 240), QPointF(320, 240), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view, &event);
    }

    // The frame the window asked for: the navigated scene camera is emitted there.
    void requestedFrame() {
        // Sending the update request by hand stands in for the event loop, so a test decides when
        // the pending signal goes out.
        QEvent event(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&view, &event);
    }

    zorvan3DView::OGLView view;
};

TEST_F(ViewCameraTest, AimingPicksThePivotDistance) {
    struct Case {
        const char* what;
        bool withBox;
        Vector3<float> centre;
        Vector3<float> position;
        float distance;
    };
    // The rows cover the ways to get a distance. A box in front gives the distance to its centre,
    // 12 - 2 = 10. A box behind is ignored and the distance to the origin, 12, is used. Without a
    // drawable the origin distance is used too, but not below 5, so 3 becomes 5 while (0, 6, 8)
    // gives 10.
    const Case cases[] = {
        {"box in front", true, {0, 0, 2}, {0, 0, 12}, 10.0f},
        {"box behind", true, {0, 0, 20}, {0, 0, 12}, 12.0f},
        {"no drawable, near the origin", false, {}, {0, 0, 3}, 5.0f},
        {"no drawable, far away", false, {}, {0, 6, 8}, 10.0f},
    };
    for (const Case& c : cases) {
        view.m_drawable = c.withBox ? std::make_shared<Box>(c.centre) : nullptr;
        // Leaves the camera first, because the rows share node id 7 and a camera with an unchanged
        // id keeps its earlier pivot distance.
        view.setViewCamera(std::nullopt);
        view.setViewCamera(cameraAt(7, c.position.x, c.position.y, c.position.z));
        EXPECT_FLOAT_EQ(view.pivotDistance(), c.distance) << c.what;
        expectNear(view.activeCamera().position(), c.position);
        // The camera looks down -Z, so the target lies the pivot distance further along it: from z
        // 12 with distance 10 the target is at z 2.
        expectNear(view.activeCamera().target(), c.position - Vector3<float>{0, 0, c.distance});
        expectNear(view.getCameraPosition(), c.position);
        EXPECT_FLOAT_EQ(view.getCameraDistance(), c.position.length());
        // The view matrix is the camera's rigid inverse.
        const Matrix4<float> v = view.currentViewMatrix();
        // Without rotation the inverse just negates the translation, so z 12 becomes -12 in the
        // view matrix.
        EXPECT_FLOAT_EQ(v[14], -c.position.z);
        EXPECT_FLOAT_EQ(v[13], -c.position.y);
    }
}

TEST_F(ViewCameraTest, TheSameCameraKeepsTheNavigatedView) {
    // Setting a camera is told apart by node id and by how far its matrix moved. The steps below
    // go through a tiny difference, a real move, another id and no camera, in that order, each
    // building on the state left by the one before.
    view.setViewCamera(cameraAt(3, 1, 2, 10));
    const float pivot = view.pivotDistance();
    QSignalSpy moved(&view, &zorvan3DView::OGLView::viewCameraMoved);
    // Turning the active camera changes the view alone. The call after it copies the result into
    // the scene camera and emits the signal, once per call.
    view.activeCamera().rotateTo(Vector3<float>{-20.0f, 35.0f, 0.0f});
    view.applyNavigationToViewCamera();
    ASSERT_EQ(moved.count(), 1);
    const SceneCamera navigated = moved.takeFirst().at(0).value<SceneCamera>();
    const Matrix4<float> orbit = view.activeCamera().viewMatrix();
    EXPECT_TRUE(sameBits(view.currentViewMatrix(), orbit));
    expectNear({navigated.matrix[12], navigated.matrix[13], navigated.matrix[14]},
               view.activeCamera().position());
    // The camera's axes are the rows of the view's rotation.
    EXPECT_FLOAT_EQ(navigated.matrix[1], orbit[4]);
    EXPECT_FLOAT_EQ(navigated.matrix[8], orbit[2]);

    // Read back with rounding of its own: still the navigated view, bit for bit.
    SceneCamera again = navigated;
    // An error of 1e-5 imitates values that went through parameters and back. It must count as the
    // same camera, otherwise the view would shift slightly after each navigation.
    again.matrix[0] += 1e-5f;
    again.matrix[12] += 1e-5f;
    view.setViewCamera(again);
    EXPECT_TRUE(sameBits(view.currentViewMatrix(), orbit));
    EXPECT_FLOAT_EQ(view.pivotDistance(), pivot);

    // A moved camera is aimed again at the kept distance.
    SceneCamera shifted = navigated;
    shifted.matrix[12] += 3.0f;
    // The id is still 3, so the pivot distance survives although the position moved by 3 units.
    view.setViewCamera(shifted);
    expectNear(view.activeCamera().position(), {shifted.matrix[12], shifted.matrix[13], shifted.matrix[14]});
    EXPECT_NEAR(view.activeCamera().distance(), pivot, 1e-4f);
    EXPECT_FLOAT_EQ(view.pivotDistance(), pivot);

    // Another camera is aimed afresh; none at all brings back the main camera.
    view.setViewCamera(cameraAt(4, 0, 0, 3));
    // Camera 4 is 3 units from the origin and there is no drawable, so the distance is the lower
    // bound of 5, not the one kept for camera 3.
    EXPECT_FLOAT_EQ(view.pivotDistance(), 5.0f);
    view.setViewCamera(std::nullopt);
    EXPECT_TRUE(sameBits(view.currentViewMatrix(), view.camera().viewMatrix()));
    expectNear(view.getCameraPosition(), view.camera().position());
}

TEST_F(ViewCameraTest, PerspectiveAndOrthographicProjections) {
    SceneCamera camera = cameraAt(2, 0, 0, 10);
    view.setViewCamera(camera);
    view.updateProjection();
    // A gate wider than the 4:3 window fits its width: tan of half the horizontal field = 20.7107 / 50.
    EXPECT_NEAR(view.projection()[0], 50.0f / 20.7107f, 1e-4f);
    // The vertical scale follows from the horizontal one and the window: 2.414 * 4 / 3 is about
    // 3.219.
    EXPECT_NEAR(view.projection()[5], 50.0f / 20.7107f * (640.0f / 480.0f), 1e-4f);
    // Element 11 puts the negated view depth into w, which makes the perspective divide. The
    // orthographic case below has 0 here and 1 in element 15, so w stays 1.
    EXPECT_FLOAT_EQ(view.projection()[11], -1.0f);

    camera.aspect = 1.0f;  // narrower than the window: its height fits
    view.setViewCamera(camera);
    view.updateProjection();
    EXPECT_NEAR(view.projection()[5], 50.0f / 20.7107f, 1e-4f);

    camera.ortho = true;
    camera.orthowidth = 4.0f;
    camera.aspect = 2.0f;
    view.setViewCamera(camera);
    view.updateProjection();
    // A width of 4 spans -2 to 2, so the scale is 1 / 2. Vertically it is 0.5 * 640 / 480, about
    // 0.667.
    EXPECT_FLOAT_EQ(view.projection()[0], 0.5f);
    EXPECT_NEAR(view.projection()[5], 0.5f * 640.0f / 480.0f, 1e-5f);
    EXPECT_FLOAT_EQ(view.projection()[11], 0.0f);
    EXPECT_FLOAT_EQ(view.projection()[15], 1.0f);
    Vector3<float> point;
    // The rays of this camera are parallel and horizontal, so they never meet the ground plane,
    // even for a pixel below the centre.
    EXPECT_FALSE(view.pickPoint(QPointF(320, 400), point));
    // Depth -1 is the near plane in normalized device coordinates.
    EXPECT_FLOAT_EQ(view.linearDepth(-1.0f), view.nearDistance());
}

// Moving an orthographic camera along its axis would not change the picture's scale, so zooming
// edits the width and must leave the eye where it is.
TEST_F(ViewCameraTest, ZoomingAnOrthographicCameraChangesItsWidth) {
    SceneCamera camera = cameraAt(2, 0, 0, 10);
    camera.ortho = true;
    view.setViewCamera(camera);
    const Vector3<float> eye = view.activeCamera().position();
    const Matrix4<float> main = view.camera().viewMatrix();
    QSignalSpy moved(&view, &zorvan3DView::OGLView::viewCameraMoved);
    wheel(120);
    // The wheel changes the camera at once but the signal is held back until the frame, so several
    // events before one frame need not cause a write each.
    EXPECT_EQ(moved.count(), 0);
    requestedFrame();
    ASSERT_EQ(moved.count(), 1);
    // One notch in divides the default width of 2 by 1.15, giving about 1.739.
    EXPECT_NEAR(moved.takeFirst().at(0).value<SceneCamera>().orthowidth, 2.0f / 1.15f, 1e-5f);
    // A tolerance of 0 demands the exact same position.
    expectNear(view.activeCamera().position(), eye, 0.0f);
    view.zoomCameraDelta(1000.0f);
    // Huge zoom steps are clamped to widths from 0.0001 to 1000000, which keeps the width above
    // zero and finite for the projection.
    EXPECT_FLOAT_EQ(view.viewCamera()->orthowidth, 0.0001f);
    view.zoomCameraDelta(-1e6f);
    EXPECT_FLOAT_EQ(view.viewCamera()->orthowidth, 1000000.0f);
    EXPECT_TRUE(sameBits(view.camera().viewMatrix(), main));
}

TEST_F(ViewCameraTest, NavigationMovesOnlyTheCameraLookedThrough) {
    view.setViewCamera(cameraAt(2, 0, 0, 10));
    const Matrix4<float> main = view.camera().viewMatrix();
    QSignalSpy moved(&view, &zorvan3DView::OGLView::viewCameraMoved);
    wheel(-120);  // out: away from the target
    requestedFrame();
    ASSERT_EQ(moved.count(), 1);
    const SceneCamera out = moved.takeFirst().at(0).value<SceneCamera>();
    // The target is the origin, 10 units away. One notch out multiplies that distance by 1.15, so
    // the camera moves to z 11.5 and the pivot distance grows with it.
    EXPECT_NEAR(out.matrix[14], 10.0f * 1.15f, 1e-4f);
    EXPECT_NEAR(view.pivotDistance(), 10.0f * 1.15f, 1e-4f);
    EXPECT_TRUE(sameBits(view.camera().viewMatrix(), main));
}

// Adds a view to the session fixture, for tests in which the camera is a real node. The base SetUp
// has to run first, as the tests create nodes in its session.
class ViewCameraSessionTest : public FetchTest {
protected:
    void SetUp() override {
        FetchTest::SetUp();
        view.resize(640, 480);
    }

    zorvan3DView::OGLView view;
};

TEST_F(ViewCameraSessionTest, AWrittenBackCameraReadsBackAsTheSameView) {
    int cam = -1;
    ASSERT_EQ(zvCreateNode(session, 0, "cam", nullptr, 0, &cam), ZV_RESULT_SUCCESS);
    const NodeParms parms = NodeParms::fetch(session, cam);
    const float t[3] = {2.0f, 3.0f, 9.0f};
    // Parameter values of a node lie in one float array, so the translation is written at the
    // start index looked up by name.
    ASSERT_EQ(zvSetParmFloatValues(session, cam, t, parms.find("t")->floatValueStart, 3), ZV_RESULT_SUCCESS);
    SceneCamera camera;
    ASSERT_TRUE(readSceneCamera(session, cam, camera));
    view.setViewCamera(camera);
    QSignalSpy moved(&view, &zorvan3DView::OGLView::viewCameraMoved);
    view.activeCamera().rotateTo(Vector3<float>{15.0f, -40.0f, 0.0f});
    view.applyNavigationToViewCamera();
    ASSERT_EQ(moved.count(), 1);
    const Matrix4<float> navigated = view.currentViewMatrix();
    // Takes the camera from the signal and stores it in the node's parameters. Reading it back may
    // round differently, yet the view must stay equal bit for bit, because the id matches and the
    // difference is tiny.
    writeSceneCameraView(session, moved.takeFirst().at(0).value<SceneCamera>());
    ASSERT_TRUE(readSceneCamera(session, cam, camera));
    view.setViewCamera(camera);
    EXPECT_TRUE(sameBits(view.currentViewMatrix(), navigated));
}

}  // namespace
