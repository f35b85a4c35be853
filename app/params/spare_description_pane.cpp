/*
 * Builds the form that shows one ParmDescription and turns what the user types or clicks into
 * changes of it. showDescription copies a description into the widgets and keeps no pointer to it;
 * an edit asks editedDescription for its target, changes that and then runs edited. The loading
 * flag keeps the two directions apart: it is true while the widgets are being filled, and their
 * signals then change nothing. Adding, removing or moving a menu item takes a longer route,
 * because the table and the default box must be rebuilt too. Both callbacks must be set before the
 * user can edit, as they are called without a check.
 */
#include "params/spare_description_pane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>

#include "params/panel_layout.h"

namespace ParamsPanel {

namespace {

// Indexes into paneRows, not rows of the grid: DefaultRow is 4 here but sits in grid row 5, and
// JoinRow is 6 but sits in grid row 10. The nine names match the size of paneRows, so a new row
// needs a larger array as well as code that fills its entry.
enum PaneRow {
    NameRow,
    LabelRow,
    TypeRow,
    FolderTypeRow,
    DefaultRow,
    RangeRow,
    JoinRow,
    DisableRow,
    HideRow
};

// Reads text in the C locale and gives 0 for anything that does not parse. The number fields call
// this on each keystroke, so half-typed input passes through: typing -2.5 stores 0 for the lone
// minus sign, then -2, and -2.5 at the end.
double numberOf(const QString& text) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? value : 0.0;
}

// Sets flag for the lifetime of the guard, then gives it back its previous value.
class FlagGuard {
public:
    // Keeping the old value lets guards nest: showDescription holds one while showDefaults makes
    // another, and the inner one puts back true, so the flag drops to false when the outer one
    // ends.
    explicit FlagGuard(bool& flag) : flag(flag), previous(std::exchange(flag, true)) {}
    ~FlagGuard() { flag = previous; }
    // A copy would write the old value back a second time, possibly while another guard still
    // needs the flag set.
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& flag;
    bool previous;
};

}  // namespace

// The label is returned without a parent; adding it to a widget's layout gives it an owner.
QLabel* paneTitle(const QString& text) {
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return label;
}

// The validators must exist before buildParameterTab, which hands floatValidator to the limit
// fields. connectFields comes last because the widgets it connects are null until that tab is
// built.
DescriptionPane::DescriptionPane(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(paneTitle(tr("Parameter Description")));
    floatValidator = new QDoubleValidator(this);
    // The C locale matches numberOf and QString::number, so the fields show, accept and parse the
    // same decimal point whatever the system's language is.
    floatValidator->setLocale(QLocale::c());
    floatValidator->setNotation(QDoubleValidator::StandardNotation);
    intValidator = new QDoubleValidator(this);
    intValidator->setLocale(QLocale::c());
    intValidator->setNotation(QDoubleValidator::StandardNotation);
    // With no decimals allowed, an Int parameter's default fields turn away input such as 1.5.
    intValidator->setDecimals(0);
    descriptionTabs = new QTabWidget;
    descriptionTabs->setObjectName(QStringLiteral("SpareDescriptionTabs"));
    descriptionTabs->addTab(buildParameterTab(), tr("Parameter"));
    descriptionTabs->addTab(buildMenuTab(), tr("Menu"));
    layout->addWidget(descriptionTabs, 1);
    connectFields();
}

QWidget* DescriptionPane::buildParameterTab() {
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);
    grid->setColumnMinimumWidth(0, 110);
    grid->setColumnStretch(1, 1);
    // Returns the widget with its own type, so that creating, naming and storing it fit in one
    // statement.
    const auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    hintLabel = named(new QLabel, "SpareHint");
    hintLabel->setWordWrap(true);
    QPalette hintPalette = hintLabel->palette();
    // The hint is the theme's own text colour at 60 percent opacity, so it stays dimmer than the
    // labels in light and dark themes alike.
    QColor hintColor = hintPalette.color(QPalette::WindowText);
    hintColor.setAlphaF(0.6f);
    hintPalette.setColor(QPalette::All, QPalette::WindowText, hintColor);
    hintLabel->setPalette(hintPalette);
    grid->addWidget(hintLabel, 0, 0, 1, 2);
    // Places the two widgets side by side and records them under paneRow. setRowVisible uses the
    // left widget without a check, so each entry of paneRows must be filled before showDescription
    // runs.
    const auto addPair = [this, grid](int row, PaneRow paneRow, QWidget* left, QWidget* right) {
        grid->addWidget(left, row, 0);
        grid->addWidget(right, row, 1);
        paneRows[paneRow] = {left, right};
    };
    nameEdit = named(new QLineEdit, "SpareNameEdit");
    addPair(1, NameRow, new QLabel(tr("Name")), nameEdit);
    labelBox = named(new QCheckBox(tr("Label")), "SpareLabelBox");
    labelBox->setToolTip(tr("Show the label in the parameter panel"));
    labelEdit = named(new QLineEdit, "SpareLabelEdit");
    addPair(2, LabelRow, labelBox, labelEdit);
    typeBox = named(new QComboBox, "SpareTypeBox");
    // Items are added in the order of parmTypeTable, so an index in the box is also a row of the
    // table; typeActivated passes it to retype as it is.
    for (const ParmTypeEntry& entry : parmTypeTable) {
        typeBox->addItem(tr(entry.label));
    }
    addPair(3, TypeRow, new QLabel(tr("Type")), typeBox);
    folderTypeBox = named(new QComboBox, "SpareFolderTypeBox");
    folderTypeBox->addItems({tr("Tabs"), tr("Simple"), tr("Collapsible")});
    addPair(4, FolderTypeRow, new QLabel(tr("Folder Type")), folderTypeBox);

    // The default row holds the editors for all kinds at once: four component fields, a check box
    // and a menu box. showDefaults then shows those that fit the kind, so changing the type
    // creates no widgets.
    QHBoxLayout* defaults = nullptr;
    defaultRow = fieldRow(defaults);
    defaults->setContentsMargins(0, 0, 0, 0);
    for (size_t component = 0; component < defaultEdits.size(); ++component) {
        defaultEdits[component] = new QLineEdit;
        defaultEdits[component]->setObjectName(QStringLiteral("SpareDefault%1").arg(component));
        makeStretchable(defaultEdits[component]);
        defaults->addWidget(defaultEdits[component], 1);
    }
    defaultToggle = named(new QCheckBox, "SpareDefaultToggle");
    defaults->addWidget(defaultToggle, 0);
    defaultMenuBox = named(new QComboBox, "SpareDefaultMenu");
    defaults->addWidget(defaultMenuBox, 1);
    addPair(5, DefaultRow, new QLabel(tr("Default")), defaultRow);

    rangeBox = named(new QCheckBox(tr("Range")), "SpareRangeBox");
    QHBoxLayout* range = nullptr;
    rangeRow = fieldRow(range);
    range->setContentsMargins(0, 0, 0, 0);
    // One icon carries both pictures: the checked state selects the closed lock and the unchecked
    // state the open one, with no code needed to swap them.
    QIcon lockIcon;
    lockIcon.addFile(QStringLiteral(":/icons/parm_lock_open.svg"), QSize(), QIcon::Normal, QIcon::Off);
    lockIcon.addFile(QStringLiteral(":/icons/parm_lock_closed.svg"), QSize(), QIcon::Normal, QIcon::On);
    const auto lock = [&lockIcon, this](const char* name) {
        auto* button = new QToolButton;
        button->setObjectName(QLatin1String(name));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setIcon(lockIcon);
        button->setToolTip(tr(
            "Strict: the value cannot go beyond this limit (otherwise the limit is only the slider range)"));
        return button;
    };
    const auto limit = [this](const char* name) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QLatin1String(name));
        makeStretchable(edit);
        edit->setValidator(floatValidator);
        return edit;
    };
    minLock = lock("SpareMinLock");
    minEdit = limit("SpareMinEdit");
    maxEdit = limit("SpareMaxEdit");
    maxLock = lock("SpareMaxLock");
    range->addWidget(minLock);
    range->addWidget(minEdit, 1);
    range->addWidget(maxEdit, 1);
    range->addWidget(maxLock);
    addPair(6, RangeRow, rangeBox, rangeRow);
    grid->setRowMinimumHeight(7, 8);

    // This heading is not in paneRows, so showDescription has to show and hide it by itself.
    optionsLabel = new QLabel(tr("Interface Options"));
    grid->addWidget(optionsLabel, 8, 0, 1, 2);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 9, 0, 1, 2);
    joinBox = named(new QCheckBox(tr("Horizontally Join to Next Parameter")), "SpareJoinBox");
    grid->addWidget(joinBox, 10, 0, 1, 2);
    // The check box spans both columns, which leaves no right widget; this is the null that
    // setRowVisible tests for.
    paneRows[JoinRow] = {joinBox, nullptr};
    const auto condition = [](const char* name) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QLatin1String(name));
        edit->setPlaceholderText(QStringLiteral("{ parm == 0 }"));
        return edit;
    };
    disableEdit = condition("SpareDisableWhen");
    addPair(11, DisableRow, new QLabel(tr("Disable When")), disableEdit);
    hideEdit = condition("SpareHideWhen");
    addPair(12, HideRow, new QLabel(tr("Hide When")), hideEdit);
    grid->setRowStretch(13, 1);
    return tab;
}

QWidget* DescriptionPane::buildMenuTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    menuTable = new QTableWidget(0, 2);
    menuTable->setObjectName(QStringLiteral("SpareMenuTable"));
    menuTable->setHorizontalHeaderLabels({tr("Token"), tr("Label")});
    menuTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    menuTable->verticalHeader()->hide();
    menuTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    menuTable->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(menuTable, 1);
    auto* buttons = new QHBoxLayout;
    // Also appends the button to the row, so the order of the calls below is the order on screen.
    const auto button = [buttons](const QString& text, const QString& tip, const char* name) {
        auto* toolButton = new QToolButton;
        toolButton->setObjectName(QLatin1String(name));
        toolButton->setText(text);
        toolButton->setToolTip(tip);
        buttons->addWidget(toolButton);
        return toolButton;
    };
    QToolButton* add = button(QStringLiteral("+"), tr("Add a menu item"), "SpareMenuAdd");
    QToolButton* remove =
        button(QStringLiteral("\u2212"), tr("Remove the selected menu item"), "SpareMenuRemove");
    QToolButton* up = button({}, tr("Move the selected menu item up"), "SpareMenuUp");
    up->setArrowType(Qt::UpArrow);
    QToolButton* down = button({}, tr("Move the selected menu item down"), "SpareMenuDown");
    down->setArrowType(Qt::DownArrow);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(add, &QToolButton::clicked, this, [this] { addMenuItem(); });
    connect(remove, &QToolButton::clicked, this, [this] { removeMenuItem(); });
    connect(up, &QToolButton::clicked, this, [this] { moveMenuItem(-1); });
    connect(down, &QToolButton::clicked, this, [this] { moveMenuItem(1); });
    // itemChanged fires when code fills the table as well as when the user types, so
    // menuCellChanged relies on the loading flag to tell them apart.
    connect(menuTable, &QTableWidget::itemChanged, this, [this] { menuCellChanged(); });
    return tab;
}

// textEdited and activated come from the user alone, but toggled also fires when showDescription
// calls setChecked. The connections therefore go through edit or a method that checks loading,
// which drops the changes made while filling.
void DescriptionPane::connectFields() {
    connect(nameEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit([&text](ParmDescription& d) { d.name = text.trimmed(); }); });
    connect(labelEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit([&text](ParmDescription& d) { d.label = text; }); });
    // The box means the opposite of the field: checked shows the label and stores labelNone as
    // false. The edit field is enabled inside the change, so this happens for a real edit and not
    // during filling, where showDescription sets the state itself.
    connect(labelBox, &QCheckBox::toggled, this, [this](bool checked) {
        edit([this, checked](ParmDescription& d) {
            d.labelNone = !checked;
            labelEdit->setEnabled(checked);
        });
    });
    connect(typeBox, &QComboBox::activated, this, [this](int index) { typeActivated(index); });
    connect(folderTypeBox, &QComboBox::activated, this,
            [this](int index) { edit([index](ParmDescription& d) { d.folderType = index; }); });
    for (int component = 0; component < static_cast<int>(defaultEdits.size()); ++component) {
        connect(defaultEdits[component], &QLineEdit::textEdited, this,
                [this, component](const QString& text) { defaultEdited(component, text); });
    }
    // A toggle keeps its default as a number in the first component, 1 for checked and 0 for
    // unchecked; showDefaults reads any value other than 0 as checked.
    connect(defaultToggle, &QCheckBox::toggled, this, [this](bool checked) {
        edit([checked](ParmDescription& d) { d.defaults[0] = checked ? 1 : 0; });
    });
    // A menu's default is the position of the item, kept in the first component; an index of -1
    // would be stored as 0.
    connect(defaultMenuBox, &QComboBox::activated, this,
            [this](int index) { edit([index](ParmDescription& d) { d.defaults[0] = std::max(index, 0); }); });
    // Switching the range off disables the limits but leaves min, max and the strict flags in the
    // description, so switching it on again brings them back.
    connect(rangeBox, &QCheckBox::toggled, this, [this](bool checked) {
        edit([this, checked](ParmDescription& d) {
            d.hasRange = checked;
            for (QWidget* widget : std::initializer_list<QWidget*>{minEdit, maxEdit, minLock, maxLock}) {
                widget->setEnabled(checked);
            }
        });
    });
    connect(minEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit([&text](ParmDescription& d) { d.min = numberOf(text); }); });
    connect(maxEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit([&text](ParmDescription& d) { d.max = numberOf(text); }); });
    connect(minLock, &QToolButton::toggled, this,
            [this](bool checked) { edit([checked](ParmDescription& d) { d.minStrict = checked; }); });
    connect(maxLock, &QToolButton::toggled, this,
            [this](bool checked) { edit([checked](ParmDescription& d) { d.maxStrict = checked; }); });
    connect(joinBox, &QCheckBox::toggled, this,
            [this](bool checked) { edit([checked](ParmDescription& d) { d.joinNext = checked; }); });
    connect(disableEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        edit([&text](ParmDescription& d) { d.disableWhen = text.trimmed(); });
    });
    connect(hideEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        edit([&text](ParmDescription& d) { d.hideWhen = text.trimmed(); });
    });
}

void DescriptionPane::setRowVisible(int row, bool visible) {
    const auto& [left, right] = paneRows[static_cast<size_t>(row)];
    left->setVisible(visible);
    if (right != nullptr) {
        right->setVisible(visible);
    }
}

// Works from general to particular: all rows are shown and enabled alike first, then the kind
// hides or disables some of them. The later calls override the earlier ones, so their order must
// stay.
void DescriptionPane::showDescription(const ParmDescription* description) {
    // Held until the function returns, including the early return for null, so that none of the
    // setters below writes back into a description.
    const FlagGuard guard(loading);
    const bool editable = description != nullptr && description->spare;
    for (int row = 0; row < static_cast<int>(paneRows.size()); ++row) {
        // With null this hides the whole form and leaves the hint; the code after the null branch
        // can then count on a description.
        setRowVisible(row, description != nullptr);
    }
    optionsLabel->setVisible(description != nullptr);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{nameEdit, labelBox, labelEdit, typeBox, folderTypeBox, defaultRow,
                                         rangeBox, rangeRow, joinBox, disableEdit, hideEdit}) {
        widget->setEnabled(editable);
    }
    if (description == nullptr) {
        hintLabel->setText(
            tr("Select a parameter, or add one from Create Parameters: it is added after the selected "
               "parameter or into the selected folder."));
        hintLabel->show();
        descriptionTabs->setTabEnabled(1, false);
        descriptionTabs->setCurrentIndex(0);
        return;
    }
    const ParmKind kind = description->kind;
    const bool folder = kind == ParmKind::Folder;
    hintLabel->setText(editable ? QString()
                                : tr("Parameter of the node: it cannot be changed. Spare parameters can be "
                                     "added after it%1.")
                                      .arg(folder ? tr(" or into this folder") : QString()));
    hintLabel->setVisible(!editable);

    nameEdit->setText(description->name);
    labelBox->setChecked(!description->labelNone);
    labelEdit->setText(description->label);
    // Runs after the loop that enabled the field, because a spare parameter whose label is
    // switched off must still have it disabled.
    labelEdit->setEnabled(editable && !description->labelNone);
    setRowVisible(LabelRow, kind != ParmKind::Separator);
    // Must follow setRowVisible, which shows both halves of the row: a folder keeps its label text
    // but has no box to switch the label off.
    labelBox->setVisible(!folder && kind != ParmKind::Separator);
    if (auto* model = qobject_cast<QStandardItemModel*>(typeBox->model())) {
        // The folder entry can be picked only while a folder is shown, so another kind cannot be
        // turned into one here; the type box as a whole is disabled for folders below, which
        // blocks the opposite change.
        model->item(folderTypeRow)->setEnabled(folder);
    }
    // A combo box displays its placeholder when the current index is -1, so a type without a row
    // in the list can still be named.
    typeBox->setPlaceholderText(description->typeLabel);
    typeBox->setCurrentIndex(typeRowOf(*description));
    typeBox->setEnabled(editable && !folder);
    setRowVisible(FolderTypeRow, folder);
    folderTypeBox->setCurrentIndex(description->folderType);

    // The defaults of a parameter that is not spare stay hidden instead of being shown disabled.
    setRowVisible(DefaultRow, editable && hasValueKind(kind));
    showDefaults(*description);
    const bool ranged = isRangedKind(kind);
    setRowVisible(RangeRow, ranged);
    rangeBox->setChecked(description->hasRange);
    minEdit->setText(QString::number(description->min, 'g', 10));
    maxEdit->setText(QString::number(description->max, 'g', 10));
    minLock->setChecked(description->minStrict);
    maxLock->setChecked(description->maxStrict);
    for (QWidget* widget : std::initializer_list<QWidget*>{minEdit, maxEdit, minLock, maxLock}) {
        // Both conditions are needed: the limits are locked for a parameter of the node, and for a
        // spare one while its range is off.
        widget->setEnabled(editable && description->hasRange);
    }
    setRowVisible(JoinRow, !folder);
    joinBox->setChecked(description->joinNext);
    disableEdit->setText(description->disableWhen);
    hideEdit->setText(description->hideWhen);

    descriptionTabs->setTabEnabled(1, editable && kind == ParmKind::Menu);
    // If the Menu tab was open and the new parameter is not an editable menu, go back to the first
    // tab so that a disabled page does not stay in front.
    if (!descriptionTabs->isTabEnabled(descriptionTabs->currentIndex())) {
        descriptionTabs->setCurrentIndex(0);
    }
    // Called for other kinds too, since it then empties the table of the previous parameter's
    // items.
    showMenu(*description);
}

void DescriptionPane::focusName() {
    nameEdit->setFocus();
    nameEdit->selectAll();
}

// Has its own guard because menuEdited and menuCellChanged call it outside showDescription, and
// setChecked would otherwise count as an edit. The default arrays are read for all four fields,
// whatever size is, so they must have four entries.
void DescriptionPane::showDefaults(const ParmDescription& description) {
    const FlagGuard guard(loading);
    const ParmKind kind = description.kind;
    const bool text = isTextKind(kind);
    for (int component = 0; component < static_cast<int>(defaultEdits.size()); ++component) {
        QLineEdit* editor = defaultEdits[static_cast<size_t>(component)];
        editor->setVisible(isSizedKind(kind) && component < description.size);
        // The fields are reused between kinds, so the validator is set each time; null removes a
        // number validator left from before and lets text through.
        editor->setValidator(text ? nullptr : (kind == ParmKind::Int ? intValidator : floatValidator));
        editor->setText(text ? description.stringDefaults[component]
                             : QString::number(description.defaults[component], 'g', 10));
    }
    defaultToggle->setVisible(kind == ParmKind::Toggle);
    defaultToggle->setChecked(description.defaults[0] != 0);
    defaultMenuBox->setVisible(kind == ParmKind::Menu);
    defaultMenuBox->clear();
    for (const MenuChoice& choice : description.menu) {
        // An item without a label is listed by its token, so that it does not appear as a blank
        // line.
        defaultMenuBox->addItem(choice.label.isEmpty() ? choice.token : choice.label);
    }
    if (!description.menu.isEmpty()) {
        // The stored default may lie outside the menu, for example after items were removed: 5
        // with three items shows item 2. This limits the display and leaves the description
        // unchanged.
        defaultMenuBox->setCurrentIndex(std::clamp(static_cast<int>(description.defaults[0]), 0,
                                                   static_cast<int>(description.menu.size()) - 1));
    }
}

// Rebuilds the table from the description. Without the guard, the first cell set would run
// menuCellChanged, which would replace the menu with the half-filled table.
void DescriptionPane::showMenu(const ParmDescription& description) {
    const FlagGuard guard(loading);
    menuTable->setRowCount(0);
    if (description.kind == ParmKind::Menu) {
        menuTable->setRowCount(static_cast<int>(description.menu.size()));
        for (int row = 0; row < menuTable->rowCount(); ++row) {
            menuTable->setItem(row, 0, new QTableWidgetItem(description.menu[row].token));
            menuTable->setItem(row, 1, new QTableWidgetItem(description.menu[row].label));
        }
    }
}

// The common route for field edits: nothing happens while loading or when there is no description
// to edit; otherwise edited runs after the change, so it sees the new state.
void DescriptionPane::edit(const std::function<void(ParmDescription&)>& change) {
    ParmDescription* description = loading ? nullptr : editedDescription();
    if (description == nullptr) {
        return;
    }
    change(*description);
    edited();
}

// The visible rows, validators and tabs depend on the kind, so the pane is filled again when
// retype returns true. This happens inside the change, before edited runs.
void DescriptionPane::typeActivated(int typeIndex) {
    edit([this, typeIndex](ParmDescription& description) {
        if (retype(description, typeIndex)) {
            showDescription(&description);
        }
    });
}

// Text defaults are kept exactly as typed, spaces included, while numbers go through numberOf. The
// field is not rewritten, so the cursor and half-typed input stay as they are.
void DescriptionPane::defaultEdited(int component, const QString& text) {
    edit([component, &text](ParmDescription& description) {
        if (isTextKind(description.kind)) {
            description.stringDefaults[component] = text;
        } else {
            description.defaults[component] = numberOf(text);
        }
    });
}

// Finishes a change to the list of items. Rebuilding the table loses the current row, so the
// caller says which one to select; a negative selectRow leaves none selected.
void DescriptionPane::menuEdited(ParmDescription& description, int selectRow) {
    showMenu(description);
    if (selectRow >= 0) {
        menuTable->setCurrentCell(selectRow, 0);
    }
    showDefaults(description);
    edited();
}

// Changes the menu directly instead of through edit, because menuEdited has to refresh the widgets
// before edited runs.
void DescriptionPane::addMenuItem() {
    ParmDescription* description = loading ? nullptr : editedDescription();
    if (description == nullptr || description->kind != ParmKind::Menu) {
        return;
    }
    menuEdited(*description, appendMenuItem(*description));
}

void DescriptionPane::removeMenuItem() {
    ParmDescription* description = loading ? nullptr : editedDescription();
    const int row = menuTable->currentRow();
    if (description == nullptr || row < 0 || row >= description->menu.size()) {
        return;
    }
    description->menu.removeAt(row);
    // Selects the item that moved into the gap, or the new last one. Removing row 2 of three gives
    // min(2, 1) = 1; removing the sole item gives min(0, -1) = -1, so nothing is selected.
    menuEdited(*description, std::min(row, static_cast<int>(description->menu.size()) - 1));
}

// Swaps the selected item with its neighbour, step being -1 for up and 1 for down, and keeps it
// selected. The row needs its own check: with nothing selected it is -1, and a step down would
// give the valid-looking target 0.
void DescriptionPane::moveMenuItem(int step) {
    ParmDescription* description = loading ? nullptr : editedDescription();
    const int row = menuTable->currentRow();
    const int target = row + step;
    if (description == nullptr || row < 0 || row >= description->menu.size() || target < 0 ||
        target >= description->menu.size()) {
        return;
    }
    description->menu.swapItemsAt(row, target);
    menuEdited(*description, target);
}

// Takes the whole menu from the table after a cell was edited. The table is not rebuilt here, so
// the current cell stays put; the default box is, because it lists the labels.
void DescriptionPane::menuCellChanged() {
    ParmDescription* description = loading ? nullptr : editedDescription();
    if (description == nullptr || description->kind != ParmKind::Menu) {
        return;
    }
    const auto cell = [this](int row, int column) {
        const QTableWidgetItem* item = menuTable->item(row, column);
        // A cell can have no item object, which counts as empty text.
        return item != nullptr ? item->text().trimmed() : QString();
    };
    description->menu.clear();
    for (int row = 0; row < menuTable->rowCount(); ++row) {
        description->menu.append({cell(row, 0), cell(row, 1)});
    }
    showDefaults(*description);
    edited();
}

}  // namespace ParamsPanel
