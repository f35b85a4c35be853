// The rows of the parameter kinds: numbers, menus, toggles, strings, code, paths, buttons,
// labels and separators.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "engine/capi.h"
#include "params/code_editor.h"
#include "params/elided_label.h"
#include "params/menu_combo_box.h"
#include "params/numeric_line_edit.h"
#include "params/panel_layout.h"
#include "params/parm_menu.h"
#include "params/parms_build.h"
#include "params/value_slider.h"
#include "params/whole_text.h"

namespace ParamsPanel {

namespace {

// The free functions here have no tr of their own, so texts are looked up in the "QObject"
// context.
QString tr(const char* text) {
    return QCoreApplication::translate("QObject", text);
}

bool isPathType(int type) {
    return type == ZV_PARMTYPE_PATH_FILE || type == ZV_PARMTYPE_PATH_FILE_GEO ||
           type == ZV_PARMTYPE_PATH_FILE_IMAGE || type == ZV_PARMTYPE_PATH_FILE_DIR;
}

// Choices turn a parameter into a menu whatever its value type, so ints and strings both qualify.
// The excluded types keep their own row even when they carry choices.
bool isMenu(const ZV_ParmInfo& record) {
    return record.choiceCount > 0 && record.type != ZV_PARMTYPE_TOGGLE &&
           record.type != ZV_PARMTYPE_MULTIPARMLIST && record.type != ZV_PARMTYPE_LABEL &&
           record.type != ZV_PARMTYPE_SEPARATOR;
}

QString stringValue(const BuildContext& build, const ZV_ParmInfo& record) {
    return CApi(build.session).stringValue(build.node, record.stringValueStart);
}

// The menu target on the label (component -1, may be null) and on field (-1, may be null).
void attachTarget(QWidget* label, QWidget* field, const std::shared_ptr<ParmTarget>& target) {
    if (label != nullptr) {
        attachParmMenu(label, -1, target);
    }
    if (field != nullptr) {
        attachParmMenu(field, -1, target);
    }
}

// Shared by string, code and path rows and by string menus, which all act on a single text
// component.
std::shared_ptr<ParmTarget> stringTarget(const BuildContext& build, const ZV_ParmInfo& record) {
    return copyOnlyTarget(build.session, build.node, build.nodePath, build.nameOf(record), 1,
                          ParmRef::Kind::String);
}

// Makes one field per component and wires three paths for it: a refresher that brings the engine's
// value into the field, textChanged, which hands each new text to commitNumberText, and
// editingFinished, which hands the final text to commitExpressionText. The NumericRowShared record
// is common to all fields of the row and is kept alive by the closures that capture it.
void buildNumericRow(BuildContext& build, const ZV_ParmInfo& record, const QString& labelText,
                     QGridLayout* grid) {
    QHBoxLayout* layout = nullptr;
    QWidget* row = fieldRow(layout);
    ElidedLabel* label = build.makeParmLabel(record, labelText);
    const ParmContext context = build.actionContext(record);
    // Refreshers are stored inside the panel state, so they get a context without it; otherwise
    // the state would hold a reference to itself.
    const ParmContext refresh = build.refreshContext(record);
    auto shared = std::make_shared<NumericRowShared>();
    const bool integer = record.type == ZV_PARMTYPE_INT;
    QList<QLineEdit*> fields;
    for (int c = 0; c < record.size; ++c) {
        auto* field = new NumericLineEdit(QString(), row, integer ? 1.0 : 0.01);
        field->setFixedHeight(15);
        makeStretchable(field);
        layout->addWidget(field, 1);
        fields.append(field);
        const QPointer<NumericLineEdit> guarded(field);
        // The shared record owns this function, so it may point back at the record.
        NumericRowShared* owner = shared.get();
        FieldCache cache;
        cache.name = QString::fromUtf8(refresh.name);
        // The cache is captured by value in a mutable closure, so each field keeps its own last
        // bits, text and style between calls.
        shared->fieldRefreshers.push_back([refresh, owner, guarded, c, cache](bool force) mutable {
            refreshNumberField(refresh, *owner, guarded, c, cache, force);
        });
        // The first fill is forced and runs before the commit handlers below are connected, so
        // building a row commits nothing.
        shared->fieldRefreshers.back()(true);
        // Goes by index on each call, since a reference to the element could go stale when later
        // components are added to the list. Panel refreshes pass false, which spares a focused
        // field.
        build.state->refreshers.push_back(
            [shared, c] { shared->fieldRefreshers[static_cast<size_t>(c)](false); });
        QObject::connect(field, &QLineEdit::textChanged, field, [context, shared, c](const QString& text) {
            commitNumberText(context, *shared, c, text);
        });
        QObject::connect(field, &QLineEdit::editingFinished, field,
                         [context, guarded, c] { commitExpressionText(context, c, guarded->text()); });
    }
    // Only a lone number gets a slider; rows with several components fill the width with their
    // fields, and a colour never has one, even with a single component.
    if (record.size == 1 && record.type != ZV_PARMTYPE_COLOR) {
        QLineEdit* field = fields.front();
        // 55 pixels wide, more when the value or expression needs it (-0.166667 does).
        field->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, field->sizePolicy().verticalPolicy()));
        field->setMinimumWidth(55);
        growForText(field, 55);
        // Takes back the stretch of 1 given in the loop, so that the slider gets the spare width.
        layout->setStretchFactor(field, 0);
        QSlider* slider = attachSlider(field, record, [refresh] { return currentSliderValue(refresh); });
        makeStretchable(slider);
        layout->addWidget(slider, 1);
    }
    auto target = std::make_shared<ParmTarget>();
    target->session = build.session;
    target->node = build.node;
    // The values follow the member order of ParmRef: -1 stands for the whole parameter, and the
    // last braces leave the origin at its defaults.
    target->ref = {build.nodePath,
                   build.nameOf(record),
                   record.size,
                   -1,
                   record.type == ZV_PARMTYPE_COLOR,
                   ParmRef::Kind::Numeric,
                   {}};
    target->isInt = integer;
    target->valueIndex = context.valueIndex();
    target->fields = fields;
    target->setExpression = [context, shared](int c, const QString& text) {
        setComponentExpression(context, *shared, c, text);
    };
    target->clearChannel = [context, shared](int c) {
        removeComponentExpression(context, *shared, c);
    };
    // A numeric row opts in to the keyframe actions by giving its parameter id; the default of -1
    // leaves them out.
    target->parmIndex = record.id;
    target->keysChanged = [context] {
        notifyParmChanged(context);
    };
    if (label != nullptr) {
        attachParmMenu(label, -1, target);
    }
    // The label passes -1 and so acts on all components, while each field passes its own number:
    // the second of three fields passes 1.
    for (int c = 0; c < static_cast<int>(fields.size()); ++c) {
        attachParmMenu(fields[c], c, target);
    }
    build.placeRow(grid, record, label, row, 1);
}

// Reads the items once while building: the label is what the user sees, and the token is kept as
// item data, where a string menu's refresh looks for the parameter's text. Int menus go by
// position instead.
void buildMenuRow(BuildContext& build, const ZV_ParmInfo& record, const QString& labelText,
                  QGridLayout* grid) {
    auto* combo = new MenuComboBox;
    for (const CApi::MenuItem& item : CApi(build.session).menuItems(build.node, record)) {
        combo->addItem(item.label, item.token);
    }
    combo->setFixedHeight(17);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    combo->setMinimumWidth(40);
    const ParmContext context = build.actionContext(record);
    const ParmContext refresh = build.refreshContext(record);
    const QPointer<QComboBox> guarded(combo);
    auto refreshCombo = [refresh, guarded, style = StyleState{}]() mutable {
        refreshMenu(refresh, guarded, style);
    };
    refreshCombo();
    // The closure is moved only after its first run, so the style state it recorded goes along and
    // still matches the properties set on the widget.
    build.state->refreshers.push_back(std::move(refreshCombo));
    QWidget* rowWidget = combo;
    // A menu that ends its line gets a row widget with a stretch behind it, so it is not pulled to
    // the full column width. One that joins the next parameter is passed bare, because placeRow
    // puts it into the shared line itself.
    if (record.joinNext == 0) {
        QHBoxLayout* layout = nullptr;
        rowWidget = fieldRow(layout);
        layout->addWidget(combo, 0);
        layout->addStretch(1);
    }
    ElidedLabel* label = build.makeParmLabel(record, labelText);
    build.placeRow(grid, record, label, rowWidget, 0);
    // Connected after the items are in and the value is set: adding the first item to an empty
    // combo box moves its index to 0, which would otherwise be committed as a choice.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                     [context, guarded](int index) { commitMenuIndex(context, guarded, index); });
    attachTarget(label, combo,
                 record.type == ZV_PARMTYPE_STRING
                     ? stringTarget(build, record)
                     : choiceTarget(build.session, build.node, build.nodePath, record, build.nameOf(record),
                                    [context](int) { notifyParmChanged(context); }));
}

// The check box carries the label as its own text, so placeRow gets no label widget and the label
// column stays empty, unless the box is held back to join the next field.
void buildToggleRow(BuildContext& build, const ZV_ParmInfo& record, const QString& labelText,
                    QGridLayout* grid) {
    const QString name = build.nameOf(record);
    auto* box = new QCheckBox(record.labelNone != 0 ? QString() : labelText);
    box->setFixedHeight(13);
    makeShrinkable(box);
    // Without a visible label the tooltip has to carry both: label Enable and name on give "Enable
    // (on)".
    box->setToolTip(record.labelNone != 0 ? labelText + QStringLiteral(" (") + name + QLatin1Char(')')
                                          : name);
    build.placeRow(grid, record, nullptr, box, 0);
    const ParmContext context = build.actionContext(record);
    const ParmContext refresh = build.refreshContext(record);
    const QPointer<QCheckBox> guarded(box);
    auto refreshBox = [refresh, guarded, style = StyleState{}]() mutable {
        refreshToggle(refresh, guarded, style);
    };
    refreshBox();
    build.state->refreshers.push_back(std::move(refreshBox));
    QObject::connect(box, &QCheckBox::toggled, box,
                     [context](bool checked) { commitToggle(context, checked); });
    attachTarget(nullptr, box,
                 choiceTarget(build.session, build.node, build.nodePath, record, name,
                              [context](int) { notifyParmChanged(context); }));
}

// An "editor" tag of exactly "1" selects the multi-line code editor; any other value, or none,
// gives a one-line field. Neither adds a refresher to the panel state: the text is read from the
// engine while the row is built.
void buildStringRow(BuildContext& build, const ZV_ParmInfo& record, const QString& labelText,
                    QGridLayout* grid) {
    const ParmContext context = build.actionContext(record);
    ElidedLabel* label = build.makeParmLabel(record, labelText);
    if (build.parmTagValue(record.id, "editor") == QLatin1String("1")) {
        QPlainTextEdit* editor =
            makeCodeEditor(stringValue(build, record), build.parmTagValue(record.id, "editorlang"),
                           build.parmTagValue(record.id, "editorlines"),
                           [context](const QString& text) { commitCodeText(context, text); });
        makeStretchable(editor);
        build.placeRow(grid, record, label, editor, 1);
        const std::shared_ptr<ParmTarget> target = stringTarget(build, record);
        // The editor gets its menu from attachCodeMenu, so only the label is served here, with the
        // same target.
        attachTarget(label, nullptr, target);
        attachCodeMenu(editor, target);
        return;
    }
    auto* field = new QLineEdit(stringValue(build, record));
    field->setFixedHeight(15);
    makeStretchable(field);
    build.placeRow(grid, record, label, field, 1);
    QObject::connect(field, &QLineEdit::textChanged, field,
                     [context](const QString& text) { commitStringText(context, text); });
    attachTarget(label, field, stringTarget(build, record));
}

// Chooses the file dialog's filter: the parameter's own one first, then one by path type, with the
// all-files entry last in each case. A custom "*.txt" gives "*.txt;;All Files (*)"; directories
// and plain files get the all-files entry alone.
QString pathFilter(const BuildContext& build, const ZV_ParmInfo& record) {
    const QString all = QStringLiteral("All Files (*)");
    // The engine writes handle 0 for every parameter: 0 or below names no custom filter.
    const QString custom = record.reserved0 > 0 ? build.text(record.reserved0).trimmed() : QString();
    if (!custom.isEmpty()) {
        return custom + QStringLiteral(";;") + all;
    }
    if (record.type == ZV_PARMTYPE_PATH_FILE_IMAGE) {
        return QStringLiteral("Images (*.png *.jpg *.jpeg *.exr *.tif *.tiff *.hdr *.pic *.rat);;") + all;
    }
    if (record.type == ZV_PARMTYPE_PATH_FILE_GEO) {
        return QStringLiteral(
                   "Geometry (*.obj *.bgeo *.bgeo.sz *.geo *.abc *.fbx *.usd *.usda *.usdc *.ply *.stl);;") +
               all;
    }
    return all;
}

void buildPathRow(BuildContext& build, const ZV_ParmInfo& record, const QString& labelText,
                  QGridLayout* grid) {
    auto* field = new QLineEdit(stringValue(build, record));
    field->setFixedHeight(15);
    makeStretchable(field);
    auto* button = new QToolButton;
    button->setText(QStringLiteral("..."));
    button->setFixedHeight(15);
    button->setToolTip(tr("Choose file"));
    QHBoxLayout* layout = nullptr;
    QWidget* row = fieldRow(layout);
    layout->addWidget(field, 1);
    layout->addWidget(button, 0);
    ElidedLabel* label = build.makeParmLabel(record, labelText);
    build.placeRow(grid, record, label, row, 1);
    attachTarget(label, field, stringTarget(build, record));
    const ParmContext context = build.actionContext(record);
    auto lastCommittedPath = std::make_shared<QString>(field->text());
    // A path is committed when editing ends, whereas a plain string is committed on each change of
    // its text. This handler and the button's work on the same lastCommittedPath, which starts as
    // the text read from the engine and lives as long as either connection.
    QObject::connect(field, &QLineEdit::editingFinished, field, [context, field, lastCommittedPath] {
        commitFilePath(context, field, *lastCommittedPath);
    });
    const QString filter = pathFilter(build, record);
    const bool directory = record.type == ZV_PARMTYPE_PATH_FILE_DIR;
    QObject::connect(button, &QToolButton::clicked, button,
                     [context, button, field, labelText, filter, directory, lastCommittedPath] {
                         chooseFilePath(context, button, field, labelText, filter, directory,
                                        *lastCommittedPath);
                     });
}

// A button has no value to show, so it adds no refresher and no menu target; its label is the
// button's text, and the parameter's name goes into the tooltip.
void buildButtonRow(BuildContext& build, const ZV_ParmInfo& record, const QString& labelText,
                    QGridLayout* grid) {
    auto* button = new QPushButton(labelText);
    button->setFixedHeight(17);
    makeShrinkable(button);
    button->setToolTip(build.nameOf(record));
    build.placeRow(grid, record, nullptr, button, 0);
    const ParmContext context = build.actionContext(record);
    QObject::connect(button, &QPushButton::clicked, button, [context] { commitButtonPress(context); });
}

// A separator spans the grid and bypasses placeRow, so an open joined line has to be closed here
// first, or the next field would be added to a line above the separator. A name containing
// "spacer" gives an empty gap of 8 pixels instead of a line.
void buildSeparatorRow(BuildContext& build, const ZV_ParmInfo& record, QGridLayout* grid) {
    build.endPendingRow();
    auto* frame = new QFrame;
    if (build.nameOf(record).contains(QLatin1String("spacer"))) {
        frame->setFixedHeight(8);
    } else {
        frame->setFrameShape(QFrame::HLine);
        frame->setFrameShadow(QFrame::Sunken);
    }
    addSpanning(grid, frame);
    // placeRow records the widgets of other rows; as it is not used here, the frame is entered by
    // hand.
    build.state->rows[record.id] = {frame};
}

}  // namespace

// The menu test comes before the switch, so an int with choices becomes a menu and not a number
// field. Path types are tested in the default branch, and a type that matches nothing adds no row.
void buildRow(BuildContext& build, const ZV_ParmInfo& record, const QString& label, QGridLayout* grid) {
    if (isMenu(record)) {
        buildMenuRow(build, record, label, grid);
        return;
    }
    switch (record.type) {
        case ZV_PARMTYPE_INT:
        case ZV_PARMTYPE_FLOAT:
        case ZV_PARMTYPE_COLOR:
            buildNumericRow(build, record, label, grid);
            break;
        case ZV_PARMTYPE_TOGGLE:
            buildToggleRow(build, record, label, grid);
            break;
        case ZV_PARMTYPE_STRING:
            buildStringRow(build, record, label, grid);
            break;
        case ZV_PARMTYPE_BUTTON:
            buildButtonRow(build, record, label, grid);
            break;
        case ZV_PARMTYPE_LABEL: {
            // The text is passed as the field and not as the row's label, so it stays out of
            // rowLabels and is not cut to the width of the label column.
            auto* text = new ElidedLabel(label);
            text->setFixedHeight(15);
            build.placeRow(grid, record, nullptr, text, 0);
            break;
        }
        case ZV_PARMTYPE_SEPARATOR:
            buildSeparatorRow(build, record, grid);
            break;
        case ZV_PARMTYPE_MULTIPARMLIST:
            buildMultiparmRow(build, record, label, grid);
            break;
        default:
            if (isPathType(record.type)) {
                buildPathRow(build, record, label, grid);
            }
            break;
    }
}

}  // namespace ParamsPanel
