#include "params/whole_text.h"

#include <QEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <optional>

namespace ParamsPanel {

int textOverhead(const QLineEdit& field) {
    constexpr int kEditMargin = 2;  // the line edit's fixed margin on either side of its text
    const QMargins text = field.textMargins();
    const QMargins contents = field.contentsMargins();
    const int inner = 1 + 2 * kEditMargin + text.left() + text.right() + contents.left() + contents.right();
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.lineWidth =
        field.hasFrame() ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    return field.style()
        ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, field.height()), &field)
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
        restyled();
    }

    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::StyleChange || type == QEvent::FontChange) {
            restyled();
        }
        return false;
    }

private:
    // The style's part of the width is measured again only when the style or font changes.
    void restyled() {
        overhead_ = textOverhead(*field_);
        fitted_.reset();
        fit();
    }
    // Refreshes repeat the text they find; only another text is measured.
    void fit() {
        if (fitted_ == field_->text()) {
            return;
        }
        fitted_ = field_->text();
        const int whole = field_->fontMetrics().horizontalAdvance(*fitted_) + overhead_;
        if (firm_) {
            field_->setMinimumWidth(whole);
        }
        field_->setMaximumWidth(std::max(usualWidth_, whole));
    }

    QLineEdit* field_;
    int usualWidth_;
    bool firm_;
    int overhead_ = 0;
    std::optional<QString> fitted_;
};

}  // namespace

void growForText(QLineEdit* field, int usualWidth) {
    new TextFollower(field, usualWidth, false);
}

void keepTextWhole(QLineEdit* field, int usualWidth) {
    new TextFollower(field, usualWidth, true);
}

}  // namespace ParamsPanel
