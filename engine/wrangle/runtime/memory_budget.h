// The bytes that running programs hold (registers, strings, arrays, print
// lines, edit records and the texts being built), counted against one limit
// shared by the executors of a cook.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <limits>

#include "core/memory_tracker.h"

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
    uint64_t limit() const { return limit_; }

private:
    const uint64_t limit_;
    std::atomic<uint64_t> live_{0};
};

// The bytes the heap hands out for count records of size bytes: small
// blocks in size classes, larger ones in whole pages. Saturates.
constexpr uint64_t blockBytes(uint64_t count, uint64_t size) {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    if (count == 0 || size == 0) {
        return 0;
    }
    if (count > kMax / size) {
        return kMax;
    }
    const uint64_t n = count * size;
    if (n <= 64) {
        return (n + 7) / 8 * 8;
    }
    if (n <= 8192) {
        const uint64_t step = std::bit_ceil(n) / 8;
        return (n + step - 1) / step * step;
    }
    return n > kMax - 4095 ? kMax : (n + 4095) / 4096 * 4096;
}

// Characters a string holds without a block of its own.
inline size_t inPlaceCharacters() {
    static const size_t inPlace = TrackedString().capacity();
    return inPlace;
}

// The heap block of a string's characters; 0 while they fit in the string itself.
inline uint64_t textBytes(const TrackedString& text) {
    return text.capacity() > inPlaceCharacters() ? blockBytes(text.capacity() + 1, 1) : 0;
}

// The block of a string built as a copy of n characters.
inline uint64_t copyBytes(uint64_t n) {
    return n > inPlaceCharacters() ? blockBytes(n + 1, 1) : 0;
}

}  // namespace zv::wrangle
