#pragma once

// Process-wide memory accounting over the scalable allocator, with a small
// cache of freed big blocks. Every engine container, string and owned object
// allocates through here.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/heap.h"

class MemoryTracker {
public:
    // Requests and freed blocks of at least this many bytes are big.
    static constexpr uint64_t kBigThreshold = 0x100000;
    static constexpr int kCacheSlots = 64;
    static constexpr uint64_t kCacheByteLimit = 0x80000000ull;

    // Freed big blocks, kept for reuse by later big requests of a similar size.
    // Slots 0 to count - 1 are occupied, without holes.
    struct BigBlockCache {
        std::mutex mutex;
        void* blocks[kCacheSlots] = {};
        uint64_t sizes[kCacheSlots] = {};
        uint64_t stamps[kCacheSlots] = {};
        uint64_t stampCounter = 0;
        int32_t count = 0;
        uint64_t totalBytes = 0;

        constexpr BigBlockCache() = default;
        BigBlockCache(const BigBlockCache&) = delete;
        BigBlockCache& operator=(const BigBlockCache&) = delete;

        // Removes and returns the smallest cached block of at least n bytes
        // that wastes at most n / 4 bytes; null when none fits.
        void* take(uint64_t n, uint64_t& usable);
        // Caches a freed block; false when the cache is full or would pass
        // its byte limit (the caller then frees the block).
        bool put(void* block, uint64_t usable);
        // Frees cached blocks, oldest first, until cache + live + request
        // fit under peak.
        void evict(uint64_t request, uint64_t live, uint64_t peak);
        // Frees every cached block.
        void clear();
    };

    // Sum of the usable sizes of all blocks ever handed out.
    static std::atomic<uint64_t> allocated_bytes;
    // Sum of the usable sizes of all blocks ever given back (cached ones too).
    static std::atomic<uint64_t> deallocated_bytes;
    // Highest live byte count seen after a big allocation.
    static std::atomic<uint64_t> peak_usage;
    static BigBlockCache big_blocks;

    // A block of at least n usable bytes, or null; never throws.
    static void* allocate(uint64_t n) noexcept {
        if (n >= kBigThreshold) {
            return allocateBig(n);
        }
        void* p = zv::heap::malloc(n);
        if (p) {
            allocated_bytes.fetch_add(zv::heap::msize(p), std::memory_order_relaxed);
        }
        return p;
    }

    // Gives a block back; null is ignored.
    static void deallocate(void* p) noexcept {
        if (!p) {
            return;
        }
        const uint64_t size = zv::heap::msize(p);
        deallocated_bytes.fetch_add(size, std::memory_order_relaxed);
        if (size < kBigThreshold) {
            zv::heap::free(p);
        } else {
            deallocateBig(p, size);
        }
    }

    // Resizes a block; null p allocates, n == 0 frees and returns null.
    // On failure returns null and leaves p valid.
    static void* reallocate(void* p, uint64_t n) noexcept;

    // Empties the cache and the page pool's kept runs, sets the peak to the
    // live bytes and asks the allocator to release its buffers.
    static void trim() noexcept;

    // Registers the clean-up of the process cache at unload; runs once,
    // from the first source file that starts (see below).
    static void registerUnloadCleanup() noexcept;

    static uint64_t liveBytes() noexcept {
        const uint64_t freed = deallocated_bytes.load(std::memory_order_relaxed);
        return allocated_bytes.load(std::memory_order_relaxed) - freed;
    }

private:
    static void* allocateBig(uint64_t n) noexcept;
    static void deallocateBig(void* p, uint64_t size) noexcept;
};

namespace memory_tracker_detail {

// Every source file that includes this header carries this registration; the
// first to start registers the clean-up, so the cache is emptied only after
// every static object built after it is gone.
inline const bool unloadCleanupRegistered = (MemoryTracker::registerUnloadCleanup(), true);

}  // namespace memory_tracker_detail

// Stateless allocator of every engine container and string.
template <class T>
class TrackingAllocator {
public:
    using value_type = T;

    constexpr TrackingAllocator() noexcept = default;
    template <class U>
    constexpr TrackingAllocator(const TrackingAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned types need their own allocator");
        if (n > SIZE_MAX / sizeof(T)) {
            throw std::bad_alloc();
        }
        void* p = MemoryTracker::allocate(static_cast<uint64_t>(n) * sizeof(T));
        if (!p) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(p);
    }

    void deallocate(T* p, std::size_t) noexcept { MemoryTracker::deallocate(p); }

    template <class U>
    constexpr bool operator==(const TrackingAllocator<U>&) const noexcept {
        return true;
    }
};

using TrackedString = std::basic_string<char, std::char_traits<char>, TrackingAllocator<char>>;

template <class T>
using TrackedVector = std::vector<T, TrackingAllocator<T>>;

// Destroys and frees an object made by makeTracked.
template <class T>
struct TrackingDeleter {
    constexpr TrackingDeleter() noexcept = default;
    template <class U>
        requires std::is_convertible_v<U*, T*>
    constexpr TrackingDeleter(const TrackingDeleter<U>&) noexcept {}

    void operator()(T* p) const noexcept {
        if (!p) {
            return;
        }
        void* block;
        if constexpr (std::is_polymorphic_v<T>) {
            block = dynamic_cast<void*>(p);
        } else {
            block = p;
        }
        p->~T();
        MemoryTracker::deallocate(block);
    }
};

template <class T>
using TrackedPtr = std::unique_ptr<T, TrackingDeleter<T>>;

// Allocates and constructs an object through the tracker; the memory is given
// back when the constructor throws.
template <class T, class... Args>
TrackedPtr<T> makeTracked(Args&&... args) {
    static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned types need their own allocator");
    void* block = MemoryTracker::allocate(sizeof(T));
    if (!block) {
        throw std::bad_alloc();
    }
    try {
        return TrackedPtr<T>(::new (block) T(std::forward<Args>(args)...));
    } catch (...) {
        MemoryTracker::deallocate(block);
        throw;
    }
}

namespace zv {

// zlib-style allocation hooks over the tracker; the opaque pointer is ignored.
void* zlibAlloc(void* opaque, unsigned items, unsigned size) noexcept;
void zlibFree(void* opaque, void* block) noexcept;

// fopen, or null when either argument is null.
std::FILE* openFile(const char* path, const char* mode) noexcept;

}  // namespace zv
