// The bytes that running programs make (strings, arrays, print lines, edit
// records), counted against one limit shared by the executors of a cook,
// and the first stop of one of their runs.
#pragma once

#include <atomic>
#include <cstdint>

namespace zv::wrangle {

class MemoryBudget {
public:
    static constexpr uint64_t kDefaultLimit = 2048ull << 20;

    explicit MemoryBudget(uint64_t limit = kDefaultLimit) : limit_(limit) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // Counts bytes before they are allocated; past the limit nothing is
    // counted and the run stops with a CookError.
    void charge(uint64_t bytes);
    void release(uint64_t bytes) { live_.fetch_sub(bytes, std::memory_order_relaxed); }
    uint64_t live() const { return live_.load(std::memory_order_relaxed); }

    // The text of the first run that stopped while counting here, null
    // before; the other runs end with it at their next step check.
    void stop(const char* text) {
        const char* none = nullptr;
        stopText_.compare_exchange_strong(none, text, std::memory_order_relaxed);
    }
    const char* stopText() const { return stopText_.load(std::memory_order_relaxed); }
    void clearStop() { stopText_.store(nullptr, std::memory_order_relaxed); }

private:
    const uint64_t limit_;
    std::atomic<uint64_t> live_{0};
    std::atomic<const char*> stopText_{nullptr};
};

}  // namespace zv::wrangle
