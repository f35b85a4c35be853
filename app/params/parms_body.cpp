/*
 * Builds the widgets for a node's parameters from the engine's flat list of records, and swaps
 * them for new ones on a rebuild. buildParmsBody walks the records in order with one BuildContext,
 * whose maps from parent id to grid decide where a record lands, so a parent has to come before
 * its children. After the walk, switcher tabs are tied to their parameters and the label column is
 * sized. Refreshers gather in a shared PanelState, which refreshParameterPanel reaches through the
 * PanelRefresher object under each body.
 */
#include "params/parms_body.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <optional>

#include "engine/capi.h"
#include "params/elided_label.h"
#include "params/menu_combo_box.h"
#include "params/panel_layout.h"
#include "params/parameter_panel.h"
#include "params/parms_build.h"

namespace ParamsPanel {

QString BuildContext::text(int handle) const {
    return CApi(session).text(handle);
}

QString BuildContext::nameOf(const ZV_ParmInfo& record) const {
    return text(record.nameHandle);
}

ParmContext BuildContext::actionContext(const ZV_ParmInfo& record) const {
    ParmContext context = refreshContext(record);
    context.state = state;
    return context;
}

// The context holds a copy of the record, so handlers can still use it after the list read by
// buildParmsBody is gone.
ParmContext BuildContext::refreshContext(const ZV_ParmInfo& record) const {
    ParmContext context;
    context.session = session;
    context.node = node;
    context.info = record;
    context.name = nameOf(record).toUtf8();
    context.hook = hook;
    return context;
}

// Closes a line that waits for another field. A deferred toggle is in no grid yet, so it gets a
// row of its own here; a line that already has a layout is in place and only needs to be
// forgotten.
void BuildContext::endPendingRow() {
    if (pending.active && pending.deferred != nullptr) {
        addRow(pending.grid, nullptr, pending.deferred);
    }
    pending = PendingRow{};
}

// Tries the most specific grid first: the parent's instance with this number, then the parent
// folder, then the root. A record with an unknown parent thus lands at the top level and is not
// lost.
QGridLayout* BuildContext::rowGrid(const ZV_ParmInfo& record) const {
    const auto instances = instanceGrids.find(record.parentId);
    if (instances != instanceGrids.end()) {
        const auto grid = instances->second.find(record.instanceNumber);
        if (grid != instances->second.end()) {
            return grid->second;
        }
    }
    const auto folder = folderGrids.find(record.parentId);
    return folder != folderGrids.end() ? folder->second : root;
}

ElidedLabel* BuildContext::makeParmLabel(const ZV_ParmInfo& record, const QString& label) {
    if (record.labelNone != 0) {
        return nullptr;
    }
    auto* widget = new ElidedLabel(label);
    widget->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    widget->setToolTip(nameOf(record));
    // Collected so that fitLabelColumn can give these labels one width once all texts are known.
    rowLabels.append(widget);
    return widget;
}

// Takes a label out of the column sizing, because inside a joined line it must keep its own width.
// The cast serves only to compare pointers.
void BuildContext::dropRowLabel(QWidget* label) {
    // The label was made for this row, so it is the last one or close to it.
    const qsizetype index = rowLabels.lastIndexOf(static_cast<ElidedLabel*>(label));
    if (index >= 0) {
        rowLabels.removeAt(index);
    }
}

// Starts a row or continues the line that the previous record left open through joinNext. The
// branches append to an open line, pair a waiting toggle with this field, hold back an unlabelled
// toggle, or add a plain row. pending carries the outcome to the next call. stretch has to be 1
// for a field that fills the width or 0 for one that keeps its size, as the trailing space gets 1
// - stretch.
void BuildContext::placeRow(QGridLayout* grid, const ZV_ParmInfo& record, QWidget* label, QWidget* field,
                            int stretch) {
    // A line cannot go on in another grid, so a record from a different folder closes it.
    if (pending.active && pending.grid != grid) {
        endPendingRow();
    }
    state->rows[record.id] = {label, field};
    const bool joins = record.joinNext != 0;
    QHBoxLayout* joined = nullptr;
    QWidget* deferred = nullptr;
    // Opens a shared line made of the widget and a trailing stretch, and sets joined as a side
    // effect, so that the next record can be added to it.
    const auto wrap = [&](QWidget* widget) {
        QWidget* wrapper = fieldRow(joined);
        joined->addWidget(widget, stretch);
        joined->addStretch(1 - stretch);
        return wrapper;
    };
    if (pending.active && pending.layout != nullptr) {
        // The last item of an open line is its stretch. The previous widget is therefore at
        // count() - 2, and new widgets are inserted at count() - 1, in front of the stretch.
        joined = pending.layout;
        // What stands before this row keeps its text whole; the line's last menu may shrink.
        if (auto* menu = dynamic_cast<MenuComboBox*>(joined->itemAt(joined->count() - 2)->widget())) {
            menu->setKeepsItemsWhole(true);
        }
        if (label != nullptr) {
            dropRowLabel(label);
            label->setSizePolicy(QSizePolicy::Fixed, label->sizePolicy().verticalPolicy());
            joined->insertWidget(joined->count() - 1, label, 0);
        }
        joined->insertWidget(joined->count() - 1, field, stretch);
        // Once a growing field has joined, the trailing stretch gives up its share; otherwise the
        // two would split the spare width.
        if (stretch == 1) {
            joined->setStretch(joined->count() - 1, 0);
        }
    } else if (pending.active) {
        // The toggle held back earlier goes into the label column, followed by this row's label,
        // so that toggle, label and field read as one line.
        QWidget* cell = new QWidget;
        auto* cellLayout = new QHBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        cellLayout->setSpacing(3);
        cellLayout->addWidget(pending.deferred);
        cellLayout->addStretch(1);
        auto* cellLabel = static_cast<QLabel*>(label);
        if (label != nullptr) {
            dropRowLabel(label);
            cellLayout->addWidget(label);
        }
        joinedCells.append({cell, cellLabel});
        QWidget* fieldWidget = joins ? wrap(field) : field;
        const int row = grid->rowCount();
        grid->addWidget(cell, row, 0);
        grid->addWidget(fieldWidget, row, 1);
    } else if (record.type == ZV_PARMTYPE_TOGGLE && joins && record.labelNone != 0) {
        // Not placed yet: only the next record shows whether the box shares a row or is added
        // alone by endPendingRow.
        deferred = field;
    } else {
        addRow(grid, label, joins ? wrap(field) : field);
    }
    // Either joined or deferred is set here, never both, and the next call tells an open line from
    // a waiting toggle by that.
    if (joins) {
        pending = PendingRow{grid, joined, deferred, true};
    } else {
        pending = PendingRow{};
    }
}

QString BuildContext::parmTagValue(int parm, const char* tag) const {
    return CApi(session).tagValue(node, parm, tag);
}

namespace {

// Tab and switcher folders of one set become pages of a single tab widget, which the first folder
// creates. Any other folder gets a container of its own. In each case folderGrids receives the
// grid in which the folder's children will land.
void buildFolder(BuildContext& build, const ZV_ParmInfo& record, const QString& label) {
    build.endPendingRow();
    QGridLayout* grid = build.rowGrid(record);
    const auto set = build.setGrids.find(record.parentId);
    if (set != build.setGrids.end()) {
        grid = set->second;
    }
    const int kind = record.scriptType;
    if (kind == ZV_PRM_SCRIPT_TYPE_GROUPTABS || kind == ZV_PRM_SCRIPT_TYPE_GROUPSWITCHER) {
        // For a new set the lookup inserts a null entry, and the reference puts the widget created
        // below straight into the map.
        QTabWidget*& tabs = build.setTabs[record.parentId];
        if (tabs == nullptr) {
            tabs = new QTabWidget;
            tabs->setDocumentMode(false);
            tabs->setUsesScrollButtons(true);
            // Marks the tab widget so that replaceParmsBody can restore its open page. Switchers
            // are left unmarked, because connectRadioLists sets their page from the parameter's
            // value.
            if (kind == ZV_PRM_SCRIPT_TYPE_GROUPTABS) {
                tabs->setProperty("parmKey", build.setNames.value(record.parentId));
            }
            addSpanning(grid, tabs);
        }
        auto* page = new QWidget;
        QGridLayout* pageGrid = newGrid(page);
        pageGrid->setAlignment(Qt::AlignTop);
        const int index = tabs->addTab(page, label);
        build.state->folderTabs[record.id] = {tabs, index};
        build.folderGrids[record.id] = pageGrid;
        return;
    }
    QWidget* container = nullptr;
    if (kind == ZV_PRM_SCRIPT_TYPE_GROUPSIMPLE) {
        build.folderGrids[record.id] = addSimple(grid, label, container);
        build.state->rows[record.id] = {container};
        return;
    }
    build.folderGrids[record.id] = addCollapsible(grid, label, container);
    build.state->rows[record.id] = {container};
    // The header button is marked in the same way, so that an opened or closed folder stays so
    // across a rebuild.
    if (auto* header = container->findChild<QToolButton*>()) {
        header->setProperty("parmKey", build.nameOf(record));
    }
}

// Runs after the walk, because the pages must exist before one can be selected. The stored index
// is set before the signal is connected, so showing it commits nothing. An unreadable value
// becomes -1 and, like one past the last page, leaves the current tab alone.
void connectRadioLists(BuildContext& build, const std::vector<ZV_ParmInfo>& records) {
    for (const ZV_ParmInfo& record : records) {
        const auto found = build.setTabs.find(record.id);
        if (record.type != ZV_PARMTYPE_SWITCHER || found == build.setTabs.end()) {
            continue;
        }
        QTabWidget* tabs = found->second;
        const int value = CApi(build.session).intValue(build.node, record.intValueStart).value_or(-1);
        if (value >= 0 && value < tabs->count()) {
            tabs->setCurrentIndex(value);
        }
        makeRadioTabs(tabs);
        // Without an int slot the tabs still switch, but no choice is committed.
        if (record.intValueStart >= 0) {
            const ParmContext context = build.actionContext(record);
            QObject::connect(tabs, &QTabWidget::currentChanged, tabs,
                             [context](int index) { commitFolderTab(context, index); });
        }
    }
}

// Cuts the text to the given pixel width. Only if something was cut does the tooltip take the full
// text in front of what it held: "Translation" with tooltip t becomes "Translation (t)".
void elide(QLabel* label, int width) {
    const QString full = label->text();
    const QString shown = label->fontMetrics().elidedText(full, Qt::ElideRight, width);
    if (shown != full) {
        label->setToolTip(full + QStringLiteral(" (") + label->toolTip() + QLatin1Char(')'));
        label->setText(shown);
    }
}

// Gives the label column one width in all grids: the widest text plus a margin, kept between 60
// and 130 pixels. A widest label of 90 gives 94; one of 200 stops at 130 and is elided to 128.
// Measuring has to finish before any text is cut.
void fitLabelColumn(BuildContext& build) {
    int width = 60;
    for (ElidedLabel* label : build.rowLabels) {
        width = qMax(width, label->fontMetrics().horizontalAdvance(label->text()) + 4);
    }
    for (const JoinedCell& cell : build.joinedCells) {
        if (cell.label != nullptr) {
            // The margin is 15 pixels larger than for plain labels, here and in the elide below,
            // to leave room for the check box in front of the label.
            width = qMax(width, cell.label->fontMetrics().horizontalAdvance(cell.label->text()) + 19);
        }
    }
    width = qMin(width, 130);
    for (ElidedLabel* label : build.rowLabels) {
        label->setFixedWidth(width);
        elide(label, width - 2);
    }
    for (const JoinedCell& cell : build.joinedCells) {
        cell.cell->setFixedWidth(width);
        if (cell.label != nullptr) {
            elide(cell.label, width - 17);
        }
    }
    // The minimum is set on the grids as well, so that fields line up even in a folder whose rows
    // have no label.
    for (const auto& entry : build.folderGrids) {
        entry.second->setColumnMinimumWidth(0, width);
    }
    for (QGridLayout* grid : build.allInstanceGrids) {
        grid->setColumnMinimumWidth(0, width);
    }
}

}  // namespace

// The returned body has no parent yet, so the caller has to place it. If the node cannot be read,
// the body comes back empty and without a refresher.
QWidget* buildParmsBody(unsigned session, int node, const QString& nodePath, std::function<void(int)> hook) {
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("ParmsBody"));
    QGridLayout* root = newGrid(body);
    const CApi api(session);
    const std::optional<ZV_NodeInfo> info = api.nodeInfo(node);
    if (!info) {
        return body;
    }
    const int count = info->parmCount;
    std::vector<ZV_ParmInfo> records = api.parmRecords(node);
    BuildContext build;
    build.session = session;
    build.node = node;
    build.nodePath = nodePath;
    build.hook = hook;
    build.root = root;
    // Points at a local list, so the context must not be kept beyond this call.
    build.records = &records;
    build.state = std::make_shared<PanelState>();
    build.state->session = session;
    build.state->node = node;
    build.state->parmCount = count;
    // The panel state is shared and can outlast the body, so rebuild follows the body through a
    // QPointer and does nothing once it is deleted.
    const QPointer<QWidget> guardedBody(body);
    build.state->rebuild = [guardedBody, session, node, nodePath, hook] {
        if (guardedBody) {
            replaceParmsBody(guardedBody, session, node, nodePath, hook);
        }
    };
    // Being a child of the body, the refresher goes when the body goes; until then its action
    // keeps the panel state alive.
    auto* refresher = new PanelRefresher(body);
    refresher->setObjectName(QStringLiteral("ParmsRefresher"));
    refresher->refreshAction = [state = build.state] {
        state->refresh();
    };
    // Entering the root as a folder also lets fitLabelColumn, which walks folderGrids, set the
    // root's label column.
    build.folderGrids[-1] = root;
    for (const ZV_ParmInfo& record : records) {
        if (record.type == ZV_PARMTYPE_FOLDERSET) {
            build.setNames[record.id] = build.nameOf(record);
        }
    }
    for (const ZV_ParmInfo& record : records) {
        const QString label = build.text(record.labelHandle);
        // Instance children of a ramp get no rows of their own.
        if (record.isInstanceChild != 0 && build.rampIds.count(record.parentId) != 0) {
            continue;
        }
        if (record.type == ZV_PARMTYPE_FOLDERSET || record.type == ZV_PARMTYPE_SWITCHER) {
            build.endPendingRow();
            QGridLayout* grid = build.rowGrid(record);
            // A set draws nothing itself: its folders, and anything else that names it as parent,
            // go into the grid where the set stands.
            build.setGrids[record.id] = grid;
            build.folderGrids[record.id] = grid;
        } else if (record.type == ZV_PARMTYPE_FOLDER) {
            buildFolder(build, record, label);
        } else {
            buildRow(build, record, label, build.rowGrid(record));
        }
    }
    // A toggle marked as joining may be the last record, and without this call it would never be
    // placed.
    build.endPendingRow();
    connectRadioLists(build, records);
    fitLabelColumn(build);
    build.state->refresh();
    return body;
}

// Puts a new body in the old one's place and carries over open tabs, folder states and the scroll
// position. It does nothing unless the parent has a box layout, since the place is remembered as
// an index in it. The old body is deleted later, so a widget whose signal led here still exists
// when its handler returns.
void replaceParmsBody(QWidget* body, unsigned session, int node, const QString& nodePath,
                      std::function<void(int)> hook) {
    QWidget* container = body->parentWidget();
    if (container == nullptr) {
        return;
    }
    auto* layout = qobject_cast<QBoxLayout*>(container->layout());
    if (layout == nullptr) {
        return;
    }
    QScrollArea* scroll = nullptr;
    for (QWidget* widget = container; widget != nullptr && scroll == nullptr;
         widget = widget->parentWidget()) {
        scroll = qobject_cast<QScrollArea*>(widget);
    }
    QWidget* paused = scroll != nullptr ? static_cast<QWidget*>(scroll) : container;
    const int scrollValue = scroll != nullptr ? scroll->verticalScrollBar()->value() : 0;
    // Painting stays off until the timer below has run, so the swap does not flicker.
    paused->setUpdatesEnabled(false);
    // Hiding a focused field makes it lose focus and emit editingFinished, so the old widgets are
    // silenced first to keep that from committing.
    body->blockSignals(true);
    for (QWidget* widget : body->findChildren<QWidget*>()) {
        widget->blockSignals(true);
    }
    QHash<QString, int> tabIndexes;
    for (QTabWidget* tabs : body->findChildren<QTabWidget*>()) {
        const QString key = tabs->property("parmKey").toString();
        if (!key.isEmpty()) {
            tabIndexes.insert(key, tabs->currentIndex());
        }
    }
    QHash<QString, bool> checked;
    for (QToolButton* button : body->findChildren<QToolButton*>()) {
        const QString key = button->property("parmKey").toString();
        // The file buttons of path rows are tool buttons too; they carry no key and are passed
        // over.
        if (!key.isEmpty()) {
            checked.insert(key, button->isChecked());
        }
    }
    const int index = layout->indexOf(body);
    layout->removeWidget(body);
    body->hide();
    body->deleteLater();
    QWidget* fresh = buildParmsBody(session, node, nodePath, hook);
    // Unmarked widgets look up an empty key, which was never inserted, and so keep their state.
    // The count check covers a set that now has fewer tabs than before.
    for (QTabWidget* tabs : fresh->findChildren<QTabWidget*>()) {
        const auto found = tabIndexes.find(tabs->property("parmKey").toString());
        if (found != tabIndexes.end() && found.value() < tabs->count()) {
            tabs->setCurrentIndex(found.value());
        }
    }
    for (QToolButton* button : fresh->findChildren<QToolButton*>()) {
        const auto found = checked.find(button->property("parmKey").toString());
        if (found != checked.end()) {
            button->setChecked(found.value());
        }
    }
    layout->insertWidget(index, fresh, 0);
    const QPointer<QScrollArea> guardedScroll(scroll);
    const bool hadScroll = scroll != nullptr;
    // Waits for the event loop, because the scroll bar would clamp the old position to a range
    // that does not cover the new body yet. With paused as the context object the call is dropped
    // if that widget is deleted, so it can be captured as a plain pointer.
    QTimer::singleShot(0, paused, [paused, guardedScroll, hadScroll, scrollValue] {
        if (hadScroll && guardedScroll) {
            // Lay the new body out first, so that its height is in the scroll range.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            guardedScroll->verticalScrollBar()->setValue(scrollValue);
        }
        paused->setUpdatesEnabled(true);
    });
}

}  // namespace ParamsPanel

void refreshParameterPanel(QWidget* panel) {
    if (panel == nullptr) {
        return;
    }
    for (QObject* object : panel->findChildren<QObject*>(QStringLiteral("ParmsRefresher"))) {
        // The search goes by object name alone, so the type is checked before the action is used.
        auto* refresher = dynamic_cast<ParamsPanel::PanelRefresher*>(object);
        if (refresher != nullptr && refresher->refreshAction) {
            refresher->refreshAction();
        }
    }
}
