/*
 * Draws a red line over a slider at each key frame within its range. The widget is a transparent
 * child laid over the whole slider, and it follows the slider's size through an event filter.
 * setFrames() repaints only when the list has changed, and the positions are worked out anew at
 * each paint.
 */
#include "params/timeline_key_marks.h"

#include <QEvent>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

namespace ParamsPanel {

namespace {

constexpr double kFrameEpsilon = 1e-6;

}  // namespace

TimelineKeyMarks::TimelineKeyMarks(QSlider* slider) : QWidget(slider), slider_(slider) {
    // Lets clicks and drags through to the slider underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    slider->installEventFilter(this);
    setGeometry(slider->rect());
    show();
}

void TimelineKeyMarks::setFrames(const QList<double>& frames) {
    if (frames == frames_) {
        return;
    }
    frames_ = frames;
    update();
}

bool TimelineKeyMarks::eventFilter(QObject* watched, QEvent* event) {
    if (watched == slider_ && (event->type() == QEvent::Show || event->type() == QEvent::Resize)) {
        setGeometry(slider_->rect());
        raise();
    }
    // The event is only watched; the slider still gets it.
    return QWidget::eventFilter(watched, event);
}

void TimelineKeyMarks::paintEvent(QPaintEvent*) {
    if (frames_.isEmpty()) {
        return;
    }
    QStyleOptionSlider option;
    option.initFrom(slider_);
    option.orientation = slider_->orientation();
    option.minimum = slider_->minimum();
    option.maximum = slider_->maximum();
    option.sliderPosition = slider_->value();
    option.sliderValue = slider_->value();
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    const QRect groove =
        slider_->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider_);
    const QRect handle =
        slider_->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider_);
    // The handle's centre travels the groove less one handle width.
    const int span = groove.width() - handle.width();
    const int range = option.maximum - option.minimum;
    if (span <= 0 || range <= 0) {
        return;
    }
    QPainter painter(this);
    painter.setPen(QPen(QBrush(QColor(224, 70, 56)), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    for (double frame : frames_) {
        // The tolerance keeps frames that miss an end of the range by a rounding error.
        if (frame < option.minimum - kFrameEpsilon || frame > option.maximum + kFrameEpsilon) {
            continue;
        }
        // With the groove at 0 and 210 wide, a handle of 10 and a range of 0 to 100, frame 25
        // lands at 5 + 0.25 * 200 = 55.
        const double x = groove.left() + handle.width() * 0.5 + (frame - option.minimum) / range * span;
        painter.drawLine(QPointF(x, 2.0), QPointF(x, height() - 3.0));
    }
}

}  // namespace ParamsPanel
