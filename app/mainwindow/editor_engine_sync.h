// Keeps the network editor and the engine session in step: editor changes (connections,
// deletions, display flags) go to the engine, batches of editor changes wait for their end,
// the selection decides whose parameters are shown, and the network path box decides which
// network is current and visible. It owns the context through which the registry's node
// models bind to the engine and adopts existing engine nodes into the editor.
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

#include "engine/creatable_types.h"
#include "engine/node_model_context.h"
#include "mainwindow/params_area.h"
#include "nodeeditor/connection_id.h"
#include "nodeeditor/definitions.h"

class IEngine;
class NodeDataModel;
class Ui_MainWindow;
class QJsonArray;

namespace nodegraph {
class DataFlowGraphModel;
class DataFlowGraphicsScene;
class GraphicsView;
}  // namespace nodegraph

class EditorEngineSync : public QObject {
    Q_OBJECT

public:
    EditorEngineSync(IEngine& engine, Ui_MainWindow& form, QObject* parent = nullptr);

    // What the registry's creators hand to every model they make.
    NodeModelContext& models() { return models_; }
    // Binds the editor and publishes the engine to the models; models made before (the
    // registry's prototypes) stay without engine.
    void connectEditor(nodegraph::DataFlowGraphModel& graph, nodegraph::DataFlowGraphicsScene& scene,
                       nodegraph::GraphicsView& view, ParamsArea& params, const CreatableTypes& types);

    nodegraph::DataFlowGraphModel& graph() const { return *graph_; }
    nodegraph::DataFlowGraphicsScene& scene() const { return *scene_; }
    NodeDataModel* modelOf(nodegraph::NodeId nodeId) const;

    // The engine node whose parameters are shown (the last selected one), -1 for none.
    int shownNode() const { return currentNode_; }
    // The network shown in the editor, the text of the network path box.
    QString shownNetwork() const;
    // The engine id of the single selected Add node, or -1.
    int selectedAddNode() const;

    // While a document rebuilds the editor, editor changes are not sent to the engine.
    bool isRebuilding() const { return rebuilding_; }
    void whileRebuilding(const std::function<void()>& change);
    // Inside a batch of editor changes the views are refreshed once, at its end.
    bool inChangeBatch() const { return editorChanging_; }
    void deferRefresh() { refreshPending_ = true; }

    // Editor nodes for document nodes whose engine nodes exist (mapPath gives each one's
    // path in the session), placed at positions or on a grid, with the document's
    // connections among them; nodes found in savedState keep their editor id and position.
    // Adds a text to skipped for each node without a matching model. The made nodes by path.
    QHash<QString, nodegraph::NodeId> addModelsForEngineNodes(
        const QJsonArray& nodes, const std::function<QString(const QString&)>& mapPath,
        const QJsonObject& positions, QList<QString>& skipped, const QHash<QString, QJsonObject>& savedState);
    // Editor nodes for the inner input nodes of the subnetwork node; with withOutput a new
    // subnetwork also gets an output node wired from its first input.
    void addSubnetInputNodes(nodegraph::NodeId node, const QJsonObject& positions,
                             QHash<QString, nodegraph::NodeId>* ids, bool withOutput,
                             const QHash<QString, QJsonObject>& savedState);
    // After a rebuild: no node is shown, and the network path box shows networkPath.
    void showRebuiltNetwork(const QString& networkPath);
    // Shows the network: the path box and the visible nodes follow it.
    void showNetwork(const QString& networkPath);
    // The parameter panel of a selected node, for the parameter area.
    QWidget* buildParamsPanel(const ParamsArea::Entry& entry, QWidget* parent);

public slots:
    void onSelectionChanged();
    // Rebuilds the parameter panels of the selected nodes.
    void showParamsPanel();
    void onNodeDoubleClicked(nodegraph::NodeId const nodeId);
    void onChangedCurrentGraphPath(const QString& newPath);
    void updateGraphPathCombo(const QString& path);
    void onNodeWillBeDeleted(nodegraph::NodeId const nodeId);
    void onNodeDisplayFlagClicked(nodegraph::NodeId const nodeId);
    void onConnectionWasCreate(nodegraph::ConnectionId const conID);
    void onConnectionDeleted(nodegraph::ConnectionId const conID);
    // Every model re-reads its path; the path box follows a renamed network.
    void onNodeRenamed(int node);
    // Selects the node with that path, showing its network; false when there is none.
    bool selectNodeByPath(const QString& path);
    // Fits the editor view to the nodes of the shown network.
    void frameCurrentNetwork();

signals:
    // The views are to follow the engine (outside batches of editor changes).
    void viewsOutdated();
    // A batch of editor changes asked for the views; it made nodes and deleted some in networks.
    void batchFinished(const QSet<nodegraph::NodeId>& nodes, const QSet<QString>& networks);
    // The shown node's geometry may have changed.
    void spreadsheetOutdated();
    // A reload renumbered the engine's nodes: newId gives the id of an old one, -1 when gone.
    void nodesRenumbered(const std::function<int(int)>& newId);
    // The node whose parameters are shown, -1 for none, cooked as the views cook.
    void shownNodeChanged(int node);
    // The selection was shown: the panels, key marks and tools follow shownNode.
    void selectionShown();
    // A parameter panel applied an edit to node (after its cook and the views).
    void parameterChanged(int node);
    void exportAssetRequested(int node);
    // Model paths changed after a rename.
    void nodesRenamed();
    // An edit reached the engine without an undo step.
    void edited();

private:
    // The panels of the selected nodes: only those of nodes that joined the selection are
    // built, or every one when rebuild is set.
    void showSelectedPanels(bool rebuild);
    void setShownNode(int node);
    void onNodeCreated(nodegraph::NodeId nodeId);
    void finishEditorChanges();
    void updateSpreadsheet();
    void requestRefresh();

    IEngine& engine_;
    Ui_MainWindow& form_;
    NodeModelContext models_;
    nodegraph::DataFlowGraphModel* graph_ = nullptr;
    nodegraph::DataFlowGraphicsScene* scene_ = nullptr;
    nodegraph::GraphicsView* view_ = nullptr;
    ParamsArea* params_ = nullptr;
    const CreatableTypes* types_ = nullptr;
    int currentNode_ = -1;
    bool rebuilding_ = false;
    bool cascadingDelete_ = false;
    // Inside a batch of editor changes: cooks, refreshes, selection and spreadsheet updates wait for its end.
    bool editorChanging_ = false;
    bool refreshPending_ = false;
    bool selectionPending_ = false;
    bool spreadsheetPending_ = false;
    // The editor nodes a batch made and the networks in which it deleted nodes.
    QSet<nodegraph::NodeId> batchNodes_;
    QSet<QString> batchNetworks_;
};
