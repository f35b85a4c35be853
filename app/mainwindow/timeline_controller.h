// The timeline bar ("frame_2"): its fields and slider show and edit the engine session's
// timeline and current time in frames, playback moves the slider on a timer (frame by frame
// or following the wall clock), tick marks show the key frames of the shown node, and the
// animation editor's hooks reach the bar.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class IEngine;
class Ui_MainWindow;

namespace ParamsPanel {
class TimelineKeyMarks;
}

class TimelineController : public QObject {
    Q_OBJECT

public:
    TimelineController(IEngine& engine, Ui_MainWindow& form, QObject* parent = nullptr);
    ~TimelineController() override;

    // Rewrites the fields, slider range and slider value from the engine without moving time.
    void syncFromEngine();
    void updateRange();
    // The key ticks of node's animated parameters; none for -1.
    void updateKeyMarks(int node);
    void startPlayback();
    void stopPlayback();

signals:
    // The engine's time moved to the slider's frame: what shows it is to follow.
    void frameChanged();
    // The animation editor changed the keys of node.
    void keysEdited(int node);
    // A start or end field was typed into.
    void edited();

private:
    void editField(bool start);
    void onSliderMoved(int value);
    void onTick();
    void onPlayToggled(bool on);

    IEngine& engine_;
    Ui_MainWindow& form_;
    QTimer playbackTimer_;
    QElapsedTimer playbackClock_;
    int playbackStartFrame_ = 0;
    ParamsPanel::TimelineKeyMarks* keyMarks_ = nullptr;
};
