/*
 * Assembles the main window from its panes and controllers and wires them together with signals.
 * The constructor builds in dependency order: the engine, the object that keeps editor and engine
 * in step, the panes, the controllers, and then the connections, which dereference all of them.
 * Editor changes reach the viewport, spreadsheet and timeline through the sync object's signals,
 * and edits end in the document controller's markEdited. The small public methods pass on to the
 * controller that does the work, and an application-wide event filter opens a dropped .zvg file.
 * The destructor takes the parts down in an explicit order.
 */
#include "mainwindow/main_window.h"

#include <zorvan.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <array>

#include "assistant/assistant_controller.h"
#include "assistant/assistant_panel.h"
#include "engine/main_engine.h"
#include "engine/node_types.h"
#include "mainwindow/document_controller.h"
#include "mainwindow/editor_engine_sync.h"
#include "mainwindow/network_layout.h"
#include "mainwindow/output_log.h"
#include "mainwindow/pane_layout_splitter.h"
#include "mainwindow/params_area.h"
#include "mainwindow/spreadsheet_view.h"
#include "mainwindow/table_model.h"
#include "mainwindow/timeline_controller.h"
#include "mainwindow/ui_mainwindow.h"
#include "mainwindow/viewport_controller.h"
#include "mainwindow/viewport_tracker.h"
#include "mainwindow/window_resources.h"
#include "nodeeditor/app_node_geometry.h"
#include "nodeeditor/app_node_painter.h"
#include "nodeeditor/app_style.h"
#include "nodeeditor/connection_style.h"
#include "nodeeditor/data_flow_graph_model.h"
#include "nodeeditor/data_flow_graphics_scene.h"
#include "nodeeditor/graphics_view.h"
#include "nodeeditor/graphics_view_style.h"
#include "nodeeditor/node_graphics_object.h"
#include "nodeeditor/style_collection.h"
#include "params/anim.h"
#include "params/parameter_panel.h"
#include "viewport/material_panel.h"
#include "viewport/ogl_view.h"

using nodegraph::NodeId;

namespace {

// Starting width of the assistant pane in pixels; the splitter handle can change it afterwards.
constexpr int assistantWidth = 360;

// The display bit that a toolbar button sets to its checked state.
void setDisplayBit(zorvan3DView::OGLView& viewport, int bit, bool on) {
    // The other bits keep their value: with mode 0x22, switching 0x2 off gives 0x20 and switching
    // 0x1 on gives 0x23.
    const int mode = viewport.getDisplayMode();
    viewport.setDisplayMode(on ? (mode | bit) : (mode & ~bit));
}

}  // namespace

// The node types keep reaching the engine through this context, so it has to outlive the registry
// and its models. That is why the destructor releases editorSync, which owns the context, after
// graphModel.
std::shared_ptr<nodegraph::NodeDelegateModelRegistry> MainWindow::registerDataModels(
    NodeModelContext& context) {
    auto registry = std::make_shared<nodegraph::NodeDelegateModelRegistry>();
    registerNodeTypes(*registry, &context);
    return registry;
}

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui_MainWindow>()) {
    initWindowResources();
    ui->setupUi(this);
    int major = 0;
    int minor = 0;
    int patch = 0;
    // The version is added to the title from the form only when the query succeeds; otherwise the
    // title stays as it was.
    if (zvGetVersion(&major, &minor, &patch) == ZV_RESULT_SUCCESS) {
        setWindowTitle(
            QStringLiteral("%1 — Zorvan %2.%3.%4").arg(windowTitle()).arg(major).arg(minor).arg(patch));
    }
    engine = std::make_unique<MainEngine>();
    engine->initEngine();
    // Takes the engine and the form by reference, so both exist by now. The pane builders below
    // already need it: the parameter area calls it to build panels and the registry takes its
    // model context.
    editorSync = std::make_unique<EditorEngineSync>(*engine, *ui);

    buildParamsPane();
    // Stretch factors 1 and 0 give extra space to the first pane when the window grows, while
    // setSizes sets the starting proportion, here 900 to 450 or two to one.
    ui->centralSplitter->setStretchFactor(0, 1);
    ui->centralSplitter->setStretchFactor(1, 0);
    ui->centralSplitter->setSizes({900, 450});
    ui->leftSplitter->setStretchFactor(0, 1);
    ui->leftSplitter->setStretchFactor(1, 0);
    ui->leftSplitter->setSizes({600, 220});
    ui->rightSplitter->setStretchFactor(0, 0);
    ui->rightSplitter->setStretchFactor(1, 1);
    ui->rightSplitter->setSizes({380, 440});
    // These styles are global, so they are set before the scene, the view and the node painter are
    // made.
    setStyle();
    buildEditorPane();
    buildViewportPane();

    QStringList typeNames;
    for (const auto& entry : graphModel->modelRegistry()->registeredModelCreators()) {
        typeNames.append(entry.first);
    }
    // Needs the registered names, so it runs after the editor pane has made the registry. The menu
    // filter installed there reads this member each time it is called and therefore sees the
    // result.
    creatableTypes = probeCreatableTypes(typeNames);
    editorSync->connectEditor(*graphModel, *scene, *view, *paramsPage, creatableTypes);

    logPanel = new OutputLog(ui->outputLog, ui->logMessagesBtn, ui->logWarningsBtn, ui->logErrorsBtn, this);
    logPanel->setSession(engine->getSession());
    tableModel = std::make_unique<TableModel>(engine->getSession());
    // The controllers hold on to the parts passed here, so the viewport and log panel come first,
    // and the destructor releases the controllers before those parts.
    viewportView = std::make_unique<ViewportController>(*engine, *editorSync, *ui, *viewport, *logPanel);
    timelineBar = std::make_unique<TimelineController>(*engine, *ui);
    documentControl = std::make_unique<DocumentController>(*engine, *editorSync, *ui, *this);

    buildNetworkPathBar();
    buildCodeMenu();
    buildDisplayButtons();
    buildSpreadsheetPane();
    buildAssistantPane();
    connectEditor();
    connectViews();
    connectTimeline();
    connectDocument();
    viewportView->updateCameraList();

    // Takes the freshly built state as the saved one, after the connections through which building
    // steps could still have marked it edited.
    documentControl->markSaved();
    setAcceptDrops(true);
    // Installed on the application because drag events go to whichever child widget or native
    // window lies under the cursor, not to this window's own handlers.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() {
    // Goes first because the filter dereferences the viewport and the document controller, which
    // are released below.
    qApp->removeEventFilter(this);
    // The assistant's hooks call into the other controllers, so it goes before them.
    assistantControl.reset();
    documentControl.reset();
    timelineBar.reset();
    viewportView.reset();
    // Tearing down the scene and model emits selection and deletion signals.
    scene->disconnect(this);
    // editorSync outlives the scene and the model here, but the engine it refers to does not.
    // Without these disconnects, deletion signals from the teardown would run its slots against a
    // destroyed engine.
    scene->disconnect(editorSync.get());
    graphModel->disconnect(this);
    graphModel->disconnect(editorSync.get());
    ui.reset();
    // The table model was built on the engine's session, so it is released before the engine.
    tableModel.reset();
    engine.reset();
    // The window container also owns this window and would delete it as a child. Destroying it
    // here first detaches it from the container, which prevents a second delete.
    viewport.reset();
    viewportContainer = nullptr;
    // View, scene and model go in the reverse order of their creation, since each was built on the
    // next. editorSync comes last because the models were given its context.
    view.reset();
    scene.reset();
    graphModel.reset();
    editorSync.reset();
}

void MainWindow::buildParamsPane() {
    materials = new zorvan3DView::MaterialPanel(ui->materialsList, ui->saveMaterialLibraryBtn,
                                                ui->loadMaterialLibraryBtn, ui->addMaterialBtn,
                                                ui->removeMaterialBtn);
    auto* paramsStack = new QStackedWidget(ui->paramsFrame);
    // Panels are built on demand through editorSync, which the constructor has already made. The
    // callback looks the member up on each call.
    paramsPage =
        new ParamsArea([this](const ParamsArea::Entry& entry,
                              QWidget* parent) { return editorSync->buildParamsPanel(entry, parent); },
                       paramsStack);
    paramsStack->addWidget(paramsPage);
    QWidget* materialEditor = materials->createEditor(paramsStack);
    paramsStack->addWidget(materialEditor);
    ui->paramsFrame->layout()->addWidget(paramsStack);
    // The material editor and the parameter area share one stack. The slot compares the current
    // page instead of its index, so the tabs can be reordered without changing it.
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, [this, paramsStack, materialEditor](int) {
        paramsStack->setCurrentWidget(ui->tabWidget->currentWidget() == ui->materialsTab ? materialEditor
                                                                                         : paramsPage);
    });
}

void MainWindow::buildEditorPane() {
    graphModel = std::make_unique<nodegraph::DataFlowGraphModel>(registerDataModels(editorSync->models()));
    scene = std::make_unique<nodegraph::DataFlowGraphicsScene>(*graphModel, nullptr);
    // The hooks are lambdas that read members when called, so they can be installed before
    // creatableTypes and documentControl are set.
    installSceneHooks();
    scene->setOrientation(Qt::Vertical);
    scene->setNodeGeometry(std::make_unique<nodegraph::zorvanNodeGeometry>(*graphModel));
    scene->setNodePainter(std::make_unique<nodegraph::zorvanNodePainter>());
    view = std::make_unique<nodegraph::GraphicsView>(scene.get(), nullptr);
    view->setupScale(0.6);
    auto* graphLayout = new QHBoxLayout(ui->graphWidget);
    graphLayout->setContentsMargins(1, 1, 1, 1);
    graphLayout->addWidget(view.get());

    emptyHint = new QLabel(tr("Right click for beginning"), view.get());
    // The hint covers the whole view; without this attribute it would swallow the right click that
    // it asks for.
    emptyHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    emptyHint->setAlignment(Qt::AlignCenter);
    emptyHint->setWordWrap(true);
    emptyHint->setStyleSheet(
        "QLabel { color: rgba(255, 255, 255, 18); background: transparent; font-size: 40px; font-weight: "
        "bold; }");
    view->viewport()->installEventFilter(new ViewportTracker(emptyHint));
    // An event filter sees only events that come after its installation, so the first geometry is
    // set by hand.
    emptyHint->setGeometry(view->viewport()->geometry());
    connect(scene.get(), &QGraphicsScene::changed, this, [this](const QList<QRectF>&) {
        // Nodes of networks that are not shown stay in the scene as hidden items. Testing
        // visibility, not just presence, makes the hint appear for an empty network even when
        // others have nodes.
        bool anyNode = false;
        for (QGraphicsItem* item : scene->items()) {
            if (item->type() == nodegraph::NodeGraphicsObject::Type && item->isVisible()) {
                anyNode = true;
                break;
            }
        }
        emptyHint->setVisible(!anyNode);
    });
}

void MainWindow::installSceneHooks() {
    // Decides which types the node menu offers: an offered type keeps its category, any other gets
    // an empty string. For example, "geo" passes at the root network if the probe listed it there,
    // but is refused inside a geo, while "null" can pass in both places.
    scene->modelMenuFilter = [this](const QString& name, const QString& category) -> QString {
        if (name == QLatin1String("subnetinput")) {
            return {};
        }
        const bool objectType =
            name == QLatin1String("geo") || name == QLatin1String("cam") || name == QLatin1String("hlight");
        // The network is asked for on each call, so the menu follows the user's navigation without
        // being told of it.
        if (engine->atRootNetwork()) {
            const bool offered = objectType || name == QLatin1String("null");
            return offered && creatableTypes.atRoot.contains(name) ? category : QString();
        }
        return !objectType && creatableTypes.insideGeo.contains(name) ? category : QString();
    };
    scene->sceneMenuDecorator = [this](QMenu* menu, const QPointF& scenePos) {
        // Assets are imported into a geo's network, so the root network's menu gets no entry for
        // it.
        if (engine->atRootNetwork()) {
            return;
        }
        menu->addSeparator();
        // The import runs once the menu has closed, placing the asset where the menu was opened.
        connect(menu->addAction(tr("Import Asset...")), &QAction::triggered, this, [this, scenePos] {
            QTimer::singleShot(0, this, [this, scenePos] { documentControl->onImportAsset(scenePos); });
        });
    };
    scene->modelIconProvider = [](const QString& name) {
        return nodegraph::zorvanStyle::nodeIcon(name);
    };
}

void MainWindow::buildViewportPane() {
    viewport = std::make_unique<zorvan3DView::OGLView>(ui->widget3DParent);
    auto* viewportLayout = new QHBoxLayout(ui->widget3DParent);
    viewportLayout->setContentsMargins(1, 1, 1, 1);
    // The viewport is a QWindow, which a layout cannot hold directly; the container is the widget
    // that stands in for it.
    viewportContainer = QWidget::createWindowContainer(viewport.get(), ui->widget3DParent);
    viewportLayout->addWidget(viewportContainer);
}

void MainWindow::buildNetworkPathBar() {
    // The combo box sets the height for the buttons of the row, so they line up under whatever
    // style or font is active.
    const int pathHeight = ui->graphPathComboBox->sizeHint().height();
    ui->graphUpBtn->setFixedHeight(pathHeight);
    ui->graphLayoutBtn->setFixedHeight(pathHeight);
    connect(ui->graphLayoutBtn, &QToolButton::clicked, this, &MainWindow::onLayoutNetwork);
    // Both the first entry and an empty box (index -1) disable the button.
    ui->graphUpBtn->setEnabled(ui->graphPathComboBox->currentIndex() > 0);
}

void MainWindow::buildCodeMenu() {
    // The text carries its own arrow, so the style sheet in the next line hides the built-in menu
    // indicator.
    ui->generateCodeBtn->setText(tr("Generate Code") + QStringLiteral(" \u25BE"));
    ui->generateCodeBtn->setStyleSheet("QToolButton::menu-indicator { image: none; width: 0px; }");
    ui->generateCodeBtn->setFixedHeight(ui->websiteBtn->sizeHint().height());
    auto* codeMenu = new QMenu(ui->generateCodeBtn);
    const std::array<QString, 3> codeEntries = {tr("Generate C++ Code"), tr("Generate C# Code"),
                                                tr("Generate Swift Code")};
    // The position in codeEntries is the language number given to generateCode: 0 for C++, 1 for
    // C#, 2 for Swift. Reordering the entries would change what each one generates.
    for (int language = 0; language < int(codeEntries.size()); ++language) {
        QAction* action = codeMenu->addAction(codeEntries[language]);
        connect(action, &QAction::triggered, this, [this, language] {
            // The zero timer lets the menu close first, so generation and any dialog it opens run
            // from the event loop and not from within the menu's handler.
            QTimer::singleShot(0, this, [this, language] { onGenerateCode(language); });
        });
    }
    ui->generateCodeBtn->setMenu(codeMenu);
    connect(ui->websiteBtn, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(productWebsiteUrl))); });
}

void MainWindow::buildDisplayButtons() {
    connect(ui->displayGridBtn, &QPushButton::clicked, this,
            [this](bool checked) { viewport->showHideGrid(checked); });
    // Wireframe and flat shading share bit 0x1: this button sets it and the next one clears it.
    // Each reacts only when it becomes checked, so a click that unchecks a button leaves the mode
    // alone.
    connect(ui->displayWireframeBtn, &QToolButton::clicked, this, [this](bool checked) {
        if (checked) {
            setDisplayBit(*viewport, 0x1, true);
        }
    });
    connect(ui->displayFlatBtn, &QToolButton::clicked, this, [this](bool checked) {
        if (checked) {
            setDisplayBit(*viewport, 0x1, false);
        }
    });
    // These buttons are independent, each owning one bit, so any combination can be on. They use
    // clicked, which setChecked does not emit, so only user clicks change the mode.
    const std::pair<QPushButton*, int> displayBits[] = {{ui->displayPointsBtn, 0x2},
                                                        {ui->displayPointsNumbersBtn, 0x4},
                                                        {ui->displayPrimNumbersBtn, 0x8},
                                                        {ui->displayNormalsBtn, 0x20},
                                                        {ui->displayUVTextureBtn, 0x10}};
    for (const auto& [button, bit] : displayBits) {
        // The init-capture copies the bit, because a structured binding cannot be captured by its
        // plain name before C++20.
        connect(button, &QPushButton::clicked, this,
                [this, bit = bit](bool checked) { setDisplayBit(*viewport, bit, checked); });
    }
}

void MainWindow::buildSpreadsheetPane() {
    QTableView* table = ui->geometrySpreadsheetTable;
    table->setModel(tableModel.get());
    new SpreadsheetView(table, tableModel.get(), ui->spreadsheetTabLayout);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Precision 0 measures only the visible rows when columns are fitted, so a large geometry does
    // not slow down every refresh.
    table->horizontalHeader()->setResizeContentsPrecision(0);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->setWordWrap(false);
    // The columns fit their contents once per turn of the event loop after model resets.
    auto* columnResize = new QTimer(table);
    columnResize->setSingleShot(true);
    columnResize->setInterval(0);
    connect(columnResize, &QTimer::timeout, table, [table] { table->resizeColumnsToContents(); });
    // Starting a timer that is already pending restarts it, so several resets in one turn lead to
    // a single resize.
    connect(tableModel.get(), &QAbstractItemModel::modelReset, columnResize, qOverload<>(&QTimer::start));
    // Switching fires this twice, once for the button that goes off and once for the one that
    // comes on; only the latter selects an owner.
    connect(ui->buttonGroup, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked) {
            // QButtonGroup numbers buttons without explicit ids from -2 downwards, so -2 becomes
            // 0, -3 becomes 1 and -4 becomes 2. The order in which buttons join the group must
            // therefore match the order of the AttributesOwner values.
            tableModel->setOwner(static_cast<BaseTableModel::AttributesOwner>(-id - 2));
            tableModel->updateCurrentNode();
        }
    });
}

void MainWindow::buildAssistantPane() {
    // Through these callbacks the assistant drives the editor, the document and the views. They
    // capture this and look up the controllers when called, so the controllers must exist by then,
    // not necessarily now.
    graphassistant::AssistantEditorHooks hooks;
    hooks.shownNetwork = [this] {
        return editorSync->shownNetwork();
    };
    hooks.showNetwork = [this](const QString& network) {
        editorSync->showNetwork(network);
    };
    hooks.selectNode = [this](const QString& path) {
        return editorSync->selectNodeByPath(path);
    };
    hooks.whileRebuilding = [this](const std::function<void()>& change) {
        editorSync->whileRebuilding(change);
    };
    hooks.rebuild = [this](const QJsonObject& document, const QHash<QString, QJsonObject>& savedState,
                           const QString& network) {
        documentControl->rebuildGraphFromEngine(document, savedState, network);
    };
    // The last three steps match the selectionShown handler in connectEditor, so a follow-up added
    // to one is usually needed in the other.
    hooks.showSelection = [this] {
        editorSync->showParamsPanel();
        timelineBar->updateKeyMarks(editorSync->shownNode());
        Anim::animationEditorSetNode(editorSync->shownNode());
        viewportView->updatePolylineTool();
    };
    hooks.refreshViews = [this] {
        viewportView->refresh();
    };
    hooks.showStatus = [this](const QString& text, int milliseconds) {
        statusBar()->showMessage(text, milliseconds);
    };
    hooks.focusEditor = [this] {
        view->setFocus();
    };
    assistantControl = std::make_unique<graphassistant::AssistantController>(*engine, editorSync->models(),
                                                                             *scene, std::move(hooks), this);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("assistantSplit"));
    split->setChildrenCollapsible(false);
    split->setHandleWidth(4);
    split->setStyleSheet(QStringLiteral("#assistantSplit::handle { background: #232529; }"));
    // takeCentralWidget gives up the old central widget without deleting it, so it can move into
    // the splitter. Calling setCentralWidget alone would delete it.
    split->addWidget(takeCentralWidget());
    assistantChat = new graphassistant::AssistantPanel(
        [this] {
            // The context is gathered anew on each call and extended with the operators, so the
            // panel works with the current state of the graph.
            QJsonObject context = assistantControl->assistantContext();
            context.insert(QStringLiteral("operators"), assistantControl->operators());
            return context;
        },
        [this](const QJsonObject& request, const QJsonObject& proposal, QList<QString>& warnings,
               bool& needsRepair) {
            return assistantControl->applyAssistantPlan(request, proposal, warnings, needsRepair);
        },
        split);
    // Starts hidden to agree with the unchecked toggle made below, whose toggled signal then
    // drives the visibility.
    assistantChat->hide();
    split->addWidget(assistantChat);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    // In a window 1200 wide the editor gets 840 and the assistant 360. The lower bound of 1 keeps
    // the first size positive when the window is narrower than the pane.
    split->setSizes({std::max(1, width() - assistantWidth), assistantWidth});
    setCentralWidget(split);

    auto* toggle = new QCheckBox(tr("AI"), ui->graphPathComboBox->parentWidget());
    toggle->setObjectName(QStringLiteral("assistantToggle"));
    toggle->setToolTip(tr("Show or hide the Zorvan AI panel"));
    toggle->setFixedHeight(ui->graphPathComboBox->sizeHint().height());
    ui->graphPathLayout->addSpacing(8);
    ui->graphPathLayout->addWidget(toggle);
    connect(toggle, &QCheckBox::toggled, assistantChat, &QWidget::setVisible);
}

void MainWindow::connectEditor() {
    EditorEngineSync* sync = editorSync.get();
    // An ordinary change refreshes the views at once, while a batch sends one signal at its end
    // with the nodes it made and the networks it deleted from.
    connect(sync, &EditorEngineSync::viewsOutdated, viewportView.get(), &ViewportController::refresh);
    connect(sync, &EditorEngineSync::batchFinished, viewportView.get(),
            &ViewportController::refreshAfterChanges);
    connect(sync, &EditorEngineSync::spreadsheetOutdated, tableModel.get(), &TableModel::updateCurrentNode);
    connect(sync, &EditorEngineSync::nodesRenumbered, viewportView.get(), &ViewportController::renumber);
    connect(sync, &EditorEngineSync::shownNodeChanged, tableModel.get(), &TableModel::setNode);
    connect(sync, &EditorEngineSync::selectionShown, this, [this] {
        timelineBar->updateKeyMarks(editorSync->shownNode());
        Anim::animationEditorSetNode(editorSync->shownNode());
        viewportView->updatePolylineTool();
    });
    // The edited node may be one of several selected ones and not the shown one. The key marks
    // belong to the shown node, so the signal's argument is dropped.
    connect(sync, &EditorEngineSync::parameterChanged, this, [this] {
        timelineBar->updateKeyMarks(editorSync->shownNode());
        Anim::animationEditorRefresh();
        documentControl->markEdited();
    });
    connect(sync, &EditorEngineSync::exportAssetRequested, documentControl.get(),
            &DocumentController::onExportAsset);
    connect(sync, &EditorEngineSync::nodesRenamed, viewportView.get(), &ViewportController::updateCameraList);
    connect(sync, &EditorEngineSync::edited, documentControl.get(), &DocumentController::markEdited);
    connect(graphModel.get(), &nodegraph::AbstractGraphModel::nodeCreated, viewportView.get(),
            &ViewportController::scheduleCameraListUpdate);
    connect(graphModel.get(), &nodegraph::AbstractGraphModel::nodeDeleted, viewportView.get(),
            &ViewportController::scheduleCameraListUpdate);
    // A refused creation leaves nothing in the editor, so the status bar tells the user why for
    // five seconds.
    connect(graphModel.get(), &nodegraph::DataFlowGraphModel::nodeCreationRefused, this,
            [this](const QString& modelName) {
                statusBar()->showMessage(tr("Cannot create a %1 node here.").arg(modelName), 5000);
            });
}

void MainWindow::connectViews() {
    ViewportController* views = viewportView.get();
    connect(views, &ViewportController::edited, documentControl.get(), &DocumentController::markEdited);
    // A camera move refreshes the values in the existing panels; rebuilding them each time would
    // be wasteful and could take the focus from a field.
    connect(viewport.get(), &zorvan3DView::OGLView::viewCameraMoved, this,
            [this] { refreshParameterPanel(paramsPage); });
    // The table and the views are updated before the panels are rebuilt, so all three show the
    // changed polyline.
    connect(views, &ViewportController::polylineChanged, this, [this] {
        tableModel->updateCurrentNode();
        viewportView->refresh();
        editorSync->showParamsPanel();
    });
    connect(materials, &zorvan3DView::MaterialPanel::libraryChanged, views,
            &ViewportController::setMaterials);
}

void MainWindow::connectTimeline() {
    TimelineController* bar = timelineBar.get();
    // The shown node is cooked for the new frame before the table reads it. With no node shown
    // (-1) that part is skipped, but the views, panels and animation editor still follow the
    // frame.
    connect(bar, &TimelineController::frameChanged, this, [this] {
        const int node = editorSync->shownNode();
        if (node >= 0) {
            engine->cookNode(node);
            tableModel->updateCurrentNode();
        }
        viewportView->refresh();
        refreshParameterPanel(paramsPage);
        Anim::animationEditorRefresh();
    });
    connect(bar, &TimelineController::keysEdited, this, [this](int node) {
        // Cooks the node whose keys changed, so the table and the views below read the new result.
        // Marking the document edited is left to the bar's separate edited signal.
        engine->cookNode(node);
        tableModel->updateCurrentNode();
        viewportView->refresh();
        refreshParameterPanel(paramsPage);
        timelineBar->updateKeyMarks(editorSync->shownNode());
    });
    connect(bar, &TimelineController::edited, documentControl.get(), &DocumentController::markEdited);
}

void MainWindow::connectDocument() {
    DocumentController* document = documentControl.get();
    // Playback changes frames and each frame cooks the shown node, which must not happen while its
    // graph is being replaced.
    connect(document, &DocumentController::aboutToLoad, timelineBar.get(), &TimelineController::stopPlayback);
    connect(document, &DocumentController::graphLoaded, this, [this](const QString& cameraPath) {
        // The path is handed over before the camera list is updated, so that the update can
        // already take it into account.
        viewportView->setPendingCameraPath(cameraPath);
        viewportView->updateCameraList();
        timelineBar->syncFromEngine();
        timelineBar->updateKeyMarks(editorSync->shownNode());
    });
    connect(ui->saveGraphBtn, &QToolButton::clicked, document, &DocumentController::onSaveGraph);
    connect(ui->openGraphBtn, &QToolButton::clicked, document, &DocumentController::onOpenGraph);
    auto* saveShortcut = new QShortcut(QKeySequence::Save, this);
    // The shortcut works wherever the focus is within this window, but not while another window,
    // such as a dialog, is active.
    saveShortcut->setContext(Qt::WindowShortcut);
    connect(saveShortcut, &QShortcut::activated, document, &DocumentController::onSaveGraph);
    auto* openShortcut = new QShortcut(QKeySequence::Open, this);
    openShortcut->setContext(Qt::WindowShortcut);
    connect(openShortcut, &QShortcut::activated, document, &DocumentController::onOpenGraph);
}

void MainWindow::setStyle() {
    nodegraph::GraphicsViewStyle::setStyle(
        R"({"GraphicsViewStyle": {"BackgroundColor": [61, 61, 61], "FineGridColor": [245, 245, 230],)"
        R"( "CoarseGridColor": [235, 235, 220]}})");
    // Copies the current node style and writes it back with two fields changed, so the remaining
    // fields keep their values.
    nodegraph::NodeStyle nodeStyle = nodegraph::StyleCollection::nodeStyle();
    nodeStyle.opacity = 1.0f;
    nodeStyle.shadowEnabled = false;
    nodegraph::StyleCollection::setNodeStyle(nodeStyle);
    nodegraph::ConnectionStyle::setConnectionStyle(
        R"({"ConnectionStyle": {"ConstructionColor": [170, 170, 170], "NormalColor": [150, 150, 150],)"
        R"( "SelectedColor": [255, 210, 30], "SelectedHaloColor": [120, 100, 20], "HoveredColor": [205, 205, 205],)"
        R"( "LineWidth": 1.5, "ConstructionLineWidth": 1.5, "PointDiameter": 10.0, "UseDataDefinedColors": false}})");
}

void MainWindow::loadGraphFile(const QString& path) {
    documentControl->loadGraphFile(path);
}

bool MainWindow::selectNodeByPath(const QString& path) {
    return editorSync->selectNodeByPath(path);
}

void MainWindow::setViewportCamera(const QList<float>& values) {
    viewportView->setViewportCamera(values);
}

void MainWindow::startPlayback() {
    timelineBar->startPlayback();
}

void MainWindow::frameCurrentNetwork() {
    editorSync->frameCurrentNetwork();
}

void MainWindow::setBatchMode(bool on) {
    documentControl->setBatchMode(on);
}

void MainWindow::onGenerateCode(int language) {
    documentControl->generateCode(language);
}

void MainWindow::onLayoutNetwork() {
    layoutNetwork(editorSync->shownNetwork(), *graphModel, *scene, *view);
}

// grab() renders the widgets but not the content of the native viewport window, so its frame is
// fetched separately and painted over the container's area. If there is no frame, the picture is
// still saved without it; the result tells whether saving worked.
bool MainWindow::saveWindowScreenshot(const QString& path) {
    QPixmap pixmap = grab();
    const QImage frame = viewport->grabFrame();
    if (!frame.isNull() && viewportContainer != nullptr) {
        // The painter ends with this block, before the pixmap is saved.
        QPainter painter(&pixmap);
        const QRect target(viewportContainer->mapTo(this, QPoint(0, 0)), viewportContainer->size());
        // The frame is scaled to the container, so a 1600 by 1200 frame on a high-density screen
        // still fits an 800 by 600 area.
        painter.drawImage(target, frame, frame.rect());
    }
    return pixmap.save(path);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!documentControl->confirmUnsavedChanges(tr("Close Graph"))) {
        // Ignoring the event keeps the window open when the user does not confirm.
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The filter sees every event of the application, so all but the three drag types leave here
    // before any further work.
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
        return QMainWindow::eventFilter(watched, event);
    }
    bool ours = false;
    // Native windows receive drag events before the widgets inside them, and the viewport is a
    // QWindow of its own, so both kinds of receiver are checked. Dialogs have a different
    // top-level window and keep their own handling.
    if (auto* window = qobject_cast<QWindow*>(watched)) {
        ours = window == windowHandle() || window == viewport.get();
    } else if (auto* widget = qobject_cast<QWidget*>(watched)) {
        ours = widget->window() == this;
    }
    // Enter and move events derive from QDropEvent in Qt, so the cast holds for all three types.
    auto* drop = static_cast<QDropEvent*>(event);
    const QMimeData* data = drop->mimeData();
    // Exactly one URL is taken, since only one graph can be open; a drop of two files goes on to
    // the normal handling.
    if (!ours || data == nullptr || !data->hasUrls() || data->urls().size() != 1) {
        return QMainWindow::eventFilter(watched, event);
    }
    const QUrl url = data->urls().first();
    if (!url.isLocalFile() || !url.toLocalFile().endsWith(QLatin1String(".zvg"), Qt::CaseInsensitive)) {
        return QMainWindow::eventFilter(watched, event);
    }
    // Enter and move events must be accepted as well, or the drop would not be delivered.
    // Returning true below stops the event, so a text field under the cursor does not insert the
    // URL.
    drop->acceptProposedAction();
    if (type == QEvent::Drop) {
        const QString path = url.toLocalFile();
        // The drag source can stay blocked until the drop handler returns, so the question about
        // unsaved changes and the load wait for the event loop. The path is copied because the
        // event and its data are gone by then.
        QTimer::singleShot(0, this, [this, path] {
            activateWindow();
            if (documentControl->confirmUnsavedChanges(tr("Open Graph"))) {
                documentControl->loadGraphFile(path);
            }
        });
    }
    return true;
}
