/*
 * Stateless arithmetic that turns engine seconds into integer slider frames and back, and playback
 * time into a frame to show. Results bound for int pass through a saturating helper, so extreme
 * times end at the int limits. sliderValue() and sliderTime() expect a maximum above the minimum,
 * which sliderRange() ensures.
 */
#include "mainwindow/timeline_frames.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr double intMin = static_cast<double>(std::numeric_limits<int>::min());
constexpr double intMax = static_cast<double>(std::numeric_limits<int>::max());

int saturate(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    // The bounds are tested before the cast because converting an out-of-range double to int is
    // undefined.
    if (value <= intMin) {
        return std::numeric_limits<int>::min();
    }
    if (value >= intMax) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(value);
}

int saturate64(int64_t value) {
    return static_cast<int>(
        std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

double effectiveFps(double fps) {
    return fps > 0.0 ? fps : 24.0;
}

int roundFrame(double frames) {
    return saturate(std::round(frames));
}

QString fieldText(double seconds, double fps) {
    return QString::number(seconds * effectiveFps(fps), 'g', 6);
}

double fieldSeconds(const QString& text, double fps) {
    return static_cast<double>(text.toFloat()) / effectiveFps(fps);
}

std::pair<int, int> sliderRange(const ZV_TimelineOptions& options) {
    const double fps = effectiveFps(options.fps);
    // Capping the minimum one below the int limit keeps minimum + 1 from overflowing. Start and
    // end both at 2 s and 24 fps give {48, 49}.
    const int minimum = std::min(roundFrame(options.startTime * fps), std::numeric_limits<int>::max() - 1);
    return {minimum, std::max(roundFrame(options.endTime * fps), minimum + 1)};
}

std::optional<int> sliderValue(double time, const ZV_TimelineOptions& options, int minimum, int maximum) {
    if (!(options.startTime < options.endTime)) {
        return std::nullopt;
    }
    const double span = static_cast<double>(maximum) - static_cast<double>(minimum);
    const double fraction = (time - options.startTime) / (options.endTime - options.startTime);
    return saturate(static_cast<double>(minimum) + std::round(span * fraction));
}

float sliderTime(int value, const ZV_TimelineOptions& options, int minimum, int maximum) {
    const float fraction = static_cast<float>(static_cast<int64_t>(value) - minimum) /
                           static_cast<float>(static_cast<int64_t>(maximum) - minimum);
    return static_cast<float>(static_cast<double>(fraction) * (options.endTime - options.startTime) +
                              options.startTime);
}

int playbackInterval(double fps) {
    // 1000 / 24 is 41.67, so 42 ms matches the fallback rate.
    return fps > 0.0 ? roundFrame(1000.0 / fps) : 42;
}

int realtimeFrame(double fps, qint64 elapsedMs, int startFrame, int minimum, int maximum) {
    const double frames = std::trunc(static_cast<double>(elapsedMs) * effectiveFps(fps) / 1000.0);
    const int64_t n = static_cast<int64_t>(std::clamp(frames, -9.0e15, 9.0e15));
    // Both ends count: 0 to 48 is 49 frames, so 10 frames on from frame 40 gives 50 % 49, frame 1.
    const int64_t length = static_cast<int64_t>(maximum) - minimum + 1;
    return saturate64(minimum + (n + startFrame - minimum) % length);
}
