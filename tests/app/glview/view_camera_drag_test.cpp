// Navigating while looking through a scene camera: the camera node is written back once per
// drawn frame, however many mouse moves came before it, and the view draws that frame once.
#include <zorvan.h>

#include <QMouseEvent>
#include <QSignalSpy>

#include "view_fixture.h"
#include "viewport/node_parms.h"
#include "viewport/scene_objects.h"

using namespace zorvan3DView;

namespace glview {
namespace {

using zorvan3DView::SceneCamera;
using zorvan3DView::Vector3;

class ViewCameraDragTest : public SessionViewTest {
protected:
    void SetUp() override {
        SessionViewTest::SetUp();
        ASSERT_EQ(zvCreateNode(session_, 0, "cam", nullptr, 0, &camera_), ZV_RESULT_SUCCESS);
        ASSERT_EQ(zvCreateNode(session_, 0, "cam", nullptr, 0, &other_), ZV_RESULT_SUCCESS);
        const NodeParms parms = NodeParms::fetch(session_, camera_);
        const float t[3] = {1.0f, 2.0f, 8.0f};
        ASSERT_EQ(zvSetParmFloatValues(session_, camera_, t, parms.find("t")->floatValueStart, 3),
                  ZV_RESULT_SUCCESS);
        // What the main window does with a moved camera: write its node, read it back, draw.
        QObject::connect(view.get(), &zorvan3DView::OGLView::viewCameraMoved, view.get(),
                         [this](const SceneCamera& camera) {
                             writeSceneCameraView(session_, camera);
                             written_.push_back(camera.nodeId);
                             refresh(camera_);
                         });
        refresh(camera_);
    }

    // The viewport refresh: the chosen camera read from its node and looked through, one frame.
    void refresh(int chosen) {
        SceneCamera camera;
        ASSERT_TRUE(readSceneCamera(session_, chosen, camera));
        view->setViewCamera(camera);
        view->renderNow();
    }

    Vector3<float> nodeEye(int node) {
        SceneCamera camera;
        EXPECT_TRUE(readSceneCamera(session_, node, camera));
        return {camera.matrix[12], camera.matrix[13], camera.matrix[14]};
    }

    void send(QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, pos, view->mapToGlobal(pos), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &event);
    }

    void moves(int count, int& x) {
        for (int i = 0; i < count; ++i) {
            x += 6;
            send(QEvent::MouseMove, QPointF(x, 200 + i), Qt::NoButton, Qt::LeftButton);
        }
    }

    void requestedFrame() {
        QEvent event(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(view.get(), &event);
    }

    int camera_ = -1;
    int other_ = -1;
    std::vector<int> written_;
};

TEST_F(ViewCameraDragTest, DragsWriteTheCameraOncePerDrawnFrame) {
    QSignalSpy frames(view.get(), &zorvan3DView::OGLView::statisticsReportWasChanged);
    const Vector3<float> start = nodeEye(camera_);
    int x = 100;
    send(QEvent::MouseButtonPress, QPointF(x, 200), Qt::LeftButton, Qt::LeftButton);
    moves(10, x);
    // Ten steps taken, nothing written or drawn before the frame.
    EXPECT_TRUE(written_.empty());
    EXPECT_EQ(frames.count(), 0);
    EXPECT_GT((view->activeCamera().position() - start).length(), 0.1f);

    requestedFrame();
    EXPECT_EQ(written_, std::vector<int>{camera_});
    EXPECT_EQ(frames.count(), 1);  // the receiver's frame; the view draws no second one
    EXPECT_LT((nodeEye(camera_) - view->activeCamera().position()).length(), 1e-3f);

    // A refresh between two frames reads the node before it is written: the steps stay.
    moves(3, x);
    const Vector3<float> navigated = view->activeCamera().position();
    refresh(camera_);
    EXPECT_LT((view->activeCamera().position() - navigated).length(), 1e-5f);
    EXPECT_EQ(written_.size(), 1u);

    // The release writes the last steps; a frame after it has nothing to write.
    send(QEvent::MouseButtonRelease, QPointF(x, 200), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(written_.size(), 2u);
    EXPECT_LT((nodeEye(camera_) - navigated).length(), 1e-3f);
    const qsizetype drawn = frames.count();
    requestedFrame();
    EXPECT_EQ(written_.size(), 2u);
    EXPECT_EQ(frames.count(), drawn + 1);
}

TEST_F(ViewCameraDragTest, WithoutASceneCameraEveryStepDrawsAndNothingIsWritten) {
    view->setViewCamera(std::nullopt);
    QSignalSpy frames(view.get(), &zorvan3DView::OGLView::statisticsReportWasChanged);
    int x = 100;
    send(QEvent::MouseButtonPress, QPointF(x, 200), Qt::LeftButton, Qt::LeftButton);
    moves(4, x);
    send(QEvent::MouseButtonRelease, QPointF(x, 200), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(frames.count(), 4);
    EXPECT_TRUE(written_.empty());
}

TEST_F(ViewCameraDragTest, ACameraLeftWithStepsNotYetWrittenGetsThemAfterwards) {
    int x = 100;
    send(QEvent::MouseButtonPress, QPointF(x, 200), Qt::LeftButton, Qt::LeftButton);
    moves(5, x);
    const Vector3<float> navigated = view->activeCamera().position();
    SceneCamera other;
    ASSERT_TRUE(readSceneCamera(session_, other_, other));
    view->setViewCamera(other);
    EXPECT_TRUE(written_.empty());
    QCoreApplication::processEvents();
    ASSERT_FALSE(written_.empty());
    EXPECT_EQ(written_.front(), camera_);
    EXPECT_LT((nodeEye(camera_) - navigated).length(), 1e-3f);
}

}  // namespace
}  // namespace glview
