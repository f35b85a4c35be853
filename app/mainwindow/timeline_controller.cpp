/*
 * Keeps the timeline widgets and the engine's time in step. The slider is the hub: dragging,
 * playback ticks and the animation time hook all set its value, and its valueChanged signal leads
 * to onSliderMoved, which sets the engine's time and emits frameChanged. The range fields write to
 * the engine first, and the slider range is then read back from it. syncFromEngine runs the
 * opposite way, with the slider's signals blocked so that nothing is echoed back.
 */
#include "mainwindow/timeline_controller.h"

#include <zorvan.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>

#include "engine/engine_interface.h"
#include "mainwindow/timeline_frames.h"
#include "mainwindow/ui_mainwindow.h"
#include "params/anim.h"
#include "params/timeline_key_marks.h"
#include "viewport/profile_log.h"

namespace {

ZV_TimelineOptions readOptions(unsigned session) {
    ZV_TimelineOptions options{};
    zvGetTimelineOptions(session, &options);
    return options;
}

const QString kCurrentFrameName = QStringLiteral("currentFrameLabel");

QString frameText(int frame) {
    return QObject::tr("Frame %1").arg(frame);
}

// The current frame beside the play button, as wide as the widest frame of the range so that
// the bar keeps still while it plays.
void showCurrentFrame(const QSlider& slider, QLabel* label) {
    // Callers look the label up by name, and findChild gives null when there is none.
    if (label == nullptr) {
        return;
    }
    const QFontMetrics metrics = label->fontMetrics();
    // Both ends are measured because the minimum can be the longer text, as in a range from -100
    // to 24.
    const int widest = std::max(metrics.horizontalAdvance(frameText(slider.minimum())),
                                metrics.horizontalAdvance(frameText(slider.maximum())));
    const QMargins margins = label->contentsMargins();
    label->setMinimumWidth(widest + margins.left() + margins.right() + 2 * label->margin());
    label->setText(frameText(slider.value()));
}

}  // namespace

TimelineController::TimelineController(IEngine& engine, Ui_MainWindow& form, QObject* parent)
    : QObject(parent), engine_(engine), form_(form) {
    auto* currentFrame = new QLabel(form_.frame_2);
    // updateRange and syncFromEngine find the label by this name, so it must be set before the
    // first sync below.
    currentFrame->setObjectName(kCurrentFrameName);
    currentFrame->setAlignment(Qt::AlignCenter);
    form_.horizontalLayout->insertWidget(form_.horizontalLayout->indexOf(form_.playButton) + 1, currentFrame);
    QSlider* slider = form_.timeLineSlider;
    connect(slider, &QSlider::valueChanged, currentFrame,
            [slider, currentFrame] { showCurrentFrame(*slider, currentFrame); });
    // Runs before onSliderMoved is connected, so filling the widgets does not set the engine's
    // time.
    syncFromEngine();
    editField(true);
    editField(false);
    // The handler runs inside setValue, so the engine has the new time before setValue returns.
    connect(slider, &QSlider::valueChanged, this, &TimelineController::onSliderMoved, Qt::DirectConnection);
    form_.playButton->setCheckable(true);
    connect(&playbackTimer_, &QTimer::timeout, this, &TimelineController::onTick);
    connect(form_.playButton, &QPushButton::toggled, this, &TimelineController::onPlayToggled);
    // Restarts the measurement from the current frame; otherwise the time already elapsed would
    // make playback jump when the mode changes.
    connect(form_.realtimeBtn, &QPushButton::toggled, this, [this](bool) {
        playbackStartFrame_ = form_.timeLineSlider->value();
        playbackClock_.restart();
    });
    for (QLineEdit* field : {form_.timeStartEdit, form_.timeEndEdit}) {
        // textEdited reports typing but not setText, so syncFromEngine does not count as an edit.
        connect(field, &QLineEdit::textEdited, this, &TimelineController::edited);
    }

    keyMarks_ = new ParamsPanel::TimelineKeyMarks(slider);
    Anim::setEditedHook([this](int node) { Q_EMIT keysEdited(node); });
    // Two seconds at 24 fps ask for frame 48; the slider limits the value to its range.
    Anim::setTimeHook([this](double seconds) {
        form_.timeLineSlider->setValue(roundFrame(Anim::fps(engine_.getSession()) * seconds));
    });
}

// The hooks capture this and would outlive the controller if they were not cleared.
TimelineController::~TimelineController() {
    Anim::setEditedHook({});
    Anim::setTimeHook({});
}

// Connects one end of the range. The options are read again at each edit, so the other end and the
// frame rate are written back as the engine holds them.
void TimelineController::editField(bool start) {
    QLineEdit* field = start ? form_.timeStartEdit : form_.timeEndEdit;
    connect(field, &QLineEdit::editingFinished, this, [this, field, start] {
        const unsigned session = engine_.getSession();
        ZV_TimelineOptions options = readOptions(session);
        const double seconds = fieldSeconds(field->text(), options.fps);
        (start ? options.startTime : options.endTime) = seconds;
        // The fields keep their text; the slider follows what the engine stored.
        zvSetTimelineOptions(session, &options);
        // Signals are live here: shrinking the range to end at 100 while at frame 200 moves the
        // slider to 100 and sets the engine's time too.
        updateRange();
    });
}

void TimelineController::onSliderMoved(int value) {
    profileLog("frame", value);
    const unsigned session = engine_.getSession();
    const QSlider* slider = form_.timeLineSlider;
    const float time = sliderTime(value, readOptions(session), slider->minimum(), slider->maximum());
    // Listeners are not told of a frame that the engine refused.
    if (zvSetTime(session, static_cast<double>(time)) != ZV_RESULT_SUCCESS) {
        return;
    }
    Q_EMIT frameChanged();
}

void TimelineController::onTick() {
    QSlider* slider = form_.timeLineSlider;
    const int minimum = slider->minimum();
    const int maximum = slider->maximum();
    const int value = slider->value();
    // Real-time mode derives the frame from the clock and may skip frames when cooking is slow.
    // The other mode advances one frame per tick and wraps from the last to the first.
    if (form_.realtimeBtn->isChecked()) {
        const int frame = realtimeFrame(readOptions(engine_.getSession()).fps, playbackClock_.elapsed(),
                                        playbackStartFrame_, minimum, maximum);
        if (frame != value) {
            slider->setValue(frame);
        }
    } else {
        slider->setValue(value < maximum ? value + 1 : minimum);
    }
}

void TimelineController::onPlayToggled(bool on) {
    if (!on) {
        playbackTimer_.stop();
        return;
    }
    // The start frame and clock belong together: onTick measures elapsed time from this pair.
    playbackStartFrame_ = form_.timeLineSlider->value();
    playbackClock_.restart();
    playbackTimer_.start(playbackInterval(readOptions(engine_.getSession()).fps));
}

void TimelineController::updateRange() {
    const auto [minimum, maximum] = sliderRange(readOptions(engine_.getSession()));
    form_.timeLineSlider->setRange(minimum, maximum);
    // Needed even if the value stays, because the label's width depends on the range and setRange
    // then emits no valueChanged.
    showCurrentFrame(*form_.timeLineSlider, form_.frame_2->findChild<QLabel*>(kCurrentFrameName));
}

void TimelineController::syncFromEngine() {
    const unsigned session = engine_.getSession();
    const ZV_TimelineOptions options = readOptions(session);
    form_.timeStartEdit->setText(fieldText(options.startTime, options.fps));
    form_.timeEndEdit->setText(fieldText(options.endTime, options.fps));
    QSlider* slider = form_.timeLineSlider;
    const QSignalBlocker blocker(slider);
    // The range must be in place first, as sliderValue takes its limits and setValue would clamp
    // to the old ones.
    updateRange();
    double time = 0.0;
    if (zvGetTime(session, &time) == ZV_RESULT_SUCCESS) {
        if (const auto value =
                sliderValue(time, readOptions(session), slider->minimum(), slider->maximum())) {
            slider->setValue(*value);
        }
    }
    // The blocked signals do not reach the label's own connection either, so it is refreshed by
    // hand.
    showCurrentFrame(*slider, form_.frame_2->findChild<QLabel*>(kCurrentFrameName));
}

// A negative node clears the marks. Frames stay fractional, so a key at 0.5 s and 25 fps sits at
// 12.5.
void TimelineController::updateKeyMarks(int node) {
    QList<double> frames;
    if (node >= 0) {
        const unsigned session = engine_.getSession();
        const double fps = Anim::fps(session);
        for (double t : Anim::nodeKeyTimes(session, node)) {
            frames.append(t * fps);
        }
    }
    keyMarks_->setFrames(frames);
}

void TimelineController::startPlayback() {
    // Going through the button keeps its look and the timer together; if it is already checked,
    // nothing restarts.
    form_.playButton->setChecked(true);
}

void TimelineController::stopPlayback() {
    form_.playButton->setChecked(false);
}
