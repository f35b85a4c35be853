/*
 * Builds the main window in code, top down: a central splitter with the 3D and material tabs above
 * the spreadsheet and log tabs on the left, the parameter and graph panes on the right, and the
 * timeline bar underneath. setupUi() creates the widgets, stores them in the class fields and
 * gives them object names, icons and initial states, but leaves titles and labels blank. It then
 * calls retranslateUi() to fill in the texts, and lastly connects slots by object name. Ownership
 * passes to Qt's parent tree, so nothing is deleted here.
 */
#include "mainwindow/ui_mainwindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "mainwindow/pane_layout_splitter.h"

namespace {

// Registers the image for the Normal mode and Off state; a caller that wants another picture for
// On adds it to the returned icon. The empty QSize leaves the size to the image file.
QIcon icon(const char* path) {
    QIcon result;
    result.addFile(QString::fromLatin1(path), QSize(), QIcon::Normal, QIcon::Off);
    return result;
}

// Common start of the icon buttons: parent, object name and icon. Button can be any widget class
// with a parent constructor and setIcon(). The caller still has to put the result into a layout,
// since a parent alone gives it no position.
template <typename Button>
Button* makeButton(QWidget* parent, const char* name, const QIcon& image) {
    auto* button = new Button(parent);
    button->setObjectName(name);
    button->setIcon(image);
    return button;
}

// A 35-pixel toolbar tool button with a minimum height of 24.
QToolButton* barToolButton(QWidget* parent, const char* name, const QIcon& image) {
    auto* button = makeButton<QToolButton>(parent, name, image);
    button->setMinimumSize(QSize(35, 24));
    // QWIDGETSIZE_MAX is Qt's value for no limit, so the width is pinned at 35 while the height
    // may grow.
    button->setMaximumSize(QSize(35, QWIDGETSIZE_MAX));
    return button;
}

// A push button at most 35 pixels wide.
QPushButton* barPushButton(QWidget* parent, const char* name, const char* path, bool checkable) {
    auto* button = makeButton<QPushButton>(parent, name, icon(path));
    button->setMaximumSize(QSize(35, QWIDGETSIZE_MAX));
    button->setCheckable(checkable);
    return button;
}

// Width and height are the spacer's size hint. A Fixed policy makes the hint the actual size,
// while an Expanding one lets the spacer take up spare room. The layout owns the item.
void addSpacer(QBoxLayout* layout, int width, int height, QSizePolicy::Policy h, QSizePolicy::Policy v) {
    layout->addItem(new QSpacerItem(width, height, h, v));
}

// A negative space or margin leaves the layout's own default untouched, whereas 0 really sets
// zero. graphPathLayout, for instance, passes 2 and -1 to set its spacing alone.
void setBox(QBoxLayout* layout, const char* name, int space, int margin) {
    layout->setObjectName(name);
    if (space >= 0) {
        layout->setSpacing(space);
    }
    if (margin >= 0) {
        layout->setContentsMargins(margin, margin, margin, margin);
    }
}

}  // namespace

void Ui_MainWindow::setupUi(QMainWindow* window) {
    // A name the caller has already given the window is kept.
    if (window->objectName().isEmpty()) {
        window->setObjectName("MainWindow");
    }
    window->resize(1458, 841);
    centralwidget = new QWidget(window);
    centralwidget->setObjectName("centralwidget");
    // Constructing a layout with a widget installs it on that widget, so no setLayout() call is
    // needed. Layouts created without a parent further down have to be added with addLayout()
    // instead.
    verticalLayout = new QVBoxLayout(centralwidget);
    setBox(verticalLayout, "verticalLayout", 2, 2);
    centralFrame = new QFrame(centralwidget);
    centralFrame->setObjectName("centralFrame");
    centralFrame->setFrameShape(QFrame::StyledPanel);
    centralFrame->setFrameShadow(QFrame::Raised);
    horizontalLayout_2 = new QHBoxLayout(centralFrame);
    setBox(horizontalLayout_2, "horizontalLayout_2", 2, 2);
    centralSplitter = new QSplitter(centralFrame);
    centralSplitter->setObjectName("centralSplitter");
    centralSplitter->setOrientation(Qt::Horizontal);
    centralSplitter->setChildrenCollapsible(true);
    centralSplitter->setHandleWidth(4);
    leftSplitter = new QSplitter(centralSplitter);
    leftSplitter->setObjectName("leftSplitter");
    leftSplitter->setOrientation(Qt::Vertical);
    leftSplitter->setChildrenCollapsible(true);
    leftSplitter->setHandleWidth(4);

    tabWidget = new QTabWidget(leftSplitter);
    tabWidget->setObjectName("tabWidget");
    tabWidget->setTabShape(QTabWidget::Rounded);
    // Tab pages are created without a parent; addTab() later takes them over. Until then no parent
    // would delete them.
    tab = new QWidget();
    tab->setObjectName("tab");
    verticalLayout_3 = new QVBoxLayout(tab);
    setBox(verticalLayout_3, "verticalLayout_3", 2, 2);
    frame_5 = new QFrame(tab);
    frame_5->setObjectName("frame_5");
    // The height cap keeps the toolbar to one row, so further height in the tab goes to the 3D
    // area below it.
    frame_5->setMaximumSize(QSize(QWIDGETSIZE_MAX, 32));
    frame_5->setFrameShape(QFrame::NoFrame);
    frame_5->setFrameShadow(QFrame::Raised);
    horizontalLayout_4 = new QHBoxLayout(frame_5);
    horizontalLayout_4->setObjectName("horizontalLayout_4");
    horizontalLayout_4->setSpacing(0);
    horizontalLayout_4->setContentsMargins(8, 0, 8, 0);
    // These two icons are used again by the materials toolbar further down, so they are loaded
    // once here.
    const QIcon saveIcon = icon(":/icons/graph_save.svg");
    const QIcon openIcon = icon(":/icons/graph_open.svg");
    saveGraphBtn = barToolButton(frame_5, "saveGraphBtn", saveIcon);
    horizontalLayout_4->addWidget(saveGraphBtn);
    openGraphBtn = barToolButton(frame_5, "openGraphBtn", openIcon);
    horizontalLayout_4->addWidget(openGraphBtn);
    addSpacer(horizontalLayout_4, 12, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // A QButtonGroup is exclusive by default, so flat and wireframe switch each other off. The
    // group is not a widget and does not own its buttons; parenting it to the window gives it the
    // window's lifetime.
    buttonGroup_2 = new QButtonGroup(window);
    buttonGroup_2->setObjectName("buttonGroup_2");
    displayFlatBtn = barToolButton(frame_5, "displayFlatBtn", icon(":/icons/display_flat.svg"));
    buttonGroup_2->addButton(displayFlatBtn);
    displayFlatBtn->setCheckable(true);
    // The button has to be checkable before setChecked() can have an effect. Starting with flat on
    // gives the exclusive pair a defined initial choice.
    displayFlatBtn->setChecked(true);
    horizontalLayout_4->addWidget(displayFlatBtn);
    displayWireframeBtn =
        barToolButton(frame_5, "displayWireframeBtn", icon(":/icons/display_wireframe.svg"));
    buttonGroup_2->addButton(displayWireframeBtn);
    displayWireframeBtn->setCheckable(true);
    horizontalLayout_4->addWidget(displayWireframeBtn);
    // From here on the display toggles stay out of the group, so points, numbers, normals and UV
    // texture can be on together with either shading mode.
    displayPointsBtn = barPushButton(frame_5, "displayPointsBtn", ":/icons/display_points.svg", true);
    horizontalLayout_4->addWidget(displayPointsBtn);
    displayPointsNumbersBtn =
        barPushButton(frame_5, "displayPointsNumbersBtn", ":/icons/display_point_numbers.svg", true);
    horizontalLayout_4->addWidget(displayPointsNumbersBtn);
    displayPrimNumbersBtn =
        barPushButton(frame_5, "displayPrimNumbersBtn", ":/icons/display_primitive_numbers.svg", true);
    horizontalLayout_4->addWidget(displayPrimNumbersBtn);
    displayNormalsBtn = barPushButton(frame_5, "displayNormalsBtn", ":/icons/display_normals.svg", true);
    horizontalLayout_4->addWidget(displayNormalsBtn);
    displayUVTextureBtn =
        barPushButton(frame_5, "displayUVTextureBtn", ":/icons/display_uv_texture.svg", true);
    horizontalLayout_4->addWidget(displayUVTextureBtn);
    // The expanding spacer takes the spare width and so pushes the buttons and camera box that
    // follow to the right edge.
    addSpacer(horizontalLayout_4, 349, 15, QSizePolicy::Expanding, QSizePolicy::Minimum);
    drawPolylineBtn = barPushButton(frame_5, "drawPolylineBtn", ":/icons/draw_polyline.svg", true);
    // Disabled until ViewportController::updatePolylineTool() finds a selected Add node to draw
    // into.
    drawPolylineBtn->setEnabled(false);
    horizontalLayout_4->addWidget(drawPolylineBtn);
    displayGridBtn = barPushButton(frame_5, "displayGridBtn", ":/icons/display_grid.svg", true);
    displayGridBtn->setChecked(true);
    horizontalLayout_4->addWidget(displayGridBtn);
    addSpacer(horizontalLayout_4, 10, 15, QSizePolicy::Fixed, QSizePolicy::Minimum);
    cameraLabel = new QLabel(frame_5);
    cameraLabel->setObjectName("cameraLabel");
    horizontalLayout_4->addWidget(cameraLabel);
    addSpacer(horizontalLayout_4, 6, 15, QSizePolicy::Fixed, QSizePolicy::Minimum);
    cameraComboBox = new QComboBox(frame_5);
    cameraComboBox->setObjectName("cameraComboBox");
    cameraComboBox->setMinimumWidth(110);
    // The box resizes with its entries, which ViewportController::updateCameraList() replaces as
    // cameras come and go; the 110-pixel minimum stops it from shrinking too far when the names
    // are short.
    cameraComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    horizontalLayout_4->addWidget(cameraComboBox);
    addSpacer(horizontalLayout_4, 30, 15, QSizePolicy::Fixed, QSizePolicy::Minimum);
    websiteBtn = barPushButton(frame_5, "websiteBtn", ":/icons/help_website.svg", false);
    horizontalLayout_4->addWidget(websiteBtn);
    addSpacer(horizontalLayout_4, 10, 15, QSizePolicy::Fixed, QSizePolicy::Minimum);
    generateCodeBtn = new QToolButton(frame_5);
    generateCodeBtn->setObjectName("generateCodeBtn");
    // InstantPopup opens the button's menu on press and does not trigger the button's own action,
    // so a handler for that action would not run.
    generateCodeBtn->setPopupMode(QToolButton::InstantPopup);
    generateCodeBtn->setToolButtonStyle(Qt::ToolButtonTextOnly);
    horizontalLayout_4->addWidget(generateCodeBtn);
    verticalLayout_3->addWidget(frame_5);
    widget3DParent = new QWidget(tab);
    widget3DParent->setObjectName("widget3DParent");
    verticalLayout_3->addWidget(widget3DParent);
    // The title stays empty here; retranslateUi() finds the page again with indexOf() and names
    // it.
    tabWidget->addTab(tab, QString());

    materialsTab = new QWidget();
    materialsTab->setObjectName("materialsTab");
    materialsLayout = new QVBoxLayout(materialsTab);
    setBox(materialsLayout, "materialsLayout", 2, 2);
    materialsToolbar = new QFrame(materialsTab);
    materialsToolbar->setObjectName("materialsToolbar");
    // Equal minimum and maximum heights fix this bar at 32 pixels, whereas frame_5 in the other
    // tab only has the upper limit.
    materialsToolbar->setMinimumSize(QSize(0, 32));
    materialsToolbar->setMaximumSize(QSize(QWIDGETSIZE_MAX, 32));
    materialsToolbar->setFrameShape(QFrame::NoFrame);
    materialsToolbar->setFrameShadow(QFrame::Raised);
    materialButtonsLayout = new QHBoxLayout(materialsToolbar);
    materialButtonsLayout->setObjectName("materialButtonsLayout");
    materialButtonsLayout->setSpacing(0);
    materialButtonsLayout->setContentsMargins(8, 0, 8, 0);
    saveMaterialLibraryBtn = barToolButton(materialsToolbar, "saveMaterialLibraryBtn", saveIcon);
    materialButtonsLayout->addWidget(saveMaterialLibraryBtn);
    loadMaterialLibraryBtn = barToolButton(materialsToolbar, "loadMaterialLibraryBtn", openIcon);
    materialButtonsLayout->addWidget(loadMaterialLibraryBtn);
    addSpacer(materialButtonsLayout, 12, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    addMaterialBtn = barToolButton(materialsToolbar, "addMaterialBtn", icon(":/icons/material_add.svg"));
    materialButtonsLayout->addWidget(addMaterialBtn);
    removeMaterialBtn =
        barToolButton(materialsToolbar, "removeMaterialBtn", icon(":/icons/material_remove.svg"));
    // The list starts empty, so there is nothing to remove yet.
    removeMaterialBtn->setEnabled(false);
    materialButtonsLayout->addWidget(removeMaterialBtn);
    // With a size hint of zero the spacer asks for no room of its own but absorbs what is left,
    // which keeps the buttons together on the left.
    addSpacer(materialButtonsLayout, 0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    materialsLayout->addWidget(materialsToolbar);
    materialContentLayout = new QVBoxLayout();
    materialContentLayout->setObjectName("materialContentLayout");
    materialContentLayout->setContentsMargins(1, 1, 1, 1);
    materialsList = new QListWidget(materialsTab);
    materialsList->setObjectName("materialsList");
    materialsList->setFrameShape(QFrame::NoFrame);
    // Eliding in the middle keeps both ends of a long name readable, so names that differ only in
    // a trailing number can still be told apart.
    materialsList->setTextElideMode(Qt::ElideMiddle);
    materialsList->setIconSize(QSize(96, 96));
    // Adjust lays the icons out again whenever the view is resized; Qt's default would keep the
    // first arrangement.
    materialsList->setResizeMode(QListView::Adjust);
    // A cell of 132 by 124 around a 96-pixel icon leaves 36 pixels in width and 28 in height for
    // the caption and gaps. Change the icon size and the grid together.
    materialsList->setGridSize(QSize(132, 124));
    materialsList->setViewMode(QListView::IconMode);
    // Icon mode lets the user drag items about by default; Static holds them in the grid.
    materialsList->setMovement(QListView::Static);
    materialContentLayout->addWidget(materialsList);
    materialsLayout->addLayout(materialContentLayout);
    tabWidget->addTab(materialsTab, QString());
    // The splitter is already the parent, and adding a widget it holds moves that widget to the
    // end. The order of these calls therefore decides which pane is on top.
    leftSplitter->addWidget(tabWidget);

    bottomTabWidget = new QTabWidget(leftSplitter);
    bottomTabWidget->setObjectName("bottomTabWidget");
    // The minimum applies while the pane is open. As the splitter's children are collapsible, the
    // user can still drag it shut completely.
    bottomTabWidget->setMinimumHeight(200);
    spreadsheetTab = new QWidget();
    spreadsheetTab->setObjectName("spreadsheetTab");
    spreadsheetTabLayout = new QVBoxLayout(spreadsheetTab);
    setBox(spreadsheetTabLayout, "spreadsheetTabLayout", 0, 0);
    frame = new QFrame(spreadsheetTab);
    frame->setObjectName("frame");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    horizontalLayout_3 = new QHBoxLayout(frame);
    setBox(horizontalLayout_3, "horizontalLayout_3", 2, 2);
    frame_3 = new QFrame(frame);
    frame_3->setObjectName("frame_3");
    frame_3->setMaximumSize(QSize(33, QWIDGETSIZE_MAX));
    frame_3->setFrameShape(QFrame::NoFrame);
    frame_3->setFrameShadow(QFrame::Raised);
    verticalLayout_4 = new QVBoxLayout(frame_3);
    setBox(verticalLayout_4, "verticalLayout_4", 1, 0);
    // Also exclusive by default, so one of the four spreadsheet buttons is on at a time.
    buttonGroup = new QButtonGroup(window);
    buttonGroup->setObjectName("buttonGroup");
    // Each row pairs the address of a class field with the button's object name and icon, so the
    // loop can create the button and store it in the right field. Row order is the order on
    // screen, top to bottom.
    const struct {
        QPushButton** button;
        const char* name;
        const char* icon;
    } owners[] = {{&pointsBtn, "pointsBtn", ":/icons/geosheet_points.svg"},
                  {&vertsBtn, "vertsBtn", ":/icons/geosheet_vertices.svg"},
                  {&primsBtn, "primsBtn", ":/icons/geosheet_faces.svg"},
                  {&detailBtn, "detailBtn", ":/icons/geosheet_detail.svg"}};
    for (const auto& owner : owners) {
        QPushButton* button = makeButton<QPushButton>(frame_3, owner.name, icon(owner.icon));
        buttonGroup->addButton(button);
        button->setMinimumSize(QSize(0, 0));
        button->setCheckable(true);
        verticalLayout_4->addWidget(button);
        *owner.button = button;
    }
    // Has to follow the loop, which is what assigns pointsBtn. It gives the exclusive group its
    // initial choice.
    pointsBtn->setChecked(true);
    // The spacer at the end takes the remaining height, so the buttons stay packed at the top of
    // the strip.
    addSpacer(verticalLayout_4, 20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    horizontalLayout_3->addWidget(frame_3);
    geometrySpreadsheetTable = new QTableView(frame);
    geometrySpreadsheetTable->setObjectName("geometrySpreadsheetTable");
    horizontalLayout_3->addWidget(geometrySpreadsheetTable);
    spreadsheetTabLayout->addWidget(frame);
    bottomTabWidget->addTab(spreadsheetTab, QString());

    outputTab = new QWidget();
    outputTab->setObjectName("outputTab");
    outputTabLayout = new QHBoxLayout(outputTab);
    setBox(outputTabLayout, "outputTabLayout", 2, 2);
    outputToolbar = new QFrame(outputTab);
    outputToolbar->setObjectName("outputToolbar");
    outputToolbar->setMaximumSize(QSize(33, QWIDGETSIZE_MAX));
    outputToolbar->setFrameShape(QFrame::NoFrame);
    outputToolbar->setFrameShadow(QFrame::Raised);
    outputToolbarLayout = new QVBoxLayout(outputToolbar);
    setBox(outputToolbarLayout, "outputToolbarLayout", 1, 0);
    logMessagesBtn =
        makeButton<QPushButton>(outputToolbar, "logMessagesBtn", icon(":/icons/log_messages.svg"));
    logWarningsBtn =
        makeButton<QPushButton>(outputToolbar, "logWarningsBtn", icon(":/icons/log_warnings.svg"));
    logErrorsBtn = makeButton<QPushButton>(outputToolbar, "logErrorsBtn", icon(":/icons/log_errors.svg"));
    // No button group here: the three log filters switch independently, and all of them start on.
    for (QPushButton* button : {logMessagesBtn, logWarningsBtn, logErrorsBtn}) {
        button->setCheckable(true);
        button->setChecked(true);
        outputToolbarLayout->addWidget(button);
    }
    addSpacer(outputToolbarLayout, 20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    outputTabLayout->addWidget(outputToolbar);
    outputLog = new QPlainTextEdit(outputTab);
    outputLog->setObjectName("outputLog");
    outputLog->setReadOnly(true);
    // Without wrapping, each log line stays on one row and long ones are reached by scrolling
    // sideways.
    outputLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Otherwise the document would record an undo step for the text appended to the log, and
    // memory use would grow with it for no benefit in a read-only view.
    outputLog->document()->setUndoRedoEnabled(false);
    outputTabLayout->addWidget(outputLog);
    bottomTabWidget->addTab(outputTab, QString());
    leftSplitter->addWidget(bottomTabWidget);
    // leftSplitter goes in before rightSplitter, which puts it on the left of the horizontal
    // splitter.
    centralSplitter->addWidget(leftSplitter);

    rightSplitter = new PaneLayoutSplitter(centralSplitter, 1, 1);
    rightSplitter->setObjectName("rightSplitter");
    rightSplitter->setOrientation(Qt::Vertical);
    rightSplitter->setChildrenCollapsible(true);
    rightSplitter->setHandleWidth(12);
    paramsFrame = new QFrame(rightSplitter);
    paramsFrame->setObjectName("paramsFrame");
    paramsFrame->setMinimumWidth(200);
    paramsFrame->setFrameShape(QFrame::WinPanel);
    paramsFrame->setFrameShadow(QFrame::Raised);
    verticalLayout_2 = new QVBoxLayout(paramsFrame);
    verticalLayout_2->setObjectName("verticalLayout_2");
    rightSplitter->addWidget(paramsFrame);
    frame_4 = new QFrame(rightSplitter);
    frame_4->setObjectName("frame_4");
    frame_4->setMinimumWidth(200);
    frame_4->setFrameShape(QFrame::StyledPanel);
    frame_4->setFrameShadow(QFrame::Raised);
    verticalLayout_5 = new QVBoxLayout(frame_4);
    setBox(verticalLayout_5, "verticalLayout_5", 2, 0);
    graphPathLayout = new QHBoxLayout();
    // The -1 makes setBox() skip the margins; only name and spacing are set.
    setBox(graphPathLayout, "graphPathLayout", 2, -1);
    graphUpBtn = makeButton<QToolButton>(frame_4, "graphUpBtn", icon(":/icons/graph_up.svg"));
    graphUpBtn->setEnabled(false);
    graphPathLayout->addWidget(graphUpBtn);
    graphPathComboBox = new QComboBox(frame_4);
    // The blank entry reserves index 0, whose text retranslateUi() sets with setItemText(). With
    // no entry there, that call would have nothing to change.
    graphPathComboBox->addItem(QString());
    graphPathComboBox->setObjectName("graphPathComboBox");
    // The new policy replaces the box's whole policy, so its height-for-width flag is copied
    // across. The horizontal stretch of 1 gives the path box the spare width between the two tool
    // buttons.
    QSizePolicy pathPolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pathPolicy.setHorizontalStretch(1);
    pathPolicy.setHeightForWidth(graphPathComboBox->sizePolicy().hasHeightForWidth());
    graphPathComboBox->setSizePolicy(pathPolicy);
    graphPathLayout->addWidget(graphPathComboBox);
    graphLayoutBtn = makeButton<QToolButton>(frame_4, "graphLayoutBtn", icon(":/icons/graph_layout.svg"));
    graphPathLayout->addWidget(graphLayoutBtn);
    verticalLayout_5->addLayout(graphPathLayout);
    graphWidget = new QWidget(frame_4);
    graphWidget->setObjectName("graphWidget");
    verticalLayout_5->addWidget(graphWidget);
    rightSplitter->addWidget(frame_4);
    centralSplitter->addWidget(rightSplitter);
    horizontalLayout_2->addWidget(centralSplitter);
    verticalLayout->addWidget(centralFrame);

    frame_2 = new QFrame(centralwidget);
    frame_2->setObjectName("frame_2");
    frame_2->setFrameShape(QFrame::StyledPanel);
    frame_2->setFrameShadow(QFrame::Raised);
    horizontalLayout = new QHBoxLayout(frame_2);
    horizontalLayout->setObjectName("horizontalLayout");
    horizontalLayout->setContentsMargins(2, 2, 2, 2);
    QIcon playIcon = icon(":/icons/play_forward.svg");
    playIcon.addFile(":/icons/play_pause.svg", QSize(), QIcon::Normal, QIcon::On);
    playButton = makeButton<QPushButton>(frame_2, "playButton", playIcon);
    horizontalLayout->addWidget(playButton);
    timeStartEdit = new QLineEdit(frame_2);
    timeStartEdit->setObjectName("timeStartEdit");
    // This is a hint for input methods such as on-screen keyboards and does not validate typed
    // text. fieldSeconds() reads text that is not a number as 0.
    timeStartEdit->setInputMethodHints(Qt::ImhDigitsOnly);
    horizontalLayout->addWidget(timeStartEdit);
    timeLineSlider = new QSlider(frame_2);
    timeLineSlider->setObjectName("timeLineSlider");
    // A QSlider is vertical unless told otherwise.
    timeLineSlider->setOrientation(Qt::Horizontal);
    horizontalLayout->addWidget(timeLineSlider);
    timeEndEdit = new QLineEdit(frame_2);
    timeEndEdit->setObjectName("timeEndEdit");
    timeEndEdit->setInputMethodHints(Qt::ImhDigitsOnly);
    horizontalLayout->addWidget(timeEndEdit);
    realtimeBtn = barPushButton(frame_2, "realtimeBtn", ":/icons/play_realtime.svg", true);
    realtimeBtn->setChecked(true);
    horizontalLayout->addWidget(realtimeBtn);
    // Index 2 is the slider, after the play button at 0 and the start field at 1. A widget
    // inserted before it would shift the index, and the stretch would go to the wrong one.
    horizontalLayout->setStretch(2, 1);
    verticalLayout->addWidget(frame_2);
    // Index 0 is centralFrame, so spare height goes to the panes and the timeline bar keeps its
    // preferred height.
    verticalLayout->setStretch(0, 1);

    window->setCentralWidget(centralwidget);
    cameraLabel->setBuddy(cameraComboBox);
    // Runs once the widgets and tab pages exist, because it dereferences the fields and looks the
    // pages up by indexOf().
    retranslateUi(window);
    tabWidget->setCurrentIndex(0);
    bottomTabWidget->setCurrentIndex(0);
    // Connects slots of the window named on_<object name>_<signal> to the children with those
    // names. It has to come after the widgets are named and in the window's tree; renaming an
    // object without its slot drops the connection at run time, not at compile time.
    QMetaObject::connectSlotsByName(window);
}

// Sets texts and leaves layout and state alone, so it can run again after a language change. The
// window argument serves for the title; the rest goes through the fields, which setupUi() must
// have assigned.
void Ui_MainWindow::retranslateUi(QMainWindow* window) {
    // "MainWindow" is the translation context. It has to match the context in the translation
    // files, or the source text is shown.
    auto tr = [](const char* text) {
        return QApplication::translate("MainWindow", text);
    };
    window->setWindowTitle(tr("Zorvan Graph Builder"));
    // Buttons that show just an icon get an empty text; what they do is told by the tooltip where
    // one is set.
    saveGraphBtn->setText(QString());
    saveGraphBtn->setToolTip(tr("Save Graph (Ctrl+S)"));
    openGraphBtn->setText(QString());
    openGraphBtn->setToolTip(tr("Open Graph (Ctrl+O)"));
    displayFlatBtn->setText(QString());
    displayWireframeBtn->setText(QString());
    displayPointsBtn->setText(QString());
    displayPointsNumbersBtn->setText(QString());
    displayPrimNumbersBtn->setText(QString());
    displayNormalsBtn->setText(QString());
    displayNormalsBtn->setToolTip(tr("Display Normals"));
    displayUVTextureBtn->setText(QString());
    displayUVTextureBtn->setToolTip(tr("Display UV Texture"));
    drawPolylineBtn->setText(QString());
    drawPolylineBtn->setToolTip(tr("Draw Polyline (select an Add node)"));
    displayGridBtn->setText(QString());
    cameraLabel->setText(tr("Camera:"));
    cameraComboBox->setToolTip(tr("Current camera"));
    websiteBtn->setText(QString());
    // The address is not translated, and comes from the shared constant so the tooltip has no copy
    // of its own to keep in step.
    websiteBtn->setToolTip(QString::fromLatin1(productWebsiteUrl));
    generateCodeBtn->setText(tr("Generate Code"));
    generateCodeBtn->setToolTip(tr("Generate code that builds this scene through the Zorvan API"));
    // Looking the page up by pointer keeps each title with its page even if the tab order changes.
    tabWidget->setTabText(tabWidget->indexOf(tab), tr("/obj/"));
    saveMaterialLibraryBtn->setToolTip(tr("Save Library"));
    // An icon-only button has no text for a screen reader to announce, so the name is given
    // separately.
    saveMaterialLibraryBtn->setAccessibleName(tr("Save Library"));
    loadMaterialLibraryBtn->setToolTip(tr("Load Library"));
    loadMaterialLibraryBtn->setAccessibleName(tr("Load Library"));
    addMaterialBtn->setToolTip(tr("Add Material"));
    addMaterialBtn->setAccessibleName(tr("Add Material"));
    removeMaterialBtn->setToolTip(tr("Remove Material"));
    removeMaterialBtn->setAccessibleName(tr("Remove Material"));
    tabWidget->setTabText(tabWidget->indexOf(materialsTab), tr("/mat/"));
    for (QPushButton* button : {pointsBtn, vertsBtn, primsBtn, detailBtn}) {
        button->setText(QString());
    }
    bottomTabWidget->setTabText(bottomTabWidget->indexOf(spreadsheetTab), tr("Geometry Spreadsheet"));
    logMessagesBtn->setText(QString());
    logMessagesBtn->setToolTip(tr("Show Messages"));
    logWarningsBtn->setText(QString());
    logWarningsBtn->setToolTip(tr("Show Warnings"));
    logErrorsBtn->setText(QString());
    logErrorsBtn->setToolTip(tr("Show Errors"));
    bottomTabWidget->setTabText(bottomTabWidget->indexOf(outputTab), tr("Output"));
    graphUpBtn->setText(QString());
    graphUpBtn->setToolTip(tr("Up one level"));
    // Index 0 is the blank entry added in setupUi(); other entries of the box are not touched
    // here.
    graphPathComboBox->setItemText(0, tr("/obj"));
    graphLayoutBtn->setText(QString());
    graphLayoutBtn->setToolTip(tr("Layout the network top to bottom"));
    playButton->setText(QString());
    realtimeBtn->setText(QString());
    realtimeBtn->setToolTip(tr("Realtime"));
}
