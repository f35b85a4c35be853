/*
 * Saves, loads, exports and imports documents while keeping the engine, the editor graph and the
 * file in step. A file is the engine's JSON with an added ui block of node positions; on loading,
 * the engine takes the text first and the editor is then rebuilt from the same document. Unsaved
 * work shows in the undo stack, in editedOutsideUndo_ or in a difference from savedGraphState_,
 * and markSaved resets all three. Failures are reported through warn and file names come from
 * askFile, so both can work without dialogs.
 */
#include "mainwindow/document_controller.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMessageBox>
#include <QSet>
#include <QUndoStack>
#include <string>
#include <unordered_set>

#include "codegen/code_dialog.h"
#include "codegen/scene_code.h"
#include "engine/engine_interface.h"
#include "engine/graph_document.h"
#include "engine/node_data_model.h"
#include "engine/subnet_input_node.h"
#include "mainwindow/asset_file.h"
#include "mainwindow/editor_engine_sync.h"
#include "mainwindow/graph_file.h"
#include "mainwindow/ui_mainwindow.h"
#include "nodeeditor/data_flow_graph_model.h"
#include "nodeeditor/data_flow_graphics_scene.h"
#include "nodeeditor/node_graphics_object.h"

using nodegraph::NodeId;
using nodegraph::NodeRole;

namespace {

const QString graphFilter = QStringLiteral("Zorvan graph (*.zvg)");

// A saved editor record's position.
QPointF savedPosition(const QJsonObject& saved) {
    // Missing values read as 0, so a record without a position places its node at (0, 0).
    const QJsonObject position = saved.value("position").toObject();
    return {position.value("x").toDouble(), position.value("y").toDouble()};
}

// Keeps through a reload the editor nodes that the saved state would bring back as they are:
// a record under the node's path with the node's own id, and a node of the node's type at that
// path in the reloaded document (for a subnetwork input, its subnetwork). Each kept node is
// placed where its record says and bound again when the rebuild meets its path; every other
// editor node goes.
void keepRestoredNodes(nodegraph::DataFlowGraphModel& graph, const QJsonArray& nodes,
                       const QHash<QString, QJsonObject>& savedState) {
    // Maps each path of the reloaded document to its type in lower case. Without saved state no
    // node can be kept, so the map stays empty.
    QHash<QString, QString> types;
    if (!savedState.isEmpty()) {
        for (const QJsonValue& value : nodes) {
            const QJsonObject record = value.toObject();
            types.insert(record.value("path").toString(), record.value("type").toString().toLower());
        }
    }
    const auto keeps = [&](NodeId nodeId, const NodeDataModel* model) {
        // Path and id must both agree: node 7 at /obj/box1 stays only if the record for /obj/box1
        // also has the id 7. A node without a model takes the constEnd branch and is refused.
        const auto saved = model == nullptr ? savedState.constEnd() : savedState.constFind(model->path());
        if (saved == savedState.constEnd() || saved->value("id").toInt(-1) != static_cast<int>(nodeId)) {
            return false;
        }
        // An input node is judged by its parent: /obj/subnet1/2 stays if the document has
        // /obj/subnet1 with the type subnet. A path that the document lacks yields an empty type
        // and fails that test.
        return dynamic_cast<const SubnetInputNode*>(model) != nullptr
                   ? types.value(parentNetworkPath(model->path())) == QLatin1String("subnet")
                   : types.value(model->path()) == model->name().toLower();
    };
    for (NodeId nodeId : graph.allNodeIds()) {
        const auto* model = graph.modelOf<NodeDataModel>(nodeId);
        if (!keeps(nodeId, model)) {
            graph.deleteNode(nodeId);
            continue;
        }
        const QPointF position = savedPosition(savedState.value(model->path()));
        if (graph.nodeData(nodeId, NodeRole::Position).toPointF() != position) {
            graph.setNodeData(nodeId, NodeRole::Position, position);
        }
    }
}

// Removes the connections among kept editor nodes that the document does not make, before
// the document's connections are wired.
void dropConnectionsNotIn(nodegraph::DataFlowGraphModel& graph, const QJsonArray& nodes) {
    QSet<QString> wanted;
    // The line breaks keep neighbouring parts apart; without them, output 1 of box1 and output 11
    // of box would give the same text.
    const auto key = [](const QString& from, int output, const QString& to, int input) {
        return QStringLiteral("%1\n%2\n%3\n%4").arg(from).arg(output).arg(to).arg(input);
    };
    for (const QJsonValue& value : nodes) {
        const QJsonObject record = value.toObject();
        const QString path = record.value("path").toString();
        for (const QJsonValue& input : record.value("inputs").toArray()) {
            const QJsonObject link = input.toObject();
            wanted.insert(key(link.value("from").toString(), link.value("output").toInt(), path,
                              link.value("input").toInt()));
        }
    }
    for (NodeId nodeId : graph.allNodeIds()) {
        const auto* target = graph.modelOf<NodeDataModel>(nodeId);
        for (const nodegraph::ConnectionId& connection : graph.allConnectionIds(nodeId)) {
            const auto* source = graph.modelOf<NodeDataModel>(connection.outNodeId);
            // Each connection is judged once, at the node it enters. If either end has no model
            // there is no path to compare, and the connection goes.
            if (connection.inNodeId == nodeId &&
                (target == nullptr || source == nullptr ||
                 !wanted.contains(key(source->path(), static_cast<int>(connection.outPortIndex),
                                      target->path(), static_cast<int>(connection.inPortIndex))))) {
                graph.deleteConnection(connection);
            }
        }
    }
}

}  // namespace

// The window must have its final title by now: baseTitle_ is read once, and updateModifiedMark
// later writes it back, which would undo a title set in between.
DocumentController::DocumentController(IEngine& engine, EditorEngineSync& editor, Ui_MainWindow& form,
                                       QWidget& window, QObject* parent)
    : QObject(parent),
      engine_(engine),
      editor_(editor),
      form_(form),
      window_(window),
      baseTitle_(window.windowTitle()) {
    connect(&editor_.scene().undoStack(), &QUndoStack::cleanChanged, this,
            &DocumentController::updateModifiedMark);
}

void DocumentController::warn(const QString& title, const QString& text) {
    // A message box would wait for a click and hold up an unattended run, so batch mode logs the
    // text instead.
    if (batchMode_) {
        qWarning("%s: %s", qUtf8Printable(title), qUtf8Printable(text));
        return;
    }
    QMessageBox::warning(&window_, title, text, QMessageBox::Ok);
}

// An empty result means that no file was chosen, and callers then stop without a message. A set
// fileDialog_ answers in place of the system dialogs.
QString DocumentController::askFile(const FileRequest& request) {
    if (fileDialog_) {
        return fileDialog_(request);
    }
    if (request.kind == FileRequest::Save) {
        return QFileDialog::getSaveFileName(&window_, request.title, request.start, request.filter);
    }
    return QFileDialog::getOpenFileName(&window_, request.title, request.start, request.filter);
}

void DocumentController::onSaveGraph() {
    const QString fileName = askFile({FileRequest::Save, tr("Save Graph"), currentFile_, graphFilter});
    if (!fileName.isEmpty()) {
        saveGraphFile(fileName);
    }
}

// Asks for a name only if the graph has none yet, unlike onSaveGraph, which asks each time. False
// covers a cancelled dialog as well as a failed save, so confirmUnsavedChanges can hold back the
// action that would discard the graph.
bool DocumentController::saveToGraphFile() {
    const QString fileName = !currentFile_.isEmpty()
                                 ? currentFile_
                                 : askFile({FileRequest::Save, tr("Save Graph"), currentFile_, graphFilter});
    return !fileName.isEmpty() && saveGraphFile(fileName);
}

// Also part of graphState, so moving a node or choosing another camera counts as a change to the
// graph.
QJsonObject DocumentController::uiBlock() const {
    QJsonObject positions;
    const nodegraph::DataFlowGraphModel& graph = editor_.graph();
    for (NodeId nodeId : graph.allNodeIds()) {
        if (NodeDataModel* model = editor_.modelOf(nodeId)) {
            const QPointF position = graph.nodeData(nodeId, NodeRole::Position).toPointF();
            positions.insert(model->path(), QJsonArray{position.x(), position.y()});
        }
    }
    QJsonObject block{{"positions", positions}};
    // The first entry, or none at all, stores no camera; loading such a file passes an empty
    // string to graphLoaded.
    if (form_.cameraComboBox->currentIndex() > 0) {
        block.insert("camera", form_.cameraComboBox->currentData(Qt::UserRole + 1).toString());
    }
    return block;
}

bool DocumentController::saveGraphFile(const QString& chosenName) {
    QString fileName = chosenName;
    if (!fileName.endsWith(QLatin1String(".zvg"), Qt::CaseInsensitive)) {
        fileName += QLatin1String(".zvg");
    }
    // Serializing and splicing finish before the file is touched, so an engine failure leaves an
    // existing file as it was.
    std::string document;
    if (!engine_.saveGraph(document)) {
        warn(tr("Save Graph"), tr("The engine failed to serialize the graph."));
        return false;
    }
    const QByteArray text = spliceUiBlock(QByteArray::fromStdString(document), uiBlock());
    if (text.isEmpty()) {
        warn(tr("Save Graph"), tr("The engine returned an invalid graph."));
        return false;
    }
    if (!writeFileAtomically(fileName, text)) {
        warn(tr("Save Graph"), tr("Cannot write file:\n%1").arg(fileName));
        return false;
    }
    // Reached only after a successful write. A failed save keeps the former file name, current
    // directory and modified mark.
    currentFile_ = fileName;
    window_.setWindowFilePath(fileName);
    // Relative paths in the graph now resolve next to the new file, as they will after it is
    // loaded again.
    QDir::setCurrent(QFileInfo(fileName).absolutePath());
    markSaved();
    return true;
}

void DocumentController::onOpenGraph() {
    // The question is asked here and not in loadGraphFile, so anything that calls loadGraphFile
    // directly replaces the open graph without asking.
    if (!confirmUnsavedChanges(tr("Open Graph"))) {
        return;
    }
    const QString path = askFile({FileRequest::Open, tr("Open Graph"), currentFile_,
                                  graphFilter + QStringLiteral(";;") + allFilesFilter});
    if (!path.isEmpty()) {
        loadGraphFile(path);
    }
}

void DocumentController::loadGraphFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        warn(tr("Open Graph"), tr("Cannot read file:\n%1").arg(path));
        return;
    }
    const QByteArray text = file.readAll();
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(text, &error);
    // Checked before the engine sees the text, so a malformed file leaves the open graph
    // untouched.
    if (error.error != QJsonParseError::NoError || !json.isObject()) {
        warn(tr("Open Graph"), tr("Invalid graph file:\n%1").arg(error.errorString()));
        return;
    }
    // Receivers get this signal even if the engine then refuses the graph, in which case no
    // graphLoaded follows.
    Q_EMIT aboutToLoad();
    // Relative file paths inside the graph resolve next to it; a refused graph leaves the
    // open one resolving where it did.
    const QString previousDirectory = QDir::currentPath();
    QDir::setCurrent(QFileInfo(path).absolutePath());
    if (!engine_.loadGraph(text.toStdString())) {
        QDir::setCurrent(previousDirectory);
        warn(tr("Open Graph"), tr("The engine failed to load the graph:\n%1").arg(path));
        return;
    }
    // The undo steps belong to the graph that was just replaced and must not be applied to the new
    // one.
    editor_.scene().undoStack().clear();
    const QJsonObject document = json.object();
    // With no saved state, no editor node is kept and all of them are made anew.
    rebuildGraphFromEngine(document, {}, QStringLiteral("/obj"));
    Q_EMIT graphLoaded(document.value("ui").toObject().value("camera").toString());
    currentFile_ = path;
    window_.setWindowFilePath(path);
    // Comes after the rebuild and the graphLoaded signal because the state it records includes the
    // node positions and the chosen camera. Taken earlier, it would make a freshly opened graph
    // look edited.
    markSaved();
}

// Reuses the editor nodes that savedState vouches for and makes the rest. Nodes that do not fit go
// first, then stale connections, then missing models are added and connected, and last go the kept
// nodes that found no engine node.
void DocumentController::rebuildGraphFromEngine(const QJsonObject& document,
                                                const QHash<QString, QJsonObject>& savedState,
                                                const QString& networkPath) {
    QList<QString> skipped;
    nodegraph::DataFlowGraphModel& graph = editor_.graph();
    editor_.whileRebuilding([&] {
        editor_.scene().clearSelection();
        const QJsonArray nodes = document.value("nodes").toArray();
        keepRestoredNodes(graph, nodes, savedState);
        // Recorded before new models are added, so that the check at the end looks only at nodes
        // that were carried over.
        const std::unordered_set<NodeId> kept = graph.allNodeIds();
        dropConnectionsNotIn(graph, nodes);
        const QJsonObject positions = document.value("ui").toObject().value("positions").toObject();
        // The paths in the document are already the engine's, so they are passed through
        // unchanged; an import has to translate them.
        const QHash<QString, NodeId> made = editor_.addModelsForEngineNodes(
            nodes, [](const QString& path) { return path; }, positions, skipped, savedState);
        // A kept node whose engine node the reload did not make goes, as a rebuild would skip it.
        const QList<NodeId> madeIds = made.values();
        const QSet<NodeId> bound(madeIds.cbegin(), madeIds.cend());
        // If nodes 3 and 5 were kept and made holds 3 and 8, node 5 has no engine node and is
        // deleted.
        for (NodeId nodeId : kept) {
            if (!bound.contains(nodeId)) {
                graph.deleteNode(nodeId);
            }
        }
    });
    editor_.showRebuiltNetwork(networkPath);
    // Reported after the rebuild, because the message box runs its own event loop and the graph
    // must be complete by then.
    if (!skipped.isEmpty()) {
        warn(
            tr("Open Graph"),
            tr("Nodes without a matching node type in the editor were skipped:\n%1").arg(skipped.join('\n')));
    }
}

void DocumentController::onExportAsset(int node) {
    // Numeric fields commit an unfinished expression, the code editor its pending text,
    // when they lose the focus; a click on the export button leaves it where it was.
    if (QWidget* focused = QApplication::focusWidget();
        focused != nullptr && form_.paramsFrame->isAncestorOf(focused)) {
        focused->clearFocus();
    }
    const QString title = tr("Export Asset");
    std::string assetText;
    if (!engine_.saveAsset(node, assetText)) {
        warn(title, tr("The engine failed to export the asset:\n%1")
                        .arg(QString::fromStdString(engine_.callResultMessage())));
        return;
    }
    const QString subnetPath = QString::fromStdString(engine_.getNodePath(node));
    // The path /obj/subnet1 gives the name subnet1, so the position of /obj/subnet1/box1 is stored
    // under subnet1/box1, independent of where the subnetwork lives.
    const QString subnetName = subnetPath.mid(subnetPath.lastIndexOf(QLatin1Char('/')) + 1);
    QJsonObject positions;
    const nodegraph::DataFlowGraphModel& graph = editor_.graph();
    for (NodeId nodeId : graph.allNodeIds()) {
        NodeDataModel* model = editor_.modelOf(nodeId);
        const QString key =
            model != nullptr ? mapAssetPath(subnetPath, subnetName, model->path()) : QString();
        // Nodes outside the subnetwork map to an empty key and are left out.
        if (!key.isEmpty()) {
            const QPointF position = graph.nodeData(nodeId, NodeRole::Position).toPointF();
            positions.insert(key, QJsonArray{position.x(), position.y()});
        }
    }
    const QByteArray text =
        spliceUiBlock(QByteArray::fromStdString(assetText), QJsonObject{{"positions", positions}});
    // The whole text is ready before a file name is asked for, so a bad asset is reported without
    // a needless dialog.
    if (text.isEmpty()) {
        warn(title, tr("The engine returned an invalid asset."));
        return;
    }
    // Proposes the folder of the last asset, else that of the open graph, else the current
    // directory.
    const QString folder = !lastAssetFile_.isEmpty() ? QFileInfo(lastAssetFile_).absolutePath()
                           : !currentFile_.isEmpty() ? QFileInfo(currentFile_).absolutePath()
                                                     : QDir::currentPath();
    const QString chosen = askFile(
        {FileRequest::Save, title, QDir(folder).filePath(subnetName + QLatin1String(".zva")), assetFilter});
    if (chosen.isEmpty()) {
        return;
    }
    const QString fileName = withAssetEnding(chosen);
    if (!writeFileAtomically(fileName, text)) {
        warn(title, tr("Cannot write file:\n%1").arg(fileName));
        return;
    }
    // Remembered only after a successful write. An export does not save the graph, so its modified
    // state stays as it is.
    lastAssetFile_ = fileName;
}

// Adds the asset to the open graph. The engine creates the nodes first and names the new
// subnetwork; the editor nodes are then made from the file's records, with their paths translated
// to that name.
void DocumentController::onImportAsset(QPointF scenePos) {
    const QString title = tr("Import Asset");
    const QString start = !lastAssetFile_.isEmpty() ? lastAssetFile_
                          : !currentFile_.isEmpty() ? QFileInfo(currentFile_).absolutePath()
                                                    : QString();
    const QString fileName =
        askFile({FileRequest::Open, title, start, assetFilter + QStringLiteral(";;") + allFilesFilter});
    if (fileName.isEmpty()) {
        return;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        warn(title, tr("Cannot read file:\n%1").arg(fileName));
        return;
    }
    const QByteArray text = file.readAll();
    QJsonParseError error;
    const QJsonObject document = QJsonDocument::fromJson(text, &error).object();
    const QJsonArray nodes = document.value("nodes").toArray();
    // A parse error gives an empty object and so no nodes. An asset without nodes is refused as
    // well, because the first record is needed below.
    if (error.error != QJsonParseError::NoError || nodes.isEmpty()) {
        warn(title, tr("Invalid asset file:\n%1").arg(fileName));
        return;
    }
    const int subnet = engine_.loadAsset(text.toStdString());
    if (subnet < 0) {
        warn(title, tr("The engine failed to import the asset:\n%1\n\n%2")
                        .arg(fileName, QString::fromStdString(engine_.callResultMessage())));
        return;
    }
    lastAssetFile_ = fileName;
    // An import adds no undo step.
    markEdited();

    // The first record is taken as the asset's root, so a file must list the subnetwork before its
    // content. With the root subnet1 and the new path /obj/subnet3, subnet1/box1 becomes
    // /obj/subnet3/box1.
    const QString assetRoot = nodes.first().toObject().value("path").toString();
    const QString newRoot = QString::fromStdString(engine_.getNodePath(subnet));
    // Only the subnetwork itself goes to scenePos; the nodes inside it keep their saved positions.
    const QJsonObject positions = mapAssetPositions(
        document.value("ui").toObject().value("positions").toObject(), assetRoot, newRoot, scenePos);
    QList<QString> skipped;
    QHash<QString, NodeId> made;
    editor_.whileRebuilding([&] {
        made = editor_.addModelsForEngineNodes(
            nodes, [&](const QString& path) { return mapAssetPath(assetRoot, newRoot, path); }, positions,
            skipped, {});
    });
    editor_.onChangedCurrentGraphPath(editor_.shownNetwork());
    nodegraph::DataFlowGraphicsScene& scene = editor_.scene();
    scene.clearSelection();
    // If the subnetwork itself was skipped, made has no entry for newRoot and the lookup falls
    // back to InvalidNodeId. A null item leaves the selection empty.
    if (nodegraph::NodeGraphicsObject* item =
            scene.nodeGraphicsObject(made.value(newRoot, nodegraph::InvalidNodeId))) {
        item->setSelected(true);
    }
    const QString message = QString::fromStdString(engine_.callResultMessage());
    // At most one message appears: skipped nodes take precedence over the engine's text, which is
    // shown only if it mentions warnings.
    if (!skipped.isEmpty()) {
        warn(
            title,
            tr("Nodes without a matching node type in the editor were skipped:\n%1").arg(skipped.join('\n')));
    } else if (message.contains(QLatin1String("warnings"))) {
        warn(title, message);
    }
}

// Works from the engine's present graph and not from the file, so unsaved edits are included. The
// number must be a value of codegen::Language, since it is cast as it stands.
void DocumentController::generateCode(int language) {
    std::string document;
    if (!engine_.saveGraph(document)) {
        warn(tr("Generate Code"), tr("The engine failed to serialize the graph."));
        return;
    }
    // Only the last ending is removed: scene.v2.zvg gives the name scene.v2.
    const QString sceneName =
        currentFile_.isEmpty() ? QStringLiteral("ZorvanScene") : QFileInfo(currentFile_).completeBaseName();
    const auto target = static_cast<codegen::Language>(language);
    const codegen::SceneCodeResult result =
        codegen::generateSceneCode(document, target, sceneName.toUtf8().toStdString());
    if (!result.ok) {
        warn(tr("Generate Code"), QString::fromStdString(result.error));
        return;
    }
    const QString title =
        tr("%1 Code \u2014 %2").arg(QString::fromUtf8(codegen::languageName(target)), sceneName);
    // The window is the parent and owns the dialog. show() returns at once, so the code can stay
    // open beside the editor.
    auto* dialog = new codegen::CodeDialog(QString::fromStdString(result.code), target, title, &window_);
    dialog->show();
}

// The quick checks come first; only if they find nothing is the whole graph serialized and
// compared with the state at the last save or load.
bool DocumentController::hasUnsavedChanges() {
    if (!editor_.scene().undoStack().isClean() || editedOutsideUndo_) {
        return true;
    }
    // Edits made elsewhere (keys, drawn points) reach the engine without telling the window.
    const std::optional<QJsonObject> state = graphState();
    // If the engine cannot serialize the graph, it counts as unsaved, so the user is asked before
    // anything is lost.
    return !state || *state != savedGraphState_;
}

// For edits that the undo stack does not know. Undoing other steps does not clear the flag; only
// markSaved does.
void DocumentController::markEdited() {
    editedOutsideUndo_ = true;
    updateModifiedMark();
}

// The flag is cleared before setClean, whose cleanChanged signal updates the title. That signal is
// not sent when the stack was already clean, so the call at the end is needed to remove a mark
// that came from the flag alone.
void DocumentController::markSaved() {
    editedOutsideUndo_ = false;
    editor_.scene().undoStack().setClean();
    // A failed serialization stores an empty object, which later makes hasUnsavedChanges find a
    // difference.
    savedGraphState_ = graphState().value_or(QJsonObject());
    updateModifiedMark();
}

// Uses only the two quick checks, so the title can lack its star while hasUnsavedChanges, which
// also compares the graph, returns true.
void DocumentController::updateModifiedMark() {
    const bool modified = !editor_.scene().undoStack().isClean() || editedOutsideUndo_;
    window_.setWindowTitle(modified ? QStringLiteral("*") + baseTitle_ : baseTitle_);
}

std::optional<QJsonObject> DocumentController::graphState() {
    std::string document;
    if (!engine_.saveGraph(document)) {
        return std::nullopt;
    }
    QJsonObject state = QJsonDocument::fromJson(QByteArray::fromStdString(document)).object();
    // The time is left out so that moving along the timeline or playing does not count as an edit.
    state.remove(QStringLiteral("time"));
    // Replaces any ui entry from the engine with the editor's current one, so both sides of a
    // comparison are built the same way.
    state.insert(QStringLiteral("ui"), uiBlock());
    return state;
}

// True means that the caller may go on and replace or close the graph. Without changes no question
// is asked.
bool DocumentController::confirmUnsavedChanges(const QString& title) {
    if (!hasUnsavedChanges()) {
        return true;
    }
    QMessageBox box(QMessageBox::Warning, title, tr("The graph has unsaved changes."),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &window_);
    box.setInformativeText(tr("Do you want to save them?"));
    box.setDefaultButton(QMessageBox::Save);
    // Escape and closing the box both count as Cancel and reach the default branch, which keeps
    // the graph open.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Save:
            // A failed or cancelled save returns false, so the pending action stops and the edits
            // remain.
            return saveToGraphFile();
        case QMessageBox::Discard:
            return true;
        default:
            return false;
    }
}
