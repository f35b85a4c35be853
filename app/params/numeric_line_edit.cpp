/*
 * Marks a field as an expression when its text is neither a number nor blank, and lets the wheel
 * step a number. Text changes pass through updateExpressionStyle(), the wheel's own setText()
 * included.
 */
#include "params/numeric_line_edit.h"

#include <QStyle>
#include <QWheelEvent>

namespace ParamsPanel {

NumericLineEdit::NumericLineEdit(const QString& text, QWidget* parent, double step)
    : QLineEdit(parent), step_(step) {
    connect(this, &QLineEdit::textChanged, this, &NumericLineEdit::updateExpressionStyle);
    setText(text);
    updateExpressionStyle();
}

void NumericLineEdit::updateExpressionStyle() {
    const QString current = text();
    bool number = false;
    current.toDouble(&number);
    const bool expression = !number && !current.trimmed().isEmpty();
    // The property may have been set from outside (keyframe styling, the ramp editor).
    if (property("expression").toBool() == expression) {
        return;
    }
    setProperty("expression", expression);
    // A style sheet does not re-evaluate property selectors by itself; polishing again makes it
    // match the new value.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void NumericLineEdit::wheelEvent(QWheelEvent* event) {
    bool number = false;
    double value = text().toDouble(&number);
    if (!number) {
        if (!text().trimmed().isEmpty()) {
            // An ignored event goes on to the parent, so the wheel can still scroll over an
            // expression.
            event->ignore();
            return;
        }
        // A blank field counts from 0: one notch up with step 1 shows 1.
        value = 0.0;
    }
    const int delta = event->angleDelta().y();
    if (delta > 0) {
        value += step_;
    } else if (delta < 0) {
        value -= step_;
    }
    setText(QString::number(value, 'g', 6));
    event->accept();
}

}  // namespace ParamsPanel
