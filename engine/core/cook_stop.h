// How a long loop of a cook learns that the cook is to stop: it asks the
// source that runs the cook (a session closing) between steps, and the cook
// fails with kCookInterrupted. A cook's stop is also the current stop of the
// thread that runs it, for the shared passes that no stop is handed to.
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

    // The stop of the cook that this thread runs (see CookStopScope); one
    // that is never requested outside a cook.
    static CookStop current() noexcept;

private:
    const void* source_ = nullptr;
    bool (*poll_)(const void*) = nullptr;
};

// Makes a stop the current stop of this thread for the scope's life, and
// the one before it current again at its end.
class CookStopScope {
public:
    explicit CookStopScope(const CookStop& stop) noexcept;
    ~CookStopScope();
    CookStopScope(const CookStopScope&) = delete;
    CookStopScope& operator=(const CookStopScope&) = delete;

private:
    CookStop stop_;
    const CookStop* before_;
};

}  // namespace zv
