/*
 * Caps the label's minimum width at 16 pixels and works out the cut on every paint, so text()
 * stays whole and widening the label brings the rest back.
 */
#include "params/elided_label.h"

#include <QPainter>
#include <QStyle>

namespace ParamsPanel {

QSize ElidedLabel::minimumSizeHint() const {
    QSize hint = QLabel::minimumSizeHint();
    hint.setWidth(qMin(hint.width(), 16));
    return hint;
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}

}  // namespace ParamsPanel
