/*
 * Shows a node's parameters as a tree, lets the spare ones be added, moved, edited and removed,
 * and writes the result to the node on request. InterfaceModel holds the edited state and the tree
 * mirrors it, one item per id. Adding and removing change the model first and the items after; a
 * drag in the tree goes the other way, its order being read back into the model. Each edit sets
 * dirty and calls updateState(), which checks the model and switches the buttons. Discard and a
 * successful Apply rebuild model and tree through readParmDescriptions().
 */
#include "params/spare_parms_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <optional>
#include <utility>

#include "params/interface_apply.h"
#include "params/interface_model.h"
#include "params/interface_read.h"
#include "params/parm_reference.h"
#include "params/spare_description_pane.h"
#include "params/spare_node.h"
#include "params/spare_parm_tree.h"

namespace ParamsPanel {
namespace {

// The editor's window: the type list, the tree of the model's parameters, the description pane
// and the buttons that apply or drop the edits.
class SpareParmsDialog : public QDialog {
public:
    SpareParmsDialog(unsigned sessionId, int nodeId, const std::function<void()>& applied, QWidget* parent);

private:
    QWidget* buildTypePane();
    QWidget* buildTreePane();
    QHBoxLayout* buildButtonRow();
    void showCurrent();
    // The spare description of the current item, null while loading or for anything else.
    ParmDescription* editedDescription();
    void filterTypes(const QString& text);
    void typeDoubleClicked(QListWidgetItem* row);
    void addParameter(int typeIndex, QTreeWidgetItem* parent, int position);
    QTreeWidgetItem* insertItem(QTreeWidgetItem* parent, int position, int id);
    void refreshItem(QTreeWidgetItem* item);
    static int idOf(const QTreeWidgetItem* item);
    QTreeWidgetItem* itemOf(int id) const;
    ParmDescription* descriptionOf(QTreeWidgetItem* item);
    void readParmDescriptions(const QString& select);
    void insertChildren(QTreeWidgetItem* parent);
    // Takes the order of the tree's items into the model, after a move in the tree.
    void takeTreeOrder(QTreeWidgetItem* item);
    // Orders the items below item as the model orders their parameters.
    void followModelOrder(QTreeWidgetItem* item);
    void removeCurrent();
    void forgetItems(QTreeWidgetItem* item);
    QString updateState();
    void accepting();
    bool apply();
    void warn(const QString& text);

    SpareNode engine;
    QString nodePath;
    std::function<void()> onApplied;
    InterfaceModel model;
    // Finds an item by parameter id; the root is left out and handled by itemOf(). The pointers
    // are not owned, so an entry has to go along with its item.
    QHash<int, QTreeWidgetItem*> items;
    // Set by an edit and cleared by readParmDescriptions(); tells whether there is something to
    // apply or discard.
    bool dirty = false;
    // While set, showCurrent() and editedDescription() give nothing, so the current-item signals
    // sent during a rebuild do not reach the pane.
    bool loading = false;
    TypeList* typeList = nullptr;
    QLineEdit* filterEdit = nullptr;
    ParmTree* parmTree = nullptr;
    QTreeWidgetItem* rootItem = nullptr;
    DescriptionPane* descriptionPane = nullptr;
    QLabel* errorLabel = nullptr;
    QPushButton* applyButton = nullptr;
    QPushButton* discardButton = nullptr;
    QPushButton* acceptButton = nullptr;
};

SpareParmsDialog::SpareParmsDialog(unsigned sessionId, int nodeId, const std::function<void()>& applied,
                                   QWidget* parent)
    : QDialog(parent), engine(sessionId, nodeId), onApplied(applied) {
    nodePath = engine.path();
    setWindowTitle(tr("Edit Parameter Interface for '%1' Node").arg(engine.name()));
    resize(1150, 720);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(8, 8, 8, 8);
    auto* heading = new QHBoxLayout;
    heading->addWidget(paneTitle(tr("Editing Node:")));
    heading->addSpacing(40);
    auto* path = new QLabel(nodePath);
    path->setObjectName(QStringLiteral("SpareNodePath"));
    heading->addWidget(path, 1);
    main->addLayout(heading);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setChildrenCollapsible(false);
    // The type pane comes first, because buildTreePane() hands typeList to the tree and sets the
    // list's hooks.
    splitter->addWidget(buildTypePane());
    splitter->addWidget(buildTreePane());
    descriptionPane = new DescriptionPane;
    descriptionPane->editedDescription = [this] {
        return editedDescription();
    };
    // The row's text and tool tip are made from the description, so they are renewed with each
    // edit, and the whole model is checked again.
    descriptionPane->edited = [this] {
        refreshItem(parmTree->currentItem());
        dirty = true;
        updateState();
    };
    splitter->addWidget(descriptionPane);
    splitter->setSizes({260, 420, 470});
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setStretchFactor(2, 1);
    main->addWidget(splitter, 1);
    main->addLayout(buildButtonRow());

    // Has to come last: it fills the tree and calls updateState(), which uses the error label and
    // buttons created just above.
    readParmDescriptions({});
}

QWidget* SpareParmsDialog::buildTypePane() {
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 4, 0);
    layout->addWidget(paneTitle(tr("Create Parameters")));
    typeList = new TypeList;
    typeList->setObjectName(QStringLiteral("SpareTypeList"));
    for (int index = 0; index < static_cast<int>(parmTypeTable.size()); ++index) {
        auto* row = new QListWidgetItem(tr(parmTypeTable[index].label), typeList);
        // Dropping and double-clicking both read the type's index in parmTypeTable back from here,
        // so it does not depend on the row's position.
        row->setData(Qt::UserRole, index);
    }
    typeList->setCurrentRow(floatTypeRow);
    typeList->setDragEnabled(true);
    typeList->setAcceptDrops(true);
    typeList->setDragDropMode(QAbstractItemView::DragDrop);
    typeList->setDefaultDropAction(Qt::CopyAction);
    typeList->setToolTip(
        tr("Drag a type into Existing Parameters to add a parameter (double-click adds it "
           "after the selected one). Drag a spare parameter here to delete it"));
    layout->addWidget(typeList, 1);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(tr("Filter")));
    filterEdit = new QLineEdit;
    filterEdit->setObjectName(QStringLiteral("SpareTypeFilter"));
    filterEdit->setClearButtonEnabled(true);
    filterRow->addWidget(filterEdit);
    layout->addLayout(filterRow);
    connect(filterEdit, &QLineEdit::textChanged, this, [this](const QString& text) { filterTypes(text); });
    connect(typeList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* row) { typeDoubleClicked(row); });
    return pane;
}

QWidget* SpareParmsDialog::buildTreePane() {
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(paneTitle(tr("Existing Parameters")));
    parmTree = new ParmTree;
    parmTree->setObjectName(QStringLiteral("SpareParmTree"));
    parmTree->setHeaderHidden(true);
    parmTree->setAlternatingRowColors(true);
    // One line of text per row; spares the view measuring every row after each colour change.
    parmTree->setUniformRowHeights(true);
    parmTree->setSelectionMode(QAbstractItemView::SingleSelection);
    parmTree->setDragEnabled(true);
    parmTree->setAcceptDrops(true);
    parmTree->setDropIndicatorShown(true);
    parmTree->setDragDropMode(QAbstractItemView::DragDrop);
    parmTree->setDefaultDropAction(Qt::MoveAction);
    parmTree->setToolTip(
        tr("Gray: parameters of the node (read-only). Drag spare parameters to reorder them, "
           "drag them to Create Parameters (or press Delete) to delete them"));
    parmTree->typeSource = typeList;
    // The drag has already rearranged the items, so here the model follows the tree. Where
    // normalize() returns true, the items are put in the model's order again.
    parmTree->movedHook = [this] {
        takeTreeOrder(rootItem);
        if (model.normalize(InterfaceModel::rootId)) {
            followModelOrder(rootItem);
        }
        showCurrent();
        dirty = true;
        updateState();
    };
    // The drop brings only a place; the type is the list's current row. A null parent means the
    // top, which here is the visible root item.
    parmTree->typeDroppedHook = [this](QTreeWidgetItem* parent, int position) {
        if (QListWidgetItem* row = typeList->currentItem()) {
            addParameter(row->data(Qt::UserRole).toInt(), parent != nullptr ? parent : rootItem, position);
        }
    };
    typeList->parmTree = parmTree;
    // Asked at each drag step over the list, so a gray parameter of the node is refused before it
    // can be dropped.
    typeList->canRemove = [this] {
        const ParmDescription* description = descriptionOf(parmTree->currentItem());
        return description != nullptr && description->spare;
    };
    typeList->removeDropped = [this] {
        // Put off to the event loop, so that the item is not deleted while the drop event is still
        // being handled.
        QTimer::singleShot(0, this, [this] { removeCurrent(); });
    };
    auto* remove = new QShortcut(QKeySequence::Delete, parmTree);
    // Delete acts only while the tree itself has the focus; in a text field the key keeps its
    // usual meaning.
    remove->setContext(Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, [this] { removeCurrent(); });
    connect(parmTree, &QTreeWidget::currentItemChanged, this, [this] { showCurrent(); });
    layout->addWidget(parmTree, 1);
    return pane;
}

QHBoxLayout* SpareParmsDialog::buildButtonRow() {
    auto* row = new QHBoxLayout;
    errorLabel = new QLabel;
    errorLabel->setObjectName(QStringLiteral("SpareErrorLabel"));
    errorLabel->setWordWrap(true);
    errorLabel->setStyleSheet(QStringLiteral("color: #e04040;"));
    row->addWidget(errorLabel, 1);
    const auto button = [row](const QString& text, const QString& tip, const char* name) {
        auto* pushButton = new QPushButton(text);
        pushButton->setObjectName(QLatin1String(name));
        pushButton->setToolTip(tip);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a text
        // field could then click one.
        pushButton->setAutoDefault(false);
        pushButton->setDefault(false);
        pushButton->setMinimumWidth(80);
        row->addWidget(pushButton);
        return pushButton;
    };
    applyButton = button(tr("Apply"), tr("Apply the changes to the node"), "SpareApply");
    discardButton =
        button(tr("Discard"), tr("Discard the changes made since the last Apply"), "SpareDiscard");
    row->addSpacing(20);
    acceptButton = button(tr("Accept"), tr("Apply the changes and close"), "SpareAccept");
    QPushButton* cancelButton = button(tr("Cancel"), {}, "SpareCancel");
    connect(applyButton, &QPushButton::clicked, this, [this] { apply(); });
    // Rebuilding deletes the items, so the current parameter is carried over by name.
    connect(discardButton, &QPushButton::clicked, this, [this] {
        const ParmDescription* description = descriptionOf(parmTree->currentItem());
        readParmDescriptions(description != nullptr ? description->name : QString());
    });
    connect(acceptButton, &QPushButton::clicked, this, [this] { accepting(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    return row;
}

void SpareParmsDialog::showCurrent() {
    if (!loading) {
        descriptionPane->showDescription(descriptionOf(parmTree->currentItem()));
    }
}

ParmDescription* SpareParmsDialog::editedDescription() {
    if (loading) {
        return nullptr;
    }
    ParmDescription* description = descriptionOf(parmTree->currentItem());
    return description != nullptr && description->spare ? description : nullptr;
}

void SpareParmsDialog::filterTypes(const QString& text) {
    for (int row = 0; row < typeList->count(); ++row) {
        QListWidgetItem* item = typeList->item(row);
        // An empty filter is contained in every label, so clearing the field shows all rows again.
        item->setHidden(!item->text().contains(text, Qt::CaseInsensitive));
    }
}

void SpareParmsDialog::typeDoubleClicked(QListWidgetItem* row) {
    const InterfaceModel::Place place = model.placeAfter(idOf(parmTree->currentItem()));
    addParameter(row->data(Qt::UserRole).toInt(), itemOf(place.parent), place.position);
}

void SpareParmsDialog::addParameter(int typeIndex, QTreeWidgetItem* parent, int position) {
    // The model decides first; a negative id means nothing was added, and the tree and dirty stay
    // as they are.
    const int id = model.addParameter(typeIndex, idOf(parent), position);
    if (id < 0) {
        return;
    }
    QTreeWidgetItem* item = insertItem(parent, position, id);
    // The item went in at the position asked for; if the model holds another order, the items are
    // rearranged to match it.
    followModelOrder(parent);
    parent->setExpanded(true);
    // Making the item current fills the pane through currentItemChanged, so focusName() below
    // meets the new parameter.
    parmTree->setCurrentItem(item);
    parmTree->scrollToItem(item);
    dirty = true;
    updateState();
    descriptionPane->focusName();
}

// The model must already know id, since its description is used unchecked. Folders take drops and
// spare parameters can be dragged; the node's own parameters stay where they are.
QTreeWidgetItem* SpareParmsDialog::insertItem(QTreeWidgetItem* parent, int position, int id) {
    const ParmDescription* description = model.description(id);
    auto* item = new QTreeWidgetItem;
    item->setData(0, Qt::UserRole, id);
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (description->kind == ParmKind::Folder) {
        flags |= Qt::ItemIsDropEnabled;
    }
    if (description->spare) {
        flags |= Qt::ItemIsDragEnabled;
    }
    item->setFlags(flags);
    // With 3 children, positions -1 and 3 both append a fourth, while 1 puts the item between the
    // first and the second.
    if (position < 0 || position >= parent->childCount()) {
        parent->addChild(item);
    } else {
        parent->insertChild(position, item);
    }
    items.insert(id, item);
    refreshItem(item);
    return item;
}

void SpareParmsDialog::refreshItem(QTreeWidgetItem* item) {
    if (const ParmDescription* description = descriptionOf(item)) {
        item->setText(0, itemText(*description));
        item->setToolTip(0, itemToolTip(*description));
    }
}

// No item counts as the root, so a double-click with nothing selected still gives the model a
// starting place. descriptionOf() tests for null itself and does not follow this rule.
int SpareParmsDialog::idOf(const QTreeWidgetItem* item) {
    return item != nullptr ? item->data(0, Qt::UserRole).toInt() : InterfaceModel::rootId;
}

// An id without an item falls back to the root, so callers get an item to select, expand or add
// to.
QTreeWidgetItem* SpareParmsDialog::itemOf(int id) const {
    return id == InterfaceModel::rootId ? rootItem : items.value(id, rootItem);
}

ParmDescription* SpareParmsDialog::descriptionOf(QTreeWidgetItem* item) {
    return item != nullptr ? model.description(idOf(item)) : nullptr;
}

// Drops every edit not yet applied and starts again from the node; select is the name of the
// parameter to look for as the new current one.
void SpareParmsDialog::readParmDescriptions(const QString& select) {
    loading = true;
    parmTree->clear();
    items.clear();
    // Without the drop flag on the invisible root, nothing can be dropped beside the visible root
    // item.
    parmTree->invisibleRootItem()->setFlags(Qt::ItemIsEnabled);
    // Built apart from the view, which would lay itself out again at every insertion.
    rootItem = new QTreeWidgetItem(QStringList{QStringLiteral("root")});
    rootItem->setData(0, Qt::UserRole, InterfaceModel::rootId);
    rootItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDropEnabled);
    const InterfaceRead read = readInterface(engine, nodePath, select, model);
    insertChildren(rootItem);
    // Coloured before the view holds the items, which would repaint each one.
    updateState();
    // Expansion and the current item belong to the view, so they are set only once it holds the
    // items.
    parmTree->addTopLevelItem(rootItem);
    rootItem->setExpanded(true);
    for (const int id : read.expanded) {
        itemOf(id)->setExpanded(true);
    }
    parmTree->setCurrentItem(itemOf(read.selected));
    dirty = false;
    loading = false;
    // The signals above were ignored, so the pane is filled once here. The state is updated a
    // second time because the first call still saw the old dirty.
    showCurrent();
    updateState();
}

void SpareParmsDialog::insertChildren(QTreeWidgetItem* parent) {
    // Depth first in the model's order; -1 appends, so the items keep that order.
    for (const int id : model.children(idOf(parent))) {
        insertChildren(insertItem(parent, -1, id));
    }
}

void SpareParmsDialog::takeTreeOrder(QTreeWidgetItem* item) {
    QList<int> ids;
    for (int child = 0; child < item->childCount(); ++child) {
        // Each level is rewritten, since a drag can take an item from one parent to another. If 7
        // was dragged above 4 at the top, the root's list becomes 7, 4.
        ids.append(idOf(item->child(child)));
        takeTreeOrder(item->child(child));
    }
    model.setChildren(idOf(item), ids);
}

void SpareParmsDialog::followModelOrder(QTreeWidgetItem* item) {
    for (int child = 0; child < item->childCount(); ++child) {
        followModelOrder(item->child(child));
    }
    // A level that already matches is left alone. Items 5, 3, 8 against the model's 3, 5, 8 differ
    // at the first pair, so that level is rebuilt.
    const QList<int>& order = model.children(idOf(item));
    bool unchanged = order.size() == item->childCount();
    for (int child = 0; child < order.size() && unchanged; ++child) {
        unchanged = idOf(item->child(child)) == order[child];
    }
    if (unchanged) {
        return;
    }
    QList<QTreeWidgetItem*> expanded;
    // Items taken out of the view lose their expansion, at any depth, so the open ones are noted
    // first.
    const std::function<void(QTreeWidgetItem*)> collect = [&expanded, &collect](QTreeWidgetItem* parent) {
        for (int child = 0; child < parent->childCount(); ++child) {
            if (parent->child(child)->isExpanded()) {
                expanded.append(parent->child(child));
            }
            collect(parent->child(child));
        }
    };
    collect(item);
    QTreeWidgetItem* current = parmTree->currentItem();
    // Detaching items can change the current one, and loading keeps the pane from following. The
    // earlier value is restored instead of false, so a guard set by a caller would survive.
    const bool wasLoading = std::exchange(loading, true);
    // Detaches the children without deleting them, so the pointers in items stay good and can be
    // added again.
    item->takeChildren();
    for (const int id : order) {
        item->addChild(items.value(id));
    }
    for (QTreeWidgetItem* expandedItem : expanded) {
        expandedItem->setExpanded(true);
    }
    parmTree->setCurrentItem(current);
    loading = wasLoading;
}

void SpareParmsDialog::forgetItems(QTreeWidgetItem* item) {
    items.remove(idOf(item));
    for (int child = 0; child < item->childCount(); ++child) {
        forgetItems(item->child(child));
    }
}

void SpareParmsDialog::removeCurrent() {
    QTreeWidgetItem* item = parmTree->currentItem();
    // The model removes first and names the parameter to select next; no value means nothing was
    // removed.
    const std::optional<int> next = model.removeSpare(idOf(item));
    if (!next) {
        return;
    }
    // Has to precede the delete: it walks the item's children, which are deleted with it, and
    // updateState() goes through every pointer left in items.
    forgetItems(item);
    loading = true;
    delete item;
    loading = false;
    parmTree->setCurrentItem(itemOf(*next));
    // If the delete already made the next item current, setCurrentItem() sends no signal, so the
    // pane is refreshed explicitly.
    showCurrent();
    dirty = true;
    updateState();
}

// Returns the check's message, empty when nothing stands in the way of applying.
QString SpareParmsDialog::updateState() {
    const InterfaceModel::Check check = model.check();
    const QColor spareColor = parmTree->palette().color(QPalette::Text);
    for (auto entry = items.cbegin(); entry != items.cend(); ++entry) {
        const ParmDescription* description = model.description(entry.key());
        // A failing parameter is red whether it is spare or not; the gray is for the node's own
        // parameters that pass.
        entry.value()->setForeground(0, check.failing.contains(entry.key()) ? QColor(224, 64, 64)
                                        : description->spare                ? spareColor
                                                                            : QColor(150, 150, 150));
    }
    errorLabel->setText(check.message);
    // Without edits and without a message only Accept of these three is on, as it then just
    // closes. With edits and a message only Discard is on.
    applyButton->setEnabled(dirty && check.message.isEmpty());
    discardButton->setEnabled(dirty);
    acceptButton->setEnabled(check.message.isEmpty());
    return check.message;
}

void SpareParmsDialog::accepting() {
    // With no edits the window closes without touching the node; a failed apply() keeps it open.
    if (!dirty || apply()) {
        accept();
    }
}

void SpareParmsDialog::warn(const QString& text) {
    QMessageBox::warning(this, windowTitle(), text, QMessageBox::Ok);
}

// True only when everything went through, which is what lets Accept close the window.
bool SpareParmsDialog::apply() {
    const QString problem = updateState();
    if (!problem.isEmpty()) {
        warn(problem);
        return false;
    }
    InterfaceApply transaction(engine, model);
    // When run() returns false there is no re-read, so the edits stay in the window and dirty
    // stays set.
    if (!transaction.run()) {
        warn(transaction.warning());
        return false;
    }
    spareParmsRenamed(engine.session(), engine.node(), transaction.finalNames());
    const ParmDescription* current = descriptionOf(parmTree->currentItem());
    readParmDescriptions(current != nullptr ? current->name : QString());
    if (onApplied) {
        onApplied();
    }
    // Shown after the re-read, so the tree behind the message is already rebuilt from the node.
    // The result is still false.
    if (!transaction.failures().isEmpty()) {
        warn(transaction.warning());
    }
    return transaction.failures().isEmpty();
}

}  // namespace

void editParameterInterface(unsigned session, int node, QWidget* parent,
                            const std::function<void()>& applied) {
    // exec() returns once the window is closed. Cancel drops only the edits since the last Apply;
    // what was applied before stays on the node.
    SpareParmsDialog dialog(session, node, applied, parent);
    dialog.exec();
}

}  // namespace ParamsPanel
