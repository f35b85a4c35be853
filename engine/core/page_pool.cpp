#include "core/page_pool.h"

#include <bit>
#include <cstddef>
#include <mutex>
#include <new>
#include <type_traits>

#include <tbb/task_arena.h>

#include "core/heap.h"
#include "core/memory_tracker.h"

namespace zv::geo {

namespace {

constexpr uint64_t kUnit = 4096;
constexpr uint32_t kMaxUnits = 16;
// A run is one huge page: aligned to its size and advised to be backed by a
// single huge page, so a run faults in once rather than page by page.
constexpr uint64_t kRunBytes = uint64_t{1} << 21;
constexpr uint32_t kMaxBlocks = kRunBytes / kUnit;
constexpr uint32_t kShards = 16;
// At most 1 GiB of empty runs is kept for reuse.
constexpr uint32_t kCachedRuns = 512;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolEnabled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPoolEnabled = false;
#else
constexpr bool kPoolEnabled = true;
#endif
#else
constexpr bool kPoolEnabled = true;
#endif

// A block's reference count and its index, from which its run is found.
struct CountEntry {
    PageCount refs;
    uint32_t block;
};
static_assert(offsetof(CountEntry, refs) == 0 && sizeof(CountEntry) == 8);

// The header of a run; its blocks follow from the next 4 KiB boundary on.
// shard, units, blocks, first and the block indexes are set at creation; the
// links, live, listed and freeBits are guarded by the mutex of the run's
// shard; the counts are the pages' own atomics.
struct Run {
    Run* prev;
    Run* next;
    uint32_t shard;
    uint32_t units;
    uint32_t blocks;
    uint32_t live;
    bool listed;
    uint64_t freeBits[kMaxBlocks / 64];
    unsigned char* first;
    CountEntry entries[kMaxBlocks];

    void* blockAt(uint32_t i) const noexcept { return first + uint64_t{i} * units * kUnit; }
};

// The runs of the threads of one arena slot (threads outside any arena share
// the last shard), per block size: the run they carve from and the runs that
// have free blocks again.
struct Shard {
    std::mutex mutex;
    Run* current[kMaxUnits + 1] = {};
    Run* partial[kMaxUnits + 1] = {};
};

struct alignas(64) PaddedShard {
    Shard shard;
};

constinit PaddedShard g_shards[kShards];

// The pool lives until the process ends: pages may be freed by static objects.
static_assert(std::is_trivially_destructible_v<PaddedShard>);

uint32_t shardOfThisThread() noexcept {
    const int index = tbb::this_task_arena::current_thread_index();
    return index < 0 ? kShards - 1 : static_cast<uint32_t>(index) % kShards;
}

// Runs given back with their last page, kept for the next runs carved (of
// any shard and block size): the pages a cook frees are carved again by the
// next one without the kernel clearing fresh memory for them. trimPool
// gives them back to the heap.
struct RunCache {
    std::mutex mutex;
    void* runs[kCachedRuns] = {};
    uint32_t count = 0;
};

constinit RunCache g_runCache;
static_assert(std::is_trivially_destructible_v<RunCache>);

void* takeCachedRun() noexcept {
    std::lock_guard lock(g_runCache.mutex);
    return g_runCache.count == 0 ? nullptr : g_runCache.runs[--g_runCache.count];
}

Run* newRun(uint32_t shard, uint32_t units) noexcept {
    constexpr uint64_t kHeaderBytes = (sizeof(Run) + kUnit - 1) / kUnit * kUnit;
    const uint64_t blockBytes = units * kUnit;
    void* memory = takeCachedRun();
    if (!memory) {
        memory = heap::alignedMalloc(kRunBytes, kRunBytes);
        if (!memory) {
            return nullptr;
        }
        heap::adviseHugePages(memory, kRunBytes);
    }
    auto* run = ::new (memory) Run{};
    run->shard = shard;
    run->units = units;
    run->blocks = static_cast<uint32_t>((kRunBytes - kHeaderBytes) / blockBytes);
    for (uint32_t i = 0; i < run->blocks; ++i) {
        run->freeBits[i / 64] |= uint64_t{1} << (i % 64);
        run->entries[i].block = i;
    }
    run->first = static_cast<unsigned char*>(memory) + kHeaderBytes;
    return run;
}

void freeRun(Run* run) noexcept {
    run->~Run();
    {
        std::lock_guard lock(g_runCache.mutex);
        if (g_runCache.count < kCachedRuns) {
            g_runCache.runs[g_runCache.count++] = run;
            return;
        }
    }
    heap::alignedFree(run);
}

// The lowest free block of the run, or -1.
int64_t lowestFree(const Run& run) noexcept {
    for (uint32_t w = 0; w * 64 < run.blocks; ++w) {
        if (run.freeBits[w] != 0) {
            return int64_t{w} * 64 + std::countr_zero(run.freeBits[w]);
        }
    }
    return -1;
}

void unlink(Shard& shard, Run* run) noexcept {
    (run->prev ? run->prev->next : shard.partial[run->units]) = run->next;
    if (run->next) {
        run->next->prev = run->prev;
    }
    run->prev = run->next = nullptr;
    run->listed = false;
}

void link(Shard& shard, Run* run) noexcept {
    run->prev = nullptr;
    run->next = shard.partial[run->units];
    if (run->next) {
        run->next->prev = run;
    }
    shard.partial[run->units] = run;
    run->listed = true;
}

Run* entryRun(PageCount* count) noexcept {
    auto* entry = reinterpret_cast<CountEntry*>(count);
    auto* entries = entry - entry->block;
    return reinterpret_cast<Run*>(reinterpret_cast<unsigned char*>(entries) - offsetof(Run, entries));
}

}  // namespace

bool poolServes(uint64_t bytes) noexcept {
    return kPoolEnabled && bytes != 0 && bytes % kUnit == 0 && bytes <= kMaxUnits * kUnit;
}

PoolPage allocatePoolPage(uint64_t bytes) noexcept {
    const auto units = static_cast<uint32_t>(bytes / kUnit);
    const uint32_t shardIndex = shardOfThisThread();
    Shard& shard = g_shards[shardIndex].shard;
    std::lock_guard lock(shard.mutex);
    Run*& current = shard.current[units];
    int64_t block = current ? lowestFree(*current) : -1;
    if (block < 0) {
        Run* next = shard.partial[units];
        if (next) {
            unlink(shard, next);
        } else {
            next = newRun(shardIndex, units);
            if (!next) {
                return {};
            }
        }
        current = next;
        block = lowestFree(*current);
    }
    const auto i = static_cast<uint32_t>(block);
    current->freeBits[i / 64] &= ~(uint64_t{1} << (i % 64));
    ++current->live;
    CountEntry& entry = current->entries[i];
    entry.refs.store(1, std::memory_order_relaxed);
    MemoryTracker::allocated_bytes.fetch_add(bytes, std::memory_order_relaxed);
    return {current->blockAt(i), &entry.refs};
}

void freePoolPage(PageCount* count) noexcept {
    Run* run = entryRun(count);
    const uint32_t i = reinterpret_cast<CountEntry*>(count)->block;
    MemoryTracker::deallocated_bytes.fetch_add(uint64_t{run->units} * kUnit, std::memory_order_relaxed);
    Shard& shard = g_shards[run->shard].shard;
    std::lock_guard lock(shard.mutex);
    run->freeBits[i / 64] |= uint64_t{1} << (i % 64);
    --run->live;
    Run*& current = shard.current[run->units];
    if (run->live == 0) {
        if (run == current) {
            current = nullptr;
        } else if (run->listed) {
            unlink(shard, run);
        }
        freeRun(run);
    } else if (run != current && !run->listed) {
        link(shard, run);
    }
}

uint32_t keptPoolRuns() noexcept {
    std::lock_guard lock(g_runCache.mutex);
    return g_runCache.count;
}

void trimPool() noexcept {
    std::lock_guard lock(g_runCache.mutex);
    for (uint32_t i = 0; i < g_runCache.count; ++i) {
        heap::alignedFree(g_runCache.runs[i]);
        g_runCache.runs[i] = nullptr;
    }
    g_runCache.count = 0;
}

}  // namespace zv::geo
