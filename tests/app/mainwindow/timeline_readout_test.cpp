// The timeline bar's current-frame readout beside the play button.
#include <zorvan.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "mainwindow/ui_mainwindow.h"
#include "params/anim.h"
#include "window_fixture.h"

namespace {

class TimelineReadoutTest : public WindowTest {
protected:
    // Looked up by object name under frame_2, so renaming the label or moving it out of that frame
    // yields null here.
    QLabel* readout() { return window.form().frame_2->findChild<QLabel*>("currentFrameLabel"); }
    QSlider& slider() { return *window.form().timeLineSlider; }
    void setTimeline(double fps, double start, double end) {
        const ZV_TimelineOptions options{fps, start, end};
        // A failed ASSERT leaves only this helper; the calling test carries on with the old
        // timeline.
        ASSERT_EQ(zvSetTimelineOptions(engine().getSession(), &options), 0);
        window.timeline().syncFromEngine();
    }
    // Compares the text's advance in the label's own font with the width left inside its frame and
    // margins, so a false result means the text would be cut off.
    bool whole(const QString& text) {
        return readout()->fontMetrics().horizontalAdvance(text) <= readout()->contentsRect().width();
    }
};

TEST_F(TimelineReadoutTest, FollowsTheSliderAndTheEngine) {
    ASSERT_NE(readout(), nullptr);
    QHBoxLayout* bar = window.form().horizontalLayout;
    EXPECT_EQ(bar->indexOf(readout()), bar->indexOf(window.form().playButton) + 1);
    // The slider keeps the bar's free width.
    EXPECT_EQ(bar->stretch(bar->indexOf(&slider())), 1);
    setTimeline(24, 0, 4);
    EXPECT_EQ(readout()->text(), "Frame 0");
    slider().setValue(48);
    EXPECT_EQ(readout()->text(), "Frame 48");
    Anim::requestTime(1.25);
    // 1.25 s at 24 fps is frame 30.
    EXPECT_EQ(readout()->text(), "Frame 30");
    // A time set in the engine shows after the bar is synchronised, which moves no slider handler.
    ASSERT_EQ(zvSetTime(engine().getSession(), 3.0), 0);
    window.timeline().syncFromEngine();
    EXPECT_EQ(readout()->text(), "Frame 72");
}

TEST_F(TimelineReadoutTest, ShowsEveryFrameOfTheRangeWhole) {
    window.resize(1600, 900);
    window.show();
    // At 24 fps these ranges run from 0 to 96, from -120000 to 240 and from 0 to 1200000, so they
    // cover short numbers, a minus sign and seven digits.
    for (const auto& [start, end] :
         {std::pair{0.0, 4.0}, std::pair{-5000.0, 10.0}, std::pair{0.0, 50000.0}}) {
        setTimeline(24, start, end);
        settle();
        // The longest numbers of these ranges stand at their ends, so checking the two ends is
        // enough.
        for (const int frame : {slider().minimum(), slider().maximum()}) {
            slider().setValue(frame);
            // The layout must catch up with the new text before its width is measured.
            settle();
            EXPECT_EQ(readout()->text(), QString("Frame %1").arg(frame));
            EXPECT_TRUE(whole(readout()->text())) << frame;
        }
    }
}

}  // namespace
