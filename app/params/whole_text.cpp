#include "params/whole_text.h"

#include <QEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

namespace ParamsPanel {

int wholeTextWidth(const QLineEdit& field) {
    constexpr int kEditMargin = 2;  // the line edit's fixed margin on either side of its text
    const QMargins text = field.textMargins();
    const QMargins contents = field.contentsMargins();
    const int width = field.fontMetrics().horizontalAdvance(field.text()) + 1 + 2 * kEditMargin +
                      text.left() + text.right() + contents.left() + contents.right();
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.lineWidth =
        field.hasFrame() ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    return field.style()
        ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, field.height()), &field)
        .width();
}

namespace {

// Refits its field to the text on every change of the text and whenever the field's style
// or font changes (a panel's style sheet reaches a field when it is first shown).
class TextFollower : public QObject {
public:
    TextFollower(QLineEdit* field, int usualWidth, bool firm)
        : QObject(field), field_(field), usualWidth_(usualWidth), firm_(firm) {
        connect(field, &QLineEdit::textChanged, this, &TextFollower::fit);
        field->installEventFilter(this);
        fit();
    }

    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::StyleChange || type == QEvent::FontChange) {
            fit();
        }
        return false;
    }

private:
    void fit() {
        const int whole = wholeTextWidth(*field_);
        if (firm_) {
            field_->setMinimumWidth(whole);
        }
        field_->setMaximumWidth(std::max(usualWidth_, whole));
    }

    QLineEdit* field_;
    int usualWidth_;
    bool firm_;
};

}  // namespace

void growForText(QLineEdit* field, int usualWidth) {
    new TextFollower(field, usualWidth, false);
}

void keepTextWhole(QLineEdit* field, int usualWidth) {
    new TextFollower(field, usualWidth, true);
}

}  // namespace ParamsPanel
