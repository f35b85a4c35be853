// A label that shrinks below its text and draws the text cut with an ellipsis.
#pragma once

#include <QLabel>

namespace ParamsPanel {

class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ParamsPanel
