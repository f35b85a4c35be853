// Wire items: control points, bounding box and drag interaction.
#include <gtest/gtest.h>

#include <QUndoStack>

#include "graph_fixture.h"
#include "nodeeditor/basic_graphics_scene.h"
#include "nodeeditor/connection_graphics_object.h"
#include "nodeeditor/node_connection_interaction.h"
#include "nodeeditor/node_graphics_object.h"

namespace nodegraph::test {
namespace {

// The model is a member of the base fixture, so it is built before the scene that takes it and
// destroyed after it. Keep that order if members move.
class ConnectionItemTest : public GraphFixture {
protected:
    ConnectionItemTest() : scene(model) {}
    BasicGraphicsScene scene;
};

TEST_F(ConnectionItemTest, ControlPoints) {
    // Vertical rows shift both points along y by one distance: 50 for a span of 100, 40 for 20 and
    // 150 for 400, so on the short span the points pass each other. Horizontal rows use half the
    // gap when the input lies to the right. Otherwise they use the full x gap and also shift y by
    // the y distance plus 20: from (100,0) to (0,50) that is 100 and 70, giving (200,70) and
    // (0-100, 50-70) = (-100,-20).
    struct Case {
        Qt::Orientation orientation;
        QPointF out;
        QPointF in;
        QPointF c1;
        QPointF c2;
    } const cases[] = {
        {Qt::Vertical, {0, 0}, {0, 100}, {0, 50}, {0, 50}},
        {Qt::Vertical, {0, 0}, {0, 20}, {0, 40}, {0, -20}},
        {Qt::Vertical, {0, 0}, {0, 400}, {0, 150}, {0, 250}},
        {Qt::Horizontal, {0, 0}, {100, 50}, {50, 0}, {50, 50}},
        {Qt::Horizontal, {100, 0}, {0, 50}, {200, 70}, {-100, -20}},
        {Qt::Horizontal, {100, 100}, {0, 0}, {200, 20}, {-100, 80}},
        {Qt::Horizontal, {0, 0}, {0, 30}, {0, 50}, {0, -20}},
    };
    for (Case const& tc : cases) {
        // The wire is handed no orientation of its own, so the scene has to be switched before the
        // points are asked for.
        scene.setOrientation(tc.orientation);
        // With all four ids invalid the wire belongs to no node, and the two end points set next
        // are its only geometry.
        ConnectionGraphicsObject wire(
            scene, ConnectionId{InvalidNodeId, InvalidPortIndex, InvalidNodeId, InvalidPortIndex});
        wire.setEndPoint(PortType::Out, tc.out);
        wire.setEndPoint(PortType::In, tc.in);
        auto const points = wire.pointsC1C2();
        EXPECT_EQ(points.first, tc.c1)
            << tc.out.x() << "," << tc.out.y() << " -> " << tc.in.x() << "," << tc.in.y();
        EXPECT_EQ(points.second, tc.c2)
            << tc.out.x() << "," << tc.out.y() << " -> " << tc.in.x() << "," << tc.in.y();
    }
}

TEST_F(ConnectionItemTest, BoundingBoxCoversEndsAndControlPoints) {
    ConnectionGraphicsObject wire(
        scene, ConnectionId{InvalidNodeId, InvalidPortIndex, InvalidNodeId, InvalidPortIndex});
    wire.setEndPoint(PortType::Out, {0, 0});
    wire.setEndPoint(PortType::In, {100, 50});
    // The second argument is the bottom right corner, not a size. The ends span (0,0) to (100,50),
    // so the margin is uneven: 10 at the left and top, 20 at the right and bottom.
    EXPECT_EQ(wire.boundingRect(), QRectF(QPointF(-10, -10), QPointF(120, 70)));
}

TEST_F(ConnectionItemTest, ModelConnectionSitsBetweenItsPorts) {
    NodeId const a = add();
    NodeId const b = add();
    model.setNodeData(b, NodeRole::Position, QPointF(200, 40));
    // A connection id reads output node, output port, input node, input port.
    model.addConnection({a, 0, b, 1});
    // The test creates no item itself: adding the connection to the model is enough for the scene
    // to have one.
    ConnectionGraphicsObject* const wire = scene.connectionGraphicsObject({a, 0, b, 1});
    ASSERT_NE(wire, nullptr);
    // A value below the default of 0 draws the wire behind items that keep the default.
    EXPECT_EQ(wire->zValue(), -1.0);
    // This is QGraphicsItem::UserType (65536) plus 2, the number that qgraphicsitem_cast compares.
    EXPECT_EQ(wire->type(), 65538);
    AbstractNodeGeometry const& geometry = scene.nodeGeometry();
    EXPECT_EQ(wire->endPoint(PortType::Out), geometry.portPosition(a, PortType::Out, 0));
    // Port positions are relative to their node, so b's position must be added. Node a was not
    // moved, which is why the output end above needs no offset.
    EXPECT_EQ(wire->endPoint(PortType::In), geometry.portPosition(b, PortType::In, 1) + QPointF(200, 40));
}

class WireDropTest : public ConnectionItemTest {
protected:
    // A draft from a's output with its free end placed on b's input port.
    bool dropOn(NodeId from, NodeId onto, PortIndex port) {
        // The invalid input half marks the end that is still free.
        auto const& draft = scene.makeDraftConnection({from, 0, InvalidNodeId, InvalidPortIndex});
        // Passing the node's scene transform makes the target follow the position the test gave
        // the node in the model.
        QPointF const target = scene.nodeGeometry().portScenePosition(
            onto, PortType::In, port, scene.nodeGraphicsObject(onto)->sceneTransform());
        // End points are in the wire's own coordinates, so the scene point is mapped back first.
        draft->setEndPoint(PortType::In, draft->mapFromScene(target));
        NodeConnectionInteraction interaction(*scene.nodeGraphicsObject(onto), *draft, scene);
        bool const connected = interaction.tryConnect();
        // The interaction works on the draft by reference, so the draft is dropped only after
        // tryConnect has run and its result is stored.
        scene.resetDraftConnection();
        return connected;
    }
};

TEST_F(WireDropTest, DroppingOnAFreeInputConnectsAsOneStep) {
    NodeId const a = add();
    NodeId const b = add();
    model.setNodeData(b, NodeRole::Position, QPointF(300, 0));
    EXPECT_TRUE(dropOn(a, b, 0));
    EXPECT_TRUE(model.connectionExists({a, 0, b, 0}));
    // Adding and moving the nodes went straight to the model and left no undo step, so the one
    // step counted here is the drop.
    EXPECT_EQ(scene.undoStack().count(), 1);
    scene.undoStack().undo();
    EXPECT_FALSE(model.connectionExists({a, 0, b, 0}));
}

TEST_F(WireDropTest, DroppingOnAnOccupiedInputReplacesItInOneStep) {
    NodeId const a = add();
    NodeId const b = add();
    NodeId const c = add();
    model.setNodeData(b, NodeRole::Position, QPointF(300, 0));
    // Made directly in the model, this connection is not on the undo stack, which lets the count
    // below measure the drop alone.
    model.addConnection({c, 0, b, 0});
    EXPECT_TRUE(dropOn(a, b, 0));
    EXPECT_TRUE(model.connectionExists({a, 0, b, 0}));
    EXPECT_FALSE(model.connectionExists({c, 0, b, 0}));
    ASSERT_EQ(scene.undoStack().count(), 1);
    EXPECT_EQ(scene.undoStack().text(0), "Replace Connection");
    // One undo has to take out the new connection and bring back the old one. If the replacement
    // were two steps, this would leave the input empty or still wired to a.
    scene.undoStack().undo();
    EXPECT_TRUE(model.connectionExists({c, 0, b, 0}));
    EXPECT_FALSE(model.connectionExists({a, 0, b, 0}));
}

TEST_F(WireDropTest, DroppingOnTheSameConnectionOrIntoEmptySpaceChangesNothing) {
    NodeId const a = add();
    NodeId const b = add();
    model.setNodeData(b, NodeRole::Position, QPointF(300, 0));
    model.addConnection({a, 0, b, 0});
    // Dropping a wire where the same connection already exists counts as success, yet it pushes no
    // step, so the user gets no undo entry without effect.
    EXPECT_TRUE(dropOn(a, b, 0));
    EXPECT_EQ(scene.undoStack().count(), 0);

    auto const& draft = scene.makeDraftConnection({a, 0, InvalidNodeId, InvalidPortIndex});
    // Node b sits at (300,0), so this point is far from its ports and the drop finds nothing to
    // connect to.
    draft->setEndPoint(PortType::In, {1000, 1000});
    NodeConnectionInteraction interaction(*scene.nodeGraphicsObject(b), *draft, scene);
    EXPECT_FALSE(interaction.tryConnect());
    EXPECT_EQ(scene.undoStack().count(), 0);
}

TEST_F(WireDropTest, PullingAWireOffItsInputLeavesADraftAndUndoRestoresIt) {
    NodeId const a = add();
    NodeId const b = add();
    model.addConnection({a, 0, b, 1});
    NodeConnectionInteraction interaction(*scene.nodeGraphicsObject(b),
                                          *scene.connectionGraphicsObject({a, 0, b, 1}), scene);
    // Disconnecting removes the connection from the model and its item from the scene, so look the
    // wire up again by id instead of keeping the old pointer.
    EXPECT_TRUE(interaction.disconnect(PortType::In));
    EXPECT_FALSE(model.connectionExists({a, 0, b, 1}));
    EXPECT_EQ(scene.connectionGraphicsObject({a, 0, b, 1}), nullptr);
    // The draft left by the disconnect is cleared first, so the undo restores the connection with
    // no half-finished wire around.
    scene.resetDraftConnection();
    scene.undoStack().undo();
    EXPECT_TRUE(model.connectionExists({a, 0, b, 1}));
}

}  // namespace
}  // namespace nodegraph::test
