// Stop sources for the long loops of a cook: one that asks at once, one that
// asks from its n-th poll on, so that a stop can land inside a loop rather
// than before it, and one that counts the polls of a run it never stops.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "core/cook_error.h"
#include "core/cook_stop.h"

namespace zv::test {

class StopAfterPolls {
public:
    explicit StopAfterPolls(int64_t polls = 0) : left_(polls) {}
    bool cookInterrupted() const { return left_.fetch_sub(1, std::memory_order_relaxed) <= 0; }
    CookStop stop() const { return CookStop(this); }

private:
    mutable std::atomic<int64_t> left_;
};

// A stop that never comes and counts how often it was asked.
class CountPolls {
public:
    bool cookInterrupted() const {
        polls_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    CookStop stop() const { return CookStop(this); }
    int64_t polls() const { return polls_.load(std::memory_order_relaxed); }

private:
    mutable std::atomic<int64_t> polls_{0};
};

// Runs body and tells whether it failed with the interruption text.
template <class Body>
bool stopsInterrupted(Body&& body) {
    try {
        body();
    } catch (const CookError& error) {
        return error.message && std::string_view(error.message) == kCookInterrupted;
    }
    return false;
}

}  // namespace zv::test
