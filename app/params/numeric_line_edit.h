// The text field of a numeric parameter component: a number, or any other text (an
// expression), marked by the dynamic property "expression"; the wheel steps a number.
#pragma once

#include <QLineEdit>

namespace ParamsPanel {

class NumericLineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit NumericLineEdit(const QString& text = QString(), QWidget* parent = nullptr, double step = 1.0);

    // Sets "expression" from the text: true when it is no number and not blank.
    void updateExpressionStyle();

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    double step_;
};

}  // namespace ParamsPanel
