/*
 * Ties the timeline slider to the engine's time and drives playback. The slider is the hub: the
 * playback timer and the animation editor only set its value, and its valueChanged handler passes
 * the time to the engine, cooks and redraws. syncTimelineFromEngine goes the other way, with the
 * slider's signals blocked so that nothing echoes back. Frame rate and range are read from the
 * session when needed and not cached here.
 */
#include <zorvan.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>

#include "engine/engine_interface.h"
#include "mainwindow/main_window.h"
#include "mainwindow/table_model.h"
#include "mainwindow/timeline_frames.h"
#include "mainwindow/ui_mainwindow.h"
#include "params/anim.h"
#include "params/parameter_panel.h"
#include "params/timeline_key_marks.h"
#include "viewport/profile_log.h"

namespace {

ZV_TimelineOptions readOptions(unsigned session) {
    // Value-initialised, so the fields are zero if the call fails without writing them.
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
    // findChild returns null until setupTimeline has created the label.
    if (label == nullptr) {
        return;
    }
    const QFontMetrics metrics = label->fontMetrics();
    // Both ends are measured because the minimum can be the wider text: in a range from -100 to 5,
    // "-100" needs more room than "5".
    const int widest = std::max(metrics.horizontalAdvance(frameText(slider.minimum())),
                                metrics.horizontalAdvance(frameText(slider.maximum())));
    const QMargins margins = label->contentsMargins();
    label->setMinimumWidth(widest + margins.left() + margins.right() + 2 * label->margin());
    label->setText(frameText(slider.value()));
}

}  // namespace

void MainWindow::updateTimelineRange() {
    const auto [minimum, maximum] = timeline::sliderRange(readOptions(engine->getSession()));
    // setRange pulls a value outside the new limits back in and then emits valueChanged, so the
    // engine's time follows, unless the caller has blocked the slider as syncTimelineFromEngine
    // does.
    ui->timeLineSlider->setRange(minimum, maximum);
    // Called directly because a new range can change the widest text while the value, and so
    // valueChanged, stays still.
    showCurrentFrame(*ui->timeLineSlider, ui->frame_2->findChild<QLabel*>(kCurrentFrameName));
}

void MainWindow::syncTimelineFromEngine() {
    const unsigned session = engine->getSession();
    const ZV_TimelineOptions options = readOptions(session);
    ui->timeStartEdit->setText(timeline::fieldText(options.startTime, options.fps));
    ui->timeEndEdit->setText(timeline::fieldText(options.endTime, options.fps));
    QSlider* slider = ui->timeLineSlider;
    // Without it, setRange and setValue would run the valueChanged handler, which writes a time
    // back to the engine and cooks. It holds until the function returns.
    const QSignalBlocker blocker(slider);
    updateTimelineRange();
    double time = 0.0;
    if (zvGetTime(session, &time) == ZV_RESULT_SUCCESS) {
        if (const auto value =
                timeline::sliderValue(time, readOptions(session), slider->minimum(), slider->maximum())) {
            slider->setValue(*value);
        }
    }
    // Needed again after setValue, since the label's own connection is blocked too.
    showCurrentFrame(*slider, ui->frame_2->findChild<QLabel*>(kCurrentFrameName));
}

void MainWindow::setupTimeline() {
    auto* currentFrame = new QLabel(ui->frame_2);
    currentFrame->setObjectName(kCurrentFrameName);
    currentFrame->setAlignment(Qt::AlignCenter);
    ui->horizontalLayout->insertWidget(ui->horizontalLayout->indexOf(ui->playButton) + 1, currentFrame);
    // Qt calls slots in the order they were connected, so the label shows the new frame before the
    // handler below starts to cook.
    connect(ui->timeLineSlider, &QSlider::valueChanged, currentFrame,
            [slider = ui->timeLineSlider, currentFrame] { showCurrentFrame(*slider, currentFrame); });
    syncTimelineFromEngine();
    const auto editField = [this](QLineEdit* field, bool start) {
        connect(field, &QLineEdit::editingFinished, this, [this, field, start] {
            const unsigned session = engine->getSession();
            // Read afresh so that writing one end of the range keeps the other options as the
            // engine has them.
            ZV_TimelineOptions options = readOptions(session);
            const double seconds = timeline::fieldSeconds(field->text(), options.fps);
            (start ? options.startTime : options.endTime) = seconds;
            if (zvSetTimelineOptions(session, &options) != ZV_RESULT_SUCCESS) {
                // The engine refused the range, so its own values go back into the fields.
                syncTimelineFromEngine();
                return;
            }
            updateTimelineRange();
        });
    };
    editField(ui->timeStartEdit, true);
    editField(ui->timeEndEdit, false);
    QSlider* slider = ui->timeLineSlider;
    // The direct connection runs this inside setValue, so a playback tick ends only after its
    // frame is cooked and drawn.
    connect(
        slider, &QSlider::valueChanged, slider,
        [this, slider](int value) {
            profileLog("frame", value);
            const unsigned session = engine->getSession();
            const float time =
                timeline::sliderTime(value, readOptions(session), slider->minimum(), slider->maximum());
            if (zvSetTime(session, static_cast<double>(time)) != ZV_RESULT_SUCCESS) {
                return;
            }
            // The redraw cooks displayed nodes only, and the node in the spreadsheet need not be
            // one of them.
            if (currentNode >= 0) {
                engine->cookNode(currentNode);
                tableModel->updateCurrentNode();
            }
            refreshViewport();
            refreshAnimatedViews();
        },
        Qt::DirectConnection);
    ui->playButton->setCheckable(true);
    connect(&playbackTimer, &QTimer::timeout, this, [this, slider] {
        const int minimum = slider->minimum();
        const int maximum = slider->maximum();
        const int value = slider->value();
        // Realtime mode works out the frame from the time since the start, so slow cooks skip
        // frames. The other mode shows each frame in turn, however long it takes, and wraps: in a
        // range of 1 to 24, 24 is followed by 1.
        if (ui->realtimeBtn->isChecked()) {
            const int frame =
                timeline::realtimeFrame(readOptions(engine->getSession()).fps, playbackClock.elapsed(),
                                        playbackStartFrame, minimum, maximum);
            if (frame != value) {
                slider->setValue(frame);
            }
        } else {
            slider->setValue(value < maximum ? value + 1 : minimum);
        }
    });
    connect(ui->playButton, &QPushButton::toggled, this, [this, slider](bool on) {
        if (!on) {
            playbackTimer.stop();
            return;
        }
        // Start frame and clock belong together as the origin that realtimeFrame counts from. The
        // timer interval is fixed here, so a new frame rate changes it only at the next start.
        playbackStartFrame = slider->value();
        playbackClock.restart();
        playbackTimer.start(timeline::playbackInterval(readOptions(engine->getSession()).fps));
    });
    // Sets a new origin when the mode changes during playback. Otherwise, at 24 fps and 10 s after
    // the start, realtime would count 240 frames from the old start frame, wherever stepping had
    // got to.
    connect(ui->realtimeBtn, &QPushButton::toggled, this, [this, slider](bool) {
        playbackStartFrame = slider->value();
        playbackClock.restart();
    });
}

void MainWindow::setupKeyframes() {
    keyMarks = new TimelineKeyMarks(ui->timeLineSlider);
    // Here the edit comes from the animation side, so the parameter panel has to be refreshed as
    // well.
    Anim::setEditedHook([this](int node) {
        engine->cookNode(node);
        tableModel->updateCurrentNode();
        refreshViewport();
        refreshParameterPanel(paramsPage);
        updateKeyMarks();
    });
    Anim::setTimeHook([this](double seconds) {
        // Goes through the slider, which clamps the frame to its range and runs the usual handler:
        // 2 s at 24 fps sets frame 48.
        ui->timeLineSlider->setValue(timeline::roundFrame(Anim::fps(engine->getSession()) * seconds));
    });
}

void MainWindow::updateKeyMarks() {
    if (keyMarks == nullptr) {
        return;
    }
    QList<double> frames;
    if (currentNode >= 0) {
        const unsigned session = engine->getSession();
        const double fps = Anim::fps(session);
        for (double t : Anim::nodeKeyTimes(session, currentNode)) {
            // Kept as a fraction, so a key between frames keeps its place: 0.5 s at 25 fps is
            // 12.5. With no current node the list stays empty and clears the marks.
            frames.append(t * fps);
        }
    }
    keyMarks->setFrames(frames);
}

void MainWindow::refreshAnimatedViews() {
    refreshParameterPanel(paramsPage);
    Anim::animationEditorRefresh();
}
