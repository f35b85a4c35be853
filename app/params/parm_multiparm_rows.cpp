// Multiparm rows (count field, instance buttons, one block per instance) and ramp rows.
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/capi.h"
#include "params/elided_label.h"
#include "params/multiparm_actions.h"
#include "params/panel_layout.h"
#include "params/parm_menu.h"
#include "params/parms_build.h"
#include "params/ramp_editor.h"
#include "params/ramp_keys.h"

namespace ParamsPanel {

namespace {

// Free functions have no class to supply a translation context, so texts are looked up under
// "QObject"; a text without a translation comes back unchanged.
QString tr(const char* text) {
    return QCoreApplication::translate("QObject", text);
}

QToolButton* instanceButton(const QString& text, const QString& tip) {
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("ParmMultiButton"));
    button->setText(text);
    button->setToolTip(tip);
    button->setFixedSize(15, 15);
    return button;
}

// The multiparm actions of a row end with the change hook and the panel refresh.
MultiparmAction multiparmAction(const ParmContext& context) {
    // The hook starts empty in the initializer and is set just below. It captures the context by
    // value, so copies of the action kept by button slots do not refer back to this function's
    // parameter.
    MultiparmAction action{context.session, context.node, context.info, {}};
    action.notifyParmChanged = [context](int) {
        notifyParmChanged(context);
    };
    return action;
}

// The line of instance n: its handle with the instance menu, then the grid of its rows.
QGridLayout* addInstanceLine(QVBoxLayout* block, const MultiparmAction& action, int n) {
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* handle = new QToolButton;
    handle->setObjectName(QStringLiteral("ParmMultiHandle"));
    handle->setText(QStringLiteral("\u2261"));
    handle->setFixedSize(15, 15);
    // Pressing the handle opens the menu at once; the handle has no click action of its own.
    handle->setPopupMode(QToolButton::InstantPopup);
    handle->setToolTip(tr("Instance %1").arg(n));
    auto* menu = new QMenu(handle);
    // Each slot keeps its own copy of the action and of the instance number n. With the handle as
    // context object, the connections end when it is destroyed.
    QObject::connect(menu->addAction(tr("Insert Before")), &QAction::triggered, handle,
                     [action, n] { insertInstanceBefore(action, n); });
    QObject::connect(menu->addAction(tr("Insert After")), &QAction::triggered, handle,
                     [action, n] { insertInstanceAfter(action, n); });
    menu->addSeparator();
    QObject::connect(menu->addAction(tr("Remove")), &QAction::triggered, handle,
                     [action, n] { removeThisInstance(action, n); });
    handle->setMenu(menu);
    layout->addWidget(handle, 0, Qt::AlignTop);
    auto* rows = new QWidget;
    QGridLayout* grid = newGrid(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rows, 1);
    block->addWidget(line);
    return grid;
}

void buildCountRow(BuildContext& build, const ZV_ParmInfo& record, const QString& labelText,
                   QGridLayout* grid) {
    build.endPendingRow();
    // A count that cannot be read is taken as 0, which leaves the row without instance blocks and
    // with the minus and Clear buttons disabled.
    const int count = CApi(build.session).intValue(build.node, record.intValueStart).value_or(0);
    const QString name = build.nameOf(record);
    auto* countField = new QLineEdit(QString::number(count));
    // QLineEdit emits editingFinished only for input its validator accepts, so an empty field does
    // not reach commitInstanceCount.
    countField->setValidator(new QIntValidator(0, 9999, countField));
    countField->setFixedHeight(15);
    makeStretchable(countField);
    countField->setToolTip(name);
    QToolButton* plus = instanceButton(QStringLiteral("+"), tr("Add an instance"));
    QToolButton* minus = instanceButton(QStringLiteral("\u2212"), tr("Remove the last instance"));
    auto* clear = new QPushButton(tr("Clear"));
    clear->setFixedHeight(17);
    makeShrinkable(clear);
    minus->setEnabled(count > 0);
    clear->setEnabled(count > 0);
    QHBoxLayout* layout = nullptr;
    QWidget* row = fieldRow(layout);
    layout->addWidget(countField, 1);
    layout->addWidget(plus, 0);
    layout->addWidget(minus, 0);
    layout->addWidget(clear, 0);
    layout->addStretch(2);
    ElidedLabel* label = build.makeParmLabel(record, labelText);
    build.placeRow(grid, record, label, row, 0);
    // Size 1 and the Numeric kind make the copied reference a plain ch() of the parameter's name,
    // without an axis letter.
    const std::shared_ptr<ParmTarget> target =
        copyOnlyTarget(build.session, build.node, build.nodePath, name, 1, ParmRef::Kind::Numeric);
    // There may be no label; the count field gets the same menu, so copying stays possible without
    // one.
    if (label != nullptr) {
        attachParmMenu(label, -1, target);
    }
    attachParmMenu(countField, -1, target);
    const MultiparmAction action = multiparmAction(build.actionContext(record));
    QObject::connect(countField, &QLineEdit::editingFinished, countField,
                     [action, countField] { commitInstanceCount(action, countField); });
    // Plus and minus pass on the count read when the row was built, not the text now in the field.
    QObject::connect(plus, &QToolButton::clicked, plus, [action, count] { appendInstance(action, count); });
    QObject::connect(minus, &QToolButton::clicked, minus,
                     [action, count] { removeLastInstance(action, count); });
    QObject::connect(clear, &QPushButton::clicked, clear, [action] { clearInstances(action); });

    auto* block = new QWidget;
    auto* blockLayout = new QVBoxLayout(block);
    blockLayout->setContentsMargins(0, 0, 0, 0);
    blockLayout->setSpacing(2);
    for (int i = 0; i < count; ++i) {
        // Instances are numbered from the record's first number, not from 0: with a first number
        // of 1 and a count of 3, n runs through 1, 2 and 3. The menu actions and the grid lookup
        // both use this number.
        const int n = record.firstInstanceNumber + i;
        QGridLayout* instanceGrid = addInstanceLine(blockLayout, action, n);
        // The grid is registered by parameter id and instance number, and again in a flat list of
        // instance grids. It gets no rows in this function.
        build.instanceGrids[record.id][n] = instanceGrid;
        build.allInstanceGrids.push_back(instanceGrid);
    }
    if (count >= 1) {
        addSpanning(grid, block);
        build.state->rows[record.id].append(block);
    } else {
        // Without instances the block was never placed in a layout, so it has no parent that would
        // delete it.
        delete block;
    }
}

void buildRampRow(BuildContext& build, const ZV_ParmInfo& record, const QString& labelText,
                  QGridLayout* grid) {
    build.rampIds.insert(record.id);
    const ParmContext context = build.actionContext(record);
    RampKeys keys = readRampKeys(build.session, build.node, *build.records, record);
    // Only the key list is moved out of keys; the interpolation labels are a separate member and
    // stay valid whatever order the arguments are evaluated in.
    auto* editor = new RampEditor(build.session, build.node, record, std::move(keys.keys), keys.interpLabels,
                                  build.nodePath, build.nodePath + QLatin1Char('/') + build.nameOf(record),
                                  [context](int) { notifyParmChanged(context); });
    // The refresher may be called after the editor has been deleted; the QPointer is null by then
    // and the reload is skipped.
    const QPointer<RampEditor> guarded(editor);
    build.state->refreshers.push_back([guarded] {
        if (guarded) {
            guarded->reloadKeys();
        }
    });
    ElidedLabel* label = build.makeParmLabel(record, labelText);
    if (label != nullptr) {
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        attachParmMenu(label, -1, rampTarget(build.session, build.node, build.nodePath, record, [context] {
                           notifyParmChanged(context);
                       }));
    }
    build.placeRow(grid, record, label, editor, 1);
}

}  // namespace

// Ramp kinds 0 and 1 get the ramp editor; a record with any other value gets the count field and
// its instance blocks.
void buildMultiparmRow(BuildContext& build, const ZV_ParmInfo& record, const QString& label,
                       QGridLayout* grid) {
    if (record.rampKind == 0 || record.rampKind == 1) {
        buildRampRow(build, record, label, grid);
    } else {
        buildCountRow(build, record, label, grid);
    }
}

}  // namespace ParamsPanel
