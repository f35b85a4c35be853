/*
 * Drives the main window through its buttons, scene, undo stack and graph files, and checks that
 * the editor model and the engine behind it agree on nodes, wires, flags and the shown network.
 * Simple cases act on the window fixture, let pending work settle and compare both sides. Two
 * derived fixtures build a larger scene first: one restores deleted nodes in a batch and counts
 * viewport refreshes, the other runs editor steps that renumber the engine's nodes. Engine ids
 * therefore do not last over such steps and are compared by path, while editor ids are expected to
 * survive undo.
 */
#include <zorvan.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <unordered_set>

#include "mainwindow/output_log.h"
#include "mainwindow/table_model.h"
#include "mainwindow/ui_mainwindow.h"
#include "nodeeditor/graphics_view.h"
#include "params/anim.h"
#include "params/curve_view.h"
#include "params/editor_window.h"
#include "profile_capture.h"
#include "viewport/add_polyline.h"
#include "viewport/gl_object.h"
#include "viewport/ogl_view.h"
#include "window_fixture.h"

namespace {

using nodegraph::InvalidNodeId;

TEST_F(WindowTest, TitleCarriesTheEngineVersion) {
    int major = 0;
    int minor = 0;
    int patch = 0;
    // The expected title is built from the version the linked engine reports, so it holds for any
    // engine version.
    zvGetVersion(&major, &minor, &patch);
    EXPECT_EQ(window.windowTitle(),
              QStringLiteral("Zorvan Graph Builder — Zorvan %1.%2.%3").arg(major).arg(minor).arg(patch));
}

TEST_F(WindowTest, FormStartsOnItsFirstPagesWithItsDefaults) {
    Ui_MainWindow& ui = window.form();
    EXPECT_EQ(ui.tabWidget->currentIndex(), 0);
    EXPECT_EQ(ui.bottomTabWidget->currentIndex(), 0);
    for (QAbstractButton* checked : std::initializer_list<QAbstractButton*>{
             ui.displayFlatBtn, ui.displayGridBtn, ui.pointsBtn, ui.realtimeBtn, ui.logMessagesBtn,
             ui.logWarningsBtn, ui.logErrorsBtn}) {
        EXPECT_TRUE(checked->isChecked()) << checked->objectName().toStdString();
    }
    for (QWidget* disabled :
         std::initializer_list<QWidget*>{ui.drawPolylineBtn, ui.removeMaterialBtn, ui.graphUpBtn}) {
        EXPECT_FALSE(disabled->isEnabled()) << disabled->objectName().toStdString();
    }
    // QButtonGroup numbers buttons added without an id from -2 downwards. The first gets -2 and
    // the fourth -5, so these values pin the order of the buttons in the group.
    EXPECT_EQ(ui.buttonGroup->id(ui.pointsBtn), -2);
    EXPECT_EQ(ui.buttonGroup->id(ui.detailBtn), -5);
    EXPECT_EQ(ui.graphPathComboBox->currentText(), "/obj");
    EXPECT_EQ(ui.cameraComboBox->itemText(0), "Default");
}

TEST_F(WindowTest, MaterialsTabShowsTheMaterialEditor) {
    Ui_MainWindow& ui = window.form();
    // Page 0 is shown with the first tab and page 1 with the materials tab. Going back is checked
    // too, since a switch in one direction only would pass the first half.
    auto* stack = ui.paramsFrame->findChild<QStackedWidget*>();
    ASSERT_NE(stack, nullptr);
    ui.tabWidget->setCurrentWidget(ui.materialsTab);
    EXPECT_EQ(stack->currentIndex(), 1);
    ui.tabWidget->setCurrentIndex(0);
    EXPECT_EQ(stack->currentIndex(), 0);
}

TEST_F(WindowTest, NewSubnetworkGetsEditorNodesForItsInputs) {
    const auto inner = enterGeoWith({"subnet"});
    settle();
    const std::vector<int> inputs = engine().subnetInputs(engineId(inner[0]));
    // Without inputs the loop and the count below would agree on zero and prove nothing.
    ASSERT_FALSE(inputs.empty());
    int adopted = 0;
    for (nodegraph::NodeId id : model().allNodeIds()) {
        if (NodeDataModel* node = dataModel(id); node != nullptr && node->name() == "subnetinput") {
            // The check works both ways: an editor node must stand for one of the subnetwork's
            // inputs, and the count after the loop shows that none is missing.
            EXPECT_NE(std::find(inputs.begin(), inputs.end(), node->nodeId()), inputs.end());
            // The inputs belong to subnet1 while geo1 is shown, so they exist in the model but
            // stay hidden.
            EXPECT_FALSE(visible(id));
            ++adopted;
        }
    }
    EXPECT_EQ(adopted, static_cast<int>(inputs.size()));
    window.sync().onNodeDoubleClicked(inner[0]);
    EXPECT_EQ(window.form().graphPathComboBox->currentText(), "/obj/geo1/subnet1");
}

TEST_F(WindowTest, OwnerButtonsChooseTheSpreadsheetRows) {
    window.form().vertsBtn->click();
    EXPECT_EQ(window.spreadsheet().owner(), BaseTableModel::Vertices);
    window.form().detailBtn->click();
    EXPECT_EQ(window.spreadsheet().owner(), BaseTableModel::Detail);
}

TEST_F(WindowTest, DisplayButtonsChangeOnlyTheirBit) {
    Ui_MainWindow& ui = window.form();
    ui.displayPointsBtn->click();
    ui.displayWireframeBtn->click();
    EXPECT_EQ(window.viewport3D().getDisplayMode(), 0x3);
    // Flat takes 0x1 out of 0x3 and leaves 0x2. The second click on points then takes out 0x2
    // while normals adds 0x20.
    ui.displayFlatBtn->click();
    EXPECT_EQ(window.viewport3D().getDisplayMode(), 0x2);
    ui.displayNormalsBtn->click();
    ui.displayPointsBtn->click();
    EXPECT_EQ(window.viewport3D().getDisplayMode(), 0x20);
}

TEST_F(WindowTest, MenuOffersWhatTheEngineMakesAtEachLevel) {
    // The filter takes a type and its category and returns the category to list it under, or an
    // empty string to leave it out. The same calls are repeated after entering geo1, because the
    // answer depends on the shown network.
    auto& filter = scene().modelMenuFilter;
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter("geo", "Subnetwork"), "Subnetwork");
    EXPECT_EQ(filter("null", "Utility"), "Utility");
    EXPECT_TRUE(filter("box", "Primitives").isEmpty());
    EXPECT_TRUE(filter("subnetinput", "Subnetwork").isEmpty());
    window.sync().onNodeDoubleClicked(create("geo"));
    EXPECT_EQ(filter("box", "Primitives"), "Primitives");
    EXPECT_EQ(filter("merge", "Transform"), "Transform");
    EXPECT_TRUE(filter("geo", "Subnetwork").isEmpty());
    // A subnetinput is offered at neither level; such nodes come with the subnetwork they belong
    // to.
    EXPECT_TRUE(filter("subnetinput", "Subnetwork").isEmpty());
}

QStringList menuEntries(nodegraph::DataFlowGraphicsScene& scene) {
    // The caller owns the menu, so it is deleted on return; the entry texts are copied out before
    // that.
    std::unique_ptr<QMenu> menu(scene.createSceneMenu(QPointF()));
    QStringList entries;
    for (QAction* category : menu->actions()) {
        // Types sit one level down, in the submenu of their category. Top-level actions without a
        // submenu are passed over.
        if (QMenu* submenu = category->menu()) {
            for (QAction* entry : submenu->actions()) {
                entries << entry->text();
            }
        }
    }
    // Sorting makes the result independent of how types are grouped into categories.
    entries.sort();
    return entries;
}

TEST_F(WindowTest, NodeMenuListsTheTypesOfTheShownLevel) {
    EXPECT_EQ(menuEntries(scene()), (QStringList{"cam", "geo", "hlight", "null"}));
    window.sync().onNodeDoubleClicked(create("geo"));
    // The match is exact: a type added to or removed from the geometry level has to be changed
    // here too, in sorted position.
    EXPECT_EQ(menuEntries(scene()), (QStringList{"add",
                                                 "attribblur",
                                                 "attribcreate",
                                                 "attribdelete",
                                                 "attribpromote",
                                                 "attribrandomize",
                                                 "attribtransfer",
                                                 "attribwrangle",
                                                 "bend",
                                                 "blast",
                                                 "boolean",
                                                 "box",
                                                 "carve",
                                                 "chain",
                                                 "circle",
                                                 "clip",
                                                 "color",
                                                 "color_gradient",
                                                 "connectivity",
                                                 "convertmeta",
                                                 "copytopoints",
                                                 "copyxform",
                                                 "dissolve",
                                                 "distancealonggeometry",
                                                 "file",
                                                 "fit",
                                                 "fuse",
                                                 "grid",
                                                 "groupcreate",
                                                 "groupdelete",
                                                 "grouprange",
                                                 "hole",
                                                 "join",
                                                 "maps_baker",
                                                 "matchsize",
                                                 "measure",
                                                 "merge",
                                                 "metaball",
                                                 "mountain",
                                                 "normal",
                                                 "null",
                                                 "object_merge",
                                                 "orientalongcurve",
                                                 "output",
                                                 "pathdeform",
                                                 "peak",
                                                 "pointsfromvolume",
                                                 "polybevel",
                                                 "polyextrude",
                                                 "polyreduce",
                                                 "polywire",
                                                 "ray",
                                                 "remesh",
                                                 "resample",
                                                 "reverse",
                                                 "revolve",
                                                 "scatter",
                                                 "skin",
                                                 "smooth",
                                                 "sphere",
                                                 "splitpoints",
                                                 "subdivide",
                                                 "subnet",
                                                 "sweep",
                                                 "switch",
                                                 "texture",
                                                 "thicken",
                                                 "torus",
                                                 "toy",
                                                 "tube",
                                                 "voronoifracture",
                                                 "xform"}));
}

TEST_F(WindowTest, RefusedCreationLeavesNoEditorNode) {
    const auto before = model().allNodeIds();
    // A box can only be made inside a geo, and the window starts at /obj, so the engine refuses
    // it.
    EXPECT_EQ(create("box"), InvalidNodeId);
    settle();
    // Compared after settle(), so that an editor node left over by delayed work would be seen.
    EXPECT_EQ(model().allNodeIds(), before);
    EXPECT_EQ(window.statusBar()->currentMessage(), "Cannot create a box node here.");
    EXPECT_TRUE(enginePaths().isEmpty());
}

TEST_F(WindowTest, RefusedPasteLeavesNoEditorNode) {
    const auto inner = enterGeoWith({"box"});
    scene().clearSelection();
    scene().nodeGraphicsObject(inner[0])->setSelected(true);
    window.editorView().onCopySelectedObjects();
    // The box was copied inside geo1. Going up to /obj before the paste puts it where the engine
    // refuses it.
    window.form().graphUpBtn->click();
    const auto before = model().allNodeIds();
    const QSet<QString> paths = enginePaths();
    window.editorView().onPasteObjects();
    settle();
    EXPECT_EQ(model().allNodeIds(), before);
    EXPECT_EQ(enginePaths(), paths);
    EXPECT_EQ(window.statusBar()->currentMessage(), "Cannot create a box node here.");
}

TEST_F(WindowTest, CreateWireAndDisplayReachTheEngine) {
    const auto ids = enterGeoWith({"box", "xform"});
    wire(ids[0], 0, ids[1], 0);
    window.sync().onNodeDisplayFlagClicked(ids[1]);
    EXPECT_EQ(enginePaths(), (QSet<QString>{"/obj/geo1", "/obj/geo1/box1", "/obj/geo1/xform1"}));
    // Read from the engine's own document, so the wire and the flag are checked as the engine
    // holds them, not as the editor shows them.
    const QJsonObject xform = engineEntry("/obj/geo1/xform1");
    const QJsonObject input = xform.value("inputs").toArray().at(0).toObject();
    EXPECT_EQ(input.value("from").toString(), "/obj/geo1/box1");
    EXPECT_EQ(input.value("input").toInt(), 0);
    EXPECT_TRUE(xform.value("flags").toObject().value("display").toBool());
    // Exactly one of the two nodes may carry the display flag, and the engine's list of display
    // nodes has to agree with the flags.
    EXPECT_FALSE(engineEntry("/obj/geo1/box1").value("flags").toObject().value("display").toBool());
    EXPECT_EQ(engine().getDisplayNodes(), std::vector<int>{engineId(ids[1])});

    model().deleteConnection({ids[0], 0, ids[1], 0});
    // A missing "inputs" key also reads as an empty array, so the engine may drop the key or keep
    // it empty.
    EXPECT_TRUE(engineEntry("/obj/geo1/xform1").value("inputs").toArray().isEmpty());
}

TEST_F(WindowTest, OnlyTheShownNetworkIsVisible) {
    const auto inner = enterGeoWith({"box"});
    Ui_MainWindow& ui = window.form();
    EXPECT_EQ(ui.graphPathComboBox->currentText(), "/obj/geo1");
    EXPECT_EQ(engine().currentNetwork(), engineId(geo));
    EXPECT_TRUE(ui.graphUpBtn->isEnabled());
    EXPECT_FALSE(visible(geo));
    EXPECT_TRUE(visible(inner[0]));
    settle();
    // isVisibleTo() asks whether the hint would show if the view did, so the answer does not
    // depend on the window being on screen.
    EXPECT_FALSE(window.emptyNetworkHint().isVisibleTo(&window.editorView()));

    ui.graphUpBtn->click();
    EXPECT_EQ(ui.graphPathComboBox->currentText(), "/obj");
    // The engine reports -1 for the top level /obj, which has no node of its own.
    EXPECT_EQ(engine().currentNetwork(), -1);
    EXPECT_TRUE(visible(geo));
    EXPECT_FALSE(visible(inner[0]));
    EXPECT_FALSE(ui.graphUpBtn->isEnabled());
    // click() on a disabled button does nothing, so the path must remain /obj.
    ui.graphUpBtn->click();
    EXPECT_EQ(ui.graphPathComboBox->currentText(), "/obj");
}

TEST_F(WindowTest, DoubleClickOnAnOperatorChangesNothing) {
    const auto inner = enterGeoWith({"box"});
    // A box holds no network to enter, so geo1 has to stay the shown one.
    window.sync().onNodeDoubleClicked(inner[0]);
    EXPECT_EQ(window.form().graphPathComboBox->currentText(), "/obj/geo1");
}

TEST_F(WindowTest, SelectionFollowsPathsAndDrivesTheSpreadsheet) {
    const auto inner = enterGeoWith({"grid"});
    window.form().graphUpBtn->click();
    // Paths are case-sensitive: GEO1 must not find geo1.
    EXPECT_FALSE(window.selectNodeByPath("/obj/GEO1/grid1"));
    // Called from /obj, so the selection must also enter geo1 to make the node visible.
    ASSERT_TRUE(window.selectNodeByPath("/obj/geo1/grid1"));
    EXPECT_EQ(window.form().graphPathComboBox->currentText(), "/obj/geo1");
    EXPECT_EQ(window.sync().shownNode(), engineId(inner[0]));
    EXPECT_GT(window.spreadsheet().rowCount(), 0);
    scene().clearSelection();
    // With nothing selected the shown node is -1, and the spreadsheet must drop the rows of the
    // earlier node.
    EXPECT_EQ(window.sync().shownNode(), -1);
    EXPECT_EQ(window.spreadsheet().rowCount(), 0);
}

TEST_F(WindowTest, DeletingANetworkRemovesItsInsideWithOneEngineDeletion) {
    enterGeoWith({"box", "grid", "sphere"});
    window.form().graphUpBtn->click();
    // Counts all levels: geo1 and its three operators.
    ASSERT_EQ(editorPaths().size(), 4);
    // The count of "cook" profile entries stands for viewport refreshes. Deleting the inner nodes
    // one by one in the engine would raise it by more than one.
    const int refreshes = profileCount("cook");
    model().deleteNode(geo);
    EXPECT_EQ(profileCount("cook"), refreshes + 1);
    EXPECT_TRUE(model().allNodeIds().empty());
    EXPECT_TRUE(enginePaths().isEmpty());
    EXPECT_TRUE(engine().allNodes().empty());
}

TEST_F(WindowTest, DeletingANetworkRemovesTheNodesOfEveryNetworkInsideIt) {
    const auto inner = enterGeoWith({"subnet", "box"});
    settle();
    window.sync().onNodeDoubleClicked(inner[0]);
    // Created while subnet1 is shown, so it lies two networks below /obj and tests that the
    // deletion reaches deeper than the direct children.
    create("sphere");
    settle();
    // One step leads from subnet1 to geo1, the next to /obj, where geo1 can be deleted.
    window.form().graphUpBtn->click();
    window.form().graphUpBtn->click();
    // geo1, subnet1, box1 and sphere1 make four. More than that proves the nodes the engine added
    // inside subnet1 are in the editor as well.
    ASSERT_GT(editorPaths().size(), 4) << "geo1, its subnetwork with inputs and output, a box and a sphere";
    const int refreshes = profileCount("cook");
    model().deleteNode(geo);
    EXPECT_EQ(profileCount("cook"), refreshes + 1);
    EXPECT_TRUE(model().allNodeIds().empty());
    EXPECT_TRUE(engine().allNodes().empty());
}

TEST_F(WindowTest, UndoingTheDeletionOfANetworkRestoresItsNodes) {
    const auto inner = enterGeoWith({"box", "grid", "sphere"});
    QHash<nodegraph::NodeId, QPointF> positions;
    for (nodegraph::NodeId id : model().allNodeIds()) {
        positions.insert(id, model().nodeData(id, nodegraph::NodeRole::Position).toPointF());
    }
    const QSet<QString> paths = enginePaths();
    // Kept as an array, so the undo has to restore the order of the engine's nodes as well as
    // their content.
    const QJsonArray entries = engineDocument().value("nodes").toArray();
    window.form().graphUpBtn->click();
    scene().clearSelection();
    scene().nodeGraphicsObject(geo)->setSelected(true);
    // The deletion goes through the view and not the model, because it needs a command on the undo
    // stack.
    window.editorView().onDeleteSelectedObjects();
    settle();
    EXPECT_TRUE(enginePaths().isEmpty());
    // Undo and redo are repeated because something lost or left over in one round may show only in
    // a later one.
    for (int round = 0; round < 10; ++round) {
        scene().undoStack().undo();
        settle();
        EXPECT_EQ(engineDocument().value("nodes").toArray(), entries);
        EXPECT_EQ(editorPaths(), paths);
        for (auto it = positions.cbegin(); it != positions.cend(); ++it) {
            // The positions are keyed by editor id, so the undo must bring each node back under
            // its old id. The assertion keeps the next line from reading a missing node.
            ASSERT_TRUE(model().nodeExists(it.key()));
            EXPECT_EQ(model().nodeData(it.key(), nodegraph::NodeRole::Position).toPointF(), it.value());
        }
        EXPECT_TRUE(visible(geo));
        // The deletion was made at /obj, so after the undo geo1 is shown there and its inside
        // stays hidden.
        EXPECT_FALSE(visible(inner[0]));
        scene().undoStack().redo();
        settle();
        EXPECT_TRUE(enginePaths().isEmpty());
    }
}

// Two chains, box -> xform -> xform, in geo1, whose middle nodes are deleted and restored.
class BatchRestoreTest : public WindowTest {
protected:
    // ids[0] to ids[2] form the first chain and ids[3] to ids[5] the second, so ids[1] and ids[4]
    // are the middle nodes. The end of the second chain is displayed, which makes the restored
    // wiring of ids[4] matter to what is cooked.
    void SetUp() override {
        ids = enterGeoWith({"box", "xform", "xform", "box", "xform", "xform"});
        wire(ids[0], 0, ids[1], 0);
        wire(ids[1], 0, ids[2], 0);
        wire(ids[3], 0, ids[4], 0);
        wire(ids[4], 0, ids[5], 0);
        window.sync().onNodeDisplayFlagClicked(ids[5]);
        settle();
    }

    // Engine entries by path.
    QMap<QString, QJsonObject> entriesByPath() {
        // Sorted by path, so a different order of the engine's nodes after a restore does not
        // count as a difference.
        QMap<QString, QJsonObject> entries;
        for (const QJsonValue& node : engineDocument().value("nodes").toArray()) {
            entries.insert(node.toObject().value("path").toString(), node.toObject());
        }
        return entries;
    }

    std::unordered_set<nodegraph::ConnectionId> editorConnections() {
        // Wires are collected node by node, and a wire belongs to two nodes; the set keeps it
        // once.
        std::unordered_set<nodegraph::ConnectionId> all;
        for (nodegraph::NodeId id : model().allNodeIds()) {
            for (const nodegraph::ConnectionId& c : model().allConnectionIds(id)) {
                all.insert(c);
            }
        }
        return all;
    }

    // Deletes the nodes through the view and undoes: one viewport refresh, nothing logged.
    void deleteAndUndo(const std::vector<nodegraph::NodeId>& nodes) {
        scene().clearSelection();
        for (nodegraph::NodeId id : nodes) {
            scene().nodeGraphicsObject(id)->setSelected(true);
        }
        window.editorView().onDeleteSelectedObjects();
        settle();
        // Seven editor nodes exist before the deletion: geo1 and its six operators.
        EXPECT_EQ(model().allNodeIds().size(), 7u - nodes.size());
        // Both counts are taken after the deletion has settled, so only the work of the undo is
        // measured.
        const int refreshes = profileCount("cook");
        const size_t logged = window.outputLog().entries().size();
        scene().undoStack().undo();
        // Checked before settle(), so the refresh must happen within undo() itself and not in
        // delayed work.
        EXPECT_EQ(profileCount("cook"), refreshes + 1) << "one viewport refresh";
        settle();
        // Cooking after the nodes are back but before their wires are could log messages about
        // missing inputs; an unchanged log shows that the batch was complete first.
        EXPECT_EQ(window.outputLog().entries().size(), logged) << "no cook of a half-wired network";
    }

    std::vector<nodegraph::NodeId> ids;
};

TEST_F(BatchRestoreTest, UndoRestoresTheSameNetworkWithOneRefresh) {
    const QMap<QString, QJsonObject> entries = entriesByPath();
    const std::unordered_set<nodegraph::ConnectionId> connections = editorConnections();
    QHash<nodegraph::NodeId, QPointF> positions;
    for (nodegraph::NodeId id : model().allNodeIds()) {
        positions.insert(id, model().nodeData(id, nodegraph::NodeRole::Position).toPointF());
    }
    // One node first, then one from each chain. The second round starts from the network the first
    // restored, so the checks below cover both.
    deleteAndUndo({ids[1]});
    deleteAndUndo({ids[1], ids[4]});
    EXPECT_EQ(entriesByPath(), entries);
    EXPECT_EQ(editorConnections(), connections);
    for (auto it = positions.cbegin(); it != positions.cend(); ++it) {
        ASSERT_TRUE(model().nodeExists(it.key()));
        EXPECT_EQ(model().nodeData(it.key(), nodegraph::NodeRole::Position).toPointF(), it.value());
        // Expects each operator to be visible and geo1 alone to be hidden, since its inside is
        // shown.
        EXPECT_EQ(visible(it.key()), it.key() != geo) << "the network shown stays geo1";
        // The engine id an editor node holds must still lead to that node's own path after the
        // restore.
        EXPECT_EQ(engine().getNodePath(engineId(it.key())), dataModel(it.key())->path().toStdString());
    }
    for (nodegraph::NodeId id : {ids[1], ids[4]}) {
        // Restored nodes come back selected, with the input port that their wires need.
        EXPECT_TRUE(scene().nodeGraphicsObject(id)->isSelected());
        EXPECT_EQ(model().nodeData(id, nodegraph::NodeRole::InPortCount).toUInt(), 1u);
    }
    // Both restored nodes are selected, and either may be the shown one. The spreadsheet must then
    // follow the same choice.
    EXPECT_TRUE(window.sync().shownNode() == engineId(ids[1]) ||
                window.sync().shownNode() == engineId(ids[4]));
    EXPECT_EQ(window.spreadsheet().currentNode(), window.sync().shownNode());
    EXPECT_GT(window.spreadsheet().rowCount(), 0) << "the shown node was cooked";
    const QString first = dataModel(ids[1])->path();
    scene().undoStack().redo();
    settle();
    EXPECT_FALSE(entriesByPath().contains(first));
    // The redo removes exactly the two middle nodes again.
    EXPECT_EQ(entriesByPath().size(), entries.size() - 2);
}

TEST_F(WindowTest, AChangeBatchReadsTheOutputsOfTheSubnetworkItChangedInside) {
    QTemporaryDir dir;
    const QString path = dir.filePath("subnet.zvg");
    {
        // The inner block closes the file, and so writes out its buffer, before the window loads
        // it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"format": "zorvan.graph", "version": 1, "nodes": [
            {"path": "/obj/geo1", "type": "geo", "parms": {}},
            {"path": "/obj/geo1/subnet1", "type": "subnet", "parms": {}},
            {"path": "/obj/geo1/subnet1/output1", "type": "output", "parms": {"outputidx": 1}}]})");
    }
    window.loadGraphFile(path);
    settle();
    const auto idOf = [this](const QString& nodePath) {
        for (nodegraph::NodeId id : model().allNodeIds()) {
            if (dataModel(id) != nullptr && dataModel(id)->path() == nodePath) {
                return id;
            }
        }
        return nodegraph::InvalidNodeId;
    };
    const nodegraph::NodeId subnet = idOf("/obj/geo1/subnet1");
    const nodegraph::NodeId output = idOf("/obj/geo1/subnet1/output1");
    ASSERT_NE(subnet, InvalidNodeId);
    ASSERT_NE(output, InvalidNodeId);
    // Asks the model anew at each call, so it can be used before and after the changes.
    const auto outputs = [&] {
        return model().nodeData(subnet, nodegraph::NodeRole::OutPortCount).toUInt();
    };
    // Output indices count from zero, so output1 with outputidx 1 needs two ports on subnet1.
    EXPECT_EQ(outputs(), 2u);
    window.sync().onNodeDoubleClicked(idOf("/obj/geo1"));
    // Entering subnet1 hides its own node. Its port count has to follow a change made inside it
    // while the node itself is neither shown nor edited.
    window.sync().onNodeDoubleClicked(subnet);
    scene().clearSelection();
    scene().nodeGraphicsObject(output)->setSelected(true);
    window.editorView().onDeleteSelectedObjects();
    settle();
    EXPECT_EQ(outputs(), 1u) << "deleted inside the subnetwork";
    scene().undoStack().undo();
    settle();
    EXPECT_EQ(outputs(), 2u) << "restored inside the subnetwork";
}

// Declared ahead because a step acts on the fixture while the fixture takes the step as its
// parameter.
class HolderTest;

// A step of the editor that reloads the engine's document and with it renumbers every engine
// node; each holder of an engine id still names the node it named, or the one the step shows.
struct ReloadingStep {
    // Also becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    // Runs once on the prepared scene; the test calls settle() after it, so a step need not.
    std::function<void(HolderTest&)> act;
    // The path expected of the shown node, the spreadsheet and the animation editor alike.
    std::string shown;
    // The paths expected in the parameter area, in order. The list must not be empty, since the
    // first is also compared with the panel's header.
    std::vector<std::string> panels;
    // The path the polyline tool must hold, or "none" when the step ends on a node other than an
    // add.
    std::string polyline;
};

// GoogleTest finds this overload by argument type and prints the step's name instead of the bytes
// of the struct.
void PrintTo(const ReloadingStep& step, std::ostream* out) {
    *out << step.name;
}

// cam1 looked through; geo1 entered with box1, add1 and null1 and an assistant build whose x is
// displayed; add1 shown in the panel, the spreadsheet, the animation editor and the polyline tool.
class HolderTest : public WindowTest, public ::testing::WithParamInterface<ReloadingStep> {
public:
    using WindowTest::create;
    using WindowTest::scene;
    using WindowTest::window;

    // Public like the names above, because the steps are lambdas outside the class that reach the
    // fixture through a reference.
    void select(const std::vector<nodegraph::NodeId>& nodes) {
        scene().clearSelection();
        for (nodegraph::NodeId id : nodes) {
            scene().nodeGraphicsObject(id)->setSelected(true);
        }
    }

    std::vector<nodegraph::NodeId> ids;

protected:
    void SetUp() override {
        // Made before geo1 is entered, since the camera belongs to /obj.
        create("cam");
        settle();
        QComboBox* cameras = window.form().cameraComboBox;
        // findText() gives -1 for no match and "Default" sits at 0, so a camera of the scene must
        // come after it.
        ASSERT_GT(cameras->findText("cam1"), 0);
        cameras->setCurrentIndex(cameras->findText("cam1"));
        ids = enterGeoWith({"box", "add", "null"});
        QList<QString> messages;
        bool repair = false;
        // An empty result means the plan was applied; otherwise the text says why it was not, and
        // the comparison prints it.
        ASSERT_EQ(window.assistant().applyAssistantPlan(
                      window.assistant().assistantContext(),
                      QJsonDocument::fromJson(R"({"nodes": [{"id": "b", "type": "box"},
                          {"id": "x", "type": "xform", "inputs": [{"from": "b", "output": 0, "input": 0}]}],
                          "display": "x"})")
                          .object(),
                      messages, repair),
                  "");
        // Marks the undo index just after the build, so the test can unwind to it and make the
        // build the next command to undo.
        buildStep = scene().undoStack().index();
        // Selecting add1 puts it in the panel, the spreadsheet and the polyline tool; the
        // animation editor is opened for it separately.
        select({ids[1]});
        Anim::openAnimationEditor(engine().getSession(), engineId(ids[1]), -1, 0, &window);
        settle();
        // Navigation moves the pivot away from where looking through the camera put it.
        window.viewport3D().zoomCameraDelta(2.0f);
        window.viewport3D().applyNavigationToViewCamera();
        settle();
        ASSERT_TRUE(window.viewport3D().viewCamera().has_value());
        // Taken after the zoom, so a step that looked through the camera afresh, and so lost the
        // navigation, would give another distance.
        pivot = window.viewport3D().pivotDistance();
        drawn = window.viewportControl().drawable().pointPositions();
        // Makes sure the later comparison of drawn points does not just match one empty list with
        // another.
        ASSERT_FALSE(drawn.empty());
    }

    // The path of an engine node, empty for an id that names none, "none" for -1.
    std::string pathOf(int node) { return node < 0 ? "none" : engine().getNodePath(node); }

    int buildStep = 0;
    float pivot = 0.0f;
    std::vector<float> drawn;
};

// Each holder's id is turned into a path before the check. A number kept from before the
// renumbering would give another node's path or an empty string, even if the label beside it still
// looked right.
TEST_P(HolderTest, EveryHolderOfAnEngineIdKeepsItsNode) {
    const ReloadingStep& step = GetParam();
    step.act(*this);
    settle();
    QComboBox* cameras = window.form().cameraComboBox;
    EXPECT_EQ(cameras->currentText().toStdString(), "cam1");
    // The text alone would stay "cam1" with an outdated id behind it, so the id stored with the
    // item is checked as well.
    EXPECT_EQ(pathOf(cameras->currentData().toInt()), "/obj/cam1");
    const std::optional<zorvan3DView::SceneCamera>& view = window.viewport3D().viewCamera();
    ASSERT_TRUE(view.has_value()) << "the view looks through cam1";
    EXPECT_EQ(pathOf(view->nodeId), "/obj/cam1");
    EXPECT_FLOAT_EQ(window.viewport3D().pivotDistance(), pivot) << "the navigated view stays";
    EXPECT_EQ(pathOf(engine().currentNetwork()), "/obj/geo1");
    std::vector<std::string> displayed;
    for (int node : engine().getDisplayNodes()) {
        displayed.push_back(pathOf(node));
    }
    EXPECT_EQ(displayed, std::vector<std::string>{"/obj/geo1/x"});
    // The displayed node is the same before and after, so the viewport must draw the same points.
    EXPECT_EQ(window.viewportControl().drawable().pointPositions(), drawn);

    EXPECT_EQ(pathOf(window.sync().shownNode()), step.shown);
    EXPECT_EQ(pathOf(window.spreadsheet().currentNode()), step.shown);
    std::vector<std::string> panels;
    // The entries are compared as an ordered list, so an extra panel left from an earlier
    // selection fails too.
    for (const ParamsArea::Entry& entry : window.parameterArea().entries()) {
        panels.push_back(pathOf(entry.engineId));
    }
    EXPECT_EQ(panels, step.panels);
    ASSERT_NE(window.parameterArea().panelAt(0), nullptr);
    // An entry may hold the right id while its panel was never filled, so the path in the header
    // is read as well.
    const auto* header = window.parameterArea().panelAt(0)->findChild<QLabel*>("ParmNodePath");
    ASSERT_NE(header, nullptr) << "the first panel was built for a live node";
    EXPECT_EQ(header->text().toStdString(), step.panels.front());
    const auto* editor = window.findChild<Anim::EditorWindow*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(pathOf(editor->view()->node), step.shown);
    EXPECT_EQ(pathOf(window.viewportControl().polylineTool().node()), step.polyline);

    // The build's undo and redo give the display back to the node it made, even after the user
    // displayed another.
    window.sync().onNodeDisplayFlagClicked(ids[0]);
    QUndoStack& stack = scene().undoStack();
    // Undoes whatever the step left above the build. A step that ended at the build's index leaves
    // nothing to undo here.
    while (stack.index() > buildStep) {
        stack.undo();
    }
    // Removes the build and makes it again, so x is a new engine node; it must take the display
    // back from box1.
    stack.undo();
    stack.redo();
    settle();
    EXPECT_TRUE(engineEntry("/obj/geo1/x").value("flags").toObject().value("display").toBool());
}

// Each step starts with add1 selected; ids[0] is box1, ids[1] is add1 and ids[2] is null1.
const ReloadingStep reloadingSteps[] = {
    {"PasteANull",
     [](HolderTest& t) {
         // The pasted null2 replaces the selection, so a single panel is expected. It is no add,
         // so the polyline tool must let go of add1.
         t.select({t.ids[2]});
         t.window.editorView().onCopySelectedObjects();
         t.window.editorView().onPasteObjects();
     },
     "/obj/geo1/null2",
     {"/obj/geo1/null2"},
     "none"},
    {"DuplicateAnAdd",
     [](HolderTest& t) {
         // The copy is an add as well, so the polyline tool must move from add1 to add2 and not be
         // emptied.
         t.select({t.ids[1]});
         t.window.editorView().onDuplicateSelectedObjects();
     },
     "/obj/geo1/add2",
     {"/obj/geo1/add2"},
     "/obj/geo1/add2"},
    {"UndoADeletion",
     [](HolderTest& t) {
         t.select({t.ids[2]});
         t.window.editorView().onDeleteSelectedObjects();
         // box1 is selected between the deletion and its undo. The restored null1 joins the
         // selection instead of replacing it, which gives two panels with null1 as the shown node.
         t.select({t.ids[0]});
         t.scene().undoStack().undo();
     },
     "/obj/geo1/null1",
     {"/obj/geo1/box1", "/obj/geo1/null1"},
     "none"},
    {"RedoACreation",
     [](HolderTest& t) {
         t.create("null");
         t.scene().undoStack().undo();
         // add1 is selected after the creation was undone, so the redo adds null2 to that
         // selection. Both get a panel, and null2 becomes the shown node.
         t.select({t.ids[1]});
         t.scene().undoStack().redo();
     },
     "/obj/geo1/null2",
     {"/obj/geo1/add1", "/obj/geo1/null2"},
     "none"},
};

INSTANTIATE_TEST_SUITE_P(ReloadingSteps, HolderTest, ::testing::ValuesIn(reloadingSteps),
                         [](const ::testing::TestParamInfo<ReloadingStep>& info) {
                             // Names each case after its step, as in
                             // EveryHolderOfAnEngineIdKeepsItsNode/PasteANull, where GoogleTest
                             // would otherwise use the index.
                             return std::string(info.param.name);
                         });

}  // namespace
