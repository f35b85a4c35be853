/*
 * Checks the key ticks drawn over a slider by grabbing the overlay's image and searching its
 * middle row for the tick colour. The columns found are compared with where the widget style puts
 * the handle for the same value, so ticks and handle must agree on the mapping from frame to x. A
 * subclass that counts paint events checks that setting an equal list again causes no repaint.
 */
#include "params/timeline_key_marks.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

using namespace ParamsPanel;

namespace {

class KeyMarksTest : public ::testing::Test {
protected:
    QSlider slider{Qt::Horizontal};
    TimelineKeyMarks* marks = nullptr;

    void SetUp() override {
        slider.setRange(0, 100);
        slider.resize(404, 24);
        marks = new TimelineKeyMarks(&slider);
        slider.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    }

    // The x of the handle's centre with the slider at value.
    int handleCentre(int value) {
        QStyleOptionSlider option;
        option.initFrom(&slider);
        option.orientation = Qt::Horizontal;
        option.minimum = slider.minimum();
        option.maximum = slider.maximum();
        option.sliderPosition = value;
        option.sliderValue = value;
        const QRect handle =
            slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
        return handle.center().x();
    }

    // Columns of the overlay holding the tick colour.
    QList<int> tickColumns() {
        const QImage image = marks->grab().toImage();
        QList<int> columns;
        for (int x = 0; x < image.width(); ++x) {
            // The match is exact, so a tick blended with its background would not count.
            if (image.pixelColor(x, image.height() / 2) == QColor(224, 70, 56)) {
                columns.append(x);
            }
        }
        return columns;
    }
};

TEST_F(KeyMarksTest, FollowsTheSliderAndPassesMouseInput) {
    EXPECT_EQ(marks->geometry(), slider.rect());
    EXPECT_TRUE(marks->testAttribute(Qt::WA_TransparentForMouseEvents));
    slider.resize(300, 30);
    EXPECT_EQ(marks->geometry(), QRect(0, 0, 300, 30));
    marks->setFrames({50});
    // The handle is at 0, far left of the click. A value above 0 shows that the press went through
    // the overlay to the slider.
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(290, 15));
    EXPECT_GT(slider.value(), 0);
}

TEST_F(KeyMarksTest, TicksSitUnderTheHandleCentre) {
    EXPECT_TRUE(tickColumns().isEmpty());
    for (int frame : {0, 37, 100}) {
        marks->setFrames({double(frame)});
        const QList<int> columns = tickColumns();
        ASSERT_FALSE(columns.isEmpty()) << frame;
        EXPECT_LE(std::abs(columns.first() - handleCentre(frame)), 2) << frame;
    }
    // Half a frame outside the range draws nothing, but 100.0000005 counts as 100, which allows
    // for rounding in key times. The first column lies near the handle at 100, so -0.5 left no
    // tick at the left end.
    marks->setFrames({-0.5, 100.5, 100.0000005});
    const QList<int> beyond = tickColumns();
    ASSERT_FALSE(beyond.isEmpty());
    EXPECT_LE(std::abs(beyond.first() - handleCentre(100)), 2);
    marks->setFrames({-0.5, 100.5});
    EXPECT_TRUE(tickColumns().isEmpty());
}

TEST_F(KeyMarksTest, FractionalFramesLieBetweenWholeOnes) {
    // A frame is about 4 pixels wide here, so one pixel of slack on either side still tells 25.5
    // from a tick well off its place.
    marks->setFrames({25.5});
    const QList<int> columns = tickColumns();
    ASSERT_FALSE(columns.isEmpty());
    EXPECT_GE(columns.first(), handleCentre(25) - 1);
    EXPECT_LE(columns.last(), handleCentre(26) + 1);
}

TEST_F(KeyMarksTest, EmptyRangeShowsNoTicks) {
    // With equal ends there is no span to map a frame onto, so even frame 5 gets no tick.
    slider.setRange(5, 5);
    marks->setFrames({5});
    EXPECT_TRUE(tickColumns().isEmpty());
}

// Counts each paint, then lets the base class draw as usual.
class CountingMarks : public TimelineKeyMarks {
public:
    using TimelineKeyMarks::TimelineKeyMarks;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        TimelineKeyMarks::paintEvent(event);
    }
};

TEST(KeyMarksRepaint, OnlyWhenTheListChanges) {
    QSlider slider(Qt::Horizontal);
    slider.resize(200, 20);
    auto* marks = new CountingMarks(&slider);
    slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    marks->setFrames({1, 2});
    // Repaints are delivered through the event loop, so the count is read only after it has run
    // for a while.
    QTest::qWait(20);
    const int painted = marks->paints;
    marks->setFrames({1, 2});
    QTest::qWait(20);
    EXPECT_EQ(marks->paints, painted);
    // The same frames in another order count as a changed list.
    marks->setFrames({2, 1});
    QTest::qWait(20);
    EXPECT_GT(marks->paints, painted);
}

}  // namespace
