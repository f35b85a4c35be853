// Timeline of a session: frames per second and the start and end in seconds.
#pragma once

#include <cmath>

namespace zv {

struct TimelineOptions {
    double fps = 0.0;
    double startTime = 0.0;
    double endTime = 0.0;
};

// Finite values. Any order of start and end is kept, and a rate that is not
// positive leaves the time conversions at their last rate.
inline bool isValidTimeline(const TimelineOptions& t) {
    return std::isfinite(t.fps) && std::isfinite(t.startTime) && std::isfinite(t.endTime);
}

}  // namespace zv
