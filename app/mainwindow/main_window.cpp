#include "mainwindow/main_window.h"

#include <zorvan.h>

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QUndoStack>
#include <QUrl>
#include <QWindow>

#include "engine/main_engine.h"
#include "engine/model_engine.h"
#include "engine/node_types.h"
#include "mainwindow/output_log.h"
#include "mainwindow/pane_layout_splitter.h"
#include "mainwindow/spreadsheet_view.h"
#include "mainwindow/table_model.h"
#include "mainwindow/ui_mainwindow.h"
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
#include "viewport/add_polyline.h"
#include "viewport/gl_object.h"
#include "viewport/material_panel.h"
#include "viewport/ogl_view.h"
#include "viewport/scene_objects.h"

using nodegraph::NodeId;

namespace {

// The display bit that a toolbar button sets to its checked state.
void setDisplayBit(zorvan3DView::OGLView& viewport, int bit, bool on) {
    const int mode = viewport.getDisplayMode();
    viewport.setDisplayMode(on ? (mode | bit) : (mode & ~bit));
}

}  // namespace

std::shared_ptr<nodegraph::NodeDelegateModelRegistry> MainWindow::registerDataModels() {
    auto registry = std::make_shared<nodegraph::NodeDelegateModelRegistry>();
    registerNodeTypes(*registry);
    return registry;
}

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui_MainWindow>()) {
    initWindowResources();
    ui->setupUi(this);
    int major = 0;
    int minor = 0;
    int patch = 0;
    if (zvGetVersion(&major, &minor, &patch) == ZV_RESULT_SUCCESS) {
        setWindowTitle(
            QStringLiteral("%1 — Zorvan %2.%3.%4").arg(windowTitle()).arg(major).arg(minor).arg(patch));
    }
    baseTitle = windowTitle();

    auto* materials =
        new MaterialPanel(ui->materialsList, ui->saveMaterialLibraryBtn, ui->loadMaterialLibraryBtn,
                          ui->addMaterialBtn, ui->removeMaterialBtn);
    auto* paramsStack = new QStackedWidget(ui->paramsFrame);
    paramsPage = new ParamsArea(
        [this](const ParamsArea::Entry& entry, QWidget* parent) { return buildParamsPanel(entry, parent); },
        paramsStack);
    paramsStack->addWidget(paramsPage);
    QWidget* materialEditor = materials->createEditor(paramsStack);
    paramsStack->addWidget(materialEditor);
    ui->paramsFrame->layout()->addWidget(paramsStack);
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, [this, paramsStack, materialEditor](int) {
        paramsStack->setCurrentWidget(ui->tabWidget->currentWidget() == ui->materialsTab ? materialEditor
                                                                                         : paramsPage);
    });

    ui->centralSplitter->setStretchFactor(0, 1);
    ui->centralSplitter->setStretchFactor(1, 0);
    ui->centralSplitter->setSizes({900, 450});
    ui->leftSplitter->setStretchFactor(0, 1);
    ui->leftSplitter->setStretchFactor(1, 0);
    ui->leftSplitter->setSizes({600, 220});
    ui->rightSplitter->setStretchFactor(0, 0);
    ui->rightSplitter->setStretchFactor(1, 1);
    ui->rightSplitter->setSizes({380, 440});

    setStyle();
    graphModel = std::make_unique<nodegraph::DataFlowGraphModel>(registerDataModels());
    scene = std::make_unique<nodegraph::DataFlowGraphicsScene>(*graphModel, nullptr);
    installSceneHooks();
    scene->setOrientation(Qt::Vertical);
    scene->setNodeGeometry(std::make_unique<zorvanNodeGeometry>(*graphModel));
    scene->setNodePainter(std::make_unique<zorvanNodePainter>());
    view = std::make_unique<nodegraph::GraphicsView>(scene.get(), nullptr);
    view->setupScale(0.6);
    auto* graphLayout = new QHBoxLayout(ui->graphWidget);
    graphLayout->setContentsMargins(1, 1, 1, 1);
    graphLayout->addWidget(view.get());

    emptyHint = new QLabel(tr("Right click for beginning"), view.get());
    emptyHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    emptyHint->setAlignment(Qt::AlignCenter);
    emptyHint->setWordWrap(true);
    emptyHint->setStyleSheet(
        "QLabel { color: rgba(255, 255, 255, 18); background: transparent; font-size: 40px; font-weight: "
        "bold; }");
    view->viewport()->installEventFilter(new ViewportTracker(emptyHint));
    emptyHint->setGeometry(view->viewport()->geometry());
    connect(scene.get(), &QGraphicsScene::changed, this, [this](const QList<QRectF>&) {
        bool anyNode = false;
        for (QGraphicsItem* item : scene->items()) {
            if (item->type() == nodegraph::NodeGraphicsObject::Type && item->isVisible()) {
                anyNode = true;
                break;
            }
        }
        emptyHint->setVisible(!anyNode);
    });

    viewport = std::make_unique<zorvan3DView::OGLView>(ui->widget3DParent);
    auto* viewportLayout = new QHBoxLayout(ui->widget3DParent);
    viewportLayout->setContentsMargins(1, 1, 1, 1);
    viewportContainer = QWidget::createWindowContainer(viewport.get(), ui->widget3DParent);
    viewportLayout->addWidget(viewportContainer);

    connect(scene.get(), &QGraphicsScene::selectionChanged, this, &MainWindow::onSelectionChanged);
    connect(scene.get(), &nodegraph::BasicGraphicsScene::nodeDoubleClicked, this,
            &MainWindow::onNodeDoubleClicked);
    connect(graphModel.get(), &nodegraph::DataFlowGraphModel::nodeWillBeDeleted, this,
            &MainWindow::onNodeWillBeDeleted);
    connect(graphModel.get(), &nodegraph::DataFlowGraphModel::changesStarted, this, [this] {
        editorChanging = true;
        engine->holdCooks();
    });
    connect(graphModel.get(), &nodegraph::DataFlowGraphModel::changesFinished, this,
            &MainWindow::finishEditorChanges);
    connect(scene.get(), &nodegraph::BasicGraphicsScene::nodeDisplayFlagClicked, this,
            &MainWindow::onNodeDisplayFlagClicked);
    connect(graphModel.get(), &nodegraph::AbstractGraphModel::nodeCreated, this, [this](NodeId nodeId) {
        if (editorChanging) {
            batchNodes.insert(nodeId);
        }
        if (rebuilding) {
            return;
        }
        if (graphModel->modelOf<SubnetNode>(nodeId) != nullptr) {
            QTimer::singleShot(0, this, [this, nodeId] {
                if (graphModel->modelOf<SubnetNode>(nodeId) != nullptr) {
                    addSubnetInputNodes(nodeId, {}, nullptr, true, {});
                }
            });
        }
        refreshViewport();
    });
    connect(graphModel.get(), &nodegraph::AbstractGraphModel::nodeCreated, this,
            &MainWindow::scheduleCameraListUpdate);
    connect(graphModel.get(), &nodegraph::AbstractGraphModel::nodeDeleted, this,
            &MainWindow::scheduleCameraListUpdate);
    connect(graphModel.get(), &nodegraph::DataFlowGraphModel::nodeCreationRefused, this,
            [this](const QString& modelName) {
                statusBar()->showMessage(tr("Cannot create a %1 node here.").arg(modelName), 5000);
            });
    connect(ui->cameraComboBox, &QComboBox::currentIndexChanged, this, [this](int) {
        updateSceneCameras(true);
        markEdited();
    });
    connect(viewport.get(), &zorvan3DView::OGLView::viewCameraMoved, this,
            [this](const zorvan3DView::SceneCamera& camera) {
                writeSceneCameraView(engine->getSession(), camera);
                refreshViewport();
                refreshParameterPanel(paramsPage);
                markEdited();
            });
    updateCameraList();

    connect(ui->graphPathComboBox, &QComboBox::currentTextChanged, this,
            &MainWindow::onChangedCurrentGraphPath);
    connect(ui->graphUpBtn, &QToolButton::clicked, this, [this] {
        const int index = ui->graphPathComboBox->currentIndex();
        if (index > 0) {
            ui->graphPathComboBox->setCurrentIndex(index - 1);
        }
    });
    const int pathHeight = ui->graphPathComboBox->sizeHint().height();
    ui->graphUpBtn->setFixedHeight(pathHeight);
    ui->graphLayoutBtn->setFixedHeight(pathHeight);
    connect(ui->graphLayoutBtn, &QToolButton::clicked, this, &MainWindow::onLayoutNetwork);
    ui->graphUpBtn->setEnabled(ui->graphPathComboBox->currentIndex() > 0);

    connect(graphModel.get(), &nodegraph::AbstractGraphModel::connectionCreated, this,
            &MainWindow::onConnectionWasCreate);
    connect(graphModel.get(), &nodegraph::AbstractGraphModel::connectionDeleted, this,
            &MainWindow::onConnectionDeleted);
    connect(ui->buttonGroup, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked) {
            tableModel->setOwner(static_cast<BaseTableModel::AttributesOwner>(-id - 2));
            tableModel->updateCurrentNode();
        }
    });
    connect(ui->saveGraphBtn, &QToolButton::clicked, this, &MainWindow::onSaveGraph);

    ui->generateCodeBtn->setText(tr("Generate Code") + QStringLiteral(" \u25BE"));
    ui->generateCodeBtn->setStyleSheet("QToolButton::menu-indicator { image: none; width: 0px; }");
    ui->generateCodeBtn->setFixedHeight(ui->websiteBtn->sizeHint().height());
    auto* codeMenu = new QMenu(ui->generateCodeBtn);
    const std::array<QString, 3> codeEntries = {tr("Generate C++ Code"), tr("Generate C# Code"),
                                                tr("Generate Swift Code")};
    for (int language = 0; language < int(codeEntries.size()); ++language) {
        QAction* action = codeMenu->addAction(codeEntries[language]);
        connect(action, &QAction::triggered, this, [this, language] {
            QTimer::singleShot(0, this, [this, language] { onGenerateCode(language); });
        });
    }
    ui->generateCodeBtn->setMenu(codeMenu);

    connect(ui->openGraphBtn, &QToolButton::clicked, this, &MainWindow::onOpenGraph);
    auto* saveShortcut = new QShortcut(QKeySequence::Save, this);
    saveShortcut->setContext(Qt::WindowShortcut);
    connect(saveShortcut, &QShortcut::activated, this, &MainWindow::onSaveGraph);
    auto* openShortcut = new QShortcut(QKeySequence::Open, this);
    openShortcut->setContext(Qt::WindowShortcut);
    connect(openShortcut, &QShortcut::activated, this, &MainWindow::onOpenGraph);
    connect(ui->websiteBtn, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(productWebsiteUrl))); });
    connect(ui->drawPolylineBtn, &QPushButton::toggled, this, [this](bool on) {
        viewport->setPickMode(on);
        if (!on && polylineTool) {
            polylineTool->finish();
        }
        updatePolylineGuide();
    });
    connect(viewport.get(), &zorvan3DView::OGLView::pointClicked, this, &MainWindow::onPolylinePointClicked);
    connect(ui->displayGridBtn, &QPushButton::clicked, this,
            [this](bool checked) { viewport->showHideGrid(checked); });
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
    const std::pair<QPushButton*, int> displayBits[] = {{ui->displayPointsBtn, 0x2},
                                                        {ui->displayPointsNumbersBtn, 0x4},
                                                        {ui->displayPrimNumbersBtn, 0x8},
                                                        {ui->displayNormalsBtn, 0x20},
                                                        {ui->displayUVTextureBtn, 0x10}};
    for (const auto& [button, bit] : displayBits) {
        connect(button, &QPushButton::clicked, this,
                [this, bit = bit](bool checked) { setDisplayBit(*viewport, bit, checked); });
    }

    engine = std::make_unique<MainEngine>();
    engine->initEngine();
    logPanel = new OutputLog(ui->outputLog, ui->logMessagesBtn, ui->logWarningsBtn, ui->logErrorsBtn, this);
    logPanel->setSession(engine->getSession());
    tableModel = std::make_unique<TableModel>(engine->getSession());
    drawable = std::make_shared<GLObject>(engine->getSession());
    connect(materials, &MaterialPanel::libraryChanged, this, [this](const QHash<QString, Material>& library) {
        drawable->setMaterials(library);
        viewport->renderNow();
    });
    s_model_engine = engine.get();
    installModelHooks();
    QStringList typeNames;
    for (const auto& entry : graphModel->modelRegistry()->registeredModelCreators()) {
        typeNames.append(entry.first);
    }
    creatableTypes = probeCreatableTypes(typeNames);
    polylineTool = std::make_unique<AddPolyline>(engine.get());

    QTableView* table = ui->geometrySpreadsheetTable;
    table->setModel(tableModel.get());
    new SpreadsheetView(table, tableModel.get(), ui->spreadsheetTabLayout);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->horizontalHeader()->setResizeContentsPrecision(0);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->setWordWrap(false);
    columnResizeTimer.setSingleShot(true);
    columnResizeTimer.setInterval(0);
    connect(&columnResizeTimer, &QTimer::timeout, table, [table] { table->resizeColumnsToContents(); });
    connect(tableModel.get(), &QAbstractItemModel::modelReset, &columnResizeTimer,
            qOverload<>(&QTimer::start));
    viewport->m_drawable = drawable;

    setupTimeline();
    setupKeyframes();
    setupGraphAssistant();
    for (QLineEdit* field : {ui->timeStartEdit, ui->timeEndEdit}) {
        connect(field, &QLineEdit::textEdited, this, &MainWindow::markEdited);
    }
    connect(&scene->undoStack(), &QUndoStack::cleanChanged, this, &MainWindow::updateModifiedMark);
    markSaved();
    setAcceptDrops(true);
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    // Tearing down the scene and model emits selection and deletion signals.
    scene->disconnect(this);
    scene->undoStack().disconnect(this);
    graphModel->disconnect(this);
    s_model_hooks = ModelEditorHooks();
    Anim::setEditedHook({});
    Anim::setTimeHook({});
    ui.reset();
    polylineTool.reset();
    currentFile.clear();
    playbackTimer.stop();
    pendingCameraPath.reset();
    drawable.reset();
    tableModel.reset();
    engine.reset();
    s_model_engine = nullptr;
    viewport.reset();
    viewportContainer = nullptr;
    view.reset();
    scene.reset();
    graphModel.reset();
}

void MainWindow::installSceneHooks() {
    scene->modelMenuFilter = [this](const QString& name, const QString& category) -> QString {
        if (name == QLatin1String("subnetinput")) {
            return {};
        }
        const bool objectType =
            name == QLatin1String("geo") || name == QLatin1String("cam") || name == QLatin1String("hlight");
        if (!engine || engine->atRootNetwork()) {
            const bool offered = objectType || name == QLatin1String("null");
            return offered && creatableTypes.atRoot.contains(name) ? category : QString();
        }
        return !objectType && creatableTypes.insideGeo.contains(name) ? category : QString();
    };
    scene->sceneMenuDecorator = [this](QMenu* menu, const QPointF& scenePos) {
        if (!engine || engine->atRootNetwork()) {
            return;
        }
        menu->addSeparator();
        // The import runs once the menu has closed, placing the asset where the menu was opened.
        connect(menu->addAction(tr("Import Asset...")), &QAction::triggered, this, [this, scenePos] {
            QTimer::singleShot(0, this, [this, scenePos] { onImportAsset(scenePos); });
        });
    };
    scene->modelIconProvider = [](const QString& name) {
        return zorvanStyle::nodeIcon(name);
    };
}

void MainWindow::installModelHooks() {
    s_model_hooks.graph = graphModel.get();
    s_model_hooks.quietly = [this](const std::function<void()>& change) {
        const bool wasRebuilding = rebuilding;
        rebuilding = true;
        change();
        rebuilding = wasRebuilding;
        // Nodes that return inside a network show only while that network is shown.
        if (!rebuilding) {
            onChangedCurrentGraphPath(ui->graphPathComboBox->currentText());
        }
    };
    s_model_hooks.rebound = [this](const std::function<int(int)>& newId) {
        currentNode = currentNode >= 0 ? newId(currentNode) : -1;
        tableModel->setNode(tableModel->currentNode() >= 0 ? newId(tableModel->currentNode()) : -1);
        updatePolylineTool();
    };
}

void MainWindow::setStyle() {
    nodegraph::GraphicsViewStyle::setStyle(
        R"({"GraphicsViewStyle": {"BackgroundColor": [61, 61, 61], "FineGridColor": [245, 245, 230],)"
        R"( "CoarseGridColor": [235, 235, 220]}})");
    nodegraph::NodeStyle nodeStyle = nodegraph::StyleCollection::nodeStyle();
    nodeStyle.opacity = 1.0f;
    nodeStyle.shadowEnabled = false;
    nodegraph::StyleCollection::setNodeStyle(nodeStyle);
    nodegraph::ConnectionStyle::setConnectionStyle(
        R"({"ConnectionStyle": {"ConstructionColor": [170, 170, 170], "NormalColor": [150, 150, 150],)"
        R"( "SelectedColor": [255, 210, 30], "SelectedHaloColor": [120, 100, 20], "HoveredColor": [205, 205, 205],)"
        R"( "LineWidth": 1.5, "ConstructionLineWidth": 1.5, "PointDiameter": 10.0, "UseDataDefinedColors": false}})");
}

NodeDataModel* MainWindow::nodeDataModelOf(NodeId nodeId) const {
    return graphModel->modelOf<NodeDataModel>(nodeId);
}

void MainWindow::warn(const QString& title, const QString& text) {
    if (batchMode) {
        qWarning("%s: %s", qUtf8Printable(title), qUtf8Printable(text));
        return;
    }
    QMessageBox::warning(this, title, text, QMessageBox::Ok);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
        return QMainWindow::eventFilter(watched, event);
    }
    bool ours = false;
    if (auto* window = qobject_cast<QWindow*>(watched)) {
        ours = window == windowHandle() || window == viewport.get();
    } else if (auto* widget = qobject_cast<QWidget*>(watched)) {
        ours = widget->window() == this;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    const QMimeData* data = drop->mimeData();
    if (!ours || data == nullptr || !data->hasUrls() || data->urls().size() != 1) {
        return QMainWindow::eventFilter(watched, event);
    }
    const QUrl url = data->urls().first();
    if (!url.isLocalFile() || !url.toLocalFile().endsWith(QLatin1String(".zvg"), Qt::CaseInsensitive)) {
        return QMainWindow::eventFilter(watched, event);
    }
    drop->acceptProposedAction();
    if (type == QEvent::Drop) {
        const QString path = url.toLocalFile();
        QTimer::singleShot(0, this, [this, path] {
            activateWindow();
            if (confirmUnsavedChanges(tr("Open Graph"))) {
                loadGraphFile(path);
            }
        });
    }
    return true;
}
