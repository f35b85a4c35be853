/*
 * Creates a slider and ties it to a line edit in both directions. An edit of the text runs a
 * follow function that moves the slider with its signals blocked, while a move of the slider
 * writes formatted text into the field, which runs the follow function again. An integer slider
 * counts in the parameter's own units; any other is cut into 1000 steps across the span that
 * sliderRange picks.
 */
#include "params/value_slider.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>
#include <cmath>

namespace ParamsPanel {

namespace {

// A slider that jumps to a press away from its handle and keeps the grab point of a press
// on or near the handle.
class GrabSlider : public QSlider {
public:
    GrabSlider() : QSlider(Qt::Horizontal) { setFocusPolicy(Qt::NoFocus); }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !isEnabled()) {
            QSlider::mousePressEvent(event);
            return;
        }
        const int x = static_cast<int>(std::lround(event->position().x()));
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        // Distance from the handle's middle: with a handle from 40 to 50, a press at 48 gives 3,
        // which is kept so the handle does not jump under the pointer. A press at 60 gives 15, so
        // the offset becomes 0 and the handle centres on the press.
        const int offset = x - (handle.left() + handle.right()) / 2;
        grabOffset_ = offset >= -6 && offset <= 6 ? offset : 0;
        dragging_ = true;
        setSliderDown(true);
        setValueAt(x);
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (!dragging_) {
            QSlider::mouseMoveEvent(event);
            return;
        }
        setValueAt(static_cast<int>(std::lround(event->position().x())));
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        // Releasing another button during a drag goes to the base class and leaves the drag
        // running.
        if (!dragging_ || event->button() != Qt::LeftButton) {
            QSlider::mouseReleaseEvent(event);
            return;
        }
        dragging_ = false;
        setSliderDown(false);
        event->accept();
    }

private:
    void setValueAt(int x) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect groove =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        const QRect handle =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        // The wanted left edge of the handle inside the groove. With a groove of 210 starting at
        // 0, a handle of 10 and no grab offset, x = 105 gives 100 out of a travel of 200, the
        // middle of the range.
        const int p = x - handle.width() / 2 - groove.left() - grabOffset_;
        int span = groove.width() - handle.width();
        // Keeps the upper bound passed to qBound above its lower bound of 0 when the groove is no
        // wider than the handle.
        if (span < 2) {
            span = 1;
        }
        setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), qBound(0, p, span), span,
                                                 option.upsideDown));
    }

    bool dragging_ = false;
    int grabOffset_ = 0;
};

QString sliderText(double x, int decimals) {
    QString text = QString::number(x, 'f', decimals);
    // Without this test the pattern would strip zeros from whole numbers, turning "10" into "1".
    // With a point present, "2.500" becomes "2.5" and "3.000" becomes "3".
    if (text.contains(QLatin1Char('.'))) {
        static const QRegularExpression trailing(QStringLiteral("\\.?0+$"));
        text.remove(trailing);
    }
    return text;
}

}  // namespace

void sliderRange(const ZV_ParmInfo& info, double& lo, double& hi) {
    lo = info.hasRangeMin ? info.rangeMin : info.minIsStrict ? info.strictMin : 0.0;
    hi = info.hasRangeMax               ? info.rangeMax
         : info.maxIsStrict             ? info.strictMax
         : info.type == ZV_PARMTYPE_INT ? 10.0
                                        : 1.0;
    // A float with only a UI minimum of 5 gets the default upper end 1, so its span becomes 5 to
    // 6. attachSlider divides by hi - lo and relies on it not being zero.
    if (!(hi > lo)) {
        hi = lo + 1.0;
    }
}

QSlider* attachSlider(QLineEdit* field, const ZV_ParmInfo& info, std::function<double()> value) {
    double lo = 0.0;
    double hi = 1.0;
    sliderRange(info, lo, hi);
    const bool integer = info.type == ZV_PARMTYPE_INT;
    auto* slider = new GrabSlider;
    if (integer) {
        slider->setRange(static_cast<int>(std::lround(lo)), static_cast<int>(std::lround(hi)));
    } else {
        slider->setRange(0, 1000);
    }
    // Text that is no number disables the slider but still places it at the value from the
    // callback, if there is one.
    const auto follow = [slider, field, value, lo, hi, integer] {
        bool number = false;
        double x = field->text().toDouble(&number);
        slider->setEnabled(number);
        if (!number) {
            if (!value) {
                return;
            }
            x = value();
        }
        // With a span of -1 to 1, the number 0.5 lands on step 750.
        const double position = integer ? x : (x - lo) / (hi - lo) * 1000.0;
        if (std::isnan(position)) {
            return;
        }
        // Clamped before the conversion so that far-out values cannot overflow.
        const QSignalBlocker blocker(slider);
        // If valueChanged were emitted here, typing 0.12345 in a span of 0 to 1 would move the
        // slider to 123 and overwrite the field with 0.123.
        slider->setValue(static_cast<int>(
            std::lround(std::clamp(position, double(slider->minimum()), double(slider->maximum())))));
    };
    follow();
    QObject::connect(field, &QLineEdit::textChanged, slider, follow);
    // Enough decimals to tell neighbouring steps apart: a span of 50 has steps of 0.05, and -log10
    // of that is about 1.3, giving 2 decimals. A span of 5000 gives 0.
    const int decimals =
        integer ? 0 : qBound(0, static_cast<int>(std::ceil(-std::log10((hi - lo) / 1000.0))), 6);
    QObject::connect(slider, &QSlider::valueChanged, field, [field, lo, hi, integer, decimals](int v) {
        const double x = integer ? v : lo + (hi - lo) * v / 1000.0;
        field->setText(sliderText(x, decimals));
    });
    return slider;
}

}  // namespace ParamsPanel
