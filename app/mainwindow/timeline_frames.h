// Conversions between the engine's timeline in seconds and the timeline bar's
// frames. A frame rate that is not positive counts as 24; frames saturate to int.
#pragma once

#include <zorvan.h>

#include <QString>
#include <optional>
#include <utility>

double effectiveFps(double fps);
// Nearest int, halves away from zero, saturated to the int range.
int roundFrame(double frames);

// Text of a start or end field for a time in seconds ('g', 6 digits).
QString fieldText(double seconds, double fps);
// Seconds for the frame number typed into a field; 0 for text that is not a number.
double fieldSeconds(const QString& text, double fps);

// [round(start × fps), max(round(end × fps), minimum + 1)].
std::pair<int, int> sliderRange(const ZV_TimelineOptions& options);
// The slider value for a time, only when start < end.
std::optional<int> sliderValue(double time, const ZV_TimelineOptions& options, int minimum, int maximum);
// The time of a slider value; the fraction and the result in single precision.
float sliderTime(int value, const ZV_TimelineOptions& options, int minimum, int maximum);

// Playback tick in milliseconds: round(1000 / fps), 42 when fps is not positive.
int playbackInterval(double fps);
// The real-time frame after elapsedMs from startFrame, wrapping within [minimum, maximum].
int realtimeFrame(double fps, qint64 elapsedMs, int startFrame, int minimum, int maximum);
