// The graphics view: zoom steps and range, wheel, the scene menu and the edit actions.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QTest>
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
    // Returns null, so no real menu opens to hold up the test. What a test reads afterwards is the
    // count and the last scene position.
    QMenu* createSceneMenu(QPointF const scenePos) override {
        ++menuRequests;
        lastMenuPos = scenePos;
        return nullptr;
    }
    int menuRequests = 0;
    QPointF lastMenuPos;
};

// A view on a counting scene over the model of the base fixture. The base is built first, so the
// model is there when the scene takes it.
class ViewTest : public GraphFixture {
protected:
    ViewTest() : scene(model), view(&scene) {}

    // Must stay declared before the view: the view is built with the scene's address and is
    // destroyed before it.
    CountingScene scene;
    GraphicsView view;
};

// One step multiplies or divides the scale by 1.01, and the result is held inside the range. From
// 1.99 a step up would give 2.0099, so it stops at 2.0; from 0.302 a step down would give about
// 0.299, so it stops at 0.3. A step that cannot change the scale emits nothing.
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
        // Framing may leave the range; a step never goes the other way then.
        {"down below the range", 0.2, false, 0.2, 0},
        {"up from below the range", 0.2, true, 0.202, 1},
        {"up above the range", 2.5, true, 2.5, 0},
        {"down from above the range", 2.5, false, 2.5 / 1.01, 1},
    };
    for (Case const& tc : cases) {
        // The transform is set directly because setupScale clamps, and the cases at 0.2 and 2.5
        // have to start outside the range.
        view.setTransform(QTransform::fromScale(tc.start, tc.start));
        // Created anew after the start scale is set, so that it counts the signals of this one
        // step only.
        QSignalSpy changed(&view, &GraphicsView::scaleChanged);
        tc.up ? view.scaleUp() : view.scaleDown();
        EXPECT_NEAR(view.getScale(), tc.expected, 1e-12) << tc.what;
        EXPECT_EQ(changed.count(), tc.emitted) << tc.what;
        // Without an emission the spy is empty and at(0) would be out of bounds.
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
    // The scale is already 0.3, so setting it once more must not be announced as a change.
    view.setupScale(0.3);
    EXPECT_EQ(changed.count(), 0);
}

// The first range is given with the larger bound first and still acts as 0.5 to 1.0: 1.5 lies
// above it and drops to 1.0. The second range, 2.5 to 4.0, lies wholly above that scale and lifts
// it to 2.5.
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
    // An angle delta of 480 is four notches of an ordinary wheel, yet the zoom moves by a single
    // step, to 1.01. The sign of the delta counts, not its size.
    QWheelEvent up(pos, view.mapToGlobal(pos.toPoint()), QPoint(), QPoint(0, 480), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &up);
    EXPECT_NEAR(view.getScale(), 1.01, 1e-12);

    QWheelEvent sideways(pos, view.mapToGlobal(pos.toPoint()), QPoint(), QPoint(120, 0), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
    // Accepted beforehand, so that the false read below must come from the delivery. An ignored
    // event can go on to whoever scrolls sideways.
    sideways.accept();
    QApplication::sendEvent(view.viewport(), &sideways);
    EXPECT_FALSE(sideways.isAccepted());
    EXPECT_NEAR(view.getScale(), 1.01, 1e-12);
}

// Presses a key on the view as the user would, so that its shortcuts act.
void pressKey(GraphicsView& view, Qt::Key key) {
    QTest::keyClick(&view, key);
}

TEST_F(ViewTest, FramingKeysFitTheShownNodesAtAnyZoomButNeverMagnify) {
    // The editor pane of the default window, and a chain of fourteen nodes that does not
    // fit in it at the least wheel zoom.
    view.resize(450, 380);
    view.show();
    // Framing depends on the real viewport size, so the window has to be laid out and exposed
    // before a key is pressed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    std::vector<NodeId> chain;
    for (int i = 0; i < 14; ++i) {
        chain.push_back(add());
        // The positions span 13 x 100 = 1300 units. At the least wheel zoom of 0.3 that is 390
        // pixels, more than the 380 of the view even before the height of a node is added.
        model.setNodeData(chain.back(), NodeRole::Position, QPointF(0, 100.0 * i));
    }
    // Far enough away to be noticed: a frame that reached 5000 units down would need a scale below
    // 380 / 5000 = 0.076, and the check for more than 0.2 would fail.
    NodeId const hidden = add();
    model.setNodeData(hidden, NodeRole::Position, QPointF(5000, 5000));
    scene.nodeGraphicsObject(hidden)->setVisible(false);

    // True only when the whole node rectangle lies in the visible part of the scene; a node cut by
    // the edge counts as not shown.
    auto shown = [this](NodeId id) {
        QRectF const visible = view.mapToScene(view.viewport()->rect()).boundingRect();
        return visible.contains(scene.nodeGraphicsObject(id)->sceneBoundingRect());
    };
    for (Qt::Key const key : {Qt::Key_H, Qt::Key_Home, Qt::Key_F}) {
        // Each key starts from the same bad place, at the wheel's lower bound and far to the left,
        // so it has to both move and shrink the view. Nothing is selected yet, so F frames all
        // shown nodes like the other two.
        view.setupScale(0.3);
        view.centerOn(QPointF(-3000, 0));
        pressKey(view, key);
        for (NodeId const id : chain) {
            EXPECT_TRUE(shown(id)) << key;
        }
        EXPECT_LT(view.getScale(), 0.3) << key;
        // The hidden node of another network does not widen the frame.
        EXPECT_GT(view.getScale(), 0.2) << key;
    }

    // F frames the selection, never beyond 1:1.
    scene.nodeGraphicsObject(chain[5])->setSelected(true);
    pressKey(view, Qt::Key_F);
    // At 1:1 the view is at most 380 units high. Node 5 at y = 500 fits, while node 0 lies 500
    // units above it and falls outside. H then frames everything again although the selection
    // still stands.
    EXPECT_EQ(view.getScale(), 1.0);
    EXPECT_TRUE(shown(chain[5]));
    EXPECT_FALSE(shown(chain[0]));
    pressKey(view, Qt::Key_H);
    EXPECT_TRUE(shown(chain[0]));
    EXPECT_TRUE(shown(chain[13]));
}

TEST_F(ViewTest, DraggingEmptySpacePansWithThePressedPointUnderTheCursor) {
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setupScale(1.0);
    add();
    view.centerOn(QPointF(0, 0));
    QPoint const press = view.mapFromScene(QPointF(-150, -100));
    // Read back from the pixel instead of reusing (-150, -100), because mapFromScene rounds to
    // whole pixels.
    QPointF const pressed = view.mapToScene(press);
    // Sends the event to the viewport, where a view receives its mouse input. As in Qt's own move
    // events, a move names no button of its own and lists the held ones in buttons.
    auto mouse = [this](QEvent::Type type, QPoint pos, Qt::MouseButtons buttons,
                        Qt::KeyboardModifiers modifiers) {
        QMouseEvent event(type, pos, view.viewport()->mapToGlobal(pos),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, modifiers);
        QApplication::sendEvent(view.viewport(), &event);
    };
    mouse(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::NoModifier);
    QPoint const step(40, 25);
    // Each position is measured from the press and not from the last move, so an error that adds
    // up from step to step would show. The tolerance of one unit is one pixel at scale 1.
    for (int i = 1; i <= 3; ++i) {
        mouse(QEvent::MouseMove, press + i * step, Qt::LeftButton, Qt::NoModifier);
        QPointF const under = view.mapToScene(press + i * step);
        EXPECT_NEAR(under.x(), pressed.x(), 1) << i;
        EXPECT_NEAR(under.y(), pressed.y(), 1) << i;
    }
    mouse(QEvent::MouseButtonRelease, press + 3 * step, Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(view.getScale(), 1.0);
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
    // The shortcut acts only while the view itself has the focus, so the same key stays free for
    // other widgets, and holding it down triggers it once.
    EXPECT_EQ(view.deleteSelectionAction()->shortcutContext(), Qt::WidgetShortcut);
    EXPECT_FALSE(view.deleteSelectionAction()->autoRepeat());

    // The actions go with the scene: without one the accessors return null, so callers have to
    // check them.
    view.setScene(nullptr);
    EXPECT_EQ(view.clearSelectionAction(), nullptr);
    EXPECT_EQ(view.deleteSelectionAction(), nullptr);
}

TEST_F(ViewTest, DeleteDuplicateAndPastePushCommands) {
    NodeId const a = add();
    scene.nodeGraphicsObject(a)->setSelected(true);
    view.onDuplicateSelectedObjects();
    EXPECT_EQ(model.allNodeIds().size(), 2u);
    // The count is 1 and not 2, so add() changes the model without pushing a command. Duplicate,
    // paste and delete push one each, which gives the 3 at the end.
    EXPECT_EQ(scene.undoStack().count(), 1);
    view.onPasteObjects();
    EXPECT_EQ(model.allNodeIds().size(), 3u);
    view.onDeleteSelectedObjects();
    // One of three nodes goes, so after a paste just one node is selected and the earlier ones are
    // not.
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
    // Compared with the position mapped back from the pixel, since (-150, -150) itself may be lost
    // to rounding.
    EXPECT_EQ(scene.lastMenuPos, view.mapToScene(empty));
    EXPECT_TRUE(model.nodeExists(a));
}

}  // namespace
}  // namespace nodegraph::test
