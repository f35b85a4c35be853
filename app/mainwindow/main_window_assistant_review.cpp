// The graph assistant's reviewed proposals: deletions and spare-parameter edits shown in a
// modal review, then applied as one undo step that reloads the scene from the engine.
#include <zorvan.h>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSet>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QUndoStack>
#include <QVBoxLayout>
#include <memory>
#include <string>

#include "assistant/assistant_graph_command.h"
#include "assistant/deletion.h"
#include "assistant/spare_edit.h"
#include "assistant/spare_edit_patch.h"
#include "engine/engine_interface.h"
#include "engine/main_engine.h"
#include "engine/node_data_model.h"
#include "engine/subnet_input_node.h"
#include "mainwindow/graph_file.h"
#include "mainwindow/main_window.h"
#include "mainwindow/ui_mainwindow.h"
#include "nodeeditor/data_flow_graph_model.h"
#include "nodeeditor/data_flow_graphics_scene.h"
#include "nodeeditor/graphics_view.h"
#include "nodeeditor/node_graphics_object.h"
#include "params/anim.h"

using nodegraph::NodeId;

namespace {

// Status bar times in milliseconds: a refused deletion or a failed parameter step shows for 10
// seconds, a failed restore of deleted nodes for 12.
constexpr int applyMessageMs = 10000;
constexpr int restoreMessageMs = 12000;
constexpr QSize reviewSize(560, 340);

// One matching root is enough, and an empty list of roots gives false.
bool isAtOrUnderAny(const QString& path, const QList<QString>& roots) {
    for (const QString& root : roots) {
        if (MainWindow::isPathAtOrUnder(path, root)) {
            return true;
        }
    }
    return false;
}

// The review dialog: a label, the read-only details and the buttons; true when accepted.
bool review(QWidget* parent, const QString& title, QLabel* label, const QString& details,
            QDialogButtonBox* buttons) {
    // The dialog lives on the stack and exec blocks until it closes. Label and buttons arrive
    // without a parent and are given to the dialog, so they are destroyed with it on return and
    // callers must not use them afterwards.
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.resize(reviewSize);
    auto* layout = new QVBoxLayout(&dialog);
    label->setParent(&dialog);
    layout->addWidget(label);
    auto* text = new QPlainTextEdit(details, &dialog);
    text->setReadOnly(true);
    layout->addWidget(text, 1);
    buttons->setParent(&dialog);
    layout->addWidget(buttons);
    // Accepting depends on the box's accepted signal. Qt emits that by itself only for buttons
    // with an accept or yes role, so callers with an Apply or destructive button connect its click
    // to the signal.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Cancel is both default and focused, so pressing Enter straight away changes nothing. The box
    // passed in must hold a Cancel button, since the pointer is used unchecked.
    buttons->button(QDialogButtonBox::Cancel)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setFocus();
    return dialog.exec() == QDialog::Accepted;
}

// What a rebuild reads of the editor nodes it keeps or makes again, by engine path: id, position
// and model name. The rebuild adopts the engine's nodes, so it never reads the engine entries a
// full node save carries.
QHash<QString, QJsonObject> editorPlaces(const nodegraph::DataFlowGraphModel& graph) {
    QHash<QString, QJsonObject> places;
    for (NodeId nodeId : graph.allNodeIds()) {
        // Nodes whose model is not a NodeDataModel have no engine path to be keyed by and are left
        // out.
        if (const auto* model = graph.modelOf<NodeDataModel>(nodeId)) {
            const QPointF position = graph.nodeData(nodeId, nodegraph::NodeRole::Position).toPointF();
            places.insert(
                model->path(),
                QJsonObject{{QStringLiteral("id"), static_cast<qint64>(nodeId)},
                            {QStringLiteral("position"), QJsonObject{{QStringLiteral("x"), position.x()},
                                                                     {QStringLiteral("y"), position.y()}}},
                            {QStringLiteral("internal-data"),
                             QJsonObject{{QStringLiteral("model-name"), model->name()}}}});
        }
    }
    return places;
}

}  // namespace

// The engine's current graph as serialized text. An empty array means that the save failed, which
// redoAssistantDeletion relies on when it checks the state after deleting.
QByteArray MainWindow::assistantScene() const {
    std::string text;
    if (!engine->saveGraph(text)) {
        return {};
    }
    return QByteArray::fromStdString(text);
}

// Full editor saves keyed by engine path, heavier than editorPlaces. Deletion needs these because
// its nodes must be made again from nothing on undo, long after the originals are gone.
QHash<QString, QJsonObject> MainWindow::assistantModels() const {
    QHash<QString, QJsonObject> models;
    // One read of the engine's document for all the saves.
    const nodegraph::DataFlowGraphModel::SaveBatch batch(*graphModel);
    for (NodeId nodeId : graphModel->allNodeIds()) {
        if (const NodeDataModel* model = nodeDataModelOf(nodeId)) {
            models.insert(model->path(), graphModel->saveNode(nodeId));
        }
    }
    return models;
}

// Loads document into the engine and rebuilds the editor around it, reusing the nodes that models
// describes. Unlike loadGraphFile it leaves the undo stack alone, because the undo commands
// themselves run through here. The viewport is not refreshed; callers do that.
bool MainWindow::restoreAssistantScene(const QByteArray& document,
                                       const QHash<QString, QJsonObject>& models) {
    // Parsing comes first so that an empty or malformed document is refused before the engine's
    // graph is replaced.
    const QJsonDocument parsed = QJsonDocument::fromJson(document);
    if (!parsed.isObject()) {
        return false;
    }
    // The rebuild clears the selection, so the ids are noted beforehand. They still fit afterwards
    // for nodes that were kept or loaded again from a record with the same id.
    QList<NodeId> selected;
    for (QGraphicsItem* item : scene->selectedItems()) {
        if (item->type() == nodegraph::NodeGraphicsObject::Type) {
            selected.append(static_cast<nodegraph::NodeGraphicsObject*>(item)->nodeId());
        }
    }
    if (!engine->loadGraph(document.toStdString())) {
        return false;
    }
    rebuildGraphFromEngine(parsed.object(), models, ui->graphPathComboBox->currentText());
    {
        // The panels, key marks and tools follow the selection once, below.
        const QSignalBlocker quiet(*scene);
        for (NodeId nodeId : selected) {
            // A node that did not survive the rebuild gives null here, and one in a network that
            // is not shown is invisible; neither is selected again.
            nodegraph::NodeGraphicsObject* item = scene->nodeGraphicsObject(nodeId);
            if (item != nullptr && item->isVisible()) {
                item->setSelected(true);
            }
        }
    }
    // With the scene's signals blocked above, nothing else has told these parts about the restored
    // selection, so each is updated by hand.
    showParamsPanel();
    updateKeyMarks();
    Anim::animationEditorSetNode(currentNode);
    updatePolylineTool();
    return true;
}

// The deletion's redo removes editor nodes directly instead of going through
// restoreAssistantScene, so it needs the same updates plus a viewport refresh.
void MainWindow::refreshAfterAssistant() {
    showParamsPanel();
    updateKeyMarks();
    Anim::animationEditorSetNode(currentNode);
    updatePolylineTool();
    refreshViewport();
}

// Validates the proposal, shows what would go, and on approval pushes the undo command. The return
// value is the error text. It is empty on success and also on cancel, which is reported through
// messages instead.
QString MainWindow::applyAssistantDeletion(const QJsonObject& request, const QJsonObject& proposal,
                                           QList<QString>& messages) {
    const QString invalid =
        graphassistant::validateDeletion(proposal, request.value(QStringLiteral("nodes")).toArray());
    if (!invalid.isEmpty()) {
        return invalid;
    }
    QList<QString> paths;
    for (const QJsonValue& item : proposal.value(QStringLiteral("delete")).toArray()) {
        paths.append(item.toString());
    }
    // The preview is worked out from the engine's document without deleting anything. It is also
    // what the redo compares against, so the user's approval covers exactly these nodes and
    // connections.
    const graphassistant::Deletion preview = graphassistant::previewDeletion(assistantScene(), paths);
    if (!preview.error.isEmpty()) {
        return preview.error;
    }
    // Editor nodes at or under the proposed paths are added to the previewed ones, so the list
    // also names nodes that only the editor side reports. The set drops paths found by both.
    QSet<QString> listed(preview.nodes.cbegin(), preview.nodes.cend());
    for (const QString& path : assistantModels().keys()) {
        if (isAtOrUnderAny(path, paths)) {
            listed.insert(path);
        }
    }
    // A QSet has no fixed order; sorting gives the reviewer a stable list with parents ahead of
    // their children.
    QStringList nodes(listed.cbegin(), listed.cend());
    nodes.sort(Qt::CaseSensitive);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    QPushButton* remove = buttons->addButton(tr("Delete Nodes"), QDialogButtonBox::DestructiveRole);
    // Without this the button would become the default as soon as it took focus, and Enter would
    // then delete.
    remove->setAutoDefault(false);
    const QString details =
        tr("Nodes\n%1\n\nConnections removed\n%2")
            .arg(nodes.join(QLatin1Char('\n')),
                 preview.connections.isEmpty() ? tr("None") : preview.connections.join(QLatin1Char('\n')));
    // A destructive button does not make the box emit accepted, so the click is forwarded to it.
    QObject::connect(remove, &QPushButton::clicked, buttons, &QDialogButtonBox::accepted);
    auto* label = new QLabel(tr("Delete %n node(s)? This can be undone.", nullptr, int(nodes.size())));
    if (!review(this, tr("Review Node Deletion"), label, details, buttons)) {
        messages.append(tr("Deletion canceled."));
        return {};
    }

    // Shared by both callbacks and this function: the redo fills it, the undo reads it, and the
    // command on the undo stack outlives this call.
    auto edit = std::make_shared<graphassistant::Edit>();
    const QString network = request.value(QStringLiteral("network")).toString();
    // QUndoStack::push runs the redo at once, so edit->error already holds the outcome of the
    // first deletion when push returns. The callbacks copy paths, preview and network because they
    // run again on later redos.
    scene->undoStack().push(new graphassistant::AssistantGraphCommand(
        tr("Delete Nodes with AI"),
        [this, edit, paths, preview, network] {
            return redoAssistantDeletion(*edit, paths, preview, network);
        },
        [this, edit] { return undoAssistantDeletion(*edit); }));
    if (edit->error.isEmpty()) {
        view->setFocus();
    }
    return edit->error;
}

// Runs for the first apply and for each later redo, so it checks the reviewed state again each
// time. The checks that need no deletion come first; then the engine nodes go, the result is
// compared with the review, and only after that are editor nodes removed. A failure on the engine
// side can therefore be answered by reloading the earlier document.
bool MainWindow::redoAssistantDeletion(graphassistant::Edit& edit, const QList<QString>& paths,
                                       const graphassistant::Deletion& reviewed, const QString& network) {
    const auto failed = [this, &edit](const QString& text) {
        edit.error = text;
        statusBar()->showMessage(text, applyMessageMs);
        return false;
    };
    const QByteArray before = assistantScene();
    const graphassistant::Deletion now = graphassistant::describeDeletion(before, paths, {});
    if (!now.error.isEmpty()) {
        return failed(now.error);
    }
    // The graph may differ from the one that was reviewed, for example through a node added inside
    // a proposed subnetwork. Any difference in the node list refuses the deletion.
    if (now.nodes != reviewed.nodes) {
        return failed(tr("The nodes changed. Request a new deletion proposal."));
    }
    const QHash<QString, QJsonObject> models = assistantModels();
    std::vector<int> engineIds;
    // The engine ids are gathered in full before the first deletion, so a path that is refused
    // leaves the graph untouched.
    for (const QString& path : paths) {
        const auto saved = models.constFind(path);
        const NodeDataModel* model =
            saved == models.cend()
                ? nullptr
                : nodeDataModelOf(static_cast<NodeId>(saved->value(QStringLiteral("id")).toInt(-1)));
        // Refused are paths without an editor node, subnetwork inputs, which belong to their
        // subnetwork, and nodes whose parent is not the network the request was made for.
        if (model == nullptr || dynamic_cast<const SubnetInputNode*>(model) != nullptr ||
            parentNetworkPath(path) != network) {
            return failed(tr("%1 cannot be removed from this network.").arg(path));
        }
        engineIds.push_back(model->nodeId());
    }
    // Used once engine nodes may be gone: it puts the earlier document and editor nodes back, then
    // reports the error. It holds references to locals and must not outlive this call.
    const auto reloadBefore = [this, &before, &models, &failed](const QString& text) {
        restoreAssistantScene(before, models);
        return failed(text);
    };
    for (const int node : engineIds) {
        if (zvDeleteNode(engine->getSession(), node) != ZV_RESULT_SUCCESS) {
            return reloadBefore(tr("Zorvan could not delete the proposed nodes."));
        }
    }
    const QByteArray after = assistantScene();
    if (after.isEmpty()) {
        return reloadBefore(tr("Zorvan could not save the Undo data."));
    }
    // The connections are compared only now because this description takes the document after the
    // deletion as well. A mismatch rolls everything back.
    if (graphassistant::describeDeletion(before, paths, after).connections != reviewed.connections) {
        return reloadBefore(tr("The connections changed. Request a new deletion proposal."));
    }
    // From here on the deletion stands. The undo data is replaced as a whole, so a redo after an
    // undo does not carry over records or an error from the earlier run.
    edit.deleted = graphassistant::DeletedNodes(before, after, now);
    edit.models.clear();
    edit.error.clear();
    {
        const QScopedValueRollback<bool> quiet(rebuilding, true);
        for (auto entry = models.cbegin(); entry != models.cend(); ++entry) {
            // Nodes below a deleted path go too: deleting /obj/a also takes the editor node of
            // /obj/a/b. Their saved records are kept for the undo.
            if (!isAtOrUnderAny(entry.key(), paths)) {
                continue;
            }
            edit.models.insert(entry.key(), entry.value());
            const auto nodeId = static_cast<NodeId>(entry.value().value(QStringLiteral("id")).toInt());
            if (graphModel->nodeExists(nodeId)) {
                graphModel->deleteNode(nodeId);
            }
        }
    }
    const QString box = ui->graphPathComboBox->currentText();
    QString shown = box;
    // Leaves a network that no longer exists. With /obj/a deleted and /obj/a/b shown, the path
    // steps up to /obj/a, which is still covered, and then to /obj, which is not.
    while (isAtOrUnderAny(shown, paths)) {
        shown = parentNetworkPath(shown);
    }
    if (shown != box) {
        updateGraphPathCombo(shown);
    }
    onChangedCurrentGraphPath(shown);
    refreshAfterAssistant();
    return true;
}

// Puts the deleted nodes back into the scene as it is now, rather than reloading the document from
// before the deletion. Current editor places go in first and the deleted nodes' records only fill
// the gaps, so a surviving node stays where it is now.
bool MainWindow::undoAssistantDeletion(graphassistant::Edit& edit) {
    QHash<QString, QJsonObject> models = editorPlaces(*graphModel);
    for (auto entry = edit.models.cbegin(); entry != edit.models.cend(); ++entry) {
        if (!models.contains(entry.key())) {
            models.insert(entry.key(), entry.value());
        }
    }
    const QByteArray restored = edit.deleted.restore(assistantScene());
    if (restored.isEmpty() || !restoreAssistantScene(restored, models)) {
        statusBar()->showMessage(tr("Zorvan could not restore the deleted nodes."), restoreMessageMs);
        return false;
    }
    refreshViewport();
    return true;
}

// Follows the same course as the deletion: validate, prepare, review, then push a command. An
// empty return means applied or canceled, with a cancel noted in messages.
QString MainWindow::applyAssistantSpareEdit(const QJsonObject& request, const QJsonObject& proposal,
                                            QList<QString>& messages) {
    const QString invalid = graphassistant::validateSpareEdits(
        proposal, request.value(QStringLiteral("spare_targets")).toArray());
    if (!invalid.isEmpty()) {
        return invalid;
    }
    const QByteArray document = assistantScene();
    const graphassistant::PreparedSpareEdit prepared =
        graphassistant::prepareSpareEdit(document, proposal.value(QStringLiteral("edit_spare")).toArray());
    if (!prepared.error.isEmpty()) {
        return prepared.error;
    }
    const QByteArray patched = graphassistant::patchSpareEdit(document, prepared.changes, true);
    {
        // The patched document is tried in a separate engine, so a proposal that will not load
        // never reaches the live graph. The block ends the scratch engine before the review opens.
        MainEngine scratch;
        scratch.initEngine();
        if (patched.isEmpty() ||
            zvLoadGraphString(scratch.getSession(), patched.constData(), 0) != ZV_RESULT_SUCCESS) {
            return tr("Zorvan could not validate the proposed parameter edits.");
        }
        const QString result = QString::fromStdString(scratch.callResultMessage());
        // A load with warnings returns success, so it is recognized by the start of the engine's
        // message and refused too. The check depends on that exact wording.
        if (result.startsWith(QLatin1String("Graph loaded with warnings"))) {
            return result;
        }
    }

    auto* label = new QLabel(
        tr("Review the type and values before applying. Changing a type or tuple size can affect expressions "
           "that use the parameter."));
    label->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Apply | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Apply)->setAutoDefault(false);
    // An Apply button does not make the box emit accepted, so its click is connected to that
    // signal.
    QObject::connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, buttons,
                     &QDialogButtonBox::accepted);
    if (!review(this, tr("Review Spare Parameter Edits"), label,
                prepared.summaries.join(QStringLiteral("\n\n")), buttons)) {
        messages.append(tr("Parameter edits canceled."));
        return {};
    }

    // Written by stepAssistantSpareEdit and read below, once push has run the first step. The
    // command keeps its own copies of the pointer and the changes.
    auto error = std::make_shared<QString>();
    const QList<graphassistant::SpareChange> changes = prepared.changes;
    scene->undoStack().push(new graphassistant::AssistantGraphCommand(
        tr("Edit Spare Parameters with AI"),
        [this, changes, error] { return stepAssistantSpareEdit(changes, *error, true); },
        [this, changes, error] { return stepAssistantSpareEdit(changes, *error, false); }));
    if (error->isEmpty()) {
        view->setFocus();
    }
    return *error;
}

// One step in either direction: apply true writes the new parameters, false puts the earlier ones
// back. It patches the engine's current document each time, so no whole document is stored in the
// command.
bool MainWindow::stepAssistantSpareEdit(const QList<graphassistant::SpareChange>& changes, QString& error,
                                        bool apply) {
    const QByteArray patched = graphassistant::patchSpareEdit(assistantScene(), changes, apply);
    // The editor places are collected before the reload starts, which lets the rebuild keep the
    // existing nodes with their ids and positions.
    if (!patched.isEmpty() && restoreAssistantScene(patched, editorPlaces(*graphModel))) {
        refreshViewport();
        return true;
    }
    error = tr("Zorvan could not %1 the spare parameter edits.").arg(apply ? tr("apply") : tr("undo"));
    statusBar()->showMessage(error, applyMessageMs);
    return false;
}
