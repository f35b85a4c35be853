#include "params/menu_combo_box.h"

#include <QEvent>
#include <QFrame>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <algorithm>

namespace ParamsPanel {

bool MenuComboBox::hasPopup() const {
    // The popup is a frame child of the combo box, made by the first use of view().
    return findChild<QFrame*>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

void MenuComboBox::setKeepsItemsWhole(bool keep) {
    if (keep == keepsItems_) {
        return;
    }
    if (keep) {
        ownMinimum_ = minimumWidth();
    } else {
        setMinimumWidth(ownMinimum_);
    }
    keepsItems_ = keep;
    keepWidth();
}

QRect MenuComboBox::textRect() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
}

QString MenuComboBox::shownText() const {
    return fontMetrics().elidedText(currentText(), Qt::ElideRight, textRect().width());
}

void MenuComboBox::keepWidth() {
    // The panel's style sheet and font reach the box when it is first shown, and the size
    // hint then measures the widest item.
    if (keepsItems_ && shown_) {
        setMinimumWidth(std::max(ownMinimum_, sizeHint().width()));
    }
}

void MenuComboBox::changeEvent(QEvent* event) {
    const bool restyle = event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange;
    if (restyle && !shown_ && sizeAdjustPolicy() == AdjustToContentsOnFirstShow && !hasPopup()) {
        QWidget::changeEvent(event);
        return;
    }
    QComboBox::changeEvent(event);
    if (restyle) {
        keepWidth();
    }
}

void MenuComboBox::showEvent(QShowEvent* event) {
    shown_ = true;
    QComboBox::showEvent(event);
    keepWidth();
}

void MenuComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

}  // namespace ParamsPanel
