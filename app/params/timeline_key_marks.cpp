#include "params/timeline_key_marks.h"

#include <QSlider>

TimelineKeyMarks::TimelineKeyMarks(QSlider* slider) : QWidget(slider) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(slider->rect());
}

void TimelineKeyMarks::setFrames(const QList<double>& frames) {
    frames_ = frames;
    update();
}
