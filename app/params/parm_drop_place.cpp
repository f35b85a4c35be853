/*
 * Turns a drop position into a parent and child index: above the child at index 2 gives 2, below
 * it gives 3. Top-level neighbours and the viewport give the end of the top.
 */
#include "params/parm_drop_place.h"

#include <QTreeWidgetItem>

namespace ParamsPanel {

TypeDropPlace typeDropPlace(QTreeWidgetItem* target, DropSpot spot) {
    switch (spot) {
        case DropSpot::AboveItem:
        case DropSpot::BelowItem:
            if (target != nullptr && target->parent() != nullptr) {
                QTreeWidgetItem* parent = target->parent();
                return {parent, parent->indexOfChild(target) + (spot == DropSpot::BelowItem ? 1 : 0)};
            }
            return {};
        case DropSpot::OnItem:
            return {target, -1};
        case DropSpot::OnViewport:
            return {};
    }
    return {};
}

}  // namespace ParamsPanel
