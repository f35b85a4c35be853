/*
 * Checks the allocation tracker: its byte counters, the cache that keeps freed big blocks for
 * reuse, and the allocator, smart pointer, container and zlib hooks on top of it. The slot rules
 * run on private caches filled with tiny blocks under invented sizes. The other tracker tests use
 * the process-wide state, so their fixture empties the cache before and after and compares the
 * live bytes. Allocation first looks for a cached block, then evicts old ones to stay under the
 * peak, and only then asks the heap. A last test covers opening files.
 */
#include "core/memory_tracker.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "huge_pages.h"
#include "memory_live_bytes.h"

namespace {

// Requests from this size on go through the cache and update the peak; smaller ones do neither.
constexpr uint64_t kMiB = 1048576;
// 2^62 bytes, far more than the heap can supply, used to force a failure.
constexpr uint64_t kHuge = 1ull << 62;

// A cache of its own that frees its blocks when it goes.
struct Cache : MemoryTracker::BigBlockCache {
    // Whatever a test leaves in the cache is freed here. A block that was taken out or refused
    // belongs to the test, which must free it itself.
    ~Cache() { clear(); }
};

// A cache of its own, filled with small real blocks under chosen sizes, so
// that the slot rules can be checked without touching the process cache.
class LocalCache : public ::testing::Test {
protected:
    // Only 16 bytes are real, whatever size is recorded for the block, so nothing may write to it
    // by that size.
    void* fakeBlock() { return zv::heap::malloc(16); }
    // The assertion leaves just this helper when it fails; the calling test runs on.
    void putSized(uint64_t size) { ASSERT_TRUE(cache.put(fakeBlock(), size)); }
    Cache cache;
};

TEST_F(LocalCache, TakeChoosesSmallestFittingBlockWithinAQuarter) {
    struct Case {
        const char* name;
        std::vector<uint64_t> sizes;
        uint64_t request;
        int takenSlot;  // -1: nothing fits
    };
    // A block fits if it is at most a quarter larger than the request: 1048576 + 262144 = 1310720.
    // The request of 2306867 bytes is about 2.2 MiB and allows about 2.75 MiB, so 3 MiB is out and
    // the first of the two equal 2.5 MiB blocks wins.
    const Case cases[] = {
        {"waste exactly a quarter fits", {1310720}, kMiB, 0},
        {"one byte past a quarter", {1310721}, kMiB, -1},
        {"too small", {kMiB - 1}, kMiB, -1},
        {"exact size", {2 * kMiB}, 2 * kMiB, 0},
        {"smallest of several", {3 * kMiB, 5 * kMiB / 2, 5 * kMiB / 2}, 2306867, 1},
        {"later smaller slot wins", {5 * kMiB / 2, 9 * kMiB / 4}, 2 * kMiB, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cache local;
        std::vector<void*> blocks;
        for (uint64_t size : c.sizes) {
            blocks.push_back(fakeBlock());
            ASSERT_TRUE(local.put(blocks.back(), size));
        }
        uint64_t usable = 0;
        // take() reports the recorded size through usable, which may exceed the request.
        void* got = local.take(c.request, usable);
        if (c.takenSlot < 0) {
            EXPECT_EQ(got, nullptr);
            // A miss must leave the cache as it was.
            EXPECT_EQ(local.count, static_cast<int>(c.sizes.size()));
        } else {
            EXPECT_EQ(got, blocks[c.takenSlot]);
            EXPECT_EQ(usable, c.sizes[c.takenSlot]);
            EXPECT_EQ(local.count, static_cast<int>(c.sizes.size()) - 1);
            zv::heap::free(got);
        }
    }
}

TEST_F(LocalCache, TakeMovesLastSlotIntoTheGap) {
    putSized(3 * kMiB);
    putSized(5 * kMiB / 2);
    putSized(5 * kMiB / 2);
    // Noted before the take, because slot 2 is given up when its content moves to slot 1.
    void* last = cache.blocks[2];
    const uint64_t lastStamp = cache.stamps[2];
    uint64_t usable = 0;
    void* got = cache.take(2306867, usable);  // 2.2 MiB
    ASSERT_NE(got, nullptr);
    zv::heap::free(got);
    EXPECT_EQ(cache.count, 2);
    EXPECT_EQ(cache.blocks[1], last);
    // The stamp has to move with its block, since eviction goes by age and the slot order no
    // longer shows it.
    EXPECT_EQ(cache.stamps[1], lastStamp);
    // 3 + 2.5 = 5.5 MiB remain.
    EXPECT_EQ(cache.totalBytes, 3 * kMiB + 5 * kMiB / 2);
}

TEST_F(LocalCache, PutRespectsSlotAndByteLimits) {
    for (int i = 0; i < MemoryTracker::kCacheSlots; ++i) {
        putSized(kMiB);
    }
    void* extra = fakeBlock();
    // The slots are full, so the block is refused; a refused block stays with the caller, hence
    // the free below.
    EXPECT_FALSE(cache.put(extra, kMiB));
    zv::heap::free(extra);
    EXPECT_EQ(cache.count, MemoryTracker::kCacheSlots);

    Cache bytes;
    ASSERT_TRUE(bytes.put(fakeBlock(), MemoryTracker::kCacheByteLimit - kMiB));
    void* over = fakeBlock();
    // The cache is 1 MiB short of its limit, so this is one byte too many, while exactly 1 MiB
    // still goes in below.
    EXPECT_FALSE(bytes.put(over, kMiB + 1));
    zv::heap::free(over);
    EXPECT_TRUE(bytes.put(fakeBlock(), kMiB));
    EXPECT_EQ(bytes.totalBytes, MemoryTracker::kCacheByteLimit);
}

TEST_F(LocalCache, StampsIncreaseAndSurviveClear) {
    putSized(kMiB);
    putSized(kMiB);
    EXPECT_EQ(cache.stamps[0], 1u);
    EXPECT_EQ(cache.stamps[1], 2u);
    cache.clear();
    EXPECT_EQ(cache.count, 0);
    EXPECT_EQ(cache.totalBytes, 0u);
    putSized(kMiB);
    // The counter runs on after clear(), so a new block is never taken for an older one.
    EXPECT_EQ(cache.stamps[0], 3u);
}

TEST_F(LocalCache, EvictFreesOldestUntilRequestFitsUnderPeak) {
    putSized(4 * kMiB);  // stamp 1
    putSized(2 * kMiB);  // stamp 2
    putSized(3 * kMiB);  // stamp 3
    // 9 MiB cached + 1 MiB live + 1 MiB request must fit under 6 MiB: the two
    // oldest blocks go.
    cache.evict(kMiB, kMiB, 6 * kMiB);
    // The sum starts at 9 + 1 + 1 = 11 MiB. Freeing the 4 MiB block leaves 7, still over 6;
    // freeing the 2 MiB block leaves 5. Age decides, not size.
    ASSERT_EQ(cache.count, 1);
    EXPECT_EQ(cache.sizes[0], 3 * kMiB);
    EXPECT_EQ(cache.totalBytes, 3 * kMiB);

    // 3 + 1 + 1 = 5 MiB equals the peak, and equal still fits.
    cache.evict(kMiB, kMiB, 5 * kMiB);  // already fits
    EXPECT_EQ(cache.count, 1);
    cache.evict(kMiB, 0, 0);  // a peak of 0 empties the cache
    EXPECT_EQ(cache.count, 0);
    EXPECT_EQ(cache.totalBytes, 0u);
}

// Tests on the process-wide tracker start and end with an empty cache.
class Tracker : public LiveBytesTest {
protected:
    void SetUp() override {
        // Besides emptying the cache, trim() lowers the peak to the live bytes, so neither carries
        // over from an earlier test.
        MemoryTracker::trim();
        LiveBytesTest::SetUp();
    }
    void TearDown() override {
        MemoryTracker::trim();
        LiveBytesTest::TearDown();
    }
    // Gives direct access to the shared cache. The tests read it while no other thread is using
    // the tracker; the concurrent test joins its threads first.
    static MemoryTracker::BigBlockCache& cache() { return MemoryTracker::big_blocks; }
};

TEST_F(Tracker, CountersFollowUsableSizes) {
    const uint64_t allocated = MemoryTracker::allocated_bytes.load();
    const uint64_t deallocated = MemoryTracker::deallocated_bytes.load();
    void* p = MemoryTracker::allocate(17);
    ASSERT_NE(p, nullptr);
    const uint64_t usable = zv::heap::msize(p);
    EXPECT_GE(usable, 17u);
    // The heap may round 17 bytes up, and the counters follow the rounded size on both sides, so
    // they balance after the free.
    EXPECT_EQ(MemoryTracker::allocated_bytes.load(), allocated + usable);
    MemoryTracker::deallocate(p);
    EXPECT_EQ(MemoryTracker::deallocated_bytes.load(), deallocated + usable);
}

TEST_F(Tracker, OnlyBigRequestsUseTheCacheAndThePeak) {
    struct Case {
        uint64_t request;
        bool big;
    };
    for (const Case c : {Case{kMiB - 1, false}, Case{kMiB, true}}) {
        SCOPED_TRACE(c.request);
        // The first pass leaves a cached block behind, which would break the count of 1 below.
        MemoryTracker::trim();
        // A cached block that would fit either request.
        MemoryTracker::deallocate(MemoryTracker::allocate(kMiB));
        ASSERT_EQ(cache().count, 1);
        // A zero peak makes it visible whether the request touches it.
        MemoryTracker::peak_usage.store(0);

        void* p = MemoryTracker::allocate(c.request);
        ASSERT_NE(p, nullptr);
        // The small request must ignore the cached block even though it is large enough.
        EXPECT_EQ(cache().count, c.big ? 0 : 1);
        EXPECT_EQ(MemoryTracker::peak_usage.load(), c.big ? MemoryTracker::liveBytes() : 0u);
        MemoryTracker::deallocate(p);
    }
}

TEST_F(Tracker, CachedBlockIsHandedOutWithItsWholeSize) {
    void* first = MemoryTracker::allocate(5 * kMiB / 4);
    ASSERT_NE(first, nullptr);
    MemoryTracker::deallocate(first);
    ASSERT_EQ(cache().count, 1);
    EXPECT_EQ(cache().totalBytes, 5 * kMiB / 4);

    const uint64_t allocated = MemoryTracker::allocated_bytes.load();
    void* again = MemoryTracker::allocate(kMiB);
    EXPECT_EQ(again, first);
    EXPECT_EQ(cache().count, 0);
    // The whole 1.25 MiB counts as allocated, not the 1 MiB asked for, because the whole block is
    // counted again when it is freed.
    EXPECT_EQ(MemoryTracker::allocated_bytes.load(), allocated + 5 * kMiB / 4);
    MemoryTracker::deallocate(again);
}

TEST_F(Tracker, SmallAllocationsLeaveThePeakAlone) {
    const uint64_t peak = MemoryTracker::peak_usage.load();
    std::vector<void*> blocks;
    for (int i = 0; i < 1000; ++i) {
        blocks.push_back(MemoryTracker::allocate(1000));
    }
    EXPECT_EQ(MemoryTracker::peak_usage.load(), peak);
    // The peak equals the live bytes after the trim in SetUp(), so the small blocks push the live
    // bytes above it. The next big allocation catches up and includes them.
    EXPECT_GT(MemoryTracker::liveBytes(), peak);

    void* big = MemoryTracker::allocate(2 * kMiB);
    EXPECT_EQ(MemoryTracker::peak_usage.load(), MemoryTracker::liveBytes());
    MemoryTracker::deallocate(big);
    for (void* p : blocks) {
        MemoryTracker::deallocate(p);
    }
}

TEST_F(Tracker, FreshBigAllocationEvictsWhatDoesNotFitUnderThePeak) {
    void* a = MemoryTracker::allocate(2 * kMiB);
    void* b = MemoryTracker::allocate(3 * kMiB);
    MemoryTracker::deallocate(a);
    MemoryTracker::deallocate(b);
    // Both blocks were live together, which set the peak. They must both be cached now for the
    // eviction to have a choice.
    ASSERT_EQ(cache().count, 2);
    // 5 MiB cached plus 4 MiB asked exceed the peak (5 MiB above the rest):
    // both blocks go before the allocator is asked.
    void* c = MemoryTracker::allocate(4 * kMiB);
    // Dropping the older block alone would leave 3 + 4 = 7 MiB, still above 5.
    EXPECT_EQ(cache().count, 0);
    MemoryTracker::deallocate(c);

    // The 4 MiB block just freed is in the cache and would upset the counts of the second case.
    MemoryTracker::trim();
    void* older = MemoryTracker::allocate(2 * kMiB);
    void* newer = MemoryTracker::allocate(2 * kMiB);
    void* kept = MemoryTracker::allocate(4 * kMiB);
    MemoryTracker::deallocate(older);
    MemoryTracker::deallocate(newer);
    ASSERT_EQ(cache().count, 2);
    // Peak 8 MiB, 4 live, 4 cached, 1.5 asked (no block fits): dropping the
    // older block is enough.
    void* d = MemoryTracker::allocate(kMiB * 3 / 2);
    // 4 + 4 + 1.5 = 9.5 MiB exceeds 8, and without the older block 7.5 fits. The 2 MiB blocks
    // cannot serve the request, since a quarter above 1.5 MiB is 1.875.
    ASSERT_EQ(cache().count, 1);
    EXPECT_EQ(cache().blocks[0], newer);
    MemoryTracker::deallocate(d);
    MemoryTracker::deallocate(kept);
}

TEST_F(Tracker, TrimEmptiesCacheAndResetsPeak) {
    void* a = MemoryTracker::allocate(2 * kMiB);
    MemoryTracker::deallocate(a);
    ASSERT_EQ(cache().count, 1);
    const uint64_t stamp = cache().stamps[0];
    // The block is no longer live but the peak remembers it, so the trim has something to lower.
    EXPECT_GT(MemoryTracker::peak_usage.load(), MemoryTracker::liveBytes());

    MemoryTracker::trim();
    EXPECT_EQ(cache().count, 0);
    EXPECT_EQ(cache().totalBytes, 0u);
    EXPECT_EQ(MemoryTracker::peak_usage.load(), MemoryTracker::liveBytes());

    MemoryTracker::deallocate(MemoryTracker::allocate(2 * kMiB));
    ASSERT_EQ(cache().count, 1);
    // Trimming does not restart the stamps, so the next block gets the following number.
    EXPECT_EQ(cache().stamps[0], stamp + 1);
}

TEST_F(Tracker, FreshBigBlocksAreAdvisedToUseHugePages) {
    if (!hugePagesAvailable()) {
        GTEST_SKIP() << "no transparent huge pages";
    }
    constexpr uintptr_t kHugePage = uintptr_t{1} << 21;
    void* block = MemoryTracker::allocate(16 * kMiB);
    ASSERT_NE(block, nullptr);
    // Rounds the address up to the next 2 MiB boundary. The block spans 16 MiB, so a complete huge
    // page follows that address inside it.
    const uintptr_t inner = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
    EXPECT_EQ(hugePageEligible(reinterpret_cast<void*>(inner)), 1);
    MemoryTracker::deallocate(block);
}

TEST_F(Tracker, ReallocateCases) {
    // A null pointer makes reallocate() act as an allocation.
    void* p = MemoryTracker::reallocate(nullptr, 100);
    ASSERT_NE(p, nullptr);
    static_cast<char*>(p)[99] = 7;

    const uint64_t allocated = MemoryTracker::allocated_bytes.load();
    const uint64_t deallocated = MemoryTracker::deallocated_bytes.load();
    // Read now, because p may no longer be used after the reallocation.
    const uint64_t oldUsable = zv::heap::msize(p);
    void* q = MemoryTracker::reallocate(p, 5000);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(static_cast<char*>(q)[99], 7);
    // A reallocation counts as a full new allocation plus a full free of the old size, not as the
    // difference.
    EXPECT_EQ(MemoryTracker::allocated_bytes.load(), allocated + zv::heap::msize(q));
    EXPECT_EQ(MemoryTracker::deallocated_bytes.load(), deallocated + oldUsable);

    // Size 0 frees the block and returns null. For a big block that means it lands in the cache,
    // as the last check shows.
    EXPECT_EQ(MemoryTracker::reallocate(q, 0), nullptr);

    void* big = MemoryTracker::allocate(2 * kMiB);
    EXPECT_EQ(MemoryTracker::reallocate(big, 0), nullptr);
    EXPECT_EQ(cache().count, 1);
}

TEST_F(Tracker, FailuresChangeNoCounter) {
    void* p = MemoryTracker::allocate(64);
    ASSERT_NE(p, nullptr);
    const uint64_t allocated = MemoryTracker::allocated_bytes.load();
    const uint64_t deallocated = MemoryTracker::deallocated_bytes.load();

    EXPECT_EQ(MemoryTracker::allocate(kHuge), nullptr);
    // The failed call leaves p valid and still owned by the test, which frees it at the end.
    EXPECT_EQ(MemoryTracker::reallocate(p, kHuge), nullptr);
    TrackingAllocator<double> alloc;
    EXPECT_THROW((void)alloc.allocate(kHuge / sizeof(double)), std::bad_alloc);
    // SIZE_MAX elements of 8 bytes would wrap around in 64 bits; the allocator has to throw
    // instead of asking for the wrapped size.
    EXPECT_THROW((void)alloc.allocate(SIZE_MAX), std::bad_alloc);

    EXPECT_EQ(MemoryTracker::allocated_bytes.load(), allocated);
    EXPECT_EQ(MemoryTracker::deallocated_bytes.load(), deallocated);
    // Freeing null is allowed and counts nothing.
    MemoryTracker::deallocate(nullptr);
    EXPECT_EQ(MemoryTracker::deallocated_bytes.load(), deallocated);
    MemoryTracker::deallocate(p);
}

TEST_F(Tracker, ConcurrentUseBalances) {
    const uint64_t live = MemoryTracker::liveBytes();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop changes it while the threads run.
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                void* small = MemoryTracker::allocate(64 + i);
                // Adds 0 to 6 times 4096 bytes, at most 24576. That is well within a quarter of 1
                // MiB, so the threads can be handed each other's cached blocks.
                void* big = MemoryTracker::allocate(kMiB + static_cast<uint64_t>((t * 200 + i) % 7) * 4096);
                MemoryTracker::deallocate(big);
                MemoryTracker::deallocate(small);
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(MemoryTracker::liveBytes(), live);
    EXPECT_LE(cache().count, MemoryTracker::kCacheSlots);
    uint64_t total = 0;
    // The recorded sizes must still add up to the running total after the concurrent puts and
    // takes.
    for (int i = 0; i < cache().count; ++i) {
        total += cache().sizes[i];
    }
    EXPECT_EQ(total, cache().totalBytes);
}

TEST_F(Tracker, ZlibHooksMultiplyIn64Bits) {
    // Multiplied in 32 bits the product would wrap to 605032704 and the block would be far too
    // small.
    void* p = zv::zlibAlloc(nullptr, 70000, 70000);  // 4.9e9 bytes, past 32 bits
    ASSERT_NE(p, nullptr);
    EXPECT_GE(zv::heap::msize(p), 70000ull * 70000ull);
    zv::zlibFree(nullptr, p);
    EXPECT_EQ(cache().count, 0);  // above the cache's byte limit
    zv::zlibFree(nullptr, nullptr);
}

// Counts its living objects in the caller's variable. The throw comes before the increment, so a
// failed construction leaves the count alone, and no destructor runs for it.
struct Counted {
    explicit Counted(int& live, bool fail = false) : live(live) {
        if (fail) {
            throw std::runtime_error("constructor failed");
        }
        ++live;
    }
    ~Counted() { --live; }
    int& live;
    char payload[40] = {};
};

struct Base {
    virtual ~Base() = default;
    int base = 1;
};

// Being the second base of Derived, it does not sit at the start of the object.
struct Mixin {
    virtual ~Mixin() = default;
    long long mix = 2;
};

struct Derived : Base, Mixin {
    explicit Derived(int& live) : live(live) { ++live; }
    ~Derived() override { --live; }
    int& live;
    char payload[100] = {};
};

TEST_F(Tracker, MakeTrackedConstructsAndFrees) {
    int live = 0;
    {
        TrackedPtr<Counted> p = makeTracked<Counted>(live);
        EXPECT_EQ(live, 1);
        EXPECT_GT(MemoryTracker::liveBytes(), 0u);
    }
    EXPECT_EQ(live, 0);

    // The memory obtained before the constructor threw must be given back; the live byte check in
    // TearDown() would report it otherwise.
    EXPECT_THROW(makeTracked<Counted>(live, true), std::runtime_error);
    EXPECT_EQ(live, 0);

    // The deleter must accept null.
    TrackingDeleter<Counted>()(nullptr);
}

TEST_F(Tracker, DeleterThroughSecondBaseFreesTheWholeObject) {
    int live = 0;
    {
        TrackedPtr<Mixin> p = makeTracked<Derived>(live);
        EXPECT_EQ(live, 1);
        // dynamic_cast to void* yields the start of the complete object, which differs from the
        // Mixin pointer. The heap needs that start address to free the block.
        EXPECT_NE(static_cast<void*>(p.get()), dynamic_cast<void*>(p.get()));
    }
    EXPECT_EQ(live, 0);
}

TEST_F(Tracker, ContainersAndStringsAreTracked) {
    const uint64_t live = MemoryTracker::liveBytes();
    {
        TrackedVector<int> v(1000, 3);
        TrackedString s(500, 'x');
        // At least 4000 + 500 bytes with a 4-byte int; usable sizes may be larger. The scope then
        // ends, and the fixture checks that the bytes came back.
        EXPECT_GE(MemoryTracker::liveBytes(), live + 1000 * sizeof(int) + 500);
    }
}

TEST(OpenFile, NullArgumentsGiveNull) {
    EXPECT_EQ(zv::openFile(nullptr, "rb"), nullptr);
    EXPECT_EQ(zv::openFile("x", nullptr), nullptr);

    const std::filesystem::path path = std::filesystem::temp_directory_path() / "zv_open_file_test.txt";
    std::FILE* f = zv::openFile(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fputs("ok", f), 1);
    std::fclose(f);
    std::FILE* r = zv::openFile(path.c_str(), "rb");
    ASSERT_NE(r, nullptr);
    // Zero-filled with one byte more than is read, so the text ends in a terminator.
    char text[3] = {};
    EXPECT_EQ(std::fread(text, 1, 2, r), 2u);
    EXPECT_STREQ(text, "ok");
    std::fclose(r);
    std::filesystem::remove(path);
    // The file was just removed, so opening it for reading has to return null.
    EXPECT_EQ(zv::openFile(path.c_str(), "rb"), nullptr);
}

}  // namespace
