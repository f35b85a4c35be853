// How a long loop of a cook learns that the cook is to stop: it asks the
// source that runs the cook (a session closing) between steps, and the cook
// fails with kCookInterrupted.
#pragma once

#include "core/cook_error.h"

namespace zv {

inline constexpr char kCookInterrupted[] = "The cook was interrupted.";

class CookStop {
public:
    // Never requested.
    CookStop() = default;
    // Asks source->cookInterrupted(); a null source never requests a stop.
    // The source must outlive the stop.
    template <class Source>
    explicit CookStop(const Source* source)
        : source_(source),
          poll_([](const void* s) { return static_cast<const Source*>(s)->cookInterrupted(); }) {}

    // Safe from any thread.
    bool requested() const { return source_ && poll_(source_); }
    // Throws CookError kCookInterrupted once a stop is requested.
    void check() const {
        if (requested()) {
            throw CookError{kCookInterrupted};
        }
    }

private:
    const void* source_ = nullptr;
    bool (*poll_)(const void*) = nullptr;
};

}  // namespace zv
