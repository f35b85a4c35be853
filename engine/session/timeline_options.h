// Timeline of a session: frames per second and the start and end in seconds.
#pragma once

namespace zv {

struct TimelineOptions {
    double fps = 0.0;
    double startTime = 0.0;
    double endTime = 0.0;
};

}  // namespace zv
