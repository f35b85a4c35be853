// Where a parameter type dropped on the interface editor's tree goes.
#pragma once

class QTreeWidgetItem;

namespace ParamsPanel {

// The view's drop indicator position.
enum class DropSpot { AboveItem, BelowItem, OnItem, OnViewport };

struct TypeDropPlace {
    QTreeWidgetItem* parent = nullptr;  // null: the top of the tree
    int position = -1;                  // index among the parent's children; -1: the end
};

// The place for a drop on target (null: no item there): beside the target under its parent,
// into the target, or at the end of the top.
TypeDropPlace typeDropPlace(QTreeWidgetItem* target, DropSpot spot);

}  // namespace ParamsPanel
