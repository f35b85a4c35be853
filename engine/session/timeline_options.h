// Timeline of a session: frames per second and the start and end in seconds.
#pragma once

#include <cmath>

namespace zv {

struct TimelineOptions {
    double fps = 0.0;
    double startTime = 0.0;
    double endTime = 0.0;
};

// Finite values, fps not negative (0 keeps the rate of the time conversions)
// and the start not after the end.
inline bool isValidTimeline(const TimelineOptions& t) {
    return std::isfinite(t.fps) && std::isfinite(t.startTime) && std::isfinite(t.endTime) && t.fps >= 0.0 &&
           t.startTime <= t.endTime;
}

}  // namespace zv
