// The bytes that running programs make (strings, arrays, print lines, edit
// records), counted against one limit shared by the executors of a cook.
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

private:
    const uint64_t limit_;
    std::atomic<uint64_t> live_{0};
};

}  // namespace zv::wrangle
