#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <algorithm>
#include <iterator>

#include "controller_fixture.h"
#include "mainwindow/output_log.h"
#include "mainwindow/viewport_controller.h"
#include "viewport/gl_object.h"
#include "viewport/ogl_view.h"
#include "viewport/orbit_camera.h"

namespace {

// Members are built in declaration order, and the controller takes references to the viewport and
// the log, so it must stay declared after both. It is then also destroyed before them.
class Viewport : public ControllerTest {
protected:
    Viewport()
        : log(form.outputLog, form.logMessagesBtn, form.logWarningsBtn, form.logErrorsBtn, nullptr),
          views(engine, *sync, form, viewport, log) {
        // The first test relies on this link: it clicks a display flag and reads the drawable
        // without calling refresh itself.
        QObject::connect(sync.get(), &EditorEngineSync::viewsOutdated, &views, &ViewportController::refresh);
    }

    zorvan3DView::OGLView viewport;
    OutputLog log;
    ViewportController views;
};

TEST_F(Viewport, TheDisplayNodeIsCookedAndDrawn) {
    enterGeo();
    create(QStringLiteral("box"));
    views.refresh();
    const size_t box = views.drawable().pointPositions().size();
    EXPECT_GT(box, 0u);
    const nodegraph::NodeId sphere = create(QStringLiteral("sphere"));
    sync->onNodeDisplayFlagClicked(sphere);
    EXPECT_GT(views.drawable().pointPositions().size(), box) << "the sphere now";
}

TEST_F(Viewport, AGraphLoadedWithoutCooksIsCookedAndDrawn) {
    ASSERT_EQ(zvLoadGraphString(engine.getSession(), R"({"format": "zorvan.graph", "version": 1, "nodes": [
        {"path": "/obj/geo1", "type": "geo", "parms": {}},
        {"path": "/obj/geo1/box1", "type": "box", "parms": {}, "flags": {"display": true}}]})",
                                0),
              ZV_RESULT_SUCCESS);
    views.refresh();
    EXPECT_FALSE(views.drawable().pointPositions().empty()) << "the display node's cook need not come first";
}

// A load asks the default view to frame what it displays when its camera list is rebuilt;
// geometry drawn after that (a drawn point, an edit) leaves the camera where it is.
TEST_F(Viewport, TheFramingALoadAsksForCoversWhatTheLoadDisplays) {
    const struct {
        const char* name;
        bool displayedByTheLoad;
    } cases[] = {{"displayed by the load", true}, {"drawn after the load", false}};
    for (const auto& c : cases) {
        zorvan3DView::OrbitCamera& camera = viewport.camera();
        // Both rounds share one camera, so each starts again from about 40 units away (the root of
        // 3² + 40² is 40.1). That is far enough for the later limit of 10 to prove that framing
        // took place.
        camera.lookAt({0.0f, 3.0f, 40.0f}, {0.0f, 0.0f, 0.0f});
        ASSERT_EQ(
            zvLoadGraphString(engine.getSession(), R"({"format": "zorvan.graph", "version": 1, "nodes": [
            {"path": "/obj/geo1", "type": "geo", "parms": {}},
            {"path": "/obj/geo1/box1", "type": "box", "parms": {"t": [6, 0, 0]},
             "flags": {"display": true}}]})",
                              0),
            ZV_RESULT_SUCCESS)
            << c.name;
        if (c.displayedByTheLoad) {
            views.refresh();
        } else {
            // Empties the drawable, whatever the first round left in it, so the list is rebuilt
            // with nothing to frame.
            views.drawable().setNodes({});
        }
        const float loaded = camera.distance();
        views.setPendingCameraPath(QString());
        views.updateCameraList();
        if (c.displayedByTheLoad) {
            EXPECT_LT(camera.distance(), 10.0f) << c.name;
            // The box is moved by 6 along x, so framing it must aim the camera there and not at
            // the origin.
            EXPECT_NEAR(camera.target().x, 6.0f, 1e-4f) << c.name;
        } else {
            EXPECT_EQ(camera.distance(), loaded) << c.name << ": nothing drawn";
        }
        const zorvan3DView::Matrix4<float> before = camera.viewMatrix();
        views.refresh();
        ASSERT_FALSE(views.drawable().pointPositions().empty()) << c.name;
        const zorvan3DView::Matrix4<float> after = camera.viewMatrix();
        // Comparing the whole matrix catches a turn or a shift of the camera as well as a change
        // of distance.
        EXPECT_TRUE(std::equal(std::begin(before.m), std::end(before.m), std::begin(after.m)))
            << c.name << ": a later refresh leaves the camera alone";
    }
}

TEST_F(Viewport, InsideABatchTheRefreshWaitsForItsEnd) {
    enterGeo();
    const nodegraph::NodeId box = create(QStringLiteral("box"));
    views.refresh();
    const size_t drawn = views.drawable().pointPositions().size();
    ASSERT_GT(drawn, 0u);
    int refreshed = 0;
    QObject::connect(sync.get(), &EditorEngineSync::batchFinished, &views, [&] {
        ++refreshed;
        views.refresh();
    });
    {
        // The batch ends when this object leaves its scope. The refresh inside must keep the old
        // points although the box is already deleted; batchFinished then fires once and its
        // handler draws the empty network.
        const nodegraph::DataFlowGraphModel::ChangeBatch batch(*graph);
        graph->deleteNode(box);
        views.refresh();
        EXPECT_EQ(views.drawable().pointPositions().size(), drawn) << "nothing drawn anew yet";
    }
    EXPECT_EQ(refreshed, 1);
    EXPECT_TRUE(views.drawable().pointPositions().empty());
}

TEST_F(Viewport, TheCameraListIsSortedAndKeepsItsChoice) {
    for (int i = 0; i < 3; ++i) {
        create(QStringLiteral("cam"));
    }
    views.updateCameraList();
    QComboBox* combo = form.cameraComboBox;
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Default"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("cam1"));
    EXPECT_EQ(combo->itemText(3), QStringLiteral("cam3"));
    QSignalSpy edited(&views, &ViewportController::edited);
    // Entry 0 is the default view, so index 2 is cam2. Choosing it counts as one edit.
    combo->setCurrentIndex(2);
    EXPECT_EQ(edited.count(), 1);
    views.updateCameraList();
    EXPECT_EQ(combo->currentIndex(), 2) << "kept by its engine id";
    // A pending path wins over the current choice at the next update. A path that matches no
    // camera falls back to entry 0.
    views.setPendingCameraPath(QStringLiteral("/obj/cam3"));
    views.updateCameraList();
    EXPECT_EQ(combo->currentText(), QStringLiteral("cam3"));
    views.setPendingCameraPath(QStringLiteral("/obj/none"));
    views.updateCameraList();
    EXPECT_EQ(combo->currentIndex(), 0);
}

TEST_F(Viewport, ThePolylineToolFollowsTheSelectedAddNode) {
    enterGeo();
    const nodegraph::NodeId add = create(QStringLiteral("add"));
    const nodegraph::NodeId box = create(QStringLiteral("box"));
    scene->clearSelection();
    scene->nodeGraphicsObject(add)->setSelected(true);
    views.updatePolylineTool();
    EXPECT_TRUE(form.drawPolylineBtn->isEnabled());
    form.drawPolylineBtn->setChecked(true);
    // This adds the box to the selection without dropping the add node. With two nodes selected
    // the tool must be disabled, and the button checked above must be released too.
    scene->nodeGraphicsObject(box)->setSelected(true);
    views.updatePolylineTool();
    EXPECT_FALSE(form.drawPolylineBtn->isEnabled());
    EXPECT_FALSE(form.drawPolylineBtn->isChecked());
}

}  // namespace
