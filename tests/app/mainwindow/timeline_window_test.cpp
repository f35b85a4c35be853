/*
 * Exercises the timeline as part of a whole main window, where a change of time or keys also cooks
 * the graph and refreshes the parameter panel, the animation editor and the key ticks on the
 * slider. Most tests first push a timeline into the engine with setTimeline, then act through the
 * widgets or the Anim hooks and read both the engine and the widgets. Cooks and frames are counted
 * through the profile output, as differences from a count taken just before the action. The
 * playback tests run on real timers, so they wait and then check bounds instead of exact frames.
 */
#include <zorvan.h>

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include "mainwindow/ui_mainwindow.h"
#include "params/anim.h"
#include "params/curve_view.h"
#include "params/editor_window.h"
#include "params/numeric_line_edit.h"
#include "params/timeline_key_marks.h"
#include "profile_capture.h"
#include "window_fixture.h"

using namespace ParamsPanel;

namespace {

class TimelineTest : public WindowTest {
protected:
    unsigned session() { return engine().getSession(); }

    // Writes the options straight into the engine and then has the bar read them, so that fields
    // and slider agree with the engine before a test goes on. The ASSERT returns from this helper
    // only, not from the test.
    void setTimeline(double fps, double start, double end) {
        const ZV_TimelineOptions options{fps, start, end};
        ASSERT_EQ(zvSetTimelineOptions(session(), &options), 0);
        window.timeline().syncFromEngine();
    }

    double engineTime() {
        // The -1 stays in place if the engine call sets nothing, which makes a failed read stand
        // out from a real time of 0.
        double time = -1;
        zvGetTime(session(), &time);
        return time;
    }

    QSlider& slider() { return *window.form().timeLineSlider; }
};

TEST_F(TimelineTest, FieldsAndSliderFollowTheEngine) {
    EXPECT_EQ(slider().minimum(), 0);
    EXPECT_EQ(slider().maximum(), 240);
    setTimeline(24, 0, 4);
    EXPECT_EQ(window.form().timeStartEdit->text(), "0");
    EXPECT_EQ(window.form().timeEndEdit->text(), "96");
    EXPECT_EQ(slider().maximum(), 96);
    // Earlier setup may have produced frames already, so only the difference from this count says
    // anything about the slider move.
    const int frames = profileCount("frame");
    slider().setValue(48);
    EXPECT_DOUBLE_EQ(engineTime(), 2.0);
    EXPECT_EQ(profileCount("frame"), frames + 1);
    EXPECT_TRUE(profileLines().contains("frame 48.0"));
}

TEST_F(TimelineTest, TypedFramesSetTheEngineRange) {
    setTimeline(24, 0, 4);
    QLineEdit* end = window.form().timeEndEdit;
    end->setText("48");
    // setText alone does not emit editingFinished, which is the signal that commits the typed
    // frame, so the test emits it by hand.
    emit end->editingFinished();
    ZV_TimelineOptions options{};
    zvGetTimelineOptions(session(), &options);
    // Frame 48 at 24 fps is 2 s.
    EXPECT_DOUBLE_EQ(options.endTime, 2.0);
    EXPECT_EQ(slider().maximum(), 48);
    QLineEdit* start = window.form().timeStartEdit;
    start->setText("36");
    emit start->editingFinished();
    EXPECT_EQ(slider().minimum(), 36);
    EXPECT_EQ(slider().maximum(), 48);
}

// The typed frame is stored whatever the other end holds; both fields keep their text and the slider
// keeps at least one frame.
TEST_F(TimelineTest, TypedFramesAreStoredAsTyped) {
    // Each case gives the timeline before, the text typed into one field, and the timeline and
    // slider range expected after. In the first, frame 300 at 60 fps stores a start of 5 s
    // although the end is 4 s, and the slider shows 300 to 301. With the rate of -5, frames are
    // converted at 24 fps, so 120 gives 5 s, yet the stored rate stays -5.
    const struct {
        const char* what;
        ZV_TimelineOptions before;
        bool startField;
        const char* typed;
        ZV_TimelineOptions after;
        int minimum;
        int maximum;
    } cases[] = {
        {"start after the end", {60, 0, 4}, true, "300", {60, 5, 4}, 300, 301},
        {"start after the end at 24", {24, 0, 2}, true, "60", {24, 2.5, 2}, 60, 61},
        {"end before the start", {24, 1, 3}, false, "0", {24, 1, 0}, 24, 25},
        {"negative end", {24, 0, 4}, false, "-48", {24, 0, -2}, 0, 1},
        {"start at the end", {30, 0, 2}, true, "60", {30, 2, 2}, 60, 61},
        {"negative rate", {-5, 0, 4}, true, "120", {-5, 5, 4}, 120, 121},
        {"not a number", {24, 1, 3}, true, "abc", {24, 0, 3}, 0, 72},
        // 300 frames at this rate is no finite time: the engine keeps its timeline.
        {"refused by the engine", {1e-310, 0, 0}, true, "300", {1e-310, 0, 0}, 0, 1},
    };
    QLineEdit* start = window.form().timeStartEdit;
    QLineEdit* end = window.form().timeEndEdit;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setTimeline(c.before.fps, c.before.startTime, c.before.endTime);
        // Read after setTimeline has refreshed both fields and before the edit, so it is the text
        // the untouched field has to keep.
        const QString other = (c.startField ? end : start)->text();
        QLineEdit* field = c.startField ? start : end;
        field->setText(c.typed);
        emit field->editingFinished();
        ZV_TimelineOptions options{};
        zvGetTimelineOptions(session(), &options);
        EXPECT_EQ(options.fps, c.after.fps);
        EXPECT_DOUBLE_EQ(options.startTime, c.after.startTime);
        EXPECT_DOUBLE_EQ(options.endTime, c.after.endTime);
        // The field keeps the literal text, even "abc", which is stored as frame 0.
        EXPECT_EQ(field->text().toStdString(), c.typed);
        EXPECT_EQ((c.startField ? end : start)->text().toStdString(), other.toStdString());
        EXPECT_EQ(slider().minimum(), c.minimum);
        EXPECT_EQ(slider().maximum(), c.maximum);
    }
}

// With the end before the start the slider runs from the start to the end, and playback wraps.
TEST_F(TimelineTest, AnEndBeforeTheStartPlaysBackwards) {
    setTimeline(24, 3, 1);
    ASSERT_EQ(slider().minimum(), 72);
    ASSERT_EQ(slider().maximum(), 73);
    slider().setValue(73);
    // The maximum maps to the end time, 1 s, so moving the slider up goes back in time.
    EXPECT_DOUBLE_EQ(engineTime(), 1.0);
    slider().setValue(72);
    EXPECT_DOUBLE_EQ(engineTime(), 3.0);
    window.form().realtimeBtn->setChecked(false);
    window.startPlayback();
    // A step at 24 fps takes about 42 ms, so 200 ms leaves room for several steps over the two
    // frames, and with them for wrapping.
    QTest::qWait(200);
    window.form().playButton->setChecked(false);
    EXPECT_GE(slider().value(), 72);
    EXPECT_LE(slider().value(), 73);
}

TEST_F(TimelineTest, AnimationEditorTimeMovesTheSlider) {
    setTimeline(24, 0, 4);
    Anim::requestTime(1.25);
    EXPECT_EQ(slider().value(), 30);
    EXPECT_DOUBLE_EQ(engineTime(), 1.25);
    Anim::requestTime(1.5);
    EXPECT_EQ(slider().value(), 36);
}

TEST_F(TimelineTest, SixtyFramesASecondAndTypedEnds) {
    setTimeline(60, 0, 4);
    EXPECT_EQ(slider().minimum(), 0);
    EXPECT_EQ(slider().maximum(), 240);
    QLineEdit* end = window.form().timeEndEdit;
    end->setText("30");
    emit end->editingFinished();
    ZV_TimelineOptions options{};
    zvGetTimelineOptions(session(), &options);
    // 30 frames at 60 fps make 0.5 s.
    EXPECT_DOUBLE_EQ(options.endTime, 0.5);
    EXPECT_EQ(slider().maximum(), 30);
    EXPECT_EQ(end->text(), "30");
}

// Each hook refreshes the views it lists and leaves out the one that made the change: the
// panel's fields see every refresh as one textChanged, the editor shows keys set behind it.
TEST_F(TimelineTest, HooksRefreshTheirViews) {
    setTimeline(24, 0, 4);
    enterGeoWith({"box", "box"});
    ASSERT_TRUE(window.selectNodeByPath("/obj/geo1/box1"));
    const int box = window.sync().shownNode();
    NumericLineEdit* sizeX = nullptr;
    NumericLineEdit* scale = nullptr;
    // Two nodes' worth of fields may share a tooltip, so sizeX keeps the first "size" field found,
    // while scale ends up as the last "scale" field.
    for (NumericLineEdit* field : window.findChildren<NumericLineEdit*>()) {
        sizeX = field->toolTip() == "size" && sizeX == nullptr ? field : sizeX;
        scale = field->toolTip() == "scale" ? field : scale;
    }
    ASSERT_NE(sizeX, nullptr);
    ASSERT_NE(scale, nullptr);
    int panelRefreshes = 0;
    QObject::connect(sizeX, &QLineEdit::textChanged, [&] { ++panelRefreshes; });
    // Stays -1 if no channel is labelled "tx", which the ASSERT after the loop catches before the
    // value is used as a parameter index.
    int tx = -1;
    for (const Anim::ChannelEntry& channel : Anim::channels(session(), box)) {
        tx = channel.label == "tx" ? channel.parm : tx;
    }
    ASSERT_GE(tx, 0);
    // The channel gets its first key before the editor opens, so the editor starts out with one
    // curve holding one key.
    ASSERT_EQ(zvAddKeyframe(session(), box, tx, 0, 0.0), 0);
    Anim::openAnimationEditor(session(), box, tx, 0, &window);
    auto* editor = window.findChild<Anim::EditorWindow*>();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->view()->curves.size(), 1);
    double keyTime = 0.0;
    // Adds a key through the engine alone, at 0.25 s, then 0.5 s, then 0.75 s. The editor isn't
    // told, so its own key count shows whether a later hook refreshed it. Distinct times matter,
    // because the counts below expect one more key per call.
    const auto keyBehindTheEditor = [&] {
        keyTime += 0.25;
        ASSERT_EQ(zvAddKeyframe(session(), box, tx, 0, keyTime), 0);
    };
    const auto editorKeys = [&] {
        return editor->view()->curves[0].keys.size();
    };

    keyBehindTheEditor();
    int cooks = profileCount("cook");
    Anim::notifyEdited(box);
    EXPECT_GT(profileCount("cook"), cooks);
    EXPECT_EQ(panelRefreshes, 1);
    // The engine holds two keys by now, but the editor still shows the one it opened with.
    EXPECT_EQ(editorKeys(), 1);  // the editor made the change

    keyBehindTheEditor();
    cooks = profileCount("cook");
    slider().setValue(12);
    EXPECT_GT(profileCount("cook"), cooks);
    EXPECT_EQ(panelRefreshes, 2);
    // The slider move does refresh the editor, which picks up both keys added behind it: 1 + 2 is
    // 3.
    EXPECT_EQ(editorKeys(), 3);

    keyBehindTheEditor();
    cooks = profileCount("cook");
    scale->setText("2");  // commit, change hook, then the panel's own refresh
    EXPECT_GT(profileCount("cook"), cooks);
    // Commit, hook and panel refresh together may reach the size field only once; a second refresh
    // would make this 4.
    EXPECT_EQ(panelRefreshes, 3);
    EXPECT_EQ(editorKeys(), 4);

    ASSERT_TRUE(window.selectNodeByPath("/obj/geo1/box2"));
    // The open editor follows the selection to the other box.
    EXPECT_EQ(editor->view()->node, window.sync().shownNode());
    EXPECT_NE(window.sync().shownNode(), box);
    editor->close();
}

TEST_F(TimelineTest, KeyEditsCookAndRefresh) {
    const int node = engineId(create("geo"));
    // Taken after the node is created, since creating it may cook as well.
    const int refreshes = profileCount("cook");
    Anim::notifyEdited(node);
    EXPECT_EQ(profileCount("cook"), refreshes + 1);
}

TEST_F(TimelineTest, KeyTicksShowTheSelectedNodesKeys) {
    setTimeline(24, 0, 4);
    enterGeoWith({"box"});
    // A fixed size gives the marks enough width for a tick to cover pixels of its own.
    slider().resize(500, 24);
    TimelineKeyMarks* marks = nullptr;
    for (QObject* child : slider().children()) {
        if (auto* found = dynamic_cast<TimelineKeyMarks*>(child)) {
            marks = found;
        }
    }
    ASSERT_NE(marks, nullptr);
    // Counts the pixel columns whose colour at half height is exactly the tick colour. One tick
    // may cover several columns, so the tests only ask whether the count is zero.
    auto tickColumns = [&] {
        const QImage image = marks->grab().toImage();
        int columns = 0;
        for (int x = 0; x < image.width(); ++x) {
            columns += image.pixelColor(x, image.height() / 2) == QColor(224, 70, 56) ? 1 : 0;
        }
        return columns;
    };
    ASSERT_TRUE(window.selectNodeByPath("/obj/geo1/box1"));
    EXPECT_EQ(tickColumns(), 0);
    const int box = window.sync().shownNode();
    ASSERT_EQ(zvAddKeyframe(session(), box, 0, -1, 1.0), 0);
    // The key went straight into the engine, so the marks are asked to read the node's keys again.
    window.timeline().updateKeyMarks(window.sync().shownNode());
    EXPECT_GT(tickColumns(), 0);

    // The key at 1 s is frame 24 at any rate that is not positive; the slider's range decides
    // whether it shows.
    const struct {
        const char* what;
        ZV_TimelineOptions timeline;
        bool shown;
    } cases[] = {
        {"end before start", {24, 2, 0}, false},
        {"end before start at the key", {24, 1, 0}, true},
        {"negative rate", {-5, 0, 4}, true},
        {"rate 0, end before start", {0, 4, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setTimeline(c.timeline.fps, c.timeline.startTime, c.timeline.endTime);
        window.timeline().updateKeyMarks(box);
        EXPECT_EQ(tickColumns() > 0, c.shown);
    }
}

TEST_F(TimelineTest, FrameRateFallsBackTo24) {
    setTimeline(0, 0, 4);
    // The engine accepts and keeps the rate of 0; the fallback to 24 is applied where the rate is
    // read, so 4 s still comes out as frame 96.
    EXPECT_DOUBLE_EQ(Anim::fps(session()), 24.0);
    EXPECT_EQ(window.form().timeEndEdit->text(), "96");
    EXPECT_EQ(slider().maximum(), 96);
    setTimeline(30, 0, 4);
    EXPECT_DOUBLE_EQ(Anim::fps(session()), 30.0);
}

TEST_F(TimelineTest, FrameByFramePlaybackWrapsToTheFirstFrame) {
    setTimeline(24, 0, 1);
    window.form().realtimeBtn->setChecked(false);
    // The range is 0 to 24, so playback goes from 23 to 24 and then wraps to 0.
    slider().setValue(23);
    window.startPlayback();
    EXPECT_TRUE(window.form().playButton->isChecked());
    QTest::qWait(200);
    window.form().playButton->setChecked(false);
    // Some 200 ms allow about four steps of 42 ms, enough to pass the wrap and far too few to
    // climb back to 23.
    EXPECT_LT(slider().value(), 23);
}

TEST_F(TimelineTest, LoadingAGraphStopsPlayback) {
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.zvg");
    // Saved from the fresh window, so that loading it while playback runs needs no other file.
    ASSERT_TRUE(window.document().saveGraphFile(path));
    window.startPlayback();
    window.loadGraphFile(path);
    EXPECT_FALSE(window.form().playButton->isChecked());
}

}  // namespace
