// Undo commands and the node clipboard.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QSignalSpy>
#include <QUndoStack>

#include "graph_fixture.h"
#include "nodeeditor/connection_graphics_object.h"
#include "nodeeditor/copy_command.h"
#include "nodeeditor/create_command.h"
#include "nodeeditor/data_flow_graphics_scene.h"
#include "nodeeditor/delete_command.h"
#include "nodeeditor/move_node_command.h"
#include "nodeeditor/node_graphics_object.h"
#include "nodeeditor/paste_command.h"

namespace nodegraph::test {
namespace {

// Builds a graphics scene on the fixture's model and pushes commands on the scene's own undo
// stack. The clipboard is shared by the whole process, so it is cleared before each test to keep
// an earlier copy from being pasted.
class CommandsTest : public GraphFixture {
protected:
    CommandsTest() : scene(model) { QGuiApplication::clipboard()->clear(); }

    NodeId place(QPointF const& pos, QString const& name = "test") {
        NodeId const id = add(name);
        // Writes to the model directly and not through a command, so placed nodes add no undo step
        // and the stack counts in the tests cover pushed commands only.
        model.setNodeData(id, NodeRole::Position, pos);
        return id;
    }
    void select(std::initializer_list<NodeId> ids) {
        // Clears selected wires as well as nodes, so selectWire has to be called after select,
        // never before it.
        scene.clearSelection();
        for (NodeId const id : ids) {
            scene.nodeGraphicsObject(id)->setSelected(true);
        }
    }
    void selectWire(ConnectionId const& id) { scene.connectionGraphicsObject(id)->setSelected(true); }
    QUndoStack& stack() { return scene.undoStack(); }
    // Reads the clipboard the way a paste does; an empty object means there is nothing to paste.
    QJsonObject clipboardJson() const { return PasteCommand::takeSceneJsonFromClipboard(); }

    DataFlowGraphicsScene scene;
};

TEST_F(CommandsTest, CreateUndoRedoKeepsIdPositionAndState) {
    stack().push(new CreateCommand(&scene, "test", QPointF(5, 6)));
    ASSERT_EQ(stack().count(), 1);
    NodeId const id = *model.allNodeIds().begin();
    // The value changes after the creation, so the redo can only bring back 9 if the undo saved
    // the node's state at that moment.
    delegate(id)->value = 9;
    stack().undo();
    EXPECT_FALSE(model.nodeExists(id));
    stack().redo();
    ASSERT_TRUE(model.nodeExists(id));
    EXPECT_EQ(model.nodeData(id, NodeRole::Position).toPointF(), QPointF(5, 6));
    EXPECT_EQ(delegate(id)->value, 9);
}

TEST_F(CommandsTest, ACreatedNodeBecomesTheSelection) {
    NodeId const before = place(QPointF(0, 0));
    select({before});
    stack().push(new CreateCommand(&scene, "test", QPointF(200, 0)));
    QList<QGraphicsItem*> const selected = scene.selectedItems();
    ASSERT_EQ(selected.size(), 1);
    ASSERT_EQ(selected.front()->type(), NodeGraphicsObject::Type);
    NodeId const created = static_cast<NodeGraphicsObject*>(selected.front())->nodeId();
    EXPECT_NE(created, before);
    EXPECT_TRUE(model.nodeExists(created));

    // A type that cannot be made leaves the selection alone.
    stack().push(new CreateCommand(&scene, "Box", QPointF()));
    // Comparing the item pointers shows that the very same item is still selected.
    EXPECT_EQ(scene.selectedItems(), selected);
}

TEST_F(CommandsTest, CreateOfAnUnknownOrRefusedTypeLeavesNothing) {
    QSignalSpy refused(&model, &DataFlowGraphModel::nodeCreationRefused);
    stack().push(new CreateCommand(&scene, "Box", QPointF()));
    // The flag is static and would make later tests fail, so it is reset right after the push.
    PickyModel::refuseAll = true;
    stack().push(new CreateCommand(&scene, "picky", QPointF()));
    PickyModel::refuseAll = false;
    // A command that achieved nothing must not stay on the stack, or the user would get an undo
    // step without effect.
    EXPECT_EQ(stack().count(), 0);
    EXPECT_TRUE(model.allNodeIds().empty());
    // Only the refused type sends the signal; the unknown name "Box" is dropped without one.
    EXPECT_EQ(refused.count(), 1);
}

TEST_F(CommandsTest, CopyTakesSelectedNodesAndOnlySelectedWiresBetweenThem) {
    NodeId const a = place({0, 0});
    NodeId const b = place({100, 0});
    model.addConnection({a, 0, b, 0});

    scene.clearSelection();
    selectWire({a, 0, b, 0});
    stack().push(new CopyCommand(&scene));
    // A wire selected without its end nodes copies nothing, so the clipboard stays as empty as the
    // constructor left it.
    EXPECT_TRUE(clipboardJson().isEmpty());

    select({a, b});
    stack().push(new CopyCommand(&scene));
    EXPECT_EQ(clipboardJson().value("nodes").toArray().size(), 2);
    // Selecting both ends is not enough: the wire is copied only when it is selected too, as the
    // next step shows.
    EXPECT_TRUE(clipboardJson().value("connections").toArray().isEmpty());

    selectWire({a, 0, b, 0});
    stack().push(new CopyCommand(&scene));
    EXPECT_EQ(clipboardJson().value("connections").toArray().size(), 1);
    // Copying goes through the stack's push but leaves no step behind.
    EXPECT_EQ(stack().count(), 0);

    QMimeData const* const mime = QGuiApplication::clipboard()->mimeData();
    // The same bytes are offered under the node format and as plain text.
    EXPECT_EQ(mime->data(kNodeGraphMimeType), mime->text().toUtf8());
}

TEST_F(CommandsTest, PasteGivesFreshIdsCentredOnThePastePositionAndCarriesState) {
    NodeId const a = place({0, 0});
    NodeId const b = place({100, 50});
    delegate(b)->value = 4;
    model.addConnection({a, 0, b, 0});
    select({a, b});
    selectWire({a, 0, b, 0});
    stack().push(new CopyCommand(&scene));

    stack().push(new PasteCommand(&scene, QPointF(1000, 1000)));
    stack().push(new PasteCommand(&scene, QPointF(-500, 0)));
    // Two originals and two nodes from each paste. The ids run from 0, so those of the second
    // paste are at least 4.
    ASSERT_EQ(model.allNodeIds().size(), 6u);
    // A paste selects what it made, so these are the nodes of the second paste alone.
    std::vector<NodeId> const second = scene.selectedNodes();
    ASSERT_EQ(second.size(), 2u);
    QPointF mean(0, 0);
    for (NodeId const id : second) {
        EXPECT_GE(id, 4u);
        mean += model.nodeData(id, NodeRole::Position).toPointF() / 2;
    }
    EXPECT_EQ(mean, QPointF(-500, 0));
    // The order of the selection is not relied on; the copied value 4 tells the two nodes apart.
    // Should the value be lost, the check on pastedB below fails.
    NodeId const pastedB = delegate(second[0])->value == 4 ? second[0] : second[1];
    NodeId const pastedA = pastedB == second[0] ? second[1] : second[0];
    EXPECT_TRUE(model.connectionExists({pastedA, 0, pastedB, 0}));
    EXPECT_EQ(delegate(pastedB)->value, 4);

    stack().undo();
    EXPECT_FALSE(model.nodeExists(pastedA));
    stack().redo();
    EXPECT_TRUE(model.nodeExists(pastedA));
    EXPECT_TRUE(scene.nodeGraphicsObject(pastedB)->isSelected());
    // The originals' mean is (50, 25). Node a lies (-50, -25) from it, which around (-500, 0)
    // gives (-550, -25), and the redo must restore exactly that.
    EXPECT_EQ(model.nodeData(pastedA, NodeRole::Position).toPointF(), QPointF(-550, -25));
}

TEST_F(CommandsTest, PlainTextJsonPastesLikeTheNodeFormat) {
    QJsonObject const sceneJson{
        {"nodes", QJsonArray{QJsonObject{{"id", 3},
                                         {"internal-data", QJsonObject{{"model-name", "test"}}},
                                         {"position", QJsonObject{{"x", 1}, {"y", 1}}}}}},
        {"connections", QJsonArray()}};
    // Sets text only, without the node format, so the paste has to fall back to parsing the text.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(QJsonDocument(sceneJson).toJson()));
    stack().push(new PasteCommand(&scene, QPointF(10, 20)));
    ASSERT_EQ(model.allNodeIds().size(), 1u);
    NodeId const id = *model.allNodeIds().begin();
    // A single node is its own centre, so it lands exactly on the paste position whatever its
    // stored (1, 1) says.
    EXPECT_EQ(model.nodeData(id, NodeRole::Position).toPointF(), QPointF(10, 20));

    QGuiApplication::clipboard()->setText("not a scene");
    stack().push(new PasteCommand(&scene, QPointF()));
    // Text that is no scene adds no step; the count still shows the first paste.
    EXPECT_EQ(stack().count(), 1);
}

TEST_F(CommandsTest, PasteDropsRefusedAndUnknownNodes) {
    QSignalSpy refused(&model, &DataFlowGraphModel::nodeCreationRefused);
    NodeId const a = place({0, 0}, "picky");
    NodeId const b = place({10, 0});
    // Set before the copy, so the pasted twin of this node is refused when its state is loaded.
    model.modelOf<PickyModel>(a)->refuseOnLoad = true;
    model.addConnection({a, 0, b, 0});
    select({a, b});
    selectWire({a, 0, b, 0});
    stack().push(new CopyCommand(&scene));

    stack().push(new PasteCommand(&scene, QPointF()));
    EXPECT_EQ(refused.count(), 1);
    // Two originals plus the copy of b. The copy of the refused node is absent, and the copied
    // wire has lost one of its ends.
    EXPECT_EQ(model.allNodeIds().size(), 3u);
    EXPECT_EQ(stack().count(), 1);
    // Repeated rounds must neither bring the refused node back nor pile up copies: the count
    // switches between 2 and 3. The last action is a redo, so no undone step is left for the next
    // push to discard.
    for (int round = 0; round < 3; ++round) {
        stack().undo();
        EXPECT_EQ(model.allNodeIds().size(), 2u);
        stack().redo();
        EXPECT_EQ(model.allNodeIds().size(), 3u);
    }

    select({a});
    stack().push(new CopyCommand(&scene));
    stack().push(new PasteCommand(&scene, QPointF()));
    EXPECT_EQ(stack().count(), 1) << "a paste of refused nodes only leaves no step";

    // The first node has a known type and the second does not. Unlike a refusal, which drops only
    // the node concerned, an unknown type makes the paste add nothing at all.
    QJsonObject const unknown{
        {"nodes", QJsonArray{QJsonObject{{"id", 0}, {"internal-data", QJsonObject{{"model-name", "test"}}}},
                             QJsonObject{{"id", 1}, {"internal-data", QJsonObject{{"model-name", "Box"}}}}}}};
    QGuiApplication::clipboard()->setText(QString::fromUtf8(QJsonDocument(unknown).toJson()));
    std::size_t const before = model.allNodeIds().size();
    stack().push(new PasteCommand(&scene, QPointF()));
    EXPECT_EQ(model.allNodeIds().size(), before);
    EXPECT_EQ(stack().count(), 1);
}

TEST_F(CommandsTest, DuplicateReplacesTheClipboard) {
    NodeId const a = place({0, 0});
    NodeId const b = place({50, 0});
    select({a});
    stack().push(new CopyCommand(&scene));
    select({b});
    stack().push(new CopyCommand(&scene));
    stack().push(new PasteCommand(&scene, QPointF(200, 200)));
    QJsonArray const nodes = clipboardJson().value("nodes").toArray();
    ASSERT_EQ(nodes.size(), 1);
    // Each copy replaces the one before it, and the paste leaves the clipboard as it was. The
    // stored id is that of the copied original, not of the pasted node.
    EXPECT_EQ(nodes.at(0).toObject().value("id").toInt(), int(b));
}

TEST_F(CommandsTest, DeleteAndUndoRestoreIdsPositionsWiresAndState) {
    NodeId const a = place({0, 0});
    NodeId const b = place({100, 0});
    NodeId const c = place({200, 0});
    delegate(b)->value = 12;
    model.addConnection({a, 0, b, 0});
    // Node b has one wire coming in and one going out, the latter to input 1 of c, so a restore
    // has to get both directions and the port index right.
    model.addConnection({b, 0, c, 1});
    select({b});
    stack().push(new DeleteCommand(&scene));
    EXPECT_FALSE(model.nodeExists(b));
    EXPECT_TRUE(model.allConnectionIds(a).empty());

    // Each undo has to bring b back under its old id, because the wires and the next redo refer to
    // it. The node counts of 3 and 2 would reveal leftovers or doubles that build up over the
    // rounds.
    for (int round = 0; round < 10; ++round) {
        stack().undo();
        ASSERT_TRUE(model.nodeExists(b)) << "round " << round;
        EXPECT_EQ(model.nodeData(b, NodeRole::Position).toPointF(), QPointF(100, 0));
        EXPECT_EQ(delegate(b)->value, 12);
        EXPECT_TRUE(model.connectionExists({a, 0, b, 0}));
        EXPECT_TRUE(model.connectionExists({b, 0, c, 1}));
        EXPECT_TRUE(scene.nodeGraphicsObject(b)->isSelected());
        EXPECT_EQ(model.allNodeIds().size(), 3u);
        stack().redo();
        EXPECT_FALSE(model.nodeExists(b)) << "round " << round;
        EXPECT_EQ(model.allNodeIds().size(), 2u);
    }
    EXPECT_EQ(stack().count(), 1);
}

TEST_F(CommandsTest, UndoAndRedoOfADeletionAreEachOneChangeBatch) {
    NodeId const a = place({0, 0});
    NodeId const b = place({100, 0});
    NodeId const c = place({200, 0});
    model.addConnection({a, 0, b, 0});
    model.addConnection({b, 0, c, 0});
    select({b, c});
    // The deletion runs before the counters are connected, so only the undo and the redo are
    // counted.
    stack().push(new DeleteCommand(&scene));
    int depth = 0;
    int batches = 0;
    int outside = 0;
    int inside = 0;
    // The depth is above zero between the start and the end of a batch, and each later signal is
    // counted as inside or outside by it. A depth of 0 afterwards shows that each start had its
    // end.
    QObject::connect(&model, &DataFlowGraphModel::changesStarted, [&] {
        ++depth;
        ++batches;
    });
    QObject::connect(&model, &DataFlowGraphModel::changesFinished, [&] { --depth; });
    auto const count = [&] {
        ++(depth > 0 ? inside : outside);
    };
    QObject::connect(&model, &AbstractGraphModel::nodeCreated, count);
    QObject::connect(&model, &AbstractGraphModel::nodeDeleted, count);
    QObject::connect(&model, &AbstractGraphModel::connectionCreated, count);
    QObject::connect(&model, &AbstractGraphModel::connectionDeleted, count);
    QObject::connect(&model, &DataFlowGraphModel::nodeLoadsFinished, count);
    QObject::connect(&scene, &QGraphicsScene::selectionChanged, count);
    stack().undo();
    EXPECT_EQ(batches, 1);
    EXPECT_EQ(depth, 0);
    // A lower bound, because the selection may signal more than once while the nodes are selected
    // again.
    EXPECT_GE(inside, 6) << "two nodes, one load batch, two wires, the selection";
    stack().redo();
    EXPECT_EQ(batches, 2);
    EXPECT_EQ(depth, 0);
    // Checked last, so it covers the undo and the redo together: no change may be signalled
    // outside a batch.
    EXPECT_EQ(outside, 0);
}

TEST_F(CommandsTest, DeleteOfNothingAddsNoStep) {
    place({0, 0});
    scene.clearSelection();
    stack().push(new DeleteCommand(&scene));
    EXPECT_EQ(stack().count(), 0);
}

TEST_F(CommandsTest, RestoreThatIsRefusedLeavesNoEditorNodeAndDropsTheStep) {
    QSignalSpy refused(&model, &DataFlowGraphModel::nodeCreationRefused);
    NodeId const a = place({0, 0}, "picky");
    // The node can be deleted but not loaded again, which makes the undo of its deletion fail.
    model.modelOf<PickyModel>(a)->refuseOnLoad = true;
    select({a});
    stack().push(new DeleteCommand(&scene));
    ASSERT_EQ(stack().count(), 1);
    stack().undo();
    EXPECT_FALSE(model.nodeExists(a));
    EXPECT_EQ(scene.nodeGraphicsObject(a), nullptr);
    EXPECT_EQ(refused.count(), 1);
    // The step could never be undone, so it is removed from the stack rather than left to fail
    // again.
    EXPECT_EQ(stack().count(), 0);
}

TEST_F(CommandsTest, MovesOfTheSameSelectionMerge) {
    NodeId const a = place({0, 0});
    NodeId const b = place({10, 0});
    select({a, b});
    for (int i = 0; i < 3; ++i) {
        stack().push(new MoveNodeCommand(&scene, QPointF(1, 2)));
    }
    EXPECT_EQ(stack().count(), 1);
    // The three moves add up to (3, 6) in a single step, which takes b from (10, 0) to (13, 6).
    EXPECT_EQ(model.nodeData(b, NodeRole::Position).toPointF(), QPointF(13, 6));
    select({a});
    stack().push(new MoveNodeCommand(&scene, QPointF(1, 0)));
    // The selection is now a alone, so the move does not merge. The first undo takes a from (4, 6)
    // back to (3, 6), and the second returns both nodes to where they were placed.
    EXPECT_EQ(stack().count(), 2);
    stack().undo();
    stack().undo();
    EXPECT_EQ(model.nodeData(a, NodeRole::Position).toPointF(), QPointF(0, 0));
    EXPECT_EQ(model.nodeData(b, NodeRole::Position).toPointF(), QPointF(10, 0));
}

}  // namespace
}  // namespace nodegraph::test
