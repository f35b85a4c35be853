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

void MenuComboBox::setKeepsCurrentText(bool keep) {
    if (keep == keepsText_) {
        return;
    }
    if (keep) {
        ownMinimum_ = minimumWidth();
        connect(this, &QComboBox::currentIndexChanged, this, &MenuComboBox::keepWidth);
    } else {
        disconnect(this, &QComboBox::currentIndexChanged, this, &MenuComboBox::keepWidth);
        setMinimumWidth(ownMinimum_);
    }
    keepsText_ = keep;
    keepWidth();
}

int MenuComboBox::wholeTextWidth() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QSize text(fontMetrics().horizontalAdvance(currentText()), fontMetrics().height());
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, this).width();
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
    // The panel's style sheet and font reach the box when it is first shown.
    if (keepsText_ && shown_) {
        setMinimumWidth(std::max(ownMinimum_, wholeTextWidth()));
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
