/*
 * Turns drags between the interface editor's two views into additions, moves and removals. On
 * enter and move the tree lets QTreeWidget judge the spot first, then sets the action by source:
 * copy for a type, move for its own item. For a dropped type only the place is worked out and
 * handed to typeDroppedHook, while a move is carried out by the base class before movedHook runs.
 */
#include "params/spare_parm_tree.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>

#include "params/parm_drop_place.h"

namespace ParamsPanel {

void ParmTree::dragEnterEvent(QDragEnterEvent* event) {
    QTreeWidget::dragEnterEvent(event);
    chooseAction(event);
}

void ParmTree::dragMoveEvent(QDragMoveEvent* event) {
    QTreeWidget::dragMoveEvent(event);
    chooseAction(event);
}

bool ParmTree::fromTypes(const QDropEvent* event) const {
    return typeSource != nullptr && event->source() == typeSource;
}

// Must follow the base handler, whose verdict on the spot is what isAccepted() returns here.
void ParmTree::chooseAction(QDropEvent* event) {
    if (fromTypes(event) && event->isAccepted()) {
        event->setDropAction(Qt::CopyAction);
    } else if (event->source() == this && event->isAccepted()) {
        event->setDropAction(Qt::MoveAction);
    } else {
        event->ignore();
    }
}

void ParmTree::dropEvent(QDropEvent* event) {
    if (fromTypes(event)) {
        const DropSpot spot = dropIndicatorPosition() == AboveItem   ? DropSpot::AboveItem
                              : dropIndicatorPosition() == BelowItem ? DropSpot::BelowItem
                              : dropIndicatorPosition() == OnItem    ? DropSpot::OnItem
                                                                     : DropSpot::OnViewport;
        const TypeDropPlace place = typeDropPlace(itemAt(event->position().toPoint()), spot);
        event->setDropAction(Qt::CopyAction);
        event->accept();
        // The base dropEvent is skipped for types, so its scrolling, drag state and indicator are
        // ended by hand.
        stopAutoScroll();
        setState(NoState);
        viewport()->update();
        if (typeDroppedHook) {
            typeDroppedHook(place.parent, place.position);
        }
        return;
    }
    if (event->source() == this) {
        event->setDropAction(Qt::MoveAction);
        QTreeWidget::dropEvent(event);
        if (movedHook) {
            movedHook();
        }
        return;
    }
    event->ignore();
}

void TypeList::dragEnterEvent(QDragEnterEvent* event) {
    acceptRemoval(event);
}

void TypeList::dragMoveEvent(QDragMoveEvent* event) {
    acceptRemoval(event);
}

void TypeList::dropEvent(QDropEvent* event) {
    if (acceptRemoval(event) && removeDropped) {
        removeDropped();
    }
}

bool TypeList::acceptRemoval(QDropEvent* event) {
    if (event->source() != parmTree || !canRemove || !canRemove()) {
        event->ignore();
        return false;
    }
    // After a move the tree's own drag code would delete the item; as a copy it stays until
    // removeDropped runs.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

}  // namespace ParamsPanel
