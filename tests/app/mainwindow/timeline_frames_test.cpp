/*
 * Pins down the arithmetic between seconds, frame numbers, slider positions and field text, with
 * no window or engine session involved. A timeline's start and end in seconds become a slider
 * range in frames; positions inside that range are mapped back to times, and elapsed milliseconds
 * are mapped to the frame playback should show. The edge cases are a range that is empty or
 * reversed, a rate that is not positive, and values too large for an int.
 */
#include "mainwindow/timeline_frames.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

ZV_TimelineOptions options(double fps, double start, double end) {
    return {fps, start, end};
}

TEST(TimelineFrames, RangeAndFieldsAt24Fps) {
    const ZV_TimelineOptions o = options(24, 0, 4);
    EXPECT_EQ(fieldText(o.startTime, o.fps), "0");
    EXPECT_EQ(fieldText(o.endTime, o.fps), "96");
    EXPECT_EQ(sliderRange(o), std::make_pair(0, 96));
    EXPECT_FLOAT_EQ(sliderTime(48, o, 0, 96), 2.0f);
    EXPECT_EQ(sliderValue(2.0, o, 0, 96), 48);
    EXPECT_DOUBLE_EQ(fieldSeconds("48", o.fps), 2.0);
}

TEST(TimelineFrames, EmptyRangeKeepsOneFrameAndNoValue) {
    const ZV_TimelineOptions o = options(24, 1, 1);
    // 1 s at 24 fps is frame 24 at both ends, so the maximum is pushed to 25. No position can be
    // worked out from a span of no time, hence the missing sliderValue below.
    EXPECT_EQ(sliderRange(o), std::make_pair(24, 25));
    EXPECT_FALSE(sliderValue(1.0, o, 24, 25).has_value());
    EXPECT_EQ(sliderRange(options(60, 2, 1)), std::make_pair(120, 121));
}

TEST(TimelineFrames, NonPositiveFpsCountsAs24) {
    for (double fps : {0.0, -5.0}) {
        const ZV_TimelineOptions o = options(fps, 0, 4);
        EXPECT_EQ(sliderRange(o), std::make_pair(0, 96));
        EXPECT_EQ(fieldText(4, fps), "96");
        EXPECT_DOUBLE_EQ(fieldSeconds("48", fps), 2.0);
        // 1000 / 24 is 41.67 ms, rounded to 42.
        EXPECT_EQ(playbackInterval(fps), 42);
        EXPECT_EQ(realtimeFrame(fps, 1000, 0, 0, 96), 24);
    }
}

TEST(TimelineFrames, AnEndBeforeTheStartRunsBackwardsOverOneFrame) {
    const ZV_TimelineOptions o = options(24, 3, 1);
    EXPECT_EQ(sliderRange(o), std::make_pair(72, 73));
    EXPECT_FLOAT_EQ(sliderTime(72, o, 72, 73), 3.0f);
    // The slider's two ends stand for the start and end times themselves: 73 gives the end, 1 s,
    // and not 73 / 24 s.
    EXPECT_FLOAT_EQ(sliderTime(73, o, 72, 73), 1.0f);
    EXPECT_FALSE(sliderValue(2.0, o, 72, 73).has_value());
    // The range holds two frames, so 24 elapsed frames wrap back to where they began: 72 + 24 % 2
    // is 72.
    EXPECT_EQ(realtimeFrame(o.fps, 1000, 72, 72, 73), 72);
    EXPECT_EQ(realtimeFrame(-5, 1000, 73, 72, 73), 73);
}

TEST(TimelineFrames, FieldTextThatIsNotANumberIsZero) {
    EXPECT_DOUBLE_EQ(fieldSeconds("abc", 24), 0.0);
}

TEST(TimelineFrames, RoundingIsHalfAwayFromZeroAndSaturates) {
    EXPECT_EQ(roundFrame(2.5), 3);
    EXPECT_EQ(roundFrame(-2.5), -3);
    EXPECT_EQ(roundFrame(1e300), std::numeric_limits<int>::max());
    EXPECT_EQ(roundFrame(-1e300), std::numeric_limits<int>::min());
    // Both ends saturate at the largest int, so the one-frame gap has to come from lowering the
    // minimum; adding one to the maximum would overflow.
    const auto huge = sliderRange(options(24, 1e300, 1e300));
    EXPECT_EQ(huge.second, std::numeric_limits<int>::max());
    EXPECT_LT(huge.first, huge.second);
}

TEST(TimelineFrames, PlaybackIntervals) {
    EXPECT_EQ(playbackInterval(60), 17);
    EXPECT_EQ(playbackInterval(24), 42);
    EXPECT_EQ(playbackInterval(30), 33);
}

TEST(TimelineFrames, RealtimeFramesWrapInsideTheRange) {
    EXPECT_EQ(realtimeFrame(24, 1000, 0, 0, 96), 24);
    // 24 fps over 999 ms is 23.976 frames, and only whole elapsed frames count: 10 + 23 is 33.
    EXPECT_EQ(realtimeFrame(24, 999, 10, 0, 96), 33);
    // Frames 0 to 96 are 97 positions, because both ends are shown. 120 elapsed frames therefore
    // land on 23.
    EXPECT_EQ(realtimeFrame(24, 5000, 0, 0, 96), 120 % 97);
    // The wrap is counted from the range's minimum: 24 + 95 - 10 is 109, which leaves 18 over 91
    // positions and gives frame 28.
    EXPECT_EQ(realtimeFrame(24, 1000, 95, 10, 100), 10 + (24 + 95 - 10) % 91);
    // A frame rate that is not positive plays at 24.
    EXPECT_EQ(realtimeFrame(0, 1000, 0, 0, 96), 24);
    EXPECT_EQ(realtimeFrame(-30, 1000, 5, 5, 96), 29);
    EXPECT_EQ(playbackInterval(0), 42);
    EXPECT_EQ(playbackInterval(-1), 42);
}

}  // namespace
