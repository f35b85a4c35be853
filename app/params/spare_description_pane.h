// The interface editor's "Parameter Description" pane: shows the description of the selected
// parameter and writes the user's edits of a spare one into it.
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <utility>

#include "params/parm_description.h"

class QCheckBox;
class QComboBox;
class QDoubleValidator;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace ParamsPanel {

// The bold title of each of the editor's panes.
QLabel* paneTitle(const QString& text);

class DescriptionPane : public QWidget {
public:
    explicit DescriptionPane(QWidget* parent = nullptr);

    // The description that edits go to; null while nothing may be edited.
    std::function<ParmDescription*()> editedDescription;
    // Runs after every edit of the edited description.
    std::function<void()> edited;

    // Shows description, editable when it is spare; null shows the hint to select one.
    void showDescription(const ParmDescription* description);
    // Gives the name edit the keyboard focus with its text selected.
    void focusName();

private:
    QWidget* buildParameterTab();
    QWidget* buildMenuTab();
    void connectFields();
    void setRowVisible(int row, bool visible);
    void showDefaults(const ParmDescription& description);
    void showMenu(const ParmDescription& description);
    // Runs change on the edited description, then edited.
    void edit(const std::function<void(ParmDescription&)>& change);
    void typeActivated(int typeIndex);
    void defaultEdited(int component, const QString& text);
    void addMenuItem();
    void removeMenuItem();
    void moveMenuItem(int step);
    void menuCellChanged();
    void menuEdited(ParmDescription& description, int selectRow);

    bool loading = false;
    QTabWidget* descriptionTabs = nullptr;
    QLabel* hintLabel = nullptr;
    QLineEdit* nameEdit = nullptr;
    QCheckBox* labelBox = nullptr;
    QLineEdit* labelEdit = nullptr;
    QComboBox* typeBox = nullptr;
    QComboBox* folderTypeBox = nullptr;
    std::array<QLineEdit*, 4> defaultEdits{};
    QCheckBox* defaultToggle = nullptr;
    QComboBox* defaultMenuBox = nullptr;
    QWidget* defaultRow = nullptr;
    QCheckBox* rangeBox = nullptr;
    QWidget* rangeRow = nullptr;
    QToolButton* minLock = nullptr;
    QToolButton* maxLock = nullptr;
    QLineEdit* minEdit = nullptr;
    QLineEdit* maxEdit = nullptr;
    QLabel* optionsLabel = nullptr;
    QCheckBox* joinBox = nullptr;
    QLineEdit* disableEdit = nullptr;
    QLineEdit* hideEdit = nullptr;
    QTableWidget* menuTable = nullptr;
    QDoubleValidator* floatValidator = nullptr;
    QDoubleValidator* intValidator = nullptr;
    // The label and field widgets of the nine rows that show and hide together.
    std::array<std::pair<QWidget*, QWidget*>, 9> paneRows{};
};

}  // namespace ParamsPanel
