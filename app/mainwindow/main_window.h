// The application's one window: the form and its panes around one engine session, and the
// wiring between the collaborators that do the work (the editor-engine sync, the graph
// document, the viewport, the timeline and the graph assistant).
#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>
#include <memory>

#include "engine/creatable_types.h"

class DocumentController;
class EditorEngineSync;
class IEngine;
class NodeModelContext;
class OutputLog;
class ParamsArea;
class QCloseEvent;
class QLabel;
class TableModel;
class TimelineController;
class Ui_MainWindow;
class ViewportController;

namespace nodegraph {
class DataFlowGraphModel;
class DataFlowGraphicsScene;
class GraphicsView;
class NodeDelegateModelRegistry;
}  // namespace nodegraph

namespace zorvan3DView {
class MaterialPanel;
class OGLView;
}  // namespace zorvan3DView

namespace graphassistant {
class AssistantController;
class AssistantPanel;
}  // namespace graphassistant

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The node types of the editor; the models they make bind through context.
    static std::shared_ptr<nodegraph::NodeDelegateModelRegistry> registerDataModels(
        NodeModelContext& context);

    // Start-up operations of the command line.
    void loadGraphFile(const QString& path);
    bool selectNodeByPath(const QString& path);
    void setViewportCamera(const QList<float>& values);
    void startPlayback();
    void frameCurrentNetwork();
    bool saveWindowScreenshot(const QString& path);
    // Warnings go to Qt's warning log instead of a box (batch runs, tests).
    void setBatchMode(bool on);

    bool eventFilter(QObject* watched, QEvent* event) override;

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
    EditorEngineSync& sync() { return *editorSync; }
    DocumentController& document() { return *documentControl; }
    ViewportController& viewportControl() { return *viewportView; }
    TimelineController& timeline() { return *timelineBar; }
    graphassistant::AssistantController& assistant() { return *assistantControl; }
    graphassistant::AssistantPanel& assistantPanel() { return *assistantChat; }

public slots:
    // Shows the code that rebuilds the network in the language (codegen::Language).
    void onGenerateCode(int language);
    // Lays out the shown network as one undo step.
    void onLayoutNetwork();

protected:
    // Asks to save, discard or keep unsaved changes before the window closes.
    void closeEvent(QCloseEvent* event) override;

private:
    class ViewportTracker;

    void setStyle();
    // The parameter stack: the parameter panels and the material editor.
    void buildParamsPane();
    // The network editor: graph model, scene, view and its empty-network hint.
    void buildEditorPane();
    void buildViewportPane();
    void buildNetworkPathBar();
    void buildCodeMenu();
    void buildDisplayButtons();
    void buildSpreadsheetPane();
    // The assistant panel at the right of a splitter around the central widget, and its "AI" toggle.
    void buildAssistantPane();
    void installSceneHooks();
    // The wiring between the collaborators.
    void connectEditor();
    void connectViews();
    void connectTimeline();
    void connectDocument();

    std::unique_ptr<Ui_MainWindow> ui;
    std::unique_ptr<IEngine> engine;
    std::unique_ptr<EditorEngineSync> editorSync;
    std::unique_ptr<nodegraph::DataFlowGraphModel> graphModel;
    std::unique_ptr<nodegraph::DataFlowGraphicsScene> scene;
    std::unique_ptr<nodegraph::GraphicsView> view;
    std::unique_ptr<zorvan3DView::OGLView> viewport;
    ParamsArea* paramsPage = nullptr;
    zorvan3DView::MaterialPanel* materials = nullptr;
    QWidget* viewportContainer = nullptr;
    QLabel* emptyHint = nullptr;
    std::unique_ptr<TableModel> tableModel;
    OutputLog* logPanel = nullptr;
    std::unique_ptr<ViewportController> viewportView;
    std::unique_ptr<TimelineController> timelineBar;
    std::unique_ptr<DocumentController> documentControl;
    std::unique_ptr<graphassistant::AssistantController> assistantControl;
    graphassistant::AssistantPanel* assistantChat = nullptr;
    CreatableTypes creatableTypes;
};
