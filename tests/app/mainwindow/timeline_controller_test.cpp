/*
 * Drives a TimelineController bound straight to the fixture's engine session and form. The tests
 * act on the form's widgets or call the Anim hooks, then read the outcome from the engine and from
 * signal spies. A slider move sets the engine's time and announces a frame, while syncFromEngine
 * carries the engine's time back to the slider without an announcement. The expected numbers rest
 * on a starting timeline of 60 fps from 0 to 4 s.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>

#include "controller_fixture.h"
#include "mainwindow/timeline_controller.h"
#include "params/anim.h"

namespace {

class Timeline : public ControllerTest {
protected:
    Timeline() : bar(engine, form) {}

    double engineTime() {
        double time = -1.0;
        // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a
        // value; a failed call then also shows up as -1.
        EXPECT_EQ(zvGetTime(engine.getSession(), &time), ZV_RESULT_SUCCESS);
        return time;
    }

    TimelineController bar;
};

TEST_F(Timeline, TheSliderMovesTheEngineTimeAndTheSyncDoesNot) {
    QSlider* slider = form.timeLineSlider;
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 240) << "60 fps over 4 s";
    QSignalSpy frames(&bar, &TimelineController::frameChanged);
    slider->setValue(120);
    EXPECT_EQ(frames.count(), 1);
    EXPECT_DOUBLE_EQ(engineTime(), 2.0);

    ASSERT_EQ(zvSetTime(engine.getSession(), 1.0), ZV_RESULT_SUCCESS);
    bar.syncFromEngine();
    EXPECT_EQ(slider->value(), 60);
    EXPECT_EQ(frames.count(), 1) << "following the engine cooks nothing";
}

TEST_F(Timeline, TheEndFieldSetsTheRangeInFrames) {
    // QLineEdit::setText emits neither textEdited nor editingFinished, so the test emits both
    // itself to imitate a user typing and leaving the field.
    form.timeEndEdit->setText(QStringLiteral("48"));
    QSignalSpy edited(&bar, &TimelineController::edited);
    Q_EMIT form.timeEndEdit->textEdited(QStringLiteral("48"));
    Q_EMIT form.timeEndEdit->editingFinished();
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(form.timeLineSlider->maximum(), 48);
    ZV_TimelineOptions options{};
    ASSERT_EQ(zvGetTimelineOptions(engine.getSession(), &options), ZV_RESULT_SUCCESS);
    // 48 frames at 60 fps make 0.8 s.
    EXPECT_DOUBLE_EQ(options.endTime, 0.8);
}

TEST_F(Timeline, PlaybackWithoutRealTimeWrapsToTheFirstFrame) {
    form.realtimeBtn->setChecked(false);
    // Starting on the last frame makes the very first playback step the one that wraps.
    form.timeLineSlider->setValue(form.timeLineSlider->maximum());
    bar.startPlayback();
    EXPECT_TRUE(form.playButton->isChecked());
    QSignalSpy frames(&bar, &TimelineController::frameChanged);
    ASSERT_TRUE(frames.wait(1000));
    EXPECT_EQ(form.timeLineSlider->value(), form.timeLineSlider->minimum());
    bar.stopPlayback();
    EXPECT_FALSE(form.playButton->isChecked());
}

TEST_F(Timeline, TheAnimationEditorsHooksReachTheBarWhileItLives) {
    QSignalSpy keys(&bar, &TimelineController::keysEdited);
    Anim::notifyEdited(7);
    ASSERT_EQ(keys.count(), 1);
    EXPECT_EQ(keys.first().at(0).toInt(), 7);
    Anim::requestTime(1.25);
    EXPECT_EQ(form.timeLineSlider->value(), 75) << "1.25 s at 60 fps";
    EXPECT_DOUBLE_EQ(engineTime(), 1.25);
    { TimelineController gone(engine, form); }
    // The second controller was built and destroyed in the block above. After that not even bar
    // hears the hook, so the count stays at 1.
    Anim::notifyEdited(7);
    EXPECT_EQ(keys.count(), 1) << "a controller that went takes its hooks with it";
}

}  // namespace
