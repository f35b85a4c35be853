// Timing lines for the refresh and drawing steps, written to the file that
// ZORVAN_PROFILE names; without it every call does nothing.
#pragma once

#include <QElapsedTimer>

class QIODevice;

namespace profile {

// The open log file, or null when profiling is off; opened once per run.
QIODevice* logFile();

}  // namespace profile

// A new truncated log file from ZORVAN_PROFILE, or null when unset or not writable.
QIODevice* openProfileLog();

// One line "label value" with the value in fixed notation and one decimal, flushed at once.
void profileLog(const char* label, double value);

// Logs the milliseconds between its construction and its destruction under its label.
class ProfileTimer {
public:
    explicit ProfileTimer(const char* label);
    ~ProfileTimer();
    ProfileTimer(const ProfileTimer&) = delete;
    ProfileTimer& operator=(const ProfileTimer&) = delete;

private:
    const char* label_;
    QElapsedTimer timer_;
};
