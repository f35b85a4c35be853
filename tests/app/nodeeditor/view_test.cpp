// The graphics view: zoom steps and range, wheel, the scene menu and the edit actions.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QUndoStack>
#include <QWheelEvent>

#include "graph_fixture.h"
#include "nodeeditor/data_flow_graphics_scene.h"
#include "nodeeditor/graphics_view.h"
#include "nodeeditor/node_graphics_object.h"

namespace nodegraph::test {
namespace {

// Counts the requests for the scene menu instead of building one.
class CountingScene : public DataFlowGraphicsScene {
public:
    using DataFlowGraphicsScene::DataFlowGraphicsScene;
    QMenu* createSceneMenu(QPointF const scenePos) override {
        ++menuRequests;
        lastMenuPos = scenePos;
        return nullptr;
    }
    int menuRequests = 0;
    QPointF lastMenuPos;
};

class ViewTest : public GraphFixture {
protected:
    ViewTest() : scene(model), view(&scene) {}

    CountingScene scene;
    GraphicsView view;
};

TEST_F(ViewTest, ZoomSteps) {
    struct Case {
        char const* what;
        double start;
        bool up;
        double expected;
        int emitted;
    } const cases[] = {
        {"up to the upper bound", 1.99, true, 2.0, 1},
        {"up at the upper bound", 2.0, true, 2.0, 0},
        {"down to the lower bound", 0.302, false, 0.3, 1},
        {"down at the lower bound", 0.3, false, 0.3, 0},
        {"a free step up", 1.0, true, 1.01, 1},
        {"a free step down", 1.0, false, 1.0 / 1.01, 1},
    };
    for (Case const& tc : cases) {
        view.setupScale(tc.start);
        QSignalSpy changed(&view, &GraphicsView::scaleChanged);
        tc.up ? view.scaleUp() : view.scaleDown();
        EXPECT_NEAR(view.getScale(), tc.expected, 1e-12) << tc.what;
        EXPECT_EQ(changed.count(), tc.emitted) << tc.what;
        if (tc.emitted > 0) {
            EXPECT_NEAR(changed.at(0).at(0).toDouble(), tc.expected, 1e-12) << tc.what;
        }
    }
}

TEST_F(ViewTest, SetupScaleClampsAndIgnoresTheCurrentScale) {
    view.setupScale(5);
    EXPECT_EQ(view.getScale(), 2.0);
    view.setupScale(0);
    EXPECT_EQ(view.getScale(), 0.3);
    QSignalSpy changed(&view, &GraphicsView::scaleChanged);
    view.setupScale(0.3);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(ViewTest, NarrowingTheRangeMovesTheZoomToTheNearerBound) {
    view.setupScale(1.5);
    view.setScaleRange(1.0, 0.5);
    EXPECT_EQ(view.getScale(), 1.0);
    view.setScaleRange(2.5, 4.0);
    EXPECT_EQ(view.getScale(), 2.5);
}

TEST_F(ViewTest, WheelZoomsOneStepAndPassesSidewaysScrolling) {
    view.setupScale(1.0);
    QPointF const pos(10, 10);
    QWheelEvent up(pos, view.mapToGlobal(pos.toPoint()), QPoint(), QPoint(0, 480), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &up);
    EXPECT_NEAR(view.getScale(), 1.01, 1e-12);

    QWheelEvent sideways(pos, view.mapToGlobal(pos.toPoint()), QPoint(), QPoint(120, 0), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
    sideways.accept();
    QApplication::sendEvent(view.viewport(), &sideways);
    EXPECT_FALSE(sideways.isAccepted());
    EXPECT_NEAR(view.getScale(), 1.01, 1e-12);
}

TEST_F(ViewTest, EditActionsAndTheirShortcuts) {
    QStringList texts;
    for (QAction* const action : view.actions()) {
        texts << action->text();
    }
    for (QString const expected : {"Clear Selection", "Delete Selection", "Duplicate Selection",
                                   "Copy Selection", "Paste Selection"}) {
        EXPECT_TRUE(texts.contains(expected)) << expected.toStdString();
    }
    EXPECT_EQ(view.clearSelectionAction()->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(view.deleteSelectionAction()->shortcutContext(), Qt::WidgetShortcut);
    EXPECT_FALSE(view.deleteSelectionAction()->autoRepeat());

    view.setScene(nullptr);
    EXPECT_EQ(view.clearSelectionAction(), nullptr);
    EXPECT_EQ(view.deleteSelectionAction(), nullptr);
}

TEST_F(ViewTest, DeleteDuplicateAndPastePushCommands) {
    NodeId const a = add();
    scene.nodeGraphicsObject(a)->setSelected(true);
    view.onDuplicateSelectedObjects();
    EXPECT_EQ(model.allNodeIds().size(), 2u);
    EXPECT_EQ(scene.undoStack().count(), 1);
    view.onPasteObjects();
    EXPECT_EQ(model.allNodeIds().size(), 3u);
    view.onDeleteSelectedObjects();
    EXPECT_EQ(model.allNodeIds().size(), 2u);
    EXPECT_EQ(scene.undoStack().count(), 3);
}

TEST_F(ViewTest, RightClickOnANodeDoesNotOpenTheSceneMenu) {
    view.resize(800, 600);
    view.setupScale(1.0);
    NodeId const a = add();
    view.centerOn(QPointF(0, 0));
    QPoint const onNode = view.mapFromScene(QPointF(10, 10));
    QContextMenuEvent nodeClick(QContextMenuEvent::Mouse, onNode, view.viewport()->mapToGlobal(onNode));
    QApplication::sendEvent(view.viewport(), &nodeClick);
    EXPECT_EQ(scene.menuRequests, 0);

    QPoint const empty = view.mapFromScene(QPointF(-150, -150));
    QContextMenuEvent emptyClick(QContextMenuEvent::Mouse, empty, view.viewport()->mapToGlobal(empty));
    QApplication::sendEvent(view.viewport(), &emptyClick);
    EXPECT_EQ(scene.menuRequests, 1);
    EXPECT_EQ(scene.lastMenuPos, view.mapToScene(empty));
    EXPECT_TRUE(model.nodeExists(a));
}

}  // namespace
}  // namespace nodegraph::test
