// The application's one window: the form, the network editor, the viewport, the
// spreadsheet, the output log and the timeline around one engine session.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMainWindow>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "engine/creatable_types.h"
#include "mainwindow/params_area.h"
#include "nodeeditor/connection_id.h"
#include "nodeeditor/definitions.h"

class AddPolyline;
class GLObject;
class IEngine;
class NodeDataModel;
class OutputLog;
class QCloseEvent;
class QLabel;
class TableModel;
class TimelineKeyMarks;
class Ui_MainWindow;

namespace nodegraph {
class DataFlowGraphModel;
class DataFlowGraphicsScene;
class GraphicsView;
class NodeDelegateModelRegistry;
}  // namespace nodegraph

namespace zorvan3DView {
class OGLView;
}

namespace graphassistant {
class AssistantPanel;
struct AssistantEdit;
struct Deletion;
struct Edit;
struct SpareChange;
}  // namespace graphassistant

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    static std::shared_ptr<nodegraph::NodeDelegateModelRegistry> registerDataModels();

    // Start-up and window operations.
    void loadGraphFile(const QString& path);
    bool selectNodeByPath(const QString& path);
    void setViewportCamera(const QList<float>& values);
    void startPlayback();
    void frameCurrentNetwork();
    bool saveWindowScreenshot(const QString& path);
    // Writes the graph with its "ui" block to fileName (".zvg" appended when missing).
    bool saveGraphFile(const QString& fileName);
    // Warnings go to Qt's warning log instead of a box (batch runs, tests).
    void setBatchMode(bool on) { batchMode = on; }

    // File-dialog filters.
    static inline const QString assetFilter = QStringLiteral("Zorvan asset (*.zva)");
    static inline const QString allFilesFilter = QStringLiteral("All files (*)");
    // One file dialog: a file to open or a name to save, with a title, a start location and
    // ";;"-joined filters. Every dialog of the window goes through the function given here
    // (QFileDialog without one); an empty answer is a cancel.
    struct FileRequest {
        enum Kind { Open, Save } kind;
        QString title;
        QString start;
        QString filter;
    };
    void setFileDialog(std::function<QString(const FileRequest&)> dialog) { fileDialog = std::move(dialog); }

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Whether the graph differs from the one last opened or saved.
    bool hasUnsavedChanges();

    QHash<QString, nodegraph::NodeId> addModelsForEngineNodes(
        const QJsonArray& nodes, const std::function<QString(const QString&)>& mapPath,
        const QJsonObject& positions, QList<QString>& skipped, const QHash<QString, QJsonObject>& savedState);
    void addSubnetInputNodes(unsigned node, const QJsonObject& positions,
                             QHash<QString, nodegraph::NodeId>* ids, bool withOutput,
                             const QHash<QString, QJsonObject>& savedState);
    void rebuildGraphFromEngine(const QJsonObject& document, const QHash<QString, QJsonObject>& savedState,
                                const QString& networkPath);

    void showParamsPanel();
    void updateGraphPathCombo(const QString& path);
    int selectedAddNode();
    void syncTimelineFromEngine();
    void updateKeyMarks();
    void refreshAnimatedViews();
    void updateTimelineRange();
    void refreshViewport();
    void updatePolylineTool();
    void updatePolylineGuide();

    // What the window is made of, for its callers and tests.
    Ui_MainWindow& form() { return *ui; }
    IEngine& engineAdapter() { return *engine; }
    nodegraph::DataFlowGraphModel& editorModel() { return *graphModel; }
    nodegraph::DataFlowGraphicsScene& editorScene() { return *scene; }
    nodegraph::GraphicsView& editorView() { return *view; }
    TableModel& spreadsheet() { return *tableModel; }
    OutputLog& outputLog() { return *logPanel; }
    QLabel& emptyNetworkHint() { return *emptyHint; }
    zorvan3DView::OGLView& viewport3D() { return *viewport; }
    ParamsArea& parameterArea() { return *paramsPage; }
    int shownNode() const { return currentNode; }
    const QString& graphFile() const { return currentFile; }
    const QString& assetFile() const { return lastAssetFile; }
    graphassistant::AssistantPanel& assistantPanel() { return *assistant; }

    // The graph assistant's view of the shown network: "network", "selected", "nodes",
    // "spare_targets" and "diagnostics".
    QJsonObject assistantContext() const;
    // Applies a proposal made for the request's context; the error text, empty when applied.
    // needsRepair is set when a build failed in the engine and can go back to the model.
    QString applyAssistantPlan(const QJsonObject& request, const QJsonObject& proposal,
                               QList<QString>& warnings, bool& needsRepair);
    // Reviews and applies a deletion or spare-parameter proposal; messages gets a cancel note.
    QString applyAssistantDeletion(const QJsonObject& request, const QJsonObject& proposal,
                                   QList<QString>& messages);
    QString applyAssistantSpareEdit(const QJsonObject& request, const QJsonObject& proposal,
                                    QList<QString>& messages);
    // The engine's graph document, empty when it cannot be saved.
    QByteArray assistantScene() const;
    // The saved editor node of every node with a node model, by engine path.
    QHash<QString, QJsonObject> assistantModels() const;
    // Loads document into the engine and rebuilds the editor, keeping the editor nodes of models.
    bool restoreAssistantScene(const QByteArray& document, const QHash<QString, QJsonObject>& models);
    static bool isPathAtOrUnder(const QString& path, const QString& root);

public slots:
    void onSelectionChanged();
    void onConnectionWasCreate(nodegraph::ConnectionId const conID);
    void onConnectionDeleted(nodegraph::ConnectionId const conID);
    void onNodeDoubleClicked(nodegraph::NodeId const nodeId);
    void onNodeWillBeDeleted(nodegraph::NodeId const nodeId);
    void onNodeDisplayFlagClicked(nodegraph::NodeId const nodeId);
    void onChangedCurrentGraphPath(const QString& newPath);
    void onSaveGraph();
    void onOpenGraph();
    // Shows the code that rebuilds the network in the language (codegen::Language).
    void onGenerateCode(int language);
    void onNodeRenamed(int node);
    void updateSceneCameras(bool redraw);
    void updateCameraList();
    void scheduleCameraListUpdate();
    void onPolylinePointClicked(QPointF point);
    // Lays out the shown network as one undo step.
    void onLayoutNetwork();
    // Writes the asset of the subnetwork node with the editor positions of its nodes to a chosen .zva file.
    void onExportAsset(int node);
    // Creates the subnetwork of a chosen asset in the shown network, its node at scenePos.
    void onImportAsset(QPointF scenePos);

protected:
    // Asks to save, discard or keep unsaved changes before the window closes.
    void closeEvent(QCloseEvent* event) override;

private:
    class ViewportTracker;

    // An edit that reached the engine without an undo step.
    void markEdited();
    // The graph as it stands is the one on disk from now on.
    void markSaved();
    // The title carries "*" while the graph has changes to save.
    void updateModifiedMark();
    // What saving would write but the current time: the engine's document with the "ui" block.
    std::optional<QJsonObject> graphState();
    // The editor's "ui" block: node positions and the chosen scene camera.
    QJsonObject uiBlock() const;
    // Before the graph goes away: true to go on, after saving or discarding unsaved changes;
    // false when the user keeps them or saving them failed. title names the action.
    bool confirmUnsavedChanges(const QString& title);
    // Saves to the graph's file, asking for a name when it has none; false when not saved.
    bool saveToGraphFile();

    void setStyle();
    void setupTimeline();
    void setupKeyframes();
    // The assistant panel at the right of a splitter around the central widget, and its "AI" toggle.
    void setupGraphAssistant();
    // The operator catalogue of the registered node types, computed until it is not empty.
    const QJsonObject& assistantOperators();
    bool redoAssistantBuild(graphassistant::AssistantEdit& edit, bool firstRun, bool atRoot,
                            const QString& network, const QJsonObject& proposal);
    bool undoAssistantBuild(graphassistant::AssistantEdit& edit, bool atRoot, const QString& network,
                            const QJsonObject& proposal);
    // A redo after an undo: the created nodes put back as the undo found them.
    bool restoreAssistantBuild(graphassistant::AssistantEdit& edit, bool atRoot, const QString& network);
    bool redoAssistantDeletion(graphassistant::Edit& edit, const QList<QString>& paths,
                               const graphassistant::Deletion& reviewed, const QString& network);
    bool undoAssistantDeletion(graphassistant::Edit& edit);
    // Writes the changes (apply) or takes them back into the document and reloads it.
    bool stepAssistantSpareEdit(const QList<graphassistant::SpareChange>& changes, QString& error,
                                bool apply);
    // The panels that follow the shown network and node, after the assistant changed the graph.
    void refreshAfterAssistant();
    // The path of the node that shows in the network, empty when none does.
    QString currentDisplayNodePath(const QString& network);
    // Gives the display flag back to the node at path, when there is one.
    void restorePreviousDisplay(const QString& path);
    // The panels of the selected nodes: only those of nodes that joined the selection are
    // built, or every one when rebuild is set.
    void showSelectedPanels(bool rebuild);
    QWidget* buildParamsPanel(const ParamsArea::Entry& entry, QWidget* parent);
    void installSceneHooks();
    void installModelHooks();
    // Runs once, at the end of a batch of editor changes, what its changes asked for.
    void finishEditorChanges();
    void updateSpreadsheet();
    // refreshViewport after a batch: ports are read again only where the batch can have changed them.
    void refreshAfterChanges();
    // What refreshViewport does after re-reading the models.
    void redrawViewport();
    void warn(const QString& title, const QString& text);
    QString askFile(const FileRequest& request);
    NodeDataModel* nodeDataModelOf(nodegraph::NodeId nodeId) const;

    std::unique_ptr<Ui_MainWindow> ui;
    int currentNode = -1;
    std::unique_ptr<nodegraph::DataFlowGraphModel> graphModel;
    std::unique_ptr<nodegraph::DataFlowGraphicsScene> scene;
    std::unique_ptr<nodegraph::GraphicsView> view;
    std::unique_ptr<zorvan3DView::OGLView> viewport;
    ParamsArea* paramsPage = nullptr;
    QWidget* viewportContainer = nullptr;
    QLabel* emptyHint = nullptr;
    std::unique_ptr<IEngine> engine;
    std::unique_ptr<TableModel> tableModel;
    std::shared_ptr<GLObject> drawable;
    OutputLog* logPanel = nullptr;
    bool cameraListUpdatePending = false;
    std::optional<QString> pendingCameraPath;
    QTimer playbackTimer;
    QElapsedTimer playbackClock;
    int playbackStartFrame = 0;
    bool rebuilding = false;
    bool cascadingDelete = false;
    bool batchMode = false;
    // Inside a batch of editor changes: cooks, refreshes, selection and spreadsheet updates wait for its end.
    bool editorChanging = false;
    bool refreshPending = false;
    bool selectionPending = false;
    bool spreadsheetPending = false;
    // The editor nodes a batch made and the networks in which it deleted nodes.
    QSet<nodegraph::NodeId> batchNodes;
    QSet<QString> batchNetworks;
    // Fits the spreadsheet's columns once per turn of the event loop after model resets.
    QTimer columnResizeTimer;
    QString currentFile;
    QString lastAssetFile;
    QString baseTitle;
    bool editedOutsideUndo = false;
    QJsonObject savedGraphState;
    std::function<QString(const FileRequest&)> fileDialog;
    std::unique_ptr<AddPolyline> polylineTool;
    std::array<float, 3> firstStrokePoint{};
    TimelineKeyMarks* keyMarks = nullptr;
    CreatableTypes creatableTypes;
    QJsonObject assistantCatalog;
    graphassistant::AssistantPanel* assistant = nullptr;
};
