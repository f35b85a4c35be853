/*
 * Counts the usable bytes handed out and given back in relaxed atomics, and routes blocks from
 * kBigThreshold up through a mutex-guarded cache. A block counts as given back before it enters
 * the cache, so live bytes exclude cached ones and a cache hit counts as a new allocation. A miss
 * first evicts old blocks, so that cache, live bytes and the request stay within the recorded peak
 * where possible.
 */
#include "core/memory_tracker.h"

#include <cstdlib>

#include "core/page_pool.h"

std::atomic<uint64_t> MemoryTracker::allocated_bytes{0};
std::atomic<uint64_t> MemoryTracker::deallocated_bytes{0};
std::atomic<uint64_t> MemoryTracker::peak_usage{0};
// Constant initialization makes the cache usable by static constructors in other source files,
// whatever order they start in.
constinit MemoryTracker::BigBlockCache MemoryTracker::big_blocks;

// The process cache is cleared by the unload clean-up alone; it has no
// destructor that could run before the last static object frees its memory.
static_assert(std::is_trivially_destructible_v<MemoryTracker::BigBlockCache>);

namespace {

// Moves the last occupied slot into slot i and shrinks the cache by one.
void closeSlot(MemoryTracker::BigBlockCache& cache, int i) {
    // When i is the last slot itself, it is copied onto itself and then cleared. Slots lose their
    // age order here, which is why age lives in the stamps.
    const int last = cache.count - 1;
    cache.blocks[i] = cache.blocks[last];
    cache.sizes[i] = cache.sizes[last];
    cache.stamps[i] = cache.stamps[last];
    cache.blocks[last] = nullptr;
    cache.sizes[last] = 0;
    cache.stamps[last] = 0;
    cache.count = last;
}

}  // namespace

void* MemoryTracker::BigBlockCache::take(uint64_t n, uint64_t& usable) {
    std::lock_guard lock(mutex);
    int best = -1;
    for (int i = 0; i < count; ++i) {
        // The first test keeps the unsigned subtraction from wrapping. A request of 4 MiB accepts
        // blocks from 4 to 5 MiB.
        if (sizes[i] < n || sizes[i] - n > n / 4) {
            continue;
        }
        if (best < 0 || sizes[i] < sizes[best]) {
            best = i;
        }
    }
    if (best < 0) {
        return nullptr;
    }
    void* block = blocks[best];
    usable = sizes[best];
    // The size has to come off the total before closeSlot overwrites the slot.
    totalBytes -= sizes[best];
    closeSlot(*this, best);
    return block;
}

bool MemoryTracker::BigBlockCache::put(void* block, uint64_t usable) {
    std::lock_guard lock(mutex);
    if (count == kCacheSlots || totalBytes + usable > kCacheByteLimit) {
        return false;
    }
    blocks[count] = block;
    sizes[count] = usable;
    stamps[count] = ++stampCounter;
    ++count;
    totalBytes += usable;
    return true;
}

void MemoryTracker::BigBlockCache::evict(uint64_t request, uint64_t live, uint64_t peak) {
    std::lock_guard lock(mutex);
    // With a peak of 100 MiB, 60 live and 30 requested, the cache may keep 10. If live and request
    // alone exceed the peak, the cache is emptied.
    while (count > 0 && totalBytes + live + request > peak) {
        int oldest = 0;
        for (int i = 1; i < count; ++i) {
            if (stamps[i] < stamps[oldest]) {
                oldest = i;
            }
        }
        // The block goes straight to the heap, because deallocate already counted its bytes when
        // it was given back.
        zv::heap::free(blocks[oldest]);
        totalBytes -= sizes[oldest];
        closeSlot(*this, oldest);
    }
}

void MemoryTracker::BigBlockCache::clear() {
    std::lock_guard lock(mutex);
    for (int i = 0; i < count; ++i) {
        zv::heap::free(blocks[i]);
        blocks[i] = nullptr;
        sizes[i] = 0;
        stamps[i] = 0;
    }
    count = 0;
    totalBytes = 0;
}

void* MemoryTracker::allocateBig(uint64_t n) noexcept {
    uint64_t usable = 0;
    void* p = big_blocks.take(n, usable);
    if (!p) {
        const uint64_t live = liveBytes();
        big_blocks.evict(n, live, peak_usage.load(std::memory_order_relaxed));
        p = zv::heap::malloc(n);
        if (!p) {
            return nullptr;
        }
        // The usable size, not n, is counted, since deallocate later takes off what msize reports.
        usable = zv::heap::msize(p);
        // A block freed and requested again cook after cook then faults in
        // 2 MiB at a time instead of 4 KiB.
        zv::heap::adviseHugePages(p, usable);
    }
    allocated_bytes.fetch_add(usable, std::memory_order_relaxed);
    const uint64_t live = liveBytes();
    uint64_t peak = peak_usage.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop also ends when another thread has stored a
    // higher value.
    while (live > peak && !peak_usage.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
    return p;
}

void MemoryTracker::deallocateBig(void* p, uint64_t size) noexcept {
    if (!big_blocks.put(p, size)) {
        zv::heap::free(p);
    }
}

void* MemoryTracker::reallocate(void* p, uint64_t n) noexcept {
    if (!p) {
        return allocate(n);
    }
    // The old size must be read now; after a successful realloc p is no longer valid.
    const uint64_t old = zv::heap::msize(p);
    if (n == 0) {
        deallocate(p);
        return nullptr;
    }
    // Resizing works on the heap directly: it neither draws from the big block cache nor raises
    // the peak.
    void* q = zv::heap::realloc(p, n);
    if (!q) {
        return nullptr;
    }
    allocated_bytes.fetch_add(zv::heap::msize(q), std::memory_order_relaxed);
    deallocated_bytes.fetch_add(old, std::memory_order_relaxed);
    return q;
}

void MemoryTracker::registerUnloadCleanup() noexcept {
    std::atexit([] { big_blocks.clear(); });
}

void MemoryTracker::trim() noexcept {
    big_blocks.clear();
    zv::geo::trimPool();
    // With the peak down at the live bytes, the next cache miss finds no headroom and evicts
    // whatever has been cached since.
    peak_usage.exchange(liveBytes(), std::memory_order_relaxed);
    if (allocated_bytes.load(std::memory_order_relaxed) != 0) {
        zv::heap::cleanBuffers();
    }
}

namespace zv {

void* zlibAlloc(void*, unsigned items, unsigned size) noexcept {
    // Widening before the multiplication keeps the product of two 32-bit values from overflowing.
    return MemoryTracker::allocate(static_cast<uint64_t>(items) * size);
}

void zlibFree(void*, void* block) noexcept {
    MemoryTracker::deallocate(block);
}

std::FILE* openFile(const char* path, const char* mode) noexcept {
    if (!path || !mode) {
        return nullptr;
    }
    return std::fopen(path, mode);
}

}  // namespace zv
