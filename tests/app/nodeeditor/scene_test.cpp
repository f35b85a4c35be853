// The graphics scene mirroring the graph model, and the node items' gestures.
#include <gtest/gtest.h>

#include <QGraphicsSceneMouseEvent>
#include <QSignalSpy>
#include <QUndoStack>

#include "engine/common_data_model.h"
#include "graph_fixture.h"
#include "nodeeditor/connection_graphics_object.h"
#include "nodeeditor/data_flow_graphics_scene.h"
#include "nodeeditor/default_vertical_node_geometry.h"
#include "nodeeditor/node_graphics_object.h"

namespace nodegraph::test {
namespace {

// An application-style node with a display flag and port labels.
class FlaggedModel : public CommonDataModel {
public:
    QString name() const override { return "flagged"; }
    bool hasDisplayFlag() const override { return true; }
    // Only inputs are labelled, so input 1 reads "in 1" and outputs give an empty string.
    QString portLabel(PortType portType, PortIndex index) const override {
        return portType == PortType::In ? QString("in %1").arg(index) : QString();
    }
};

std::shared_ptr<NodeDelegateModelRegistry> sceneRegistry() {
    auto registry = testRegistry();
    registry->registerModel<FlaggedModel>("Application");
    return registry;
}

class SceneTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the model exists before the scene that refers to
    // it and outlives it.
    SceneTest() : model(sceneRegistry()), scene(model) {}

    // Writes straight to the model and bypasses the undo stack, so the undo counts in the tests
    // cover gestures alone.
    NodeId place(QPointF const& pos, QString const& name = "test") {
        NodeId const id = model.addNode(name);
        model.setNodeData(id, NodeRole::Position, pos);
        return id;
    }

    // Delivers a mouse event of the given type to the node item at an item position.
    void mouse(NodeGraphicsObject* item, QEvent::Type type, QPointF const& itemPos, Qt::MouseButton button,
               QPointF const& lastItemPos = QPointF()) {
        QGraphicsSceneMouseEvent event(type);
        // Follows Qt's convention: a move has no triggering button but lists the held one, and a
        // release names its button but no longer lists it as held.
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : button);
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : button);
        event.setPos(itemPos);
        event.setScenePos(item->mapToScene(itemPos));
        event.setLastPos(lastItemPos);
        event.setLastScenePos(item->mapToScene(lastItemPos));
        event.setButtonDownPos(button, itemPos);
        event.setButtonDownScenePos(button, item->mapToScene(itemPos));
        // Goes through the scene rather than straight to the item, so hit testing and mouse
        // grabbing apply. The item argument only converts coordinates; whatever lies on top at
        // that point receives the press.
        QCoreApplication::sendEvent(&scene, &event);
    }

    DataFlowGraphModel model;
    DataFlowGraphicsScene scene;
};

TEST_F(SceneTest, ASceneOverAFilledModelShowsEverything) {
    NodeId const a = place({0, 0});
    NodeId const b = place({200, 0});
    // A connection is written as output node, output port, input node, input port.
    model.addConnection({a, 0, b, 1});
    // Built after the nodes and the wire, so it has to fill itself from the model's contents
    // instead of following change signals as the fixture's scene does.
    DataFlowGraphicsScene second(model);
    ASSERT_NE(second.nodeGraphicsObject(a), nullptr);
    ASSERT_NE(second.nodeGraphicsObject(b), nullptr);
    ConnectionGraphicsObject* const wire = second.connectionGraphicsObject({a, 0, b, 1});
    ASSERT_NE(wire, nullptr);
    // portPosition() is relative to the node, so the node's place at (200, 0) is added to get
    // scene coordinates.
    EXPECT_EQ(wire->endPoint(PortType::In),
              second.nodeGeometry().portPosition(b, PortType::In, 1) + QPointF(200, 0));
    int nodes = 0;
    second.forEachNode([&](QGraphicsItem* item) {
        EXPECT_EQ(item->type(), 65537);
        ++nodes;
    });
    // The wire is in the scene too, so a count of 2 shows that forEachNode() skips it.
    EXPECT_EQ(nodes, 2);
}

TEST_F(SceneTest, DeletingANodeRemovesItsWiresFirst) {
    NodeId const a = place({0, 0});
    NodeId const b = place({200, 0});
    model.addConnection({a, 0, b, 0});
    // Attached after the setup, so only the deletion is counted.
    QSignalSpy modified(&scene, &BasicGraphicsScene::modified);
    model.deleteNode(b);
    // One emission for the wire and one for the node.
    EXPECT_EQ(modified.count(), 2);
    EXPECT_EQ(scene.connectionGraphicsObject({a, 0, b, 0}), nullptr);
    EXPECT_EQ(scene.nodeGraphicsObject(b), nullptr);
}

TEST_F(SceneTest, WiresOfHiddenNodesStayHidden) {
    NodeId const a = place({0, 0});
    NodeId const b = place({200, 0});
    NodeId const c = place({400, 0});
    // Hidden before any wire exists, so a new wire has to take its visibility from its end nodes
    // when it is created.
    scene.nodeGraphicsObject(a)->changeVisible(false);
    model.addConnection({a, 0, b, 0});
    model.addConnection({b, 0, c, 0});
    EXPECT_FALSE(scene.connectionGraphicsObject({a, 0, b, 0})->isVisible());
    EXPECT_TRUE(scene.connectionGraphicsObject({b, 0, c, 0})->isVisible());
    scene.nodeGraphicsObject(a)->changeVisible(true);
    EXPECT_TRUE(scene.connectionGraphicsObject({a, 0, b, 0})->isVisible());
}

TEST_F(SceneTest, OrientationSwitchRebuildsWithTheDefaultGeometry) {
    NodeId const a = place({0, 0});
    NodeGraphicsObject const* const before = scene.nodeGraphicsObject(a);
    scene.setOrientation(Qt::Horizontal);
    // Setting the orientation already in use keeps the items, as the unchanged pointer shows.
    EXPECT_EQ(scene.nodeGraphicsObject(a), before);
    scene.setOrientation(Qt::Vertical);
    EXPECT_NE(dynamic_cast<DefaultVerticalNodeGeometry*>(&scene.nodeGeometry()), nullptr);
    // Fetched anew, because the earlier pointer may not outlive the rebuild.
    ASSERT_NE(scene.nodeGraphicsObject(a), nullptr);
    EXPECT_EQ(scene.nodeGraphicsObject(a)->pos(), QPointF(0, 0));
}

TEST_F(SceneTest, DraggingPushesMovesAndTheReleaseReportsOneMove) {
    NodeId const a = place({0, 0});
    NodeId const b = place({100, 0});
    NodeId const c = place({200, 0});
    // With all three selected, dragging the middle node has to carry the others along.
    for (NodeId const id : {a, b, c}) {
        scene.nodeGraphicsObject(id)->setSelected(true);
    }
    QSignalSpy moved(&scene, &BasicGraphicsScene::nodeMoved);
    QSignalSpy clicked(&scene, &BasicGraphicsScene::nodeClicked);
    NodeGraphicsObject* const item = scene.nodeGraphicsObject(b);
    // Has to stay clear of the ports, since pressing a port starts a wire instead of a move.
    QPointF const grip(20, 5);
    mouse(item, QEvent::GraphicsSceneMousePress, grip, Qt::LeftButton);
    for (int step = 1; step <= 3; ++step) {
        // Both points are mapped through the item's current place, which changes as it is dragged.
        // What counts is the distance between them, 10 units in each step.
        mouse(item, QEvent::GraphicsSceneMouseMove, grip + QPointF(step * 10, 0), Qt::LeftButton,
              grip + QPointF((step - 1) * 10, 0));
    }
    mouse(item, QEvent::GraphicsSceneMouseRelease, grip + QPointF(30, 0), Qt::LeftButton);
    // A press that turns into a drag still reports a click.
    EXPECT_EQ(clicked.count(), 1);
    // Only the dragged node is reported, although three nodes moved.
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(1).toPointF(), model.nodeData(b, NodeRole::Position).toPointF());
    EXPECT_EQ(scene.undoStack().count(), 1) << "three moves of one selection merge";
    EXPECT_GT(model.nodeData(a, NodeRole::Position).toPointF().x(), 0.0);
    // The distance of 200 from the setup is kept, so both outer nodes moved by the same amount.
    EXPECT_EQ(model.nodeData(c, NodeRole::Position).toPointF().x() -
                  model.nodeData(a, NodeRole::Position).toPointF().x(),
              200.0);

    // Same node and grip without a move event between. The movement noted during the earlier drag
    // must not carry over into this release.
    mouse(item, QEvent::GraphicsSceneMousePress, grip, Qt::LeftButton);
    mouse(item, QEvent::GraphicsSceneMouseRelease, grip, Qt::LeftButton);
    EXPECT_EQ(moved.count(), 1) << "a click without movement reports no move";
}

TEST_F(SceneTest, DisplayFlagAreaTakesTheRightEdge) {
    NodeId const flagged = place({0, 0}, "flagged");
    NodeId const plain = place({0, 200});
    QSignalSpy flagClicks(&scene, &BasicGraphicsScene::nodeDisplayFlagClicked);
    NodeGraphicsObject* const item = scene.nodeGraphicsObject(flagged);
    QSize const size = scene.nodeGeometry().size(flagged);
    mouse(item, QEvent::GraphicsSceneMousePress, QPointF(0.865 * size.width(), size.height() / 2.0),
          Qt::LeftButton);
    EXPECT_EQ(flagClicks.count(), 1);
    // A press on the flag area is used up by the flag: it neither selects nor moves the node.
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(item->pos(), QPointF(0, 0));
    // Ends the press, so that no mouse grab is left to take the next press away from the other
    // node.
    mouse(item, QEvent::GraphicsSceneMouseRelease, QPointF(0.865 * size.width(), size.height() / 2.0),
          Qt::LeftButton);

    NodeGraphicsObject* const other = scene.nodeGraphicsObject(plain);
    QSize const otherSize = scene.nodeGeometry().size(plain);
    // Lies further right than the first press, 0.95 of the width against 0.865, yet this node has
    // no display flag and the press selects it as usual.
    mouse(other, QEvent::GraphicsSceneMousePress, QPointF(0.95 * otherSize.width(), 4), Qt::LeftButton);
    EXPECT_EQ(flagClicks.count(), 1);
    EXPECT_TRUE(other->isSelected());
}

TEST_F(SceneTest, PressingAConnectedInputDetachesTheWireUndoably) {
    NodeId const a = place({0, 0});
    NodeId const b = place({200, 0});
    model.addConnection({a, 0, b, 1});
    NodeGraphicsObject* const item = scene.nodeGraphicsObject(b);
    QPointF const port = scene.nodeGeometry().portPosition(b, PortType::In, 1);
    // Port positions are in item coordinates and can serve as the press point unchanged.
    mouse(item, QEvent::GraphicsSceneMousePress, port, Qt::LeftButton);
    EXPECT_FALSE(model.connectionExists({a, 0, b, 1}));
    EXPECT_EQ(scene.undoStack().count(), 1);
    // The press leaves a draft wire hanging from the output. No release is sent here, so the draft
    // is dropped by hand before the undo restores the real connection.
    scene.resetDraftConnection();
    scene.undoStack().undo();
    EXPECT_TRUE(model.connectionExists({a, 0, b, 1}));

    QPointF const output = scene.nodeGeometry().portPosition(a, PortType::Out, 0);
    // Starts an additional draft from the output instead of picking up the existing wire.
    mouse(scene.nodeGraphicsObject(a), QEvent::GraphicsSceneMousePress, output, Qt::LeftButton);
    EXPECT_TRUE(model.connectionExists({a, 0, b, 1})) << "an output of policy Many keeps its wires";
    scene.resetDraftConnection();
}

TEST_F(SceneTest, LocateFindsTheUpperNode) {
    NodeId const a = place({0, 0});
    NodeId const b = place({10, 5});
    scene.nodeGraphicsObject(b)->setZValue(1);
    // The point lies inside both nodes: at (15, 10) within the first and at (5, 5) within the
    // second.
    NodeGraphicsObject* const found = locateNodeAt(QPointF(15, 10), scene, QTransform());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->nodeId(), b);
    // Swapping the heights rules out that creation order or id decides the result.
    scene.nodeGraphicsObject(b)->setZValue(0);
    scene.nodeGraphicsObject(a)->setZValue(1);
    EXPECT_EQ(locateNodeAt(QPointF(15, 10), scene, QTransform())->nodeId(), a);
    // A point over empty space gives null.
    EXPECT_EQ(locateNodeAt(QPointF(5000, 5000), scene, QTransform()), nullptr);
}

TEST_F(SceneTest, PortLabelsBecomeToolTips) {
    NodeId const id = place({0, 0}, "flagged");
    NodeGraphicsObject* const item = scene.nodeGraphicsObject(id);
    QPointF const port = scene.nodeGeometry().portPosition(id, PortType::In, 1);
    item->updateToolTip(port, QPoint());
    EXPECT_EQ(item->toolTip(), "in 1");
    // Far from any port, so the label left by the previous call has to be cleared.
    item->updateToolTip(QPointF(1000, 1000), QPoint());
    EXPECT_EQ(item->toolTip(), "");
}

TEST_F(SceneTest, InputDataRefreshesTheNode) {
    NodeId const a = place({0, 0});
    NodeId const b = place({200, 0});
    QSignalSpy dataSet(&model, &DataFlowGraphModel::inPortDataWasSet);
    model.addConnection({a, 0, b, 0});
    // Connecting is enough to deliver the source's data once; nothing else triggers it.
    EXPECT_EQ(dataSet.count(), 1);
    EXPECT_EQ(model.nodeData(b, NodeRole::Size).toSize(), scene.nodeGeometry().size(b));
    // Two unset sizes would also compare equal above, so the size must be valid as well.
    EXPECT_TRUE(scene.nodeGeometry().size(b).isValid());
}

}  // namespace
}  // namespace nodegraph::test
