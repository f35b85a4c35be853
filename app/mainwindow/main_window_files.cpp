/*
 * Saves and opens graph files and builds the editor's nodes around those of the engine. Saving
 * takes the engine's document and splices in a block with node positions and the chosen camera;
 * opening loads the text into the engine first and then rebuilds the editor from the same
 * document. The rebuild keeps editor nodes that a saved record matches, drops outdated
 * connections, binds or makes a node for each document entry, and wires them last. It therefore
 * needs an engine that has already loaded the document it is given.
 * NodeDataModel::s_existing_node_id carries the engine id into newly made nodes and must be -1 at
 * other times.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSet>
#include <QSignalBlocker>
#include <QUndoStack>
#include <stdexcept>
#include <unordered_set>

#include "engine/engine_interface.h"
#include "engine/node_data_model.h"
#include "engine/node_types.h"
#include "engine/subnet_input_node.h"
#include "mainwindow/graph_file.h"
#include "mainwindow/main_window.h"
#include "mainwindow/table_model.h"
#include "mainwindow/ui_mainwindow.h"
#include "nodeeditor/data_flow_graph_model.h"
#include "nodeeditor/data_flow_graphics_scene.h"
#include "nodeeditor/node_graphics_object.h"

using nodegraph::NodeId;
using nodegraph::NodeRole;

namespace {

const QString graphFilter = QStringLiteral("Zorvan graph (*.zvg)");

// A position entry that is an array of exactly two numbers.
std::optional<QPointF> positionOf(const QJsonValue& value) {
    const QJsonArray pair = value.toArray();
    if (!value.isArray() || pair.size() != 2 || !pair[0].isDouble() || !pair[1].isDouble()) {
        return std::nullopt;
    }
    return QPointF(pair[0].toDouble(), pair[1].toDouble());
}

// An editor node that adopts the engine node engineId: restored from its saved editor record
// when there is one, else made fresh of modelName. InvalidNodeId when none results.
NodeId adoptEngineNode(nodegraph::DataFlowGraphModel& graph, int engineId, const QString& modelName,
                       const QJsonObject* saved) {
    NodeId nodeId = nodegraph::InvalidNodeId;
    // This static hands the engine id to the model created inside addNode or loadNode, since
    // neither takes it as an argument.
    NodeDataModel::s_existing_node_id = engineId;
    if (saved == nullptr) {
        nodeId = graph.addNode(modelName);
    } else {
        // A record that cannot be loaded ends as InvalidNodeId rather than an exception, so the
        // reset below still runs and the caller can skip the node.
        try {
            graph.loadNode(*saved);
            nodeId = static_cast<NodeId>(saved->value("id").toInt());
        } catch (const std::logic_error&) {
            nodeId = nodegraph::InvalidNodeId;
        }
    }
    // Must be reset on every path, or the next node the editor creates would adopt this engine
    // node as well.
    NodeDataModel::s_existing_node_id = -1;
    return nodeId != nodegraph::InvalidNodeId && graph.nodeExists(nodeId) ? nodeId : nodegraph::InvalidNodeId;
}

// A saved editor record's position.
QPointF savedPosition(const QJsonObject& saved) {
    // Missing coordinates read as 0, which places the node at the origin.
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
    // Types by path, in lower case to match the comparison below. With no saved state nothing can
    // be kept, so the map stays empty and the loop at the end removes every editor node, as when a
    // file is opened.
    QHash<QString, QString> types;
    if (!savedState.isEmpty()) {
        for (const QJsonValue& value : nodes) {
            const QJsonObject record = value.toObject();
            types.insert(record.value("path").toString(), record.value("type").toString().toLower());
        }
    }
    const auto keeps = [&](NodeId nodeId, const NodeDataModel* model) {
        const auto saved = model == nullptr ? savedState.constEnd() : savedState.constFind(model->path());
        // The id must match as well as the path. A node made anew at the same path has another id,
        // and keeping it would lose the one the record asks for.
        if (saved == savedState.constEnd() || saved->value("id").toInt(-1) != static_cast<int>(nodeId)) {
            return false;
        }
        // A subnetwork input is judged by its parent: one directly inside /obj/a stays when the
        // document has /obj/a as a subnet.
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
        // The position is written only when it differs, which spares unmoved nodes a needless
        // change.
        if (graph.nodeData(nodeId, NodeRole::Position).toPointF() != position) {
            graph.setNodeData(nodeId, NodeRole::Position, position);
        }
    }
}

// Removes the connections among kept editor nodes that the document does not make, before
// the document's connections are wired.
void dropConnectionsNotIn(nodegraph::DataFlowGraphModel& graph, const QJsonArray& nodes) {
    // Each wanted connection becomes one string. A link from output 0 of /obj/a to input 1 of
    // /obj/b gives the lines /obj/a, 0, /obj/b and 1; the line breaks keep neighboring parts from
    // running together.
    QSet<QString> wanted;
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
            // A node's list holds connections at both its ends, so each is judged only from its
            // input side. One with an end that has no engine model can't be in the document and
            // goes.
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

// When the fileDialog callback is set it answers in place of Qt's dialogs. An empty result means
// that no file was chosen, and callers treat it as a cancel.
QString MainWindow::askFile(const FileRequest& request) {
    if (fileDialog) {
        return fileDialog(request);
    }
    if (request.kind == FileRequest::Save) {
        return QFileDialog::getSaveFileName(this, request.title, request.start, request.filter);
    }
    return QFileDialog::getOpenFileName(this, request.title, request.start, request.filter);
}

// Asks for a name each time, starting from the current file, whereas saveToGraphFile asks only
// when the graph has no file yet.
void MainWindow::onSaveGraph() {
    const QString fileName = askFile({FileRequest::Save, tr("Save Graph"), currentFile, graphFilter});
    if (!fileName.isEmpty()) {
        saveGraphFile(fileName);
    }
}

// False covers both a canceled dialog and a failed save, so a caller can tell whether the graph
// really reached the disk.
bool MainWindow::saveToGraphFile() {
    const QString fileName = !currentFile.isEmpty()
                                 ? currentFile
                                 : askFile({FileRequest::Save, tr("Save Graph"), currentFile, graphFilter});
    return !fileName.isEmpty() && saveGraphFile(fileName);
}

// The editor's own part of the file: positions as [x, y] pairs by engine path, in the form
// positionOf reads back, and the chosen camera's path. The first entry of the camera box is not
// recorded, so the key is then absent.
QJsonObject MainWindow::uiBlock() const {
    QJsonObject positions;
    for (NodeId nodeId : graphModel->allNodeIds()) {
        if (NodeDataModel* model = nodeDataModelOf(nodeId)) {
            const QPointF position = graphModel->nodeData(nodeId, NodeRole::Position).toPointF();
            positions.insert(model->path(), QJsonArray{position.x(), position.y()});
        }
    }
    QJsonObject block{{"positions", positions}};
    if (ui->cameraComboBox->currentIndex() > 0) {
        block.insert("camera", ui->cameraComboBox->currentData(Qt::UserRole + 1).toString());
    }
    return block;
}

bool MainWindow::saveGraphFile(const QString& chosenName) {
    QString fileName = chosenName;
    // The suffix is added rather than exchanged: scene.txt becomes scene.txt.zvg, while scene.ZVG
    // stays as it is.
    if (!fileName.endsWith(QLatin1String(".zvg"), Qt::CaseInsensitive)) {
        fileName += QLatin1String(".zvg");
    }
    std::string document;
    if (!engine->saveGraph(document)) {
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
    // The window takes on the new file only after the write succeeded, so a failed save leaves the
    // current file, the title and the unsaved state as they were.
    currentFile = fileName;
    setWindowFilePath(fileName);
    // Relative paths in the graph resolve against the working directory, which has to follow the
    // graph when it is saved elsewhere.
    QDir::setCurrent(QFileInfo(fileName).absolutePath());
    markSaved();
    return true;
}

// Unsaved changes are settled before a file is chosen; declining there leaves the open graph
// alone.
void MainWindow::onOpenGraph() {
    if (!confirmUnsavedChanges(tr("Open Graph"))) {
        return;
    }
    const QString path = askFile({FileRequest::Open, tr("Open Graph"), currentFile,
                                  graphFilter + QStringLiteral(";;") + allFilesFilter});
    if (!path.isEmpty()) {
        loadGraphFile(path);
    }
}

// Reading and parsing come before anything is changed, so an unreadable or malformed file leaves
// the open graph as it was. The window's file and saved state are set only at the end, once engine
// and editor both hold the new graph.
void MainWindow::loadGraphFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        warn(tr("Open Graph"), tr("Cannot read file:\n%1").arg(path));
        return;
    }
    const QByteArray text = file.readAll();
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject()) {
        warn(tr("Open Graph"), tr("Invalid graph file:\n%1").arg(error.errorString()));
        return;
    }
    ui->playButton->setChecked(false);
    // Relative file paths inside the graph resolve next to it; a refused graph leaves the
    // open one resolving where it did.
    const QString previousDirectory = QDir::currentPath();
    QDir::setCurrent(QFileInfo(path).absolutePath());
    if (!engine->loadGraph(text.toStdString())) {
        QDir::setCurrent(previousDirectory);
        warn(tr("Open Graph"), tr("The engine failed to load the graph:\n%1").arg(path));
        return;
    }
    // The commands refer to nodes of the replaced graph, so they must go. This waits until the
    // engine has accepted the file, so a refused one costs no history.
    scene->undoStack().clear();
    const QJsonObject document = json.object();
    // No saved state is passed, so every editor node is made fresh and placed by the file's
    // positions.
    rebuildGraphFromEngine(document, {}, QStringLiteral("/obj"));
    // Reads back the path that uiBlock wrote; a file without one gives an empty string.
    pendingCameraPath = document.value("ui").toObject().value("camera").toString();
    updateCameraList();
    syncTimelineFromEngine();
    updateKeyMarks();
    currentFile = path;
    setWindowFilePath(path);
    markSaved();
}

// Brings the editor in line with a document the engine has just loaded, then shows networkPath.
// Records in savedState let nodes keep their id and position. Entries that get no editor node are
// collected and reported together at the end.
void MainWindow::rebuildGraphFromEngine(const QJsonObject& document,
                                        const QHash<QString, QJsonObject>& savedState,
                                        const QString& networkPath) {
    QList<QString> skipped;
    {
        const QScopedValueRollback<bool> quiet(rebuilding, true);
        scene->clearSelection();
        const QJsonArray nodes = document.value("nodes").toArray();
        keepRestoredNodes(*graphModel, nodes, savedState);
        // Taken before new nodes are added, so the sweep below looks only at nodes that were
        // carried over.
        const std::unordered_set<NodeId> kept = graphModel->allNodeIds();
        dropConnectionsNotIn(*graphModel, nodes);
        const QJsonObject positions = document.value("ui").toObject().value("positions").toObject();
        const QHash<QString, NodeId> made = addModelsForEngineNodes(
            nodes, [](const QString& path) { return path; }, positions, skipped, savedState);
        // A kept node whose engine node the reload did not make goes, as a rebuild would skip it.
        const QList<NodeId> madeIds = made.values();
        // The result also holds subnetwork inputs, which addSubnetInputNodes adds to it, so bound
        // inputs are not swept away.
        const QSet<NodeId> bound(madeIds.cbegin(), madeIds.cend());
        for (NodeId nodeId : kept) {
            if (!bound.contains(nodeId)) {
                graphModel->deleteNode(nodeId);
            }
        }
    }
    // The node shown until now may be gone or bound to another engine id, so the current node and
    // the parameter table are emptied before a network is shown.
    currentNode = -1;
    tableModel->setNode(-1);
    {
        // The shown network is set once below, not for each step of refilling the box.
        const QSignalBlocker quietBox(ui->graphPathComboBox);
        updateGraphPathCombo(networkPath);
    }
    // Called directly because the box's own signal was blocked while it was refilled.
    onChangedCurrentGraphPath(networkPath);
    if (!skipped.isEmpty()) {
        warn(
            tr("Open Graph"),
            tr("Nodes without a matching node type in the editor were skipped:\n%1").arg(skipped.join('\n')));
    }
}

// Works in two passes: first an editor node for each document record, then the connections.
// mapPath turns a document path into the engine's path, or into an empty one to skip the record.
// Returns the nodes by engine path, subnetwork inputs included; records that yield no node are
// added to skipped.
QHash<QString, NodeId> MainWindow::addModelsForEngineNodes(
    const QJsonArray& nodes, const std::function<QString(const QString&)>& mapPath,
    const QJsonObject& positions, QList<QString>& skipped, const QHash<QString, QJsonObject>& savedState) {
    // Registered names keyed in lower case, so a document type matches whatever its case, while
    // the value keeps the spelling that addNode expects.
    QHash<QString, QString> modelNames;
    for (const auto& entry : graphModel->modelRegistry()->registeredModelCreators()) {
        modelNames.insert(entry.first.toLower(), entry.first);
    }
    // The document names nodes by path and the editor binds to them by id; this map links the two
    // for the graph now loaded.
    QHash<QString, int> engineIds;
    for (int id : engine->allNodes()) {
        engineIds.insert(QString::fromStdString(engine->getNodePath(id)), id);
    }

    // The editor node a saved record names when it is still there at path, bound again to engineId.
    const auto keptNodeOf = [this](const QJsonObject* saved, const QString& path, int engineId) {
        const auto nodeId = static_cast<NodeId>(saved == nullptr ? -1 : saved->value("id").toInt(-1));
        NodeDataModel* model = saved == nullptr ? nullptr : nodeDataModelOf(nodeId);
        if (model == nullptr || model->path() != path) {
            return nodegraph::InvalidNodeId;
        }
        // A kept node still holds the engine id from before the reload, so it is bound to the new
        // one before its data is read again.
        model->rebind(engineId);
        model->refreshFromEngine();
        return nodeId;
    };
    QHash<QString, NodeId> result;
    QHash<QString, int> gridCells;
    for (const QJsonValue& value : nodes) {
        const QJsonObject record = value.toObject();
        const QString recordPath = record.value("path").toString();
        const QString type = record.value("type").toString();
        const QString path = mapPath(recordPath);
        const auto modelName = modelNames.constFind(type.toLower());
        // A record is skipped when its path maps to nothing, the engine has no node there, or the
        // editor has no model of its type.
        if (path.isEmpty() || !engineIds.contains(path) || modelName == modelNames.constEnd()) {
            skipped.append(QStringLiteral("%1 (%2)").arg(recordPath, type));
            continue;
        }
        const auto saved = savedState.constFind(path);
        const NodeId kept =
            keptNodeOf(saved == savedState.constEnd() ? nullptr : &*saved, path, engineIds.value(path));
        const NodeId nodeId = kept != nodegraph::InvalidNodeId
                                  ? kept
                                  : adoptEngineNode(*graphModel, engineIds.value(path), *modelName,
                                                    saved == savedState.constEnd() ? nullptr : &*saved);
        if (nodeId == nodegraph::InvalidNodeId) {
            skipped.append(QStringLiteral("%1 (%2)").arg(path, type));
            continue;
        }
        result.insert(path, nodeId);
        // Only nodes without a saved record need a place here; the others have theirs from the
        // record.
        if (saved == savedState.constEnd()) {
            QPointF position;
            if (const auto given = positionOf(positions.value(path))) {
                position = *given;
            } else {
                // Without a stored position, nodes fill a grid four wide, counted separately for
                // each network. The sixth node has n = 5 and lands at x = (5 % 4) * 180 = 180, y =
                // (5 / 4) * 120 = 120.
                const int n = gridCells[parentNetworkPath(path)]++;
                position = QPointF((n % 4) * 180, (n / 4) * 120);
            }
            graphModel->setNodeData(nodeId, NodeRole::Position, position);
        }
        // The inputs are added now so that the second pass finds them as sources for the nodes
        // inside. No output is made, since the document lists its own nodes.
        if (graphModel->modelOf<SubnetNode>(nodeId) != nullptr) {
            addSubnetInputNodes(nodeId, positions, &result, false, savedState);
        }
    }
    // Wiring waits until all nodes exist, because a record can name a source that comes later in
    // the list. Links with a skipped node at either end are passed over.
    for (const QJsonValue& value : nodes) {
        const QJsonObject record = value.toObject();
        const auto target = result.constFind(mapPath(record.value("path").toString()));
        if (target == result.constEnd()) {
            continue;
        }
        for (const QJsonValue& input : record.value("inputs").toArray()) {
            const QJsonObject link = input.toObject();
            const auto source = result.constFind(mapPath(link.value("from").toString()));
            if (source == result.constEnd()) {
                continue;
            }
            const nodegraph::ConnectionId connection{
                *source, static_cast<nodegraph::PortIndex>(link.value("output").toInt()), *target,
                static_cast<nodegraph::PortIndex>(link.value("input").toInt())};
            if (graphModel->connectionPossible(connection)) {
                graphModel->addConnection(connection);
            }
        }
    }
    return result;
}

// Gives a subnetwork's engine inputs their editor nodes: one kept by a rebuild is bound again,
// others are adopted. With withOutput a new subnetwork also gets an output node. When ids is
// given, the bound and adopted inputs are entered there by path.
void MainWindow::addSubnetInputNodes(unsigned node, const QJsonObject& positions, QHash<QString, NodeId>* ids,
                                     bool withOutput, const QHash<QString, QJsonObject>& savedState) {
    NodeDataModel* subnet = nodeDataModelOf(node);
    if (subnet == nullptr) {
        return;
    }
    QSet<int> bound;
    // Input nodes a rebuild kept, by path, to be bound again.
    QHash<QString, NodeId> kept;
    bool hasInnerNodes = false;
    // The trailing slash keeps siblings apart: /obj/sub/ does not match a node under /obj/sub2.
    const QString prefix = subnet->path() + QLatin1Char('/');
    for (NodeId nodeId : graphModel->allNodeIds()) {
        if (NodeDataModel* model = nodeDataModelOf(nodeId)) {
            bound.insert(model->nodeId());
            hasInnerNodes = hasInnerNodes || model->path().startsWith(prefix);
            if (dynamic_cast<SubnetInputNode*>(model) != nullptr && model->path().startsWith(prefix)) {
                kept.insert(model->path(), nodeId);
            }
        }
    }
    const QPointF origin = graphModel->nodeData(node, NodeRole::Position).toPointF();
    const QString shown = ui->graphPathComboBox->currentText();
    NodeId firstInput = nodegraph::InvalidNodeId;
    const std::vector<int> inputs = engine->subnetInputs(subnet->nodeId());
    for (size_t i = 0; i < inputs.size(); ++i) {
        const int input = inputs[i];
        if (bound.contains(input)) {
            continue;
        }
        const QString path = QString::fromStdString(engine->getNodePath(input));
        // A kept input already has its place and record, so it only needs the new engine id and
        // fresh data.
        if (const auto held = kept.constFind(path); held != kept.constEnd()) {
            nodeDataModelOf(*held)->rebind(input);
            nodeDataModelOf(*held)->refreshFromEngine();
            if (ids != nullptr) {
                ids->insert(path, *held);
            }
            continue;
        }
        const auto saved = savedState.constFind(path);
        const NodeId nodeId = adoptEngineNode(*graphModel, input, QStringLiteral("subnetinput"),
                                              saved == savedState.constEnd() ? nullptr : &*saved);
        if (nodeId == nodegraph::InvalidNodeId) {
            continue;
        }
        // Without a stored position the inputs form a row 160 above the subnetwork's own
        // coordinates, 180 apart. The offsets for i = 0 to 3 are -270, -90, 90 and 270, which
        // centers a row of four.
        if (saved == savedState.constEnd()) {
            const auto given = positionOf(positions.value(path));
            graphModel->setNodeData(
                nodeId, NodeRole::Position,
                given ? *given
                      : QPointF(origin.x() + (static_cast<double>(i) - 1.5) * 180, origin.y() - 160));
        }
        if (ids != nullptr) {
            ids->insert(path, nodeId);
        }
        // Set only when input 0 was made in this call; if it existed already, no output is created
        // below.
        if (i == 0) {
            firstInput = nodeId;
        }
        // The scene shows one network at a time, so a new node is visible only when its parent is
        // the network on display.
        if (auto* item = scene->nodeGraphicsObject(nodeId)) {
            item->changeVisible(parentNetworkPath(path) == shown);
        }
    }
    // A new subnetwork gets an output node wired from its first input, when the
    // engine makes one there; a subnetwork that already holds editor nodes is left as it is.
    if (!withOutput || firstInput == nodegraph::InvalidNodeId || hasInnerNodes ||
        !creatableTypes.insideGeo.contains(QStringLiteral("output"))) {
        return;
    }
    // The output has to be created inside the subnetwork, so the engine's current network is
    // switched for the addNode call. It is put back before the result is checked, so a failed
    // creation does not leave the engine in the wrong network.
    const int previous = engine->currentNetwork();
    engine->setCurrentNetwork(subnet->nodeId());
    const NodeId output = graphModel->addNode(QStringLiteral("output"));
    engine->setCurrentNetwork(previous);
    if (output == nodegraph::InvalidNodeId) {
        return;
    }
    // Placed 160 below the origin, opposite the row of inputs.
    graphModel->setNodeData(output, NodeRole::Position, QPointF(origin.x(), origin.y() + 160));
    if (auto* item = scene->nodeGraphicsObject(output)) {
        item->changeVisible(subnet->path() == shown);
    }
    const nodegraph::ConnectionId connection{firstInput, 0, output, 0};
    if (graphModel->connectionPossible(connection)) {
        graphModel->addConnection(connection);
    }
}
