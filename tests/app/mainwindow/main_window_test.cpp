#include <zorvan.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

#include "mainwindow/table_model.h"
#include "mainwindow/ui_mainwindow.h"
#include "nodeeditor/graphics_view.h"
#include "profile_capture.h"
#include "viewport/ogl_view.h"
#include "window_fixture.h"

namespace {

using nodegraph::InvalidNodeId;

TEST_F(WindowTest, TitleCarriesTheEngineVersion) {
    int major = 0;
    int minor = 0;
    int patch = 0;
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
    EXPECT_EQ(ui.buttonGroup->id(ui.pointsBtn), -2);
    EXPECT_EQ(ui.buttonGroup->id(ui.detailBtn), -5);
    EXPECT_EQ(ui.graphPathComboBox->currentText(), "/obj");
    EXPECT_EQ(ui.cameraComboBox->itemText(0), "Default");
}

TEST_F(WindowTest, MaterialsTabShowsTheMaterialEditor) {
    Ui_MainWindow& ui = window.form();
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
    ASSERT_FALSE(inputs.empty());
    int adopted = 0;
    for (nodegraph::NodeId id : model().allNodeIds()) {
        if (NodeDataModel* node = dataModel(id); node != nullptr && node->name() == "subnetinput") {
            EXPECT_NE(std::find(inputs.begin(), inputs.end(), node->nodeId()), inputs.end());
            EXPECT_FALSE(visible(id));
            ++adopted;
        }
    }
    EXPECT_EQ(adopted, static_cast<int>(inputs.size()));
    window.onNodeDoubleClicked(inner[0]);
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
    ui.displayFlatBtn->click();
    EXPECT_EQ(window.viewport3D().getDisplayMode(), 0x2);
    ui.displayNormalsBtn->click();
    ui.displayPointsBtn->click();
    EXPECT_EQ(window.viewport3D().getDisplayMode(), 0x20);
}

TEST_F(WindowTest, MenuOffersWhatTheEngineMakesAtEachLevel) {
    auto& filter = scene().modelMenuFilter;
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter("geo", "Subnetwork"), "Subnetwork");
    EXPECT_EQ(filter("null", "Utility"), "Utility");
    EXPECT_TRUE(filter("box", "Primitives").isEmpty());
    EXPECT_TRUE(filter("subnetinput", "Subnetwork").isEmpty());
    window.onNodeDoubleClicked(create("geo"));
    EXPECT_EQ(filter("box", "Primitives"), "Primitives");
    EXPECT_EQ(filter("merge", "Transform"), "Transform");
    EXPECT_TRUE(filter("geo", "Subnetwork").isEmpty());
    EXPECT_TRUE(filter("subnetinput", "Subnetwork").isEmpty());
    EXPECT_TRUE(filter("circle", "Primitives").isEmpty());
}

QStringList menuEntries(nodegraph::DataFlowGraphicsScene& scene) {
    std::unique_ptr<QMenu> menu(scene.createSceneMenu(QPointF()));
    QStringList entries;
    for (QAction* category : menu->actions()) {
        if (QMenu* submenu = category->menu()) {
            for (QAction* entry : submenu->actions()) {
                entries << entry->text();
            }
        }
    }
    entries.sort();
    return entries;
}

TEST_F(WindowTest, NodeMenuListsTheTypesOfTheShownLevel) {
    EXPECT_EQ(menuEntries(scene()), (QStringList{"cam", "geo", "hlight", "null"}));
    window.onNodeDoubleClicked(create("geo"));
    EXPECT_EQ(menuEntries(scene()),
              (QStringList{"add", "box", "file", "grid", "measure", "merge", "normal", "null", "object_merge",
                           "output", "sphere", "subnet", "switch", "torus", "toy", "tube", "xform"}));
}

TEST_F(WindowTest, RefusedCreationLeavesNoEditorNode) {
    const auto before = model().allNodeIds();
    EXPECT_EQ(create("box"), InvalidNodeId);
    settle();
    EXPECT_EQ(model().allNodeIds(), before);
    EXPECT_EQ(window.statusBar()->currentMessage(), "Cannot create a box node here.");
    EXPECT_TRUE(enginePaths().isEmpty());
}

TEST_F(WindowTest, RefusedPasteLeavesNoEditorNode) {
    const auto inner = enterGeoWith({"box"});
    scene().clearSelection();
    scene().nodeGraphicsObject(inner[0])->setSelected(true);
    window.editorView().onCopySelectedObjects();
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
    window.onNodeDisplayFlagClicked(ids[1]);
    EXPECT_EQ(enginePaths(), (QSet<QString>{"/obj/geo1", "/obj/geo1/box1", "/obj/geo1/xform1"}));
    const QJsonObject xform = engineEntry("/obj/geo1/xform1");
    const QJsonObject input = xform.value("inputs").toArray().at(0).toObject();
    EXPECT_EQ(input.value("from").toString(), "/obj/geo1/box1");
    EXPECT_EQ(input.value("input").toInt(), 0);
    EXPECT_TRUE(xform.value("flags").toObject().value("display").toBool());
    EXPECT_FALSE(engineEntry("/obj/geo1/box1").value("flags").toObject().value("display").toBool());
    EXPECT_EQ(engine().getDisplayNodes(), std::vector<int>{engineId(ids[1])});

    model().deleteConnection({ids[0], 0, ids[1], 0});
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
    EXPECT_FALSE(window.emptyNetworkHint().isVisibleTo(&window.editorView()));

    ui.graphUpBtn->click();
    EXPECT_EQ(ui.graphPathComboBox->currentText(), "/obj");
    EXPECT_EQ(engine().currentNetwork(), -1);
    EXPECT_TRUE(visible(geo));
    EXPECT_FALSE(visible(inner[0]));
    EXPECT_FALSE(ui.graphUpBtn->isEnabled());
    ui.graphUpBtn->click();
    EXPECT_EQ(ui.graphPathComboBox->currentText(), "/obj");
}

TEST_F(WindowTest, DoubleClickOnAnOperatorChangesNothing) {
    const auto inner = enterGeoWith({"box"});
    window.onNodeDoubleClicked(inner[0]);
    EXPECT_EQ(window.form().graphPathComboBox->currentText(), "/obj/geo1");
}

TEST_F(WindowTest, SelectionFollowsPathsAndDrivesTheSpreadsheet) {
    const auto inner = enterGeoWith({"grid"});
    window.form().graphUpBtn->click();
    EXPECT_FALSE(window.selectNodeByPath("/obj/GEO1/grid1"));
    ASSERT_TRUE(window.selectNodeByPath("/obj/geo1/grid1"));
    EXPECT_EQ(window.form().graphPathComboBox->currentText(), "/obj/geo1");
    EXPECT_EQ(window.shownNode(), engineId(inner[0]));
    EXPECT_GT(window.spreadsheet().rowCount(), 0);
    scene().clearSelection();
    EXPECT_EQ(window.shownNode(), -1);
    EXPECT_EQ(window.spreadsheet().rowCount(), 0);
}

TEST_F(WindowTest, DeletingANetworkRemovesItsInsideWithOneEngineDeletion) {
    enterGeoWith({"box", "grid", "sphere"});
    window.form().graphUpBtn->click();
    ASSERT_EQ(editorPaths().size(), 4);
    const int refreshes = profileCount("cook");
    model().deleteNode(geo);
    EXPECT_EQ(profileCount("cook"), refreshes + 1);
    EXPECT_TRUE(model().allNodeIds().empty());
    EXPECT_TRUE(enginePaths().isEmpty());
    EXPECT_TRUE(engine().allNodes().empty());
}

TEST_F(WindowTest, UndoingTheDeletionOfANetworkRestoresItsNodes) {
    const auto inner = enterGeoWith({"box", "grid", "sphere"});
    QHash<nodegraph::NodeId, QPointF> positions;
    for (nodegraph::NodeId id : model().allNodeIds()) {
        positions.insert(id, model().nodeData(id, nodegraph::NodeRole::Position).toPointF());
    }
    const QSet<QString> paths = enginePaths();
    const QJsonArray entries = engineDocument().value("nodes").toArray();
    window.form().graphUpBtn->click();
    scene().clearSelection();
    scene().nodeGraphicsObject(geo)->setSelected(true);
    window.editorView().onDeleteSelectedObjects();
    settle();
    EXPECT_TRUE(enginePaths().isEmpty());
    for (int round = 0; round < 10; ++round) {
        scene().undoStack().undo();
        settle();
        EXPECT_EQ(engineDocument().value("nodes").toArray(), entries);
        EXPECT_EQ(editorPaths(), paths);
        for (auto it = positions.cbegin(); it != positions.cend(); ++it) {
            ASSERT_TRUE(model().nodeExists(it.key()));
            EXPECT_EQ(model().nodeData(it.key(), nodegraph::NodeRole::Position).toPointF(), it.value());
        }
        EXPECT_TRUE(visible(geo));
        EXPECT_FALSE(visible(inner[0]));
        scene().undoStack().redo();
        settle();
        EXPECT_TRUE(enginePaths().isEmpty());
    }
}

}  // namespace
