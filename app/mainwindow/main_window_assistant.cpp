// The graph assistant beside the window's central widget: its "AI" toggle, the live context
// of the shown network and the applier that carries out accepted proposals as one undo step.
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QJsonArray>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStatusBar>
#include <QUndoStack>
#include <algorithm>
#include <memory>

#include "assistant/assistant_graph_command.h"
#include "assistant/assistant_panel.h"
#include "assistant/deletion.h"
#include "assistant/graph_builder.h"
#include "assistant/network_nodes.h"
#include "assistant/operator_catalog.h"
#include "assistant/validate_plan.h"
#include "engine/engine_interface.h"
#include "engine/node_data_model.h"
#include "mainwindow/graph_file.h"
#include "mainwindow/main_window.h"
#include "mainwindow/ui_mainwindow.h"
#include "nodeeditor/data_flow_graph_model.h"
#include "nodeeditor/data_flow_graphics_scene.h"
#include "nodeeditor/node_delegate_model_registry.h"
#include "nodeeditor/node_graphics_object.h"
#include "params/anim.h"

using graphassistant::AssistantEdit;
using nodegraph::NodeId;
using nodegraph::NodeRole;

namespace {

// Starting width of the panel in pixels; the user can drag the splitter afterwards.
constexpr int panelWidth = 360;
// Most characters of cook messages sent for one node.
constexpr qsizetype diagnosticLimit = 1600;
// Horizontal step between new nodes with the same parent and depth, in scene units.
constexpr double columnStep = 200;
// Vertical step for each level of depth.
constexpr double layerStep = 115;
// Distance kept to the right of the rightmost node already in the network.
constexpr double besideExisting = 220;
// Twelve seconds for a failed redo to stay readable in the status bar.
constexpr int rebuildMessageMs = 12000;

}  // namespace

// Needs the central widget and the path bar to exist already: it moves the former into a splitter
// and adds the toggle to the latter. takeCentralWidget gives up ownership, which the splitter
// takes over through addWidget.
void MainWindow::setupGraphAssistant() {
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("assistantSplit"));
    split->setChildrenCollapsible(false);
    split->setHandleWidth(4);
    split->setStyleSheet(QStringLiteral("#assistantSplit::handle { background: #232529; }"));
    split->addWidget(takeCentralWidget());
    // The panel reaches the window through two callbacks, one that collects the context of a
    // request and one that applies a proposal. The operator catalog is added just here, so the
    // context that applyAssistantPlan builds for its comparison stays without it.
    assistant = new graphassistant::AssistantPanel(
        [this] {
            QJsonObject context = assistantContext();
            context.insert(QStringLiteral("operators"), assistantOperators());
            return context;
        },
        [this](const QJsonObject& request, const QJsonObject& proposal, QList<QString>& warnings,
               bool& needsRepair) { return applyAssistantPlan(request, proposal, warnings, needsRepair); },
        split);
    // Matches the toggle, which starts unchecked; from then on its toggled signal alone sets the
    // visibility.
    assistant->hide();
    split->addWidget(assistant);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    // A window 1200 wide is split into 840 and 360. In one narrower than the panel the first size
    // is held at 1 instead of going negative.
    split->setSizes({std::max(1, width() - panelWidth), panelWidth});
    setCentralWidget(split);

    auto* toggle = new QCheckBox(tr("AI"), ui->graphPathComboBox->parentWidget());
    toggle->setObjectName(QStringLiteral("assistantToggle"));
    toggle->setToolTip(tr("Show or hide the Zorvan AI panel"));
    toggle->setFixedHeight(ui->graphPathComboBox->sizeHint().height());
    ui->graphPathLayout->addSpacing(8);
    ui->graphPathLayout->addWidget(toggle);
    connect(toggle, &QCheckBox::toggled, assistant, &QWidget::setVisible);
}

// The catalog is built on first use and then kept, so node types registered after that do not
// appear in it.
const QJsonObject& MainWindow::assistantOperators() {
    if (assistantCatalog.isEmpty()) {
        QList<QString> typeNames;
        for (const auto& entry : graphModel->modelRegistry()->registeredModelCreators()) {
            typeNames.append(entry.first);
        }
        assistantCatalog = graphassistant::operatorCatalog(typeNames);
    }
    return assistantCatalog;
}

// Snapshot of the shown network. It goes out with a request and is taken again when the proposal
// is applied, so a value added to "nodes" that changes by itself would make proposals look
// outdated.
QJsonObject MainWindow::assistantContext() const {
    const QString network = ui->graphPathComboBox->currentText();
    QJsonArray selected;
    for (QGraphicsItem* item : scene->selectedItems()) {
        // The selection can hold connections as well, so the type is checked before the
        // static_cast.
        if (item->type() != nodegraph::NodeGraphicsObject::Type) {
            continue;
        }
        const NodeDataModel* model =
            nodeDataModelOf(static_cast<nodegraph::NodeGraphicsObject*>(item)->nodeId());
        if (model != nullptr && parentNetworkPath(model->path()) == network) {
            selected.append(model->path());
        }
    }
    QJsonArray spareTargets;
    // This call also fills spareTargets, so it has to come before the result is put together.
    const QJsonArray nodes = graphassistant::networkNodes(*engine, network, spareTargets);
    QJsonObject diagnostics;
    for (NodeId nodeId : graphModel->allNodeIds()) {
        const NodeDataModel* model = nodeDataModelOf(nodeId);
        if (model == nullptr || parentNetworkPath(model->path()) != network) {
            continue;
        }
        const QString messages = model->cookMessages();
        if (!messages.isEmpty()) {
            diagnostics.insert(model->path(), messages.left(diagnosticLimit));
        }
    }
    return {{QStringLiteral("network"), network},
            {QStringLiteral("selected"), selected},
            {QStringLiteral("nodes"), nodes},
            {QStringLiteral("spare_targets"), spareTargets},
            {QStringLiteral("diagnostics"), diagnostics}};
}

// Returns an empty string on success and otherwise the message to show. needsRepair becomes true
// only when a plan passed validation but the engine failed to build it; an outdated or invalid
// proposal leaves it false.
QString MainWindow::applyAssistantPlan(const QJsonObject& request, const QJsonObject& proposal,
                                       QList<QString>& warnings, bool& needsRepair) {
    needsRepair = false;
    const QJsonObject live = assistantContext();
    // Only the network and its nodes are compared, so a changed selection or new cook messages do
    // not reject a proposal.
    if (live.value(QStringLiteral("network")) != request.value(QStringLiteral("network")) ||
        live.value(QStringLiteral("nodes")) != request.value(QStringLiteral("nodes"))) {
        return tr(
            "The network changed while this proposal was pending. Send a new request for the current graph.");
    }
    // A spare parameter edit takes precedence over a deletion, and a proposal with neither key is
    // treated as a build. The spare targets are compared in this branch alone, since the other
    // kinds do not depend on them.
    if (proposal.contains(QStringLiteral("edit_spare"))) {
        if (live.value(QStringLiteral("spare_targets")) != request.value(QStringLiteral("spare_targets"))) {
            return tr("The spare parameters changed while this proposal was pending. Send a new request.");
        }
        return applyAssistantSpareEdit(request, proposal, warnings);
    }
    if (proposal.contains(QStringLiteral("delete"))) {
        return applyAssistantDeletion(request, proposal, warnings);
    }
    const QString network = live.value(QStringLiteral("network")).toString();
    const bool atRoot = network == QLatin1String("/obj");
    // At /obj the plan is validated as if the network were empty.
    const QJsonArray existing = atRoot ? QJsonArray() : live.value(QStringLiteral("nodes")).toArray();
    const QString problem = graphassistant::validatePlan(proposal, assistantOperators(), existing);
    if (!problem.isEmpty()) {
        return problem;
    }
    // Shared by the redo and undo callbacks, which keep it alive as long as the command exists and
    // pass names, saved nodes and snapshots to each other through it.
    auto edit = std::make_shared<AssistantEdit>();
    if (!atRoot) {
        // Read before the build, which may move the display flag; undo and the failure path need
        // the earlier node.
        edit->previousDisplay = currentDisplayNodePath(network);
    }
    // The engine nodes are made before anything is pushed, so a failed build leaves no undo step
    // behind and its error can be returned to the panel.
    edit->result = graphassistant::build(*engine, network, proposal, assistantOperators(), {});
    if (!edit->result.error.isEmpty()) {
        restorePreviousDisplay(edit->previousDisplay);
        refreshViewport();
        needsRepair = true;
        return edit->result.error;
    }
    // push() runs the redo callback at once. The flag tells that first run that the engine nodes
    // exist already; without it the plan would be built twice.
    auto firstRun = std::make_shared<bool>(true);
    scene->undoStack().push(new graphassistant::AssistantGraphCommand(
        tr("Build Graph with AI"),
        [this, edit, firstRun, atRoot, network, proposal] {
            const bool first = *firstRun;
            *firstRun = false;
            return redoAssistantBuild(*edit, first, atRoot, network, proposal);
        },
        [this, edit, atRoot, network, proposal] {
            return undoAssistantBuild(*edit, atRoot, network, proposal);
        }));
    return {};
}

// Works in one of three ways. The first run adds editor models for the nodes the engine has just
// made, a redo with a recorded removal restores that snapshot, and a redo without one builds the
// plan again under the recorded names.
bool MainWindow::redoAssistantBuild(AssistantEdit& edit, bool firstRun, bool atRoot, const QString& network,
                                    const QJsonObject& proposal) {
    if (!firstRun && edit.removed) {
        return restoreAssistantBuild(edit, atRoot, network);
    }
    if (!firstRun) {
        // The display may have moved to another node since the undo, so it is read again for the
        // next one.
        edit.previousDisplay = atRoot ? QString() : currentDisplayNodePath(network);
        edit.result = graphassistant::build(*engine, network, proposal, assistantOperators(), edit.names);
        if (!edit.result.error.isEmpty()) {
            restorePreviousDisplay(edit.previousDisplay);
            refreshViewport();
            statusBar()->showMessage(edit.result.error, rebuildMessageMs);
            return false;
        }
    }
    // The new nodes are not in the model yet, so this measures just the earlier ones: a rightmost
    // node at x 400 gives 620. An empty network, or nodes all left of -220, give 0. Only the first
    // run uses the result; later runs take the saved positions.
    double x = 0;
    for (NodeId nodeId : graphModel->allNodeIds()) {
        const NodeDataModel* model = nodeDataModelOf(nodeId);
        if (model != nullptr && parentNetworkPath(model->path()) == network) {
            x = std::max(x, graphModel->nodeData(nodeId, NodeRole::Position).toPointF().x() + besideExisting);
        }
    }
    QHash<int, NodeId> editorIds;
    {
        const QScopedValueRollback<bool> quiet(rebuilding, true);
        // Number of nodes placed so far for each parent and depth, which gives the next free
        // column.
        QHash<QPair<QString, int>, int> placedInRow;
        for (qsizetype j = 0; j < edit.result.nodes.size(); ++j) {
            const graphassistant::BuildResult::CreatedNode& created = edit.result.nodes[j];
            const QString path = QString::fromStdString(engine->getNodePath(created.node));
            // Set around addNode and loadNode so that the model created there can take this engine
            // node. It must return to -1 afterwards, or the next node added by other means would
            // see a stale id.
            NodeDataModel::s_existing_node_id = created.node;
            NodeId nodeId = nodegraph::InvalidNodeId;
            if (firstRun) {
                nodeId = graphModel->addNode(created.type);
                const QString parent = parentNetworkPath(path);
                const double base = parent == network ? x : 0;
                QPointF position(base, 0);
                // The third node at depth 2 under one parent gets k = 2 and lands at (base + 400,
                // 230). At /obj the first node stays at (base, 0) and takes up no column.
                if (j > 0 || !atRoot) {
                    int& k = placedInRow[{parent, created.depth}];
                    position = QPointF(base + columnStep * k, layerStep * created.depth);
                    ++k;
                }
                if (nodeId != nodegraph::InvalidNodeId) {
                    graphModel->setNodeData(nodeId, NodeRole::Position, position);
                }
                // Saved after the position is set, so that a redo brings it back. A node the
                // editor could not make leaves an empty object, which keeps the indices in step
                // with result.nodes.
                edit.editorNodes.append(nodeId != nodegraph::InvalidNodeId ? graphModel->saveNode(nodeId)
                                                                           : QJsonObject());
                edit.names.append(path.section(QLatin1Char('/'), -1));
            } else if (j < edit.editorNodes.size() && !edit.editorNodes[j].isEmpty()) {
                // loadNode brings the model back under its saved id, the one undo looks for in
                // editorNodes.
                graphModel->loadNode(edit.editorNodes[j]);
                nodeId = static_cast<NodeId>(edit.editorNodes[j].value(QStringLiteral("id")).toInt());
            }
            NodeDataModel::s_existing_node_id = -1;
            if (nodeId != nodegraph::InvalidNodeId && graphModel->nodeExists(nodeId)) {
                editorIds.insert(created.node, nodeId);
            }
        }
        // A link is drawn only if both of its ends got an editor node; the ids are engine ids and
        // have to be translated first.
        for (const graphassistant::BuildResult::Connection& link : edit.result.connections) {
            const auto source = editorIds.constFind(link.source);
            const auto target = editorIds.constFind(link.target);
            if (source != editorIds.constEnd() && target != editorIds.constEnd()) {
                graphModel->addConnection({*source, static_cast<nodegraph::PortIndex>(link.output), *target,
                                           static_cast<nodegraph::PortIndex>(link.input)});
            }
        }
    }
    engine->setNodeDisplay(edit.result.display);
    const QString displayPath = QString::fromStdString(engine->getNodePath(edit.result.display));
    const QString shown = ui->graphPathComboBox->currentText();
    // The first run selects the displayed node, through selectNodeByPath alone if it lies in
    // another network than the shown one. A redo just refreshes the shown network and leaves the
    // selection to it.
    if (firstRun && parentNetworkPath(displayPath) != shown) {
        selectNodeByPath(displayPath);
    } else {
        onChangedCurrentGraphPath(shown);
        if (firstRun) {
            selectNodeByPath(displayPath);
        }
    }
    refreshViewport();
    return true;
}

// Order matters here: ids and paths are collected while the nodes still exist, the scene is
// captured before and after the removal, and the window is refreshed last. The difference between
// the two captures is what a later redo restores.
bool MainWindow::undoAssistantBuild(AssistantEdit& edit, bool atRoot, const QString& network,
                                    const QJsonObject& proposal) {
    QString current = ui->graphPathComboBox->currentText();
    for (qsizetype j = 0; j < edit.result.nodes.size(); ++j) {
        const NodeDataModel* model = j < edit.editorNodes.size()
                                         ? nodeDataModelOf(static_cast<NodeId>(
                                               edit.editorNodes[j].value(QStringLiteral("id")).toInt(-1)))
                                         : nullptr;
        // A missing model stops the undo before anything has been removed. Otherwise the engine
        // ids are taken afresh from the models, as they may differ from those of the build.
        if (model == nullptr) {
            return false;
        }
        edit.result.nodes[j].node = model->nodeId();
    }
    // If the shown network is inside the container about to go, the view falls back to the network
    // the plan was built in: "/obj/geo1" becomes "/obj" when geo1 is removed.
    if ((atRoot || proposal.contains(QStringLiteral("subnet"))) && !edit.result.nodes.isEmpty()) {
        const QString container = QString::fromStdString(engine->getNodePath(edit.result.nodes.first().node));
        if (isPathAtOrUnder(current, container)) {
            current = network;
        }
    }
    edit.paths.clear();
    for (const graphassistant::BuildResult::CreatedNode& created : edit.result.nodes) {
        edit.paths.append(QString::fromStdString(engine->getNodePath(created.node)));
    }
    edit.displayPath = QString::fromStdString(engine->getNodePath(edit.result.display));
    edit.removedEditorNodes.clear();
    // Keeps the saved model of each node at or below a built one, including nodes added there
    // after the build, which editorNodes does not know.
    const QHash<QString, QJsonObject> models = assistantModels();
    for (auto entry = models.cbegin(); entry != models.cend(); ++entry) {
        if (std::any_of(edit.paths.cbegin(), edit.paths.cend(),
                        [&entry](const QString& path) { return isPathAtOrUnder(entry.key(), path); })) {
            edit.removedEditorNodes.insert(entry.key(), entry.value());
        }
    }
    const QByteArray before = assistantScene();
    {
        const QScopedValueRollback<bool> quiet(rebuilding, true);
        // Editor models go first, newest to oldest, and the engine nodes after them, all with
        // rebuilding set.
        for (qsizetype j = edit.editorNodes.size() - 1; j >= 0; --j) {
            graphModel->deleteNode(
                static_cast<NodeId>(edit.editorNodes[j].value(QStringLiteral("id")).toInt()));
        }
        graphassistant::remove(*engine, edit.result);
    }
    // Comes before the second capture, so that the restored display flag is part of it.
    restorePreviousDisplay(edit.previousDisplay);
    const QByteArray after = assistantScene();
    const graphassistant::Deletion removal = graphassistant::describeDeletion(before, edit.paths, after);
    // If the capture or the description of the removal fails, removed stays empty and the next
    // redo builds the plan again from the proposal.
    edit.removed.reset();
    if (!after.isEmpty() && removal.error.isEmpty()) {
        edit.removed.emplace(before, after, removal);
    }
    if (current != ui->graphPathComboBox->currentText()) {
        updateGraphPathCombo(current);
    }
    onChangedCurrentGraphPath(current);
    showParamsPanel();
    updateKeyMarks();
    Anim::animationEditorSetNode(currentNode);
    updatePolylineTool();
    refreshViewport();
    return true;
}

// Needs edit.removed to hold a value, which redoAssistantBuild checks before calling. The removal
// is reversed on the scene as it is now, not on the one captured at undo time.
bool MainWindow::restoreAssistantBuild(AssistantEdit& edit, bool atRoot, const QString& network) {
    edit.previousDisplay = atRoot ? QString() : currentDisplayNodePath(network);
    QHash<QString, QJsonObject> models = assistantModels();
    // Models in the editor now win over saved ones with the same path; the saved ones only fill
    // the gaps left by the removal.
    for (auto entry = edit.removedEditorNodes.cbegin(); entry != edit.removedEditorNodes.cend(); ++entry) {
        if (!models.contains(entry.key())) {
            models.insert(entry.key(), entry.value());
        }
    }
    const QByteArray restored = edit.removed->restore(assistantScene());
    if (restored.isEmpty() || !restoreAssistantScene(restored, models)) {
        restorePreviousDisplay(edit.previousDisplay);
        refreshViewport();
        statusBar()->showMessage(tr("Zorvan could not restore the deleted nodes."), rebuildMessageMs);
        return false;
    }
    // Restored nodes can have new engine ids, while their paths are known from the undo, so the
    // ids in edit are looked up again by path. A path that is not found gives -1.
    QHash<QString, int> engineIds;
    for (const int node : engine->allNodes()) {
        engineIds.insert(QString::fromStdString(engine->getNodePath(node)), node);
    }
    for (qsizetype j = 0; j < edit.result.nodes.size() && j < edit.paths.size(); ++j) {
        edit.result.nodes[j].node = engineIds.value(edit.paths[j], -1);
    }
    edit.result.display = engineIds.value(edit.displayPath, -1);
    engine->setNodeDisplay(edit.result.display);
    onChangedCurrentGraphPath(ui->graphPathComboBox->currentText());
    refreshViewport();
    return true;
}

// Gives the path of the first node directly in the network that has the display flag, or an empty
// string if none has. A path is kept instead of an id because ids may change when the scene is
// restored.
QString MainWindow::currentDisplayNodePath(const QString& network) {
    for (const int node : engine->allNodes()) {
        const QString path = QString::fromStdString(engine->getNodePath(node));
        if (parentNetworkPath(path) == network && engine->isNodeDisplay(node)) {
            return path;
        }
    }
    return {};
}

// An empty path, or one that no longer names a node, leaves the display as it is.
void MainWindow::restorePreviousDisplay(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    for (const int node : engine->allNodes()) {
        if (QString::fromStdString(engine->getNodePath(node)) == path) {
            engine->setNodeDisplay(node);
            return;
        }
    }
}

// The added slash keeps siblings apart: "/obj/geo10" is not under "/obj/geo1", but "/obj/geo1/box"
// is.
bool MainWindow::isPathAtOrUnder(const QString& path, const QString& root) {
    return path == root || path.startsWith(root + QLatin1Char('/'));
}
