// Key ticks over the timeline slider, a child of the slider following its geometry.
#pragma once

#include <QList>
#include <QWidget>

class QSlider;

class TimelineKeyMarks : public QWidget {
    Q_OBJECT

public:
    explicit TimelineKeyMarks(QSlider* slider);

    // Frame numbers to mark (not rounded); an empty list clears the ticks.
    void setFrames(const QList<double>& frames);

private:
    QList<double> frames_;
};
