/*
 * Exercises the page pool, which carves pages out of 2 MiB runs and frees them through their
 * reference counts. The tests follow a page from allocation through reuse to the return of its
 * run, on one thread and on several, and watch addresses, live bytes and the number of kept runs.
 * The last test looks at the pool through PageAttribute, where pages are shared and copied on
 * write. A page's count has to reach zero before the page is freed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "core/huge_pages.h"
#include "core/memory_live_bytes.h"
#include "core/page_attribute.h"
#include "core/page_pool.h"
#include "page_test_support.h"

namespace {

using zv::geo::allocatePoolPage;
using zv::geo::freePoolPage;
using zv::geo::kPageSize;
using zv::geo::PageAttribute;
using zv::geo::PoolPage;
using zv::geo::poolServes;

// 1024 elements of 3 floats take 1024 * 12 = 12288 bytes, three blocks of 4 KiB, which is a size
// the pool serves.
constexpr uint64_t kFloat3Page = kPageSize * 3 * sizeof(float);

class PagePoolTest : public LiveBytesTest {
protected:
    void SetUp() override {
        LiveBytesTest::SetUp();
        // A skip raised in SetUp() keeps the test body from running, so the tests need no check of
        // their own. The base SetUp() has to run first.
        if (!poolServes(kFloat3Page)) {
            GTEST_SKIP() << "pages come from the heap in this build";
        }
    }

    static void release(const PoolPage& page) {
        // fetch_sub() returns the value from before the subtraction, so 1 means that this was the
        // last reference. The page is freed through its count, not through its address.
        ASSERT_EQ(page.count->fetch_sub(1), 1);
        freePoolPage(page.count);
    }
};

TEST_F(PagePoolTest, ServesWholePagesOfFourKibMultiplesUpTo64Kib) {
    for (const uint64_t bytes : {uint64_t{4096}, uint64_t{12288}, uint64_t{65536}}) {
        EXPECT_TRUE(poolServes(bytes)) << bytes;
    }
    // These fail for different reasons: 0 and 4000 are below one block, 12289 is one byte past
    // three blocks, and 69632 is a whole 17 blocks but above 64 KiB.
    for (const uint64_t bytes : {uint64_t{0}, uint64_t{4000}, uint64_t{12289}, uint64_t{69632}}) {
        EXPECT_FALSE(poolServes(bytes)) << bytes;
    }
}

TEST_F(PagePoolTest, PagesOfOneThreadLieBackToBackAndTrackTheirBytes) {
    const uint64_t live = MemoryTracker::liveBytes();
    std::vector<PoolPage> pages;
    for (int i = 0; i < 40; ++i) {
        pages.push_back(allocatePoolPage(kFloat3Page));
        ASSERT_NE(pages.back().values, nullptr);
        EXPECT_EQ(pages.back().count->load(), 1);
        std::memset(pages.back().values, 0x5a, kFloat3Page);
    }
    EXPECT_EQ(MemoryTracker::liveBytes() - live, 40 * kFloat3Page);
    int adjacent = 0;
    for (std::size_t i = 1; i < pages.size(); ++i) {
        // The comparison adds 1 when a page starts exactly where the previous one ends. 40 pages
        // have 39 such steps, and a 2 MiB run has room for 2097152 / 12288 = 170 whole pages, so
        // at most one step may miss.
        adjacent += static_cast<char*>(pages[i].values) - static_cast<char*>(pages[i - 1].values) ==
                    static_cast<std::ptrdiff_t>(kFloat3Page);
    }
    // A run holds 170 such pages: at most one step crosses into a new run.
    EXPECT_GE(adjacent, 38);
    for (const PoolPage& page : pages) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(page.values) % 4096, 0u);
        release(page);
    }
    EXPECT_EQ(MemoryTracker::liveBytes(), live);
}

TEST_F(PagePoolTest, RunsAreAdvisedToBeOneHugePage) {
    if (!hugePagesAvailable()) {
        GTEST_SKIP() << "no transparent huge pages";
    }
    const PoolPage page = allocatePoolPage(kFloat3Page);
    ASSERT_NE(page.values, nullptr);
    const auto at = reinterpret_cast<std::uintptr_t>(page.values);
    // Clearing the low 21 bits rounds the address down to a multiple of 2 MiB, which is where the
    // run holding this page begins.
    const std::uintptr_t runStart = at & ~((std::uintptr_t{1} << 21) - 1);
    EXPECT_EQ(hugePageEligible(reinterpret_cast<void*>(runStart)), 1);
    EXPECT_EQ(hugePageEligible(page.values), 1);
    release(page);
}

TEST_F(PagePoolTest, FreedPagesAreReusedLowestAddressFirst) {
    std::vector<PoolPage> pages;
    for (int i = 0; i < 6; ++i) {
        pages.push_back(allocatePoolPage(kFloat3Page));
    }
    void* second = pages[1].values;
    void* fourth = pages[3].values;
    // The page with the higher address is released first, yet the lower one must come back first.
    // A pool that handed out the oldest freed page would return the fourth here.
    release(pages[3]);
    release(pages[1]);
    const PoolPage a = allocatePoolPage(kFloat3Page);
    const PoolPage b = allocatePoolPage(kFloat3Page);
    EXPECT_EQ(a.values, second);
    EXPECT_EQ(b.values, fourth);
    // The reused pages take the places of the released ones, so that the final loop releases each
    // live page exactly once.
    pages[1] = a;
    pages[3] = b;
    for (const PoolPage& page : pages) {
        release(page);
    }
}

TEST_F(PagePoolTest, PagesFreedOnOtherThreadsAreAllGivenBack) {
    constexpr int kThreads = 8;
    constexpr int kEach = 500;
    // Odd and even indexes ask for different sizes, so the threads use two page sizes at the same
    // time.
    const auto bytesOf = [](int i) {
        return i % 2 ? kFloat3Page : uint64_t{4096};
    };
    std::vector<PoolPage> pages(kThreads * kEach);
    const auto onThreads = [&](auto&& body) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // The thread number is captured by value because the loop changes it while threads are
            // starting. Threads work on separate index ranges of a vector that is already full
            // size, so they need no lock; the joins keep the referenced body alive long enough.
            threads.emplace_back([&, t] {
                for (int k = 0; k < kEach; ++k) {
                    body(t * kEach + k);
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    };
    onThreads([&](int i) {
        pages[i] = allocatePoolPage(bytesOf(i));
        // A page is filled with the low byte of its index, for example 300 & 0xff = 44. If two
        // pages overlapped, a later fill could show up in the first or last byte checked below.
        std::memset(pages[i].values, i & 0xff, bytesOf(i));
    });
    std::set<void*> distinct;
    for (int i = 0; i < kThreads * kEach; ++i) {
        ASSERT_NE(pages[i].values, nullptr);
        distinct.insert(pages[i].values);
        const auto* bytes = static_cast<const unsigned char*>(pages[i].values);
        ASSERT_EQ(bytes[0], i & 0xff) << "page " << i << " was overwritten";
        ASSERT_EQ(bytes[bytesOf(i) - 1], i & 0xff) << "page " << i << " was overwritten";
    }
    EXPECT_EQ(distinct.size(), pages.size());
    // After the reversal, index 0 holds the page that was at 3999, so the first thread frees pages
    // that the last thread allocated, and likewise for the other threads.
    std::reverse(pages.begin(), pages.end());
    onThreads([&](int i) {
        pages[i].count->fetch_sub(1);
        freePoolPage(pages[i].count);
    });
}

// A run whose pages are all given back is kept and carved again for pages of
// another size, so a cook's freed output is reused without fresh memory;
// trimPool returns the kept runs to the heap.
TEST_F(PagePoolTest, EmptiedRunsAreCarvedAgainForOtherSizesUntilTrimmed) {
    // A run of 2 MiB holds at most 39 pages of 53248 bytes, so 120 pages spread over at least
    // three runs. No other test here allocates pages of 13 or 11 blocks.
    constexpr uint64_t kBytes = 13 * 4096;
    constexpr uint64_t kOtherBytes = 11 * 4096;
    const auto runOf = [](const PoolPage& page) {
        return reinterpret_cast<std::uintptr_t>(page.values) & ~((std::uintptr_t{1} << 21) - 1);
    };
    // Runs kept from earlier work would disturb the counts below, so they are dropped first.
    zv::geo::trimPool();
    // Three runs' worth: the runs after the first hold this test's pages alone.
    std::vector<PoolPage> pages;
    for (int i = 0; i < 120; ++i) {
        pages.push_back(allocatePoolPage(kBytes));
        ASSERT_NE(pages.back().values, nullptr);
    }
    std::set<std::uintptr_t> runs;
    for (const PoolPage& page : pages) {
        runs.insert(runOf(page));
    }
    ASSERT_GE(runs.size(), 3u);
    for (const PoolPage& page : pages) {
        release(page);
    }
    const uint32_t kept = zv::geo::keptPoolRuns();
    // One run may also hold pages from elsewhere and so stay in use, which is why the count may be
    // one short.
    EXPECT_GE(kept, runs.size() - 1);
    EXPECT_LE(kept, runs.size());
    const PoolPage other = allocatePoolPage(kOtherBytes);
    ASSERT_NE(other.values, nullptr);
    EXPECT_EQ(runs.count(runOf(other)), 1u);
    // Carving a kept run for the new size takes it out of the kept ones, so the count falls by
    // one.
    EXPECT_EQ(zv::geo::keptPoolRuns(), kept - 1);
    std::memset(other.values, 0x3c, kOtherBytes);
    // The run under `other` is in use and must outlive this trim. Once its page is released it is
    // counted as kept again, and MemoryTracker::trim() must then drop it too.
    zv::geo::trimPool();
    EXPECT_EQ(zv::geo::keptPoolRuns(), 0u);
    release(other);
    EXPECT_EQ(zv::geo::keptPoolRuns(), 1u);
    MemoryTracker::trim();
    EXPECT_EQ(zv::geo::keptPoolRuns(), 0u);
}

// The stores take whole pages from the pool, keep their values through
// sharing and copy on write, and hold pool pages beside a first page that
// grew on the heap.
TEST_F(PagePoolTest, StoresKeepValuesThroughCopiesAndGrowth) {
    const auto value = [](int64_t i, int c) {
        return static_cast<float>(i * 3 + c);
    };
    const auto fill = [&](PageAttribute<float>& a, int64_t first, int64_t last) {
        a.writePageRange(first, last, [&](int64_t b, int64_t e, float* values) {
            for (int64_t i = b; i < e; ++i) {
                for (int c = 0; c < 3; ++c) {
                    // The callback gets the start of a page with element numbers of the whole
                    // store, so the mask turns a number into a place in the page: 1029 & 1023 = 5.
                    values[(i & zv::geo::kPageMask) * 3 + c] = value(i, c);
                }
            }
        });
    };
    PageAttribute<float> a(3);
    // Starting with 10 elements gives page 0 a short form on the heap. Growing to three pages must
    // carry its values over and leave it there, while pages 1 and 2 come from the pool.
    a.resize(10);
    fill(a, 0, 10);
    a.resize(3 * kPageSize);
    zv::geo::parallelForPages(
        a.size(), [&](int64_t first, int64_t last) { fill(a, std::max<int64_t>(first, 10), last); });
    EXPECT_FALSE(zv::geo::isPoolSlot(a.slot(0)));
    EXPECT_TRUE(zv::geo::isPoolSlot(a.slot(1)));
    EXPECT_TRUE(zv::geo::isPoolSlot(a.slot(2)));

    PageAttribute<float> b(a);
    // This write separates page 1 of the two stores, leaving `a` as sole owner of its page, while
    // page 2 stays shared with a count of 2.
    b.set(kPageSize + 5, 1, -1.0f);
    EXPECT_EQ(pagetest::refsOf(a, 1), 1);
    EXPECT_EQ(pagetest::refsOf(a, 2), 2);
    EXPECT_TRUE(zv::geo::isPoolSlot(b.slot(1)));
    EXPECT_NE(pagetest::memoryOf(a, 1), pagetest::memoryOf(b, 1));
    for (const int64_t i : {int64_t{0}, int64_t{9}, int64_t{10}, kPageSize + 5, 3 * kPageSize - 1}) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(a.get(i, c), value(i, c)) << i;
            EXPECT_EQ(b.get(i, c), i == kPageSize + 5 && c == 1 ? -1.0f : value(i, c)) << i;
        }
    }
}

}  // namespace
