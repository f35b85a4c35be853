// The scene that a reviewed deletion's undo rebuilds from the engine: the same editor nodes,
// connections, items and shown network as before the deletion; a rebuild that keeps the editor
// nodes the saved records name gives the scene a rebuild of new editor nodes gives; node saves
// made in one batch equal saves made one by one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGraphicsDropShadowEffect>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <functional>
#include <vector>

#include "app/mainwindow/window_fixture.h"
#include "engine/subnet_input_node.h"
#include "mainwindow/params_area.h"
#include "mainwindow/ui_mainwindow.h"
#include "nodeeditor/node_style.h"
#include "nodeeditor/style_collection.h"

namespace {

// Presses the button of the next modal dialog once it is up.
void pressInNextDialog(const QString& text, int triesLeft = 200) {
    // To be called before the code that opens the dialog, since the shot fires in that dialog's
    // event loop. At 5 ms a try it looks for about a second. When the tries run out it just stops,
    // and the caller learns of it from its own checks.
    QTimer::singleShot(5, [text, triesLeft] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            if (triesLeft > 0) {
                pressInNextDialog(text, triesLeft - 1);
            }
            return;
        }
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            // The text must match the button's label exactly, including any mnemonic ampersand.
            if (button->text() == text) {
                button->click();
                return;
            }
        }
        // Closes a dialog that lacks the button, so the modal call returns and the test can go on
        // to fail.
        dialog->reject();
    });
}

// geo1 holding box1 → xform1 → null1 and subnet1, itself holding box1 → null1.
class WindowSceneRestore : public WindowTest {
protected:
    void SetUp() override {
        ids = enterGeoWith({"box", "xform", "null"});
        wire(ids[0], 0, ids[1], 0);
        wire(ids[1], 0, ids[2], 0);
        model().setNodeData(ids[2], nodegraph::NodeRole::Position, QPointF(130, 250));
        subnet = create("subnet", {0, 400});
        ASSERT_NE(subnet, nodegraph::InvalidNodeId);
        // Enters the subnetwork so that the next nodes are made inside it. It then holds a box1
        // and a null1 of its own, which only the full path tells from those of geo1.
        window.sync().onNodeDoubleClicked(subnet);
        const nodegraph::NodeId box = create("box", {0, 0});
        const nodegraph::NodeId null = create("null", {0, 200});
        ASSERT_NE(box, nodegraph::InvalidNodeId);
        ASSERT_NE(null, nodegraph::InvalidNodeId);
        wire(box, 0, null, 0);
        // Returns the view to geo1, where each test starts.
        window.sync().onNodeDoubleClicked(geo);
        ASSERT_EQ(shown(), "/obj/geo1");
    }

    QString shown() { return window.form().graphPathComboBox->currentText(); }

    // Everything of the editor the user sees, by path.
    struct Item {
        // Part of the comparison, so a restored node must have its old editor id and not just the
        // same path.
        nodegraph::NodeId id;
        QPointF position;
        bool visible;
        bool selected;
        double opacity;
        bool shadow;
        // An invalid colour when the item has no shadow effect, so two items without a shadow
        // compare equal.
        QColor shadowColor;
        bool displayed;
        unsigned inputs;
        unsigned outputs;
        QString caption;
        bool operator==(const Item&) const = default;
    };
    struct Scene {
        QMap<QString, Item> items;
        // One text for each connection, made of paths and port numbers, so it does not depend on
        // editor ids.
        QSet<QString> connections;
        QStringList networks;
        QString shown;
        bool upEnabled;
        // The parameter panels in order and the node of the spreadsheet, by path.
        QStringList panels;
        QString shownNode;
        bool operator==(const Scene&) const = default;
    };
    // withInputs: subnetwork input nodes are compared too.
    Scene editorScene(bool withInputs = false) {
        Scene seen;
        // Filled by the first loop and used by the second as a filter: a connection counts only if
        // both of its nodes are in the comparison. The first loop must therefore finish before the
        // connections are read.
        QHash<nodegraph::NodeId, QString> paths;
        for (nodegraph::NodeId id : model().allNodeIds()) {
            NodeDataModel* node = dataModel(id);
            nodegraph::NodeGraphicsObject* item = scene().nodeGraphicsObject(id);
            // A rebuild also gives subnetwork inputs editor nodes; those are not compared.
            if (node == nullptr || item == nullptr ||
                (!withInputs && dynamic_cast<SubnetInputNode*>(node) != nullptr)) {
                continue;
            }
            paths.insert(id, node->path());
            auto* effect = qobject_cast<QGraphicsDropShadowEffect*>(item->graphicsEffect());
            seen.items.insert(
                node->path(),
                {id, model().nodeData(id, nodegraph::NodeRole::Position).toPointF(), item->isVisible(),
                 item->isSelected(), item->opacity(), effect != nullptr, effect ? effect->color() : QColor(),
                 node->isDisplayed(), node->nPorts(nodegraph::PortType::In),
                 node->nPorts(nodegraph::PortType::Out), node->caption()});
        }
        for (nodegraph::NodeId id : model().allNodeIds()) {
            for (const nodegraph::ConnectionId& c : model().allConnectionIds(id)) {
                if (!paths.contains(c.outNodeId) || !paths.contains(c.inNodeId)) {
                    continue;
                }
                // Each connection between two nodes is met from both ends, and the set keeps it
                // once. The first wire of the fixture reads "/obj/geo1/box1:0>/obj/geo1/xform1:0".
                seen.connections.insert(QStringLiteral("%1:%2>%3:%4")
                                            .arg(paths.value(c.outNodeId))
                                            .arg(c.outPortIndex)
                                            .arg(paths.value(c.inNodeId))
                                            .arg(c.inPortIndex));
            }
        }
        QComboBox* box = window.form().graphPathComboBox;
        for (int i = 0; i < box->count(); ++i) {
            seen.networks.append(box->itemText(i));
        }
        seen.shown = box->currentText();
        seen.upEnabled = window.form().graphUpBtn->isEnabled();
        const std::vector<ParamsArea::Entry> entries = window.parameterArea().entries();
        for (size_t i = 0; i < entries.size(); ++i) {
            NodeDataModel* node = dataModel(entries[i].editorId);
            // The path, then 1 if the editor node still refers to the engine node of the entry,
            // then 1 if the panel exists. "/obj/geo1/null1 1 1" is a sound entry; a panel left on
            // an old engine id would give 0 in the middle.
            seen.panels.append(QStringLiteral("%1 %2 %3")
                                   .arg(node != nullptr ? node->path() : QString())
                                   .arg(node != nullptr && node->nodeId() == entries[i].engineId)
                                   .arg(window.parameterArea().panelAt(i) != nullptr));
        }
        // A negative id means that no node is shown, and gives an empty path.
        seen.shownNode = window.sync().shownNode() >= 0
                             ? QString::fromStdString(engine().getNodePath(window.sync().shownNode()))
                             : QString();
        return seen;
    }

    static void expectSameScene(const Scene& seen, const Scene& expected) {
        // Finds items that are missing or too many. The loop below walks only the expected items
        // and would pass over an extra one.
        EXPECT_EQ(seen.items.keys(), expected.items.keys());
        for (auto item = expected.items.cbegin(); item != expected.items.cend(); ++item) {
            SCOPED_TRACE(item.key().toStdString());
            // Gives a default item when the path is missing. The checks do not stop at the first
            // difference, so one run names each field that differs, with the path from the trace.
            const Item got = seen.items.value(item.key());
            EXPECT_EQ(got.id, item->id);
            EXPECT_EQ(got.position, item->position);
            EXPECT_EQ(got.visible, item->visible);
            EXPECT_EQ(got.selected, item->selected);
            EXPECT_EQ(got.opacity, item->opacity);
            EXPECT_EQ(got.shadow, item->shadow);
            EXPECT_EQ(got.shadowColor, item->shadowColor);
            EXPECT_EQ(got.displayed, item->displayed);
            EXPECT_EQ(got.inputs, item->inputs);
            EXPECT_EQ(got.outputs, item->outputs);
            EXPECT_EQ(got.caption, item->caption);
        }
        EXPECT_EQ(seen.connections, expected.connections);
        EXPECT_EQ(seen.networks, expected.networks);
        EXPECT_EQ(seen.shown, expected.shown);
        EXPECT_EQ(seen.upEnabled, expected.upEnabled);
        EXPECT_EQ(seen.panels, expected.panels);
        EXPECT_EQ(seen.shownNode, expected.shownNode);
    }

    std::vector<nodegraph::NodeId> ids;
    nodegraph::NodeId subnet = nodegraph::InvalidNodeId;
};

TEST_F(WindowSceneRestore, SavesInOneBatchEqualSavesOneByOne) {
    // These saves are made before the batch exists, so they are the plain ones to compare with.
    QHash<nodegraph::NodeId, QJsonObject> single;
    for (nodegraph::NodeId id : model().allNodeIds()) {
        single.insert(id, model().saveNode(id));
    }
    ASSERT_GE(single.size(), 6);
    // Lives until the end of the test, so all the saves in the loop below are made within the
    // batch.
    const nodegraph::DataFlowGraphModel::SaveBatch batch(model());
    for (nodegraph::NodeId id : model().allNodeIds()) {
        SCOPED_TRACE(dataModel(id) ? dataModel(id)->path().toStdString() : std::string("?"));
        const QJsonObject saved = model().saveNode(id);
        EXPECT_EQ(saved, single.value(id));
        // The record must carry the editor id, because a restore uses it to find the node again. A
        // missing entry reads as -1 and fails.
        EXPECT_EQ(saved.value("internal-data").toObject().value("editor-id").toInteger(-1), qint64(id));
    }
}

TEST_F(WindowSceneRestore, UndoGivesBackTheSceneAsItWas) {
    // Selecting null1 fills the parameter panel and sets the shown node, which gives the undo more
    // to bring back than nodes and connections.
    ASSERT_TRUE(window.selectNodeByPath("/obj/geo1/null1"));
    ASSERT_EQ(shown(), "/obj/geo1");
    const Scene before = editorScene();
    // This and the next checks make sure that the saved scene holds a selection, a panel and the
    // inside of subnet1; otherwise equal but empty scenes would pass.
    ASSERT_TRUE(before.items.value("/obj/geo1/null1").selected);
    ASSERT_EQ(before.panels, QStringList{"/obj/geo1/null1 1 1"});
    ASSERT_EQ(before.shownNode, "/obj/geo1/null1");
    ASSERT_TRUE(before.items.contains("/obj/geo1/subnet1/box1"));

    QList<QString> messages;
    bool repair = true;
    // Armed ahead of the call below, which waits in the review dialog. The deletion takes a node
    // from the middle of the chain and a subnetwork with its contents.
    pressInNextDialog("Delete Nodes");
    ASSERT_EQ(
        window.assistant().applyAssistantPlan(
            window.assistant().assistantContext(),
            QJsonObject{{"delete", QJsonArray{"/obj/geo1/xform1", "/obj/geo1/subnet1"}}}, messages, repair),
        "");
    ASSERT_FALSE(editorScene().items.contains("/obj/geo1/subnet1/box1"));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        scene().undoStack().undo();
        // Lets work that was put off to the event loop finish, so that the scene compared is the
        // final one.
        settle();
        expectSameScene(editorScene(), before);
        scene().undoStack().redo();
        settle();
        EXPECT_FALSE(editorScene().items.contains("/obj/geo1/xform1"));
    }
}

// Each row changes the editor after the document and the editor records were saved. Restoring
// them with the editor nodes in place gives the saved scene, and the scene that restoring them
// into an emptied editor, then entering geo1 and selecting as before, gives.
TEST_F(WindowSceneRestore, KeptNodesGiveTheSceneOfNewOnes) {
    struct Row {
        const char* name;
        std::function<void()> change;
    };
    // The rows run one after another in the same window. Each starts from the scene the row before
    // has restored, so the ids captured here must stay valid throughout.
    const std::vector<Row> rows{
        {"nothing changed",
         [] {
         }},
        {"a node moved",
         [this] {
             model().setNodeData(ids[1], nodegraph::NodeRole::Position, QPointF(-300, 75));
         }},
        {"a connection removed",
         [this] {
             model().deleteConnection({ids[1], 0, ids[2], 0});
         }},
        {"a connection added",
         [this] {
             // Frees the first input of xform1 before subnet1 is wired to it. The restore then has
             // to remove one connection and bring back another.
             model().deleteConnection({ids[0], 0, ids[1], 0});
             wire(subnet, 0, ids[1], 0);
         }},
        {"a node made",
         [this] {
             ASSERT_NE(create("box", {600, 0}), nodegraph::InvalidNodeId);
         }},
        {"the display moved",
         [this] {
             window.sync().onNodeDisplayFlagClicked(ids[0]);
         }},
        {"a node of the subnetwork deleted",
         [this] {
             // Leaves the view inside subnet1; the loop below goes back to geo1 before it
             // restores.
             window.sync().onNodeDoubleClicked(subnet);
             for (nodegraph::NodeId id : model().allNodeIds()) {
                 if (dataModel(id) != nullptr && dataModel(id)->path() == "/obj/geo1/subnet1/box1") {
                     model().deleteNode(id);
                 }
             }
         }},
    };
    // A rebuild gives subnet1's inputs editor nodes, whose records are then saved too.
    ASSERT_TRUE(window.assistant().restoreAssistantScene(window.assistant().assistantScene(),
                                                         window.assistant().assistantModels()));
    ASSERT_TRUE(window.selectNodeByPath("/obj/geo1/null1"));
    // The document and the editor records are taken together, after null1 was selected, and every
    // restore below uses this same pair.
    const QByteArray document = window.assistant().assistantScene();
    const QHash<QString, QJsonObject> models = window.assistant().assistantModels();
    ASSERT_FALSE(document.isEmpty());
    const Scene saved = editorScene(true);
    // Shows that the inputs of subnet1 have editor nodes at this point; comparing with inputs
    // would otherwise prove nothing about them.
    ASSERT_TRUE(saved.items.contains("/obj/geo1/subnet1/1"));
    const auto selectedIds = [this] {
        QList<nodegraph::NodeId> selected;
        for (nodegraph::NodeId id : model().allNodeIds()) {
            if (scene().nodeGraphicsObject(id) != nullptr && scene().nodeGraphicsObject(id)->isSelected()) {
                selected.append(id);
            }
        }
        return selected;
    };
    // Kept as ids, not paths, because a restore is expected to give the nodes their old ids, even
    // in an emptied editor.
    const QList<nodegraph::NodeId> selected = selectedIds();
    ASSERT_EQ(selected.size(), 1);
    const auto reselect = [&] {
        // Needed because setSelected() adds to the selection, so nodes selected by the row's
        // change would stay selected.
        scene().clearSelection();
        for (nodegraph::NodeId id : selected) {
            if (nodegraph::NodeGraphicsObject* item = scene().nodeGraphicsObject(id)) {
                item->setSelected(true);
            }
        }
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.change();
        settle();
        // The change may have moved the view or the selection. Both are put back first, since the
        // restore into the existing editor is compared without entering or selecting anything
        // afterwards.
        window.sync().onNodeDoubleClicked(geo);
        reselect();
        ASSERT_TRUE(window.assistant().restoreAssistantScene(document, models));
        settle();
        const Scene kept = editorScene(true);

        // Empties the editor by deleting the objects: "/obj/geo1" has two slashes,
        // "/obj/geo1/box1" has three. Deleting an object can take its inner nodes along, so each
        // id is checked to exist before its path is read.
        for (nodegraph::NodeId id : model().allNodeIds()) {
            if (model().nodeExists(id) && dataModel(id) != nullptr &&
                dataModel(id)->path().count(QLatin1Char('/')) == 2) {
                model().deleteNode(id);
            }
        }
        settle();
        ASSERT_TRUE(model().allNodeIds().empty());
        ASSERT_TRUE(window.assistant().restoreAssistantScene(document, models));
        settle();
        // With no editor nodes left there was no view or selection to keep, so geo1 is entered and
        // null1 selected by hand before the comparison.
        window.sync().onNodeDoubleClicked(geo);
        reselect();
        settle();
        // The first comparison sets the kept nodes against new ones, the second against the scene
        // as it was saved. Two restores that went wrong in the same way would pass the first and
        // fail the second.
        expectSameScene(kept, editorScene(true));
        expectSameScene(kept, saved);
    }
}

TEST_F(WindowSceneRestore, ItemsTakeTheLookTheStyleRoleGives) {
    const nodegraph::NodeStyle saved = nodegraph::StyleCollection::nodeStyle();
    nodegraph::NodeStyle shadowed = saved;
    shadowed.shadowEnabled = true;
    shadowed.shadowColor = QColor(10, 20, 30, 100);
    shadowed.opacity = 0.75f;
    // The style is shared by the whole program. It is set only while one node is made and put back
    // before the first check, so a failure cannot leave it changed for other tests.
    nodegraph::StyleCollection::setNodeStyle(shadowed);
    const nodegraph::NodeId made = create("box", {400, 0});
    nodegraph::StyleCollection::setNodeStyle(saved);
    ASSERT_NE(made, nodegraph::InvalidNodeId);

    // One node was made under the usual style and one under the changed style. Each must match
    // what its own Style role gives, not the style in force now.
    for (nodegraph::NodeId id : {ids[0], made}) {
        SCOPED_TRACE(id);
        nodegraph::NodeGraphicsObject* item = scene().nodeGraphicsObject(id);
        ASSERT_NE(item, nullptr);
        const nodegraph::NodeStyle style(
            QJsonObject::fromVariantMap(model().nodeData(id, nodegraph::NodeRole::Style).toMap()));
        EXPECT_FLOAT_EQ(static_cast<float>(item->opacity()), style.opacity);
        auto* effect = qobject_cast<QGraphicsDropShadowEffect*>(item->graphicsEffect());
        // Stops here on a mismatch; the colour is read only when there is an effect.
        ASSERT_EQ(effect != nullptr, style.shadowEnabled);
        if (effect != nullptr) {
            EXPECT_EQ(effect->color(), style.shadowColor);
        }
    }
    auto* effect =
        qobject_cast<QGraphicsDropShadowEffect*>(scene().nodeGraphicsObject(made)->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    // The colour was set with alpha 100, yet the item's colour is opaque. The item follows the
    // style as the role hands it out, where the alpha is not kept, as the equal colours in the
    // loop above also show.
    EXPECT_EQ(effect->color(), QColor(10, 20, 30));
}

}  // namespace
