// Runs one case in fresh sessions: its source cooked first, then its
// operator, let run to its end or closed at a moment of its cook.
#pragma once

#include <string>

#include "case.h"

namespace zv::sweep {

// The operator's cook let run, up to a cap.
struct Cook {
    enum class End { kDone, kFailed, kCapped, kNotLoaded };
    End end = End::kNotLoaded;
    double seconds = 0;   // to its end, or the cap
    std::string message;  // the failure's message, or why the case did not load
    double capClose = 0;  // the close at the cap
};

Cook cookThrough(const Case& c, double cap);

// The operator closed `at` seconds into its cook.
struct Close {
    enum class End { kClosed, kEnded, kNotLoaded };
    End end = End::kNotLoaded;
    double seconds = 0;   // the close's time; the cook's time when it ended first
    std::string message;  // the failure's message when it ended failed
};

Close closeAt(const Case& c, double at);

// The source cooked alone: its points and, per part, its faces or curves.
std::string sourceCounts(const char* source);

}  // namespace zv::sweep
