// The interface editor's two drag-and-drop views: the "Existing Parameters" tree, which adds
// the types dropped on it and moves its own items, and the "Create Parameters" type list, which
// removes the spare parameters dropped on it.
#pragma once

#include <QListWidget>
#include <QTreeWidget>
#include <functional>

namespace ParamsPanel {

class ParmTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

    QListWidget* typeSource = nullptr;  // the list whose drags are taken as copies
    std::function<void()> movedHook;    // runs after items moved inside the tree
    // Runs when a type was dropped, with the parent (null: the top) and the position (-1: the end).
    std::function<void(QTreeWidgetItem*, int)> typeDroppedHook;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool fromTypes(const QDropEvent* event) const;
    void chooseAction(QDropEvent* event);
};

class TypeList : public QListWidget {
public:
    using QListWidget::QListWidget;

    ParmTree* parmTree = nullptr;
    std::function<bool()> canRemove;      // whether the tree's current item may be removed
    std::function<void()> removeDropped;  // runs when it was dropped here

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool acceptRemoval(QDropEvent* event);
};

}  // namespace ParamsPanel
