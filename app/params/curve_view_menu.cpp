/*
 * Builds and runs the right-click menu of the curve view. A right click on an unselected key first
 * makes that key the selection, and the entries that change keys then pass a small function to
 * applyToSelectedKeys, so the menu only says what changes in a key. Entries that need a key are
 * disabled while nothing is selected.
 */
#include <QContextMenuEvent>
#include <QMenu>

#include "params/curve_view.h"
#include "params/key_functions.h"

namespace Anim {

void CurveView::contextMenuEvent(QContextMenuEvent* event) {
    // A click on a key that is already selected keeps the whole selection, so the entries act on
    // all of it; a click on empty space leaves it alone too.
    if (const std::optional<KeyRef> hit = hitKey(event->pos()); hit && !isSelected(*hit)) {
        selection = {*hit};
        update();
        if (selectionHook) {
            selectionHook();
        }
    }
    const bool any = !selection.isEmpty();
    QMenu menu;
    QMenu* functions = menu.addMenu(tr("Function"));
    functions->setEnabled(any);
    for (const KeyFunctionEntry& entry : keyFunctionEntries()) {
        const int function = entry.function;
        connect(functions->addAction(entry.text), &QAction::triggered, this, [this, function] {
            applyToSelectedKeys([function](ZV_KeyframeEx& k) { k.function = function; });
        });
    }
    const auto add = [&](const QString& text, std::function<void(ZV_KeyframeEx&)> fn) {
        QAction* action = menu.addAction(text);
        action->setEnabled(any);
        connect(action, &QAction::triggered, this, [this, fn] { applyToSelectedKeys(fn); });
    };
    add(tr("Auto Slopes"), [](ZV_KeyframeEx& k) {
        k.autoSlope = 1;
        k.tieSlope = 1;
    });
    add(tr("Flatten Slopes"), [](ZV_KeyframeEx& k) {
        k.autoSlope = 0;
        k.slope = 0.0;
        k.inSlope = 0.0;
    });
    add(tr("Tie Slopes"), [](ZV_KeyframeEx& k) {
        k.tieValue = 1;
        k.tieSlope = 1;
        k.tieAccel = 1;
        // The out side wins: with in slope 2 and out slope 5, both become 5.
        k.inValue = k.value;
        k.inSlope = k.slope;
        k.inAccel = k.accel;
    });
    add(tr("Untie Slopes"), [](ZV_KeyframeEx& k) {
        k.tieSlope = 0;
        k.tieAccel = 0;
        k.autoSlope = 0;
    });
    menu.addSeparator();
    QAction* remove = menu.addAction(tr("Delete Keys"));
    remove->setEnabled(any);
    connect(remove, &QAction::triggered, this, &CurveView::deleteSelectedKeys);
    menu.addSeparator();
    connect(menu.addAction(tr("Frame All\tF")), &QAction::triggered, this, &CurveView::frameAll);
    // exec returns only once the menu has closed, so the menu can live on the stack.
    menu.exec(event->globalPos());
}

}  // namespace Anim
