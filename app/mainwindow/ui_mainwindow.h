// The main window's static widget tree: every container, button, field and view,
// named by object name, with the form's texts.
#pragma once

// Forward declarations are enough because the class holds pointers alone, so code that
// dereferences a field has to include that widget's header itself. The fields have no initialisers
// and become usable once setupUi() has run. After that the widgets belong to Qt's parent tree
// under the window, and the pointers must not outlive it. retranslateUi() works on the same fields
// and therefore comes second.
class QButtonGroup;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMainWindow;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSplitter;
class QTabWidget;
class QTableView;
class QToolButton;
class QVBoxLayout;
class QWidget;
class PaneLayoutSplitter;

// Address of the product web site, shown and opened by "websiteBtn".
inline constexpr const char* productWebsiteUrl = "https://zorvan.example.org/";

// Has no destructor and owns nothing; a copy would point to the same widgets. Field names equal
// the object names given in setupUi(), so rename both together.
class Ui_MainWindow {
public:
    QWidget* centralwidget;
    QVBoxLayout* verticalLayout;
    QFrame* centralFrame;
    QHBoxLayout* horizontalLayout_2;
    QSplitter* centralSplitter;
    QSplitter* leftSplitter;
    QTabWidget* tabWidget;
    QWidget* tab;
    QVBoxLayout* verticalLayout_3;
    QFrame* frame_5;
    QHBoxLayout* horizontalLayout_4;
    QToolButton* saveGraphBtn;
    QToolButton* openGraphBtn;
    QToolButton* displayFlatBtn;
    QToolButton* displayWireframeBtn;
    QPushButton* displayPointsBtn;
    QPushButton* displayPointsNumbersBtn;
    QPushButton* displayPrimNumbersBtn;
    QPushButton* displayNormalsBtn;
    QPushButton* displayUVTextureBtn;
    QPushButton* drawPolylineBtn;
    QPushButton* displayGridBtn;
    QLabel* cameraLabel;
    QComboBox* cameraComboBox;
    QPushButton* websiteBtn;
    QToolButton* generateCodeBtn;
    QWidget* widget3DParent;
    QWidget* materialsTab;
    QVBoxLayout* materialsLayout;
    QFrame* materialsToolbar;
    QHBoxLayout* materialButtonsLayout;
    QToolButton* saveMaterialLibraryBtn;
    QToolButton* loadMaterialLibraryBtn;
    QToolButton* addMaterialBtn;
    QToolButton* removeMaterialBtn;
    QVBoxLayout* materialContentLayout;
    QListWidget* materialsList;
    QTabWidget* bottomTabWidget;
    QWidget* spreadsheetTab;
    QVBoxLayout* spreadsheetTabLayout;
    QFrame* frame;
    QHBoxLayout* horizontalLayout_3;
    QFrame* frame_3;
    QVBoxLayout* verticalLayout_4;
    QPushButton* pointsBtn;
    QPushButton* vertsBtn;
    QPushButton* primsBtn;
    QPushButton* detailBtn;
    QTableView* geometrySpreadsheetTable;
    QWidget* outputTab;
    QHBoxLayout* outputTabLayout;
    QFrame* outputToolbar;
    QVBoxLayout* outputToolbarLayout;
    QPushButton* logMessagesBtn;
    QPushButton* logWarningsBtn;
    QPushButton* logErrorsBtn;
    QPlainTextEdit* outputLog;
    PaneLayoutSplitter* rightSplitter;
    QFrame* paramsFrame;
    QVBoxLayout* verticalLayout_2;
    QFrame* frame_4;
    QVBoxLayout* verticalLayout_5;
    QHBoxLayout* graphPathLayout;
    QToolButton* graphUpBtn;
    QComboBox* graphPathComboBox;
    QToolButton* graphLayoutBtn;
    QWidget* graphWidget;
    QFrame* frame_2;
    QHBoxLayout* horizontalLayout;
    QPushButton* playButton;
    QLineEdit* timeStartEdit;
    QSlider* timeLineSlider;
    QLineEdit* timeEndEdit;
    QPushButton* realtimeBtn;
    // Holds displayFlatBtn and displayWireframeBtn, of which one is on.
    QButtonGroup* buttonGroup_2;
    // Holds the four spreadsheet buttons, from pointsBtn to detailBtn.
    QButtonGroup* buttonGroup;

    // Needs a non-null window and is meant to run once: a second call would build another tree and
    // overwrite these pointers.
    void setupUi(QMainWindow* window);
    void retranslateUi(QMainWindow* window);
};
