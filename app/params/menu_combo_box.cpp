#include "params/menu_combo_box.h"

#include <QEvent>
#include <QFrame>

namespace ParamsPanel {

bool MenuComboBox::hasPopup() const {
    // The popup is a frame child of the combo box, made by the first use of view().
    return findChild<QFrame*>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

void MenuComboBox::changeEvent(QEvent* event) {
    const bool restyle = event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange;
    if (restyle && !shown_ && sizeAdjustPolicy() == AdjustToContentsOnFirstShow && !hasPopup()) {
        QWidget::changeEvent(event);
        return;
    }
    QComboBox::changeEvent(event);
}

void MenuComboBox::showEvent(QShowEvent* event) {
    shown_ = true;
    QComboBox::showEvent(event);
}

}  // namespace ParamsPanel
