// Key ticks over the timeline slider: a transparent child of the slider that
// follows its geometry and draws a red tick at every given frame.
#pragma once

#include <QList>
#include <QWidget>

class QSlider;

namespace ParamsPanel {

class TimelineKeyMarks : public QWidget {
public:
    explicit TimelineKeyMarks(QSlider* slider);

    // Frame numbers to mark (not rounded); an empty list clears the ticks.
    void setFrames(const QList<double>& frames);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QSlider* slider_;
    QList<double> frames_;
};

}  // namespace ParamsPanel
