/*
 * Turns events of the node editor into engine calls and then refreshes the panels, spreadsheet and
 * viewport that show the result. While editorChanging is set, selection, spreadsheet and viewport
 * updates only raise a pending flag, and finishEditorChanges carries them out once at the end.
 * Editor ids (NodeId) and engine ids (model->nodeId()) are different numbers, so handlers go
 * through nodeDataModelOf to get from one to the other. An engine id of -1 stands for no node.
 */
#include <QComboBox>
#include <QToolButton>
#include <utility>

#include "engine/engine_interface.h"
#include "engine/node_data_model.h"
#include "engine/node_types.h"
#include "mainwindow/graph_file.h"
#include "mainwindow/main_window.h"
#include "mainwindow/table_model.h"
#include "mainwindow/ui_mainwindow.h"
#include "nodeeditor/data_flow_graph_model.h"
#include "nodeeditor/data_flow_graphics_scene.h"
#include "nodeeditor/node_graphics_object.h"
#include "params/anim.h"
#include "params/parameter_panel.h"

using nodegraph::NodeGraphicsObject;
using nodegraph::NodeId;

void MainWindow::onSelectionChanged() {
    if (editorChanging) {
        selectionPending = true;
        return;
    }
    // Has to run first: it sets currentNode, which the key marks and the animation editor read
    // next.
    showSelectedPanels(false);
    updateKeyMarks();
    Anim::animationEditorSetNode(currentNode);
    updatePolylineTool();
}

void MainWindow::showParamsPanel() {
    showSelectedPanels(true);
}

// Pairs the editor id of each selected node with its engine id, hands the pairs to the parameter
// page and then derives currentNode.
void MainWindow::showSelectedPanels(bool rebuild) {
    const QList<QGraphicsItem*> selected = scene->selectedItems();
    std::vector<ParamsArea::Entry> entries;
    for (QGraphicsItem* item : selected) {
        // Items of other kinds can be selected too; this check is what makes the cast below valid.
        if (item->type() != NodeGraphicsObject::Type) {
            continue;
        }
        const NodeId nodeId = static_cast<NodeGraphicsObject*>(item)->nodeId();
        if (NodeDataModel* model = nodeDataModelOf(nodeId)) {
            entries.push_back({nodeId, model->nodeId()});
        }
    }
    if (rebuild) {
        paramsPage->rebuildEntries(entries);
    } else {
        paramsPage->showEntries(entries);
    }
    // Tests the whole selection and not entries: if only items other than nodes are selected,
    // currentNode and the spreadsheet keep the node they had.
    if (selected.isEmpty()) {
        currentNode = -1;
        tableModel->setNode(-1);
        return;
    }
    // The spreadsheet shows the node of the last panel, the one that joined last.
    if (!entries.empty()) {
        // Taken from the page and not from the local list, because selectedItems() returns items
        // in no particular order.
        currentNode = paramsPage->entries().back().engineId;
        tableModel->setNode(currentNode);
    }
}

QWidget* MainWindow::buildParamsPanel(const ParamsArea::Entry& entry, QWidget* parent) {
    // Cooks before anything else so that the spreadsheet and the viewport read the new result.
    const auto changed = [this](int node) {
        engine->cookNode(node);
        tableModel->updateCurrentNode();
        refreshViewport();
        updateKeyMarks();
        Anim::animationEditorRefresh();
        markEdited();
    };
    const auto renamed = [this](int node) {
        onNodeRenamed(node);
        markEdited();
    };
    // Stays an empty function unless the entry is a SubnetNode.
    std::function<void(int)> exportAsset;
    if (graphModel->modelOf<SubnetNode>(entry.editorId) != nullptr) {
        exportAsset = [this](int node) {
            onExportAsset(node);
        };
    }
    return createParameterPanel(engine->getSession(), entry.engineId, parent, changed, renamed, exportAsset);
}

void MainWindow::finishEditorChanges() {
    // Cleared first, or the calls below would see it and only raise their pending flags again.
    editorChanging = false;
    engine->releaseCooks();
    if (std::exchange(spreadsheetPending, false)) {
        tableModel->updateCurrentNode();
    }
    if (std::exchange(selectionPending, false)) {
        onSelectionChanged();
    }
    if (std::exchange(refreshPending, false)) {
        refreshAfterChanges();
    }
    // Cleared after refreshAfterChanges has read them, and also when no refresh was pending, so
    // nothing carries over into the next batch.
    batchNodes.clear();
    batchNetworks.clear();
}

void MainWindow::updateSpreadsheet() {
    if (editorChanging) {
        spreadsheetPending = true;
        return;
    }
    tableModel->updateCurrentNode();
}

void MainWindow::onNodeDoubleClicked(NodeId const nodeId) {
    NodeDataModel* model = nodeDataModelOf(nodeId);
    if (model == nullptr || !engine->isNodeSubnet(model->nodeId())) {
        return;
    }
    updateGraphPathCombo(model->path());
    engine->setCurrentNetwork(model->nodeId());
    refreshViewport();
}

// One pass does two jobs: it finds the node that is the network itself and shows only the nodes
// directly inside it. For "/a" the node "/a" supplies the id, "/a/b" is shown and "/a/b/c" is
// hidden. The id stays -1 when no node has the path.
void MainWindow::onChangedCurrentGraphPath(const QString& newPath) {
    int id = -1;
    scene->forEachNode([&](QGraphicsItem* item) {
        if (item->type() != NodeGraphicsObject::Type) {
            return;
        }
        auto* node = static_cast<NodeGraphicsObject*>(item);
        NodeDataModel* model = nodeDataModelOf(node->nodeId());
        if (model == nullptr) {
            return;
        }
        if (model->path() == newPath) {
            id = model->nodeId();
        }
        node->changeVisible(parentNetworkPath(model->path()) == newPath);
    });
    engine->setCurrentNetwork(id);
    // The first entry is the outermost network, so from there is no way up.
    ui->graphUpBtn->setEnabled(ui->graphPathComboBox->currentIndex() > 0);
    refreshViewport();
}

// Lists each level of the path and selects the deepest: "/a/b" gives "/a" and "/a/b". A path
// without parts leaves the list as it was.
void MainWindow::updateGraphPathCombo(const QString& path) {
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        return;
    }
    QComboBox* combo = ui->graphPathComboBox;
    combo->clear();
    QString prefix;
    for (const QString& part : parts) {
        prefix += QLatin1Char('/') + part;
        combo->addItem(prefix);
    }
    combo->setCurrentIndex(combo->count() - 1);
}

void MainWindow::onNodeWillBeDeleted(NodeId const nodeId) {
    NodeDataModel* model = nodeDataModelOf(nodeId);
    // A model whose engine node was refused has no path and nothing inside it.
    if (rebuilding || model == nullptr || model->nodeId() < 0 || model->path().isEmpty()) {
        return;
    }
    // Done before the cascade check, so nested deletions are recorded too. The path has to be
    // noted now, since refreshAfterChanges can no longer ask the deleted node for it.
    if (editorChanging) {
        batchNetworks.insert(parentNetworkPath(model->path()));
    }
    // The outermost deletion removes every editor node below the node, at any depth; the
    // deletions it makes of them find nothing left to do.
    if (cascadingDelete) {
        return;
    }
    // The trailing slash keeps siblings out: deleting "/a/b" matches "/a/b/c" but not "/a/bc".
    const QString prefix = model->path() + QLatin1Char('/');
    std::vector<NodeId> children;
    for (NodeId other : graphModel->allNodeIds()) {
        NodeDataModel* inner = other == nodeId ? nullptr : nodeDataModelOf(other);
        if (inner != nullptr && inner->path().startsWith(prefix)) {
            children.push_back(other);
        }
    }
    engine->deleteNode(model->nodeId());
    cascadingDelete = true;
    for (NodeId child : children) {
        // Looked up again because an earlier deletion in this loop may already have removed the
        // child.
        if (nodeDataModelOf(child) != nullptr) {
            graphModel->deleteNode(child);
        }
    }
    cascadingDelete = false;
    refreshViewport();
}

void MainWindow::onNodeDisplayFlagClicked(NodeId const nodeId) {
    if (NodeDataModel* model = nodeDataModelOf(nodeId)) {
        engine->setNodeDisplay(model->nodeId());
        refreshViewport();
        markEdited();
    }
}

void MainWindow::onConnectionWasCreate(nodegraph::ConnectionId const conID) {
    if (rebuilding) {
        return;
    }
    NodeDataModel* output = nodeDataModelOf(conID.outNodeId);
    NodeDataModel* input = nodeDataModelOf(conID.inNodeId);
    if (output == nullptr || input == nullptr) {
        return;
    }
    engine->connect(output->nodeId(), conID.outPortIndex, input->nodeId(), conID.inPortIndex);
    updateSpreadsheet();
    refreshViewport();
}

// The engine finds the link by its input end alone, so the output node is not needed here. The
// views are refreshed only if the engine reports success.
void MainWindow::onConnectionDeleted(nodegraph::ConnectionId const conID) {
    NodeDataModel* input = nodeDataModelOf(conID.inNodeId);
    if (rebuilding || input == nullptr) {
        return;
    }
    if (engine->disconnect(input->nodeId(), conID.inPortIndex)) {
        updateSpreadsheet();
        refreshViewport();
    }
}

// Gives the engine id of the selected AddNode, or -1 unless exactly one node is selected and it is
// of that type. Selected items that are not nodes do not count.
int MainWindow::selectedAddNode() {
    int count = 0;
    NodeId last = nodegraph::InvalidNodeId;
    for (QGraphicsItem* item : scene->selectedItems()) {
        if (item->type() == NodeGraphicsObject::Type) {
            ++count;
            last = static_cast<NodeGraphicsObject*>(item)->nodeId();
        }
    }
    if (count != 1) {
        return -1;
    }
    AddNode* model = graphModel->modelOf<AddNode>(last);
    return model != nullptr ? model->nodeId() : -1;
}
