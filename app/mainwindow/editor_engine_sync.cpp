/*
 * Keeps the node editor and the engine's network in step: edits made in the scene are passed on to
 * the engine, and nodes the engine already holds are given editor nodes. Two flags steer this.
 * While rebuilding_ is set, the handlers for created and deleted nodes and connections return
 * before they reach the engine. While editorChanging_ is set, refresh, selection and spreadsheet
 * work is only noted, and finishEditorChanges delivers it once. Engine ids can change in a
 * rebuild, so nodes are matched by path. connectEditor has to run first, since it sets the graph,
 * scene and panel pointers the handlers use.
 */
#include "mainwindow/editor_engine_sync.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "engine/engine_interface.h"
#include "engine/graph_document.h"
#include "engine/node_data_model.h"
#include "engine/node_types.h"
#include "engine/subnet_input_node.h"
#include "mainwindow/ui_mainwindow.h"
#include "nodeeditor/data_flow_graph_model.h"
#include "nodeeditor/data_flow_graphics_scene.h"
#include "nodeeditor/graphics_view.h"
#include "nodeeditor/node_graphics_object.h"
#include "params/parameter_panel.h"

using nodegraph::NodeGraphicsObject;
using nodegraph::NodeId;
using nodegraph::NodeRole;

namespace {

// A position entry that is an array of exactly two numbers.
std::optional<QPointF> positionOf(const QJsonValue& value) {
    // toArray turns a value of another kind into an empty array, so a missing entry, [1, 2, 3] and
    // ["1", 2] all end as no position, and the caller falls back to its own placement.
    const QJsonArray pair = value.toArray();
    if (!value.isArray() || pair.size() != 2 || !pair[0].isDouble() || !pair[1].isDouble()) {
        return std::nullopt;
    }
    return QPointF(pair[0].toDouble(), pair[1].toDouble());
}

}  // namespace

EditorEngineSync::EditorEngineSync(IEngine& engine, Ui_MainWindow& form, QObject* parent)
    : QObject(parent), engine_(engine), form_(form) {}

// Only addresses are kept, so the graph, scene, view, panels and type lists must live as long as
// this object uses them. Call it once: a second call with the same objects would connect every
// signal again, and each edit would be handled twice.
void EditorEngineSync::connectEditor(nodegraph::DataFlowGraphModel& graph,
                                     nodegraph::DataFlowGraphicsScene& scene, nodegraph::GraphicsView& view,
                                     ParamsArea& params, const CreatableTypes& types) {
    graph_ = &graph;
    scene_ = &scene;
    view_ = &view;
    params_ = &params;
    types_ = &types;
    models_.engine = &engine_;
    models_.graph = &graph;
    models_.quietly = [this](const std::function<void()>& change) {
        // whileRebuilding puts the old flag back before the check below, so the check passes only
        // for the outermost change. A change nested in a rebuild leaves the visibility pass to
        // that rebuild.
        whileRebuilding(change);
        // Nodes that return inside a network show only while that network is shown.
        if (!rebuilding_) {
            onChangedCurrentGraphPath(shownNetwork());
        }
    };
    // The engine gave its nodes new ids and newId maps an old id to the new one. nodesRenumbered
    // goes out before shownNodeChanged, so listeners can translate the ids they hold before they
    // are told a new one. The -1 for no shown node is kept and not mapped.
    models_.rebound = [this](const std::function<int(int)>& newId) {
        currentNode_ = currentNode_ >= 0 ? newId(currentNode_) : -1;
        Q_EMIT nodesRenumbered(newId);
        Q_EMIT shownNodeChanged(currentNode_);
        Q_EMIT selectionShown();
    };

    connect(&scene, &QGraphicsScene::selectionChanged, this, &EditorEngineSync::onSelectionChanged);
    connect(&scene, &nodegraph::BasicGraphicsScene::nodeDoubleClicked, this,
            &EditorEngineSync::onNodeDoubleClicked);
    connect(&scene, &nodegraph::BasicGraphicsScene::nodeDisplayFlagClicked, this,
            &EditorEngineSync::onNodeDisplayFlagClicked);
    connect(&graph, &nodegraph::DataFlowGraphModel::nodeWillBeDeleted, this,
            &EditorEngineSync::onNodeWillBeDeleted);
    // Pairs with finishEditorChanges, which releases the cooks held here. The flag is not a
    // counter: the first changesFinished ends the batch.
    connect(&graph, &nodegraph::DataFlowGraphModel::changesStarted, this, [this] {
        editorChanging_ = true;
        engine_.holdCooks();
    });
    connect(&graph, &nodegraph::DataFlowGraphModel::changesFinished, this,
            &EditorEngineSync::finishEditorChanges);
    connect(&graph, &nodegraph::AbstractGraphModel::nodeCreated, this, &EditorEngineSync::onNodeCreated);
    connect(&graph, &nodegraph::AbstractGraphModel::connectionCreated, this,
            &EditorEngineSync::onConnectionWasCreate);
    connect(&graph, &nodegraph::AbstractGraphModel::connectionDeleted, this,
            &EditorEngineSync::onConnectionDeleted);
    // The box drives the switch of network: a change of its text, by the user or by code, ends in
    // onChangedCurrentGraphPath unless the box's signals are blocked.
    connect(form_.graphPathComboBox, &QComboBox::currentTextChanged, this,
            &EditorEngineSync::onChangedCurrentGraphPath);
    connect(form_.graphUpBtn, &QToolButton::clicked, this, [this] {
        // The box lists the networks from the outermost to the shown one, so the entry before the
        // current one is its parent. Index 0 has no parent to go to.
        const int index = form_.graphPathComboBox->currentIndex();
        if (index > 0) {
            form_.graphPathComboBox->setCurrentIndex(index - 1);
        }
    });
}

NodeDataModel* EditorEngineSync::modelOf(NodeId nodeId) const {
    return graph_->modelOf<NodeDataModel>(nodeId);
}

// The box text is the only record of the shown network, so refilling the box or renaming its
// entries changes this answer at once.
QString EditorEngineSync::shownNetwork() const {
    return form_.graphPathComboBox->currentText();
}

void EditorEngineSync::whileRebuilding(const std::function<void()>& change) {
    // Remembering the earlier value lets calls nest: an inner call puts back true, and the
    // handlers stay quiet until the outermost call returns.
    const bool wasRebuilding = std::exchange(rebuilding_, true);
    change();
    rebuilding_ = wasRebuilding;
    // A rebuild replaces nodes wholesale (a load, an undo or redo of the assistant): the editor
    // is drawn anew as a whole, so that nothing of the nodes it removed stays on the screen.
    if (!wasRebuilding && view_ != nullptr) {
        view_->viewport()->update();
    }
}

// Inside a batch any number of requests end in one batchFinished, sent by finishEditorChanges.
// Outside a batch each request goes out at once as viewsOutdated.
void EditorEngineSync::requestRefresh() {
    if (editorChanging_) {
        refreshPending_ = true;
        return;
    }
    Q_EMIT viewsOutdated();
}

void EditorEngineSync::onNodeCreated(NodeId nodeId) {
    // Noted before the rebuilding_ check, so that batchFinished also names the nodes a rebuild
    // made during the batch.
    if (editorChanging_) {
        batchNodes_.insert(nodeId);
    }
    if (rebuilding_) {
        return;
    }
    if (graph_->modelOf<SubnetNode>(nodeId) != nullptr) {
        // The input nodes are placed around the subnetwork's position, which the code that added
        // the node may set only after this signal. Waiting for the event loop lets that code
        // finish. The node may be deleted in the meantime, so its model is looked up again.
        QTimer::singleShot(0, this, [this, nodeId] {
            if (graph_->modelOf<SubnetNode>(nodeId) != nullptr) {
                addSubnetInputNodes(nodeId, {}, nullptr, true, {});
            }
        });
    }
    requestRefresh();
}

void EditorEngineSync::onSelectionChanged() {
    if (editorChanging_) {
        selectionPending_ = true;
        return;
    }
    showSelectedPanels(false);
    Q_EMIT selectionShown();
}

void EditorEngineSync::showParamsPanel() {
    showSelectedPanels(true);
}

void EditorEngineSync::setShownNode(int node) {
    currentNode_ = node;
    Q_EMIT shownNodeChanged(node);
}

void EditorEngineSync::showSelectedPanels(bool rebuild) {
    const QList<QGraphicsItem*> selected = scene_->selectedItems();
    std::vector<ParamsArea::Entry> entries;
    for (QGraphicsItem* item : selected) {
        // The scene's selection can also hold items that are not nodes, and the cast below is
        // valid only for node items.
        if (item->type() != NodeGraphicsObject::Type) {
            continue;
        }
        const NodeId nodeId = static_cast<NodeGraphicsObject*>(item)->nodeId();
        if (NodeDataModel* model = modelOf(nodeId)) {
            entries.push_back({nodeId, model->nodeId()});
        }
    }
    if (rebuild) {
        params_->rebuildEntries(entries);
    } else {
        params_->showEntries(entries);
    }
    // An empty selection clears the shown node. A selection without any nodes sends the panels an
    // empty list but leaves the shown node as it was.
    if (selected.isEmpty()) {
        setShownNode(-1);
        return;
    }
    // The spreadsheet shows the node of the last panel, the one that joined last, with the
    // primitives the viewport would draw of it: a node cooked only upstream of the display
    // node keeps the options of its own last cook.
    if (!entries.empty()) {
        // The order comes from the panels area and not from the local list, because Qt's
        // selectedItems returns items in no particular order.
        const int node = params_->entries().back().engineId;
        engine_.cookNode(node);
        setShownNode(node);
    }
}

QWidget* EditorEngineSync::buildParamsPanel(const ParamsArea::Entry& entry, QWidget* parent) {
    const auto changed = [this](int node) {
        // The cook comes first, so that those who answer the signals read the new result. The
        // spreadsheet signal is sent directly and not through updateSpreadsheet, so a parameter
        // change reaches it even during a batch.
        engine_.cookNode(node);
        Q_EMIT spreadsheetOutdated();
        requestRefresh();
        Q_EMIT parameterChanged(node);
    };
    const auto renamed = [this](int node) {
        onNodeRenamed(node);
        Q_EMIT edited();
    };
    // Stays empty unless the node is a subnetwork, so other panels get no way to ask for an asset
    // export.
    std::function<void(int)> exportAsset;
    if (graph_->modelOf<SubnetNode>(entry.editorId) != nullptr) {
        exportAsset = [this](int node) {
            Q_EMIT exportAssetRequested(node);
        };
    }
    return createParameterPanel(engine_.getSession(), entry.engineId, parent, changed, renamed, exportAsset);
}

void EditorEngineSync::finishEditorChanges() {
    // The flag has to fall first: with it still set, onSelectionChanged below would only note
    // itself as pending again and the panels would stay behind. The cooks are released before the
    // signals, so that no view is told to update while they are still held.
    editorChanging_ = false;
    engine_.releaseCooks();
    if (std::exchange(spreadsheetPending_, false)) {
        Q_EMIT spreadsheetOutdated();
    }
    if (std::exchange(selectionPending_, false)) {
        onSelectionChanged();
    }
    // One signal stands for the whole batch: deleting three nodes together gives a single
    // batchFinished with the networks they were in. The sets are cleared even when no refresh was
    // due, or the next batch would report these nodes as its own.
    if (std::exchange(refreshPending_, false)) {
        Q_EMIT batchFinished(batchNodes_, batchNetworks_);
    }
    batchNodes_.clear();
    batchNetworks_.clear();
}

void EditorEngineSync::updateSpreadsheet() {
    if (editorChanging_) {
        spreadsheetPending_ = true;
        return;
    }
    Q_EMIT spreadsheetOutdated();
}

void EditorEngineSync::onNodeDoubleClicked(NodeId const nodeId) {
    NodeDataModel* model = modelOf(nodeId);
    if (model == nullptr || !engine_.isNodeSubnet(model->nodeId())) {
        return;
    }
    // Filling the box already switches the view through its text signal, which looks the network
    // up by path. The engine's current network is then set again by the node's id.
    updateGraphPathCombo(model->path());
    engine_.setCurrentNetwork(model->nodeId());
    requestRefresh();
}

// Shows the nodes directly inside newPath and hides all others: for "/a/b" the node "/a/b/c" is
// visible, while "/a/b" itself and "/a/b/c/d" are not. When no editor node has this path, id stays
// -1 and the engine is given -1 as its current network.
void EditorEngineSync::onChangedCurrentGraphPath(const QString& newPath) {
    int id = -1;
    scene_->forEachNode([&](QGraphicsItem* item) {
        if (item->type() != NodeGraphicsObject::Type) {
            return;
        }
        auto* node = static_cast<NodeGraphicsObject*>(item);
        NodeDataModel* model = modelOf(node->nodeId());
        if (model == nullptr) {
            return;
        }
        if (model->path() == newPath) {
            id = model->nodeId();
        }
        node->changeVisible(parentNetworkPath(model->path()) == newPath);
    });
    engine_.setCurrentNetwork(id);
    form_.graphUpBtn->setEnabled(form_.graphPathComboBox->currentIndex() > 0);
    requestRefresh();
}

// Lists the path and every network above it: "/a/b/c" gives "/a", "/a/b" and "/a/b/c", with the
// last one chosen. An empty path leaves the box as it is. Unless the box's signals are blocked,
// steps on the way reach onChangedCurrentGraphPath too, such as "/a" before "/a/b/c".
void EditorEngineSync::updateGraphPathCombo(const QString& path) {
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        return;
    }
    QComboBox* combo = form_.graphPathComboBox;
    combo->clear();
    QString prefix;
    for (const QString& part : parts) {
        prefix += QLatin1Char('/') + part;
        combo->addItem(prefix);
    }
    combo->setCurrentIndex(combo->count() - 1);
}

void EditorEngineSync::showRebuiltNetwork(const QString& networkPath) {
    setShownNode(-1);
    {
        // The shown network is set once below, not for each step of refilling the box.
        const QSignalBlocker quietBox(form_.graphPathComboBox);
        updateGraphPathCombo(networkPath);
    }
    // The blocked box told nobody, so the switch is made by hand. It is needed even when the path
    // is the same as before, since the nodes under it may be new and have no visibility set yet.
    onChangedCurrentGraphPath(networkPath);
}

void EditorEngineSync::showNetwork(const QString& networkPath) {
    if (networkPath != shownNetwork()) {
        updateGraphPathCombo(networkPath);
    }
    // A box that already shows this path sends no signal, yet the visibility of the nodes and the
    // engine's network still have to be set. After a refill this repeats the last step with the
    // same outcome.
    onChangedCurrentGraphPath(networkPath);
}

// Runs before the node goes, while its model can still tell the path and engine id.
void EditorEngineSync::onNodeWillBeDeleted(NodeId const nodeId) {
    NodeDataModel* model = modelOf(nodeId);
    // A model whose engine node was refused has no path and nothing inside it.
    if (rebuilding_ || model == nullptr || model->nodeId() < 0 || model->path().isEmpty()) {
        return;
    }
    // Stands before the cascade check, so that the networks of the inner nodes are reported as
    // well as that of the outermost one.
    if (editorChanging_) {
        batchNetworks_.insert(parentNetworkPath(model->path()));
    }
    // The outermost deletion removes every editor node below the node, at any depth; the
    // deletions it makes of them find nothing left to do.
    if (cascadingDelete_) {
        return;
    }
    // The closing slash keeps siblings apart: deleting "/a/geo1" takes "/a/geo1/add1" but not
    // "/a/geo10". The nodes are gathered before anything is deleted, because the deletions change
    // the list being walked.
    const QString prefix = model->path() + QLatin1Char('/');
    std::vector<NodeId> children;
    for (NodeId other : graph_->allNodeIds()) {
        NodeDataModel* inner = other == nodeId ? nullptr : modelOf(other);
        if (inner != nullptr && inner->path().startsWith(prefix)) {
            children.push_back(other);
        }
    }
    // The engine is told once, for the outermost node. The deletions below come back into this
    // method and stop at cascadingDelete_ without a call of their own.
    engine_.deleteNode(model->nodeId());
    cascadingDelete_ = true;
    for (NodeId child : children) {
        if (modelOf(child) != nullptr) {
            graph_->deleteNode(child);
        }
    }
    cascadingDelete_ = false;
    requestRefresh();
}

void EditorEngineSync::onNodeDisplayFlagClicked(NodeId const nodeId) {
    if (NodeDataModel* model = modelOf(nodeId)) {
        engine_.setNodeDisplay(model->nodeId());
        requestRefresh();
        Q_EMIT edited();
    }
}

void EditorEngineSync::onConnectionWasCreate(nodegraph::ConnectionId const conID) {
    // During a rebuild the connection is drawn from the engine's own state, so it is not sent
    // back.
    if (rebuilding_) {
        return;
    }
    NodeDataModel* output = modelOf(conID.outNodeId);
    NodeDataModel* input = modelOf(conID.inNodeId);
    if (output == nullptr || input == nullptr) {
        return;
    }
    engine_.connect(output->nodeId(), conID.outPortIndex, input->nodeId(), conID.inPortIndex);
    updateSpreadsheet();
    requestRefresh();
}

void EditorEngineSync::onConnectionDeleted(nodegraph::ConnectionId const conID) {
    NodeDataModel* input = modelOf(conID.inNodeId);
    if (rebuilding_ || input == nullptr) {
        return;
    }
    // The engine finds a connection by its input node and port alone, so the output end is not
    // looked up. When the engine answers that nothing was disconnected, no view is refreshed.
    if (engine_.disconnect(input->nodeId(), conID.inPortIndex)) {
        updateSpreadsheet();
        requestRefresh();
    }
}

// Only node items count: one AddNode selected together with two connections still gives its engine
// id. No node, several nodes or a node of another kind gives -1.
int EditorEngineSync::selectedAddNode() const {
    int count = 0;
    NodeId last = nodegraph::InvalidNodeId;
    for (QGraphicsItem* item : scene_->selectedItems()) {
        if (item->type() == NodeGraphicsObject::Type) {
            ++count;
            last = static_cast<NodeGraphicsObject*>(item)->nodeId();
        }
    }
    if (count != 1) {
        return -1;
    }
    AddNode* model = graph_->modelOf<AddNode>(last);
    return model != nullptr ? model->nodeId() : -1;
}

// Every editor node reads its path again, since nodes inside the renamed one carry its name in
// theirs. The old path has to be taken before updatePath replaces it, because the box entries are
// found by it.
void EditorEngineSync::onNodeRenamed(int node) {
    QString oldPath;
    QString newPath;
    for (NodeId nodeId : graph_->allNodeIds()) {
        NodeDataModel* model = modelOf(nodeId);
        if (model == nullptr) {
            continue;
        }
        NodeGraphicsObject* item = scene_->nodeGraphicsObject(nodeId);
        if (item != nullptr) {
            // Announced while the old name still stands, as Qt wants to hear of a geometry change
            // before the bounds change. The update() below then redraws the item.
            item->setGeometryChanged();
        }
        if (model->nodeId() == node) {
            oldPath = model->path();
        }
        model->updatePath();
        if (model->nodeId() == node) {
            newPath = model->path();
        }
        if (item != nullptr) {
            item->update();
        }
    }
    if (oldPath.isEmpty() || oldPath == newPath) {
        return;
    }
    QComboBox* combo = form_.graphPathComboBox;
    // The shown network stays the same under a new name, so the changed text must not start a
    // switch of network.
    const bool wasBlocked = combo->blockSignals(true);
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        // With "/a/geo1" renamed to "/a/box", the entry "/a/geo1/sub" becomes "/a/box/sub", and
        // "/a/geo10" is left alone because of the slash.
        if (text == oldPath || text.startsWith(oldPath + QLatin1Char('/'))) {
            combo->setItemText(i, newPath + text.mid(oldPath.size()));
        }
    }
    // Sent after the entries are renamed, so that shownNetwork already gives the new path, and
    // before the box is unblocked, so that a listener touching the box starts no switch. The
    // earlier blocked state is put back, since a caller may have blocked the box itself.
    Q_EMIT nodesRenamed();
    combo->blockSignals(wasBlocked);
}

bool EditorEngineSync::selectNodeByPath(const QString& path) {
    NodeId found = nodegraph::InvalidNodeId;
    for (NodeId nodeId : graph_->allNodeIds()) {
        NodeDataModel* model = modelOf(nodeId);
        if (model != nullptr && model->path() == path) {
            found = nodeId;
            break;
        }
    }
    if (found == nodegraph::InvalidNodeId) {
        return false;
    }
    const QString network = parentNetworkPath(path);
    // Qt does not select an invisible item, so the node's network must be shown before
    // setSelected.
    if (shownNetwork() != network) {
        updateGraphPathCombo(network);
        onChangedCurrentGraphPath(network);
    }
    scene_->clearSelection();
    NodeGraphicsObject* item = scene_->nodeGraphicsObject(found);
    // A false from here differs from the one above: the network has been switched and the
    // selection cleared by now.
    if (item == nullptr) {
        return false;
    }
    item->setSelected(true);
    view_->centerOn(item);
    return true;
}

void EditorEngineSync::frameCurrentNetwork() {
    const QString network = shownNetwork();
    QRectF bounds;
    for (NodeId nodeId : graph_->allNodeIds()) {
        NodeDataModel* model = modelOf(nodeId);
        NodeGraphicsObject* item = scene_->nodeGraphicsObject(nodeId);
        if (model != nullptr && item != nullptr && parentNetworkPath(model->path()) == network) {
            bounds = bounds.united(item->sceneBoundingRect());
        }
    }
    // The bounds stay empty when the network shows no nodes, and there is nothing to fit.
    if (bounds.width() <= 0 || bounds.height() <= 0) {
        return;
    }
    view_->fitInView(bounds.adjusted(-30, -30, 30, 30), Qt::KeepAspectRatio);
    // fitInView enlarges a small network to fill the view, which is taken back here to natural
    // size: a scale of 2.5 is multiplied by 0.4 and ends at 1. A large network keeps its reduced
    // scale. The horizontal factor serves for both directions because the aspect ratio is kept.
    const double scale = view_->transform().m11();
    if (scale > 1.0) {
        view_->scale(1.0 / scale, 1.0 / scale);
    }
}

// Works in passes: index the model names and engine nodes, place an editor node for each record,
// add nodes the engine renamed, and draw the links last, when both ends can be looked up. The
// engine must already hold the nodes. The result maps engine paths to editor nodes; skipped
// collects refused records as "path (type)".
QHash<QString, NodeId> EditorEngineSync::addModelsForEngineNodes(
    const QJsonArray& nodes, const std::function<QString(const QString&)>& mapPath,
    const QJsonObject& positions, QList<QString>& skipped, const QHash<QString, QJsonObject>& savedState) {
    // Keyed by lower case, so a record's type finds its model whatever its capitals, while the
    // registered spelling is what gets passed on.
    QHash<QString, QString> modelNames;
    for (const auto& entry : graph_->modelRegistry()->registeredModelCreators()) {
        modelNames.insert(entry.first.toLower(), entry.first);
    }
    QHash<QString, int> engineIds;
    for (int id : engine_.allNodes()) {
        engineIds.insert(QString::fromStdString(engine_.getNodePath(id)), id);
    }

    // The editor node a saved record names when it is still there at path, bound again to engineId.
    const auto keptNodeOf = [this](const QJsonObject* saved, const QString& path, int engineId) {
        const auto nodeId = static_cast<NodeId>(saved == nullptr ? -1 : saved->value("id").toInt(-1));
        NodeDataModel* model = saved == nullptr ? nullptr : modelOf(nodeId);
        // The saved id alone does not prove that this is the same node, so the path has to agree
        // too.
        if (model == nullptr || model->path() != path) {
            return nodegraph::InvalidNodeId;
        }
        model->rebind(engineId);
        model->refreshFromEngine();
        return nodeId;
    };
    QHash<QString, NodeId> result;
    QHash<QString, int> gridCells;
    // An editor node bound to the engine node at path, placed where positions or the saved record
    // say, else in the next grid cell of its network.
    const auto place = [&](const QString& path, const QString& modelName) {
        const auto saved = savedState.constFind(path);
        const QJsonObject* savedRecord = saved == savedState.constEnd() ? nullptr : &*saved;
        // value() gives 0 for an unknown path, so place may be called only with paths that
        // engineIds contains. Both callers check this first.
        const NodeId kept = keptNodeOf(savedRecord, path, engineIds.value(path));
        const NodeId nodeId = kept != nodegraph::InvalidNodeId
                                  ? kept
                                  : models_.adopt(engineIds.value(path), modelName, savedRecord);
        if (nodeId == nodegraph::InvalidNodeId) {
            return nodeId;
        }
        result.insert(path, nodeId);
        // With a saved record no position is set here: a kept node still has its own, and adopt
        // was given the record.
        if (savedRecord == nullptr) {
            QPointF position;
            if (const auto given = positionOf(positions.value(path))) {
                position = *given;
            } else {
                // Rows of four, counted separately for each network: the sixth node without a
                // position has n = 5 and lands at column 1, row 1, which is (180, 120).
                const int n = gridCells[parentNetworkPath(path)]++;
                position = QPointF((n % 4) * 180, (n / 4) * 120);
            }
            graph_->setNodeData(nodeId, NodeRole::Position, position);
        }
        // The input nodes are entered in result along with their subnetwork, so that links
        // starting from them find their source in the last pass.
        if (graph_->modelOf<SubnetNode>(nodeId) != nullptr) {
            addSubnetInputNodes(nodeId, positions, &result, false, savedState);
        }
        return nodeId;
    };
    // A record that repeats a path made earlier: the engine gave its node a name of its own and
    // put the records inside it that follow into that node. The engine's records, not the
    // document's, then tell what the networks holding such records hold.
    QSet<QString> repeated;
    QSet<QString> renamedIn;
    QSet<QString> listed;
    const auto insideRepeated = [&](const QString& path) {
        return std::any_of(repeated.cbegin(), repeated.cend(),
                           [&](const QString& repeat) { return path.startsWith(repeat + QLatin1Char('/')); });
    };
    for (const QJsonValue& value : nodes) {
        const QJsonObject record = value.toObject();
        const QString recordPath = record.value("path").toString();
        const QString type = record.value("type").toString();
        const QString path = mapPath(recordPath);
        const auto modelName = modelNames.constFind(type.toLower());
        // Say a second "/a/geo1" became "/a/geo2" in the engine. A record "/a/geo1/box1" that has
        // no engine node at that path then belongs to the renamed node. It is not reported as
        // skipped, because the engine's own records bring it in later as "/a/geo2/box1".
        if (!path.isEmpty() && !engineIds.contains(path) && insideRepeated(path)) {
            continue;
        }
        // A record is refused when mapPath gives it no path, when the engine has no node there, or
        // when the editor has no model of its type. Listing its path keeps the later pass from
        // reporting it twice.
        if (path.isEmpty() || !engineIds.contains(path) || modelName == modelNames.constEnd()) {
            skipped.append(QStringLiteral("%1 (%2)").arg(recordPath, type));
            listed.insert(path);
            continue;
        }
        if (result.contains(path)) {
            repeated.insert(path);
            renamedIn.insert(parentNetworkPath(path));
            continue;
        }
        if (place(path, *modelName) == nodegraph::InvalidNodeId) {
            skipped.append(QStringLiteral("%1 (%2)").arg(path, type));
            listed.insert(path);
        }
    }
    QJsonArray links = nodes;
    std::function<QString(const QString&)> linkPath = mapPath;
    if (!renamedIn.isEmpty()) {
        std::string text;
        // If the engine cannot write its graph, links is empty: no renamed nodes are added and no
        // connections are drawn.
        links =
            engine_.saveGraph(text)
                ? QJsonDocument::fromJson(QByteArray::fromStdString(text)).object().value("nodes").toArray()
                : QJsonArray();
        // The engine's records already carry the engine's paths, so mapping them again would miss
        // the nodes.
        linkPath = [](const QString& path) {
            return path;
        };
        QSet<int> bound;
        for (NodeId nodeId : graph_->allNodeIds()) {
            if (NodeDataModel* model = modelOf(nodeId)) {
                bound.insert(model->nodeId());
            }
        }
        const auto renamed = [&](const QString& path) {
            return std::any_of(renamedIn.cbegin(), renamedIn.cend(), [&](const QString& network) {
                return path.startsWith(network + QLatin1Char('/'));
            });
        };
        // The engine lists a network before the nodes inside it.
        for (const QJsonValue& value : links) {
            const QJsonObject record = value.toObject();
            const QString path = record.value("path").toString();
            const QString type = record.value("type").toString();
            // Adds only nodes below a network that held a repeated record, and only those that no
            // editor node is bound to and the first pass did not refuse. bound was filled before
            // this loop, so nodes placed during it are caught by result.
            if (!renamed(path) || !engineIds.contains(path) || bound.contains(engineIds.value(path)) ||
                result.contains(path) || listed.contains(path)) {
                continue;
            }
            const auto modelName = modelNames.constFind(type.toLower());
            if (modelName == modelNames.constEnd() || place(path, *modelName) == nodegraph::InvalidNodeId) {
                skipped.append(QStringLiteral("%1 (%2)").arg(path, type));
            }
        }
    }
    for (const QJsonValue& value : links) {
        const QJsonObject record = value.toObject();
        // A link with an end that has no editor node is dropped without a report; the missing node
        // itself is what skipped tells about.
        const auto target = result.constFind(linkPath(record.value("path").toString()));
        if (target == result.constEnd()) {
            continue;
        }
        for (const QJsonValue& input : record.value("inputs").toArray()) {
            const QJsonObject link = input.toObject();
            const auto source = result.constFind(linkPath(link.value("from").toString()));
            if (source == result.constEnd()) {
                continue;
            }
            // A link from "/a/c" with output 0 and input 1, in the record of "/a/b", joins the
            // first output of c to the second input of b. A missing number reads as 0, the first
            // port.
            const nodegraph::ConnectionId connection{
                *source, static_cast<nodegraph::PortIndex>(link.value("output").toInt()), *target,
                static_cast<nodegraph::PortIndex>(link.value("input").toInt())};
            if (graph_->connectionPossible(connection)) {
                graph_->addConnection(connection);
            }
        }
    }
    return result;
}

// Gives the subnetwork's engine input nodes their editor nodes: one already bound is passed over,
// one kept at the same path is bound again, and the rest are adopted. onNodeCreated asks for the
// output node as well; a rebuild does not, since there the records bring the inner nodes. ids may
// be null.
void EditorEngineSync::addSubnetInputNodes(NodeId node, const QJsonObject& positions,
                                           QHash<QString, NodeId>* ids, bool withOutput,
                                           const QHash<QString, QJsonObject>& savedState) {
    NodeDataModel* subnet = modelOf(node);
    if (subnet == nullptr) {
        return;
    }
    QSet<int> bound;
    // Input nodes a rebuild kept, by path, to be bound again.
    QHash<QString, NodeId> kept;
    bool hasInnerNodes = false;
    const QString prefix = subnet->path() + QLatin1Char('/');
    for (NodeId nodeId : graph_->allNodeIds()) {
        if (NodeDataModel* model = modelOf(nodeId)) {
            bound.insert(model->nodeId());
            hasInnerNodes = hasInnerNodes || model->path().startsWith(prefix);
            if (dynamic_cast<SubnetInputNode*>(model) != nullptr && model->path().startsWith(prefix)) {
                kept.insert(model->path(), nodeId);
            }
        }
    }
    const QPointF origin = graph_->nodeData(node, NodeRole::Position).toPointF();
    const QString shown = shownNetwork();
    NodeId firstInput = nodegraph::InvalidNodeId;
    const std::vector<int> inputs = engine_.subnetInputs(subnet->nodeId());
    for (size_t i = 0; i < inputs.size(); ++i) {
        const int input = inputs[i];
        if (bound.contains(input)) {
            continue;
        }
        const QString path = QString::fromStdString(engine_.getNodePath(input));
        if (const auto held = kept.constFind(path); held != kept.constEnd()) {
            modelOf(*held)->rebind(input);
            modelOf(*held)->refreshFromEngine();
            if (ids != nullptr) {
                ids->insert(path, *held);
            }
            continue;
        }
        const auto saved = savedState.constFind(path);
        const NodeId nodeId = models_.adopt(input, QStringLiteral("subnetinput"),
                                            saved == savedState.constEnd() ? nullptr : &*saved);
        if (nodeId == nodegraph::InvalidNodeId) {
            continue;
        }
        if (saved == savedState.constEnd()) {
            const auto given = positionOf(positions.value(path));
            // Without a stored position the inputs form a row 160 above the subnetwork's own
            // position, 180 apart and centred for four: their x offsets are -270, -90, 90 and 270.
            graph_->setNodeData(
                nodeId, NodeRole::Position,
                given ? *given
                      : QPointF(origin.x() + (static_cast<double>(i) - 1.5) * 180, origin.y() - 160));
        }
        if (ids != nullptr) {
            ids->insert(path, nodeId);
        }
        // Set only when the first input was adopted in this call. If it was bound or kept,
        // firstInput stays invalid and no output node is added below.
        if (i == 0) {
            firstInput = nodeId;
        }
        // A new item has to be hidden here when its network is not the shown one, as no switch of
        // network need follow that would do it.
        if (auto* item = scene_->nodeGraphicsObject(nodeId)) {
            item->changeVisible(parentNetworkPath(path) == shown);
        }
    }
    // A new subnetwork gets an output node wired from its first input, when the
    // engine makes one there; a subnetwork that already holds editor nodes is left as it is.
    if (!withOutput || firstInput == nodegraph::InvalidNodeId || hasInnerNodes ||
        !types_->insideGeo.contains(QStringLiteral("output"))) {
        return;
    }
    // The new node goes into the engine's current network, so the subnetwork is made current for
    // this one call. The former network is put back before the result is checked, so that the
    // early return cannot leave the engine inside the subnetwork.
    const int previous = engine_.currentNetwork();
    engine_.setCurrentNetwork(subnet->nodeId());
    const NodeId output = graph_->addNode(QStringLiteral("output"));
    engine_.setCurrentNetwork(previous);
    if (output == nodegraph::InvalidNodeId) {
        return;
    }
    graph_->setNodeData(output, NodeRole::Position, QPointF(origin.x(), origin.y() + 160));
    if (auto* item = scene_->nodeGraphicsObject(output)) {
        item->changeVisible(subnet->path() == shown);
    }
    const nodegraph::ConnectionId connection{firstInput, 0, output, 0};
    // Outside a rebuild the new connection reaches the engine through onConnectionWasCreate, so no
    // separate engine call is needed.
    if (graph_->connectionPossible(connection)) {
        graph_->addConnection(connection);
    }
}
