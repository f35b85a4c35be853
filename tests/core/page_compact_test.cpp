/*
 * Checks that giving back spare capacity after a shrink changes neither the contents nor the
 * identity of paged stores, bit arrays and plain lists. The store and bit tests follow one path: a
 * helper grows a container, writes a sparse pattern, shrinks it, and the test then records
 * contents and data id, compacts, and compares. Expected capacities come from tables of cases.
 * Further tests cover memory shared with a copy, growth after compacting, and a reallocation that
 * throws.
 */
#include <cstdint>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "core/bit_array.h"
#include "core/detail_compact.h"
#include "core/memory_tracker.h"
#include "core/page_attribute.h"
#include "memory_live_bytes.h"

namespace zv::geo {
namespace {

using PageCompact = LiveBytesTest;

// A store that held `grown` elements, each page a data page of distinct
// values, then shrunk to `size`.
PageAttribute<long long> shrunkStore(int64_t grown, int64_t size) {
    PageAttribute<long long> store(1, nullptr);
    store.resize(grown);
    // A step of 7 does not divide the page length of 1024, so a page receives many different
    // values and cannot be held as one constant. The value 3 * i + 1 is also never 0 here, so a
    // written element is distinct from an unwritten one, which reads 0.
    for (int64_t i = 0; i < grown; i += 7) {
        store.set(i, 0, 3 * i + 1);
    }
    // Shrinking leaves the capacity as it was; that surplus is what compactCapacity() is later
    // asked to remove.
    store.resize(size);
    return store;
}

std::vector<long long> valuesOf(const PageAttribute<long long>& store) {
    std::vector<long long> values;
    for (int64_t i = 0; i < store.size(); ++i) {
        values.push_back(store.get(i, 0));
    }
    return values;
}

struct StoreCase {
    int64_t grown;
    int64_t size;
    int64_t capacity;  // after compacting
};

// The expected capacity is the number of pages in use, rounded up and then limited to the old
// capacity. For 2500 elements, 3 pages round up to 4, giving 4096. For 520 pages the rule above
// 512 asks for 1024 pages, but the store has just 600, so it stays at 600 * 1024. A store of less
// than one page keeps its shorter page of 512 unless it is empty.
TEST_F(PageCompact, StoreKeepsThePolicyCapacityOfItsPagesInUse) {
    const StoreCase cases[] = {
        {10240, 2500, 4096},                     // 3 pages keep 4
        {16384, 7000, 8192},                     // 7 pages keep 8
        {10240, 1500, 2048},                     // 2 pages keep 2
        {10240, 100, 1024},                      // 1 page keeps a full page
        {10240, 0, 0},                           // no page keeps no table
        {4096, 4096, 4096},                      // a power of two stays
        {5000, 5000, 5120},                      // never grows past what it has
        {1100 * 1024, 600 * 1024, 1024 * 1024},  // above 512 pages: a multiple of 1024
        {600 * 1024, 520 * 1024, 600 * 1024},
        {512, 300, 512},  // one page never changes its length
        {300, 1, 512},
        {300, 0, 0},
    };
    for (const StoreCase& c : cases) {
        PageAttribute<long long> store = shrunkStore(c.grown, c.size);
        // Contents and id must be read before compacting, since the call works in place and leaves
        // no old store to compare with.
        const std::vector<long long> before = valuesOf(store);
        const int64_t id = store.dataId();
        const int64_t pageElements = store.pageElements();

        store.compactCapacity();

        EXPECT_EQ(store.capacity(), c.capacity) << c.grown << " -> " << c.size;
        EXPECT_EQ(store.table() == nullptr, c.capacity == 0) << c.grown << " -> " << c.size;
        // With a capacity of 0 the table is gone, so the page length is compared just for stores
        // that still have one.
        if (c.capacity != 0) {
            EXPECT_EQ(store.pageElements(), pageElements) << c.grown << " -> " << c.size;
        }
        EXPECT_EQ(store.size(), c.size);
        EXPECT_EQ(valuesOf(store), before) << c.grown << " -> " << c.size;
        // Moving to a smaller table is no change of value, so anything keyed on the data id must
        // remain valid.
        EXPECT_FALSE(store.modified());
        EXPECT_EQ(store.dataId(), id);
    }
}

TEST_F(PageCompact, StoreGivesBackItsPagesPastTheSizeAndStillGrows) {
    PageAttribute<long long> store = shrunkStore(10 * kPageSize, 100);
    const uint64_t live = MemoryTracker::liveBytes();
    store.compactCapacity();
    // Of 10 pages, 100 elements need one, so at least 9 * 1024 * 8 = 73728 bytes must come back.
    // The bound is a minimum because a smaller table may free more.
    EXPECT_GE(live - MemoryTracker::liveBytes(), 9 * kPageSize * sizeof(long long));

    store.resize(3000);
    // Element 98 is a multiple of 7 and was written before the shrink, so it proves that the first
    // page survived both the compaction and the new growth.
    EXPECT_EQ(store.get(98, 0), 3 * 98 + 1);
    EXPECT_EQ(store.get(100, 0), 0);
    EXPECT_EQ(store.get(2999, 0), 0);
    store.set(2999, 0, 5);
    EXPECT_EQ(store.get(2999, 0), 5);
}

TEST_F(PageCompact, StoreFreesTupleBlocksPastTheSize) {
    PageAttribute<float> store(4, nullptr);
    store.resize(4 * kPageSize);
    const float tuple[4] = {1, 2, 3, 4};
    store.setRange(0, 4 * kPageSize, tuple);
    // Writing one component makes page 0 differ from the constant tuple, while the three later
    // pages keep theirs. Compacting must drop those three and leave both the changed 9 and the
    // untouched 4 of page 0 readable.
    store.set(5, 2, 9.0f);
    store.resize(10);
    store.compactCapacity();
    EXPECT_EQ(store.capacity(), kPageSize);
    EXPECT_EQ(store.get(5, 2), 9.0f);
    EXPECT_EQ(store.get(9, 3), 4.0f);
}

TEST_F(PageCompact, StoreCopyKeepsThePagesItShares) {
    PageAttribute<long long> source = shrunkStore(6 * kPageSize, 6 * kPageSize);
    const std::vector<long long> sourceValues = valuesOf(source);
    {
        // The inner scope destroys the copy before the source is checked again. If compacting
        // released a shared page once too often, the source would then be reading freed memory.
        PageAttribute<long long> copy(source);
        copy.resize(1500);
        copy.compactCapacity();
        EXPECT_EQ(copy.capacity(), 2 * kPageSize);
        EXPECT_EQ(valuesOf(copy), std::vector<long long>(sourceValues.begin(), sourceValues.begin() + 1500));
    }
    EXPECT_EQ(valuesOf(source), sourceValues);
}

TEST_F(PageCompact, StoreLeavesASharedTableAlone) {
    PageAttribute<long long> store = shrunkStore(10240, 100);
    // Raising the count by hand makes the table look as if a second store held it. The count must
    // be lowered again before the store is destroyed, or the table would still seem to have
    // another owner.
    store.table()->refCount.fetch_add(1);
    store.compactCapacity();
    EXPECT_EQ(store.capacity(), 10240);
    store.table()->refCount.fetch_sub(1);
}

// An array that held `grown` bits with a mixed page each, then shrunk to `size`.
BitArray shrunkBits(int64_t grown, int64_t size) {
    BitArray bits;
    bits.resize(grown);
    // Setting one bit in five leaves both set and clear bits in a page, so no page is uniform.
    for (int64_t i = 0; i < grown; i += 5) {
        bits.set(i, true);
    }
    bits.resize(size);
    return bits;
}

std::vector<bool> bitsOf(const BitArray& bits) {
    std::vector<bool> values;
    for (int64_t i = 0; i < bits.size(); ++i) {
        values.push_back(bits.test(i));
    }
    return values;
}

TEST_F(PageCompact, BitsKeepTheirCapacityRuleForThePagesInUse) {
    // The case type is shared with the store test, but capacity is counted in 64-bit words here: a
    // page of 1024 bits takes 16. So 5000 bits use 5 pages, round up to 8 and give 128 words.
    const StoreCase cases[] = {
        // capacity in words, 16 to a page
        {20 * 1024, 5000, 8 * 16},  // 5 pages keep 8
        {20 * 1024, 1500, 2 * 16},  // 2 pages keep 2
        {20 * 1024, 100, 16},       // 1 page keeps a full page
        {20 * 1024, 0, 0},
        {40 * 1024, 9000, 16 * 16},   // 9 pages keep 16
        {40 * 1024, 17000, 32 * 16},  // 17 pages keep 32
        {30 * 1024, 17000, 30 * 16},  // never grows past what it has
        {8 * 1024, 5000, 8 * 16},
        {600, 300, 16},  // one page never changes its length
        {300, 0, 0},
    };
    for (const StoreCase& c : cases) {
        BitArray bits = shrunkBits(c.grown, c.size);
        const std::vector<bool> before = bitsOf(bits);
        // The count is taken before compacting and then compared twice: with the cached number,
        // which must survive, and with a count over the full range of the compacted array.
        const int64_t count = bits.count();
        const int64_t id = bits.dataId();

        bits.compactCapacity();

        EXPECT_EQ(bits.capacity(), c.capacity) << c.grown << " -> " << c.size;
        EXPECT_EQ(bits.size(), c.size);
        EXPECT_EQ(bitsOf(bits), before) << c.grown << " -> " << c.size;
        EXPECT_EQ(bits.cachedCount(), count);
        EXPECT_EQ(bits.countRange(0, bits.size()), count);
        EXPECT_EQ(bits.dataId(), id);
    }
}

TEST_F(PageCompact, BitsGiveBackPagesAndStillGrow) {
    BitArray bits = shrunkBits(10 * 1024, 1000);
    const uint64_t live = MemoryTracker::liveBytes();
    bits.compactCapacity();
    // Nine unused pages of 16 words make 9 * 16 * 8 = 1152 bytes.
    EXPECT_GE(live - MemoryTracker::liveBytes(), 9 * 16 * sizeof(uint64_t));

    bits.resize(5000);
    EXPECT_TRUE(bits.test(995));
    // Bit 1000 was set before the shrink and lies in page 0, which is kept. It must read false
    // after growing again, so stale bits past the old size may not reappear.
    EXPECT_FALSE(bits.test(1000));
    EXPECT_EQ(bits.countRange(1000, 5000), 0);
    bits.set(4999, true);
    EXPECT_TRUE(bits.test(4999));
}

TEST_F(PageCompact, BitsOfACopyKeepThePagesTheyShare) {
    const BitArray source = shrunkBits(6 * 1024, 6 * 1024);
    const std::vector<bool> sourceBits = bitsOf(source);
    {
        BitArray copy = source;
        copy.resize(1500);
        copy.compactCapacity();
        EXPECT_EQ(copy.capacity(), 2 * 16);
        EXPECT_EQ(bitsOf(copy), std::vector<bool>(sourceBits.begin(), sourceBits.begin() + 1500));
    }
    EXPECT_EQ(bitsOf(source), sourceBits);
}

struct CompactListCase {
    std::size_t capacity;
    std::size_t size;
    std::size_t compacted;
};

// The list is reallocated when its capacity exceeds 2 * size + 1024. With size 1535 the limit is
// 4094, so 4096 shrinks; with size 1536 the limit is exactly 4096 and the list stays. An empty
// list of 1025 drops to 0, while 1024 is kept.
TEST_F(PageCompact, ListShrinksToItsSizeOnlyPastTwiceItsSizePlus1024) {
    const CompactListCase cases[] = {
        {4096, 1535, 1535}, {4096, 1536, 4096}, {1025, 0, 0}, {1024, 0, 1024}, {100000, 10, 10},
    };
    for (const CompactListCase& c : cases) {
        TrackedVector<int64_t> list;
        list.reserve(c.capacity);
        for (std::size_t i = 0; i < c.size; ++i) {
            list.push_back(static_cast<int64_t>(i * i));
        }
        // The cases sit right at the limit, so they mean nothing unless reserve() gave exactly the
        // capacity asked for.
        ASSERT_EQ(list.capacity(), c.capacity);

        compactListCapacity(list);

        EXPECT_EQ(list.capacity(), c.compacted) << c.capacity << " / " << c.size;
        ASSERT_EQ(list.size(), c.size);
        for (std::size_t i = 0; i < c.size; ++i) {
            EXPECT_EQ(list[i], static_cast<int64_t>(i * i));
        }
    }
}

// An entry whose copy fails as an exhausted allocator does.
struct FailingCopy {
    // Static because the vector makes the copies itself, so a test has no single entry on which to
    // set the flag.
    static inline bool fail = false;
    int64_t value;

    explicit FailingCopy(int64_t value) : value(value) {}
    // Declaring a copy constructor suppresses the implicit move constructor, so moving entries to
    // a new buffer has to come through here and can throw.
    FailingCopy(const FailingCopy& other) : value(other.value) {
        if (fail) {
            throw std::bad_alloc();
        }
    }
};

TEST_F(PageCompact, ListThatCannotBeReallocatedStaysAsItWas) {
    TrackedVector<FailingCopy> list;
    list.reserve(4096);
    for (int64_t i = 0; i < 10; ++i) {
        list.emplace_back(i * 3);
    }
    const FailingCopy* data = list.data();

    // The flag is up just for the one call and lowered before the checks, so later copies work
    // again. The bad_alloc must not leave compactListCapacity(), and the unchanged data pointer
    // shows that the old buffer is still in use.
    FailingCopy::fail = true;
    compactListCapacity(list);
    FailingCopy::fail = false;

    EXPECT_EQ(list.capacity(), 4096u);
    EXPECT_EQ(list.data(), data);
    ASSERT_EQ(list.size(), 10u);
    for (int64_t i = 0; i < 10; ++i) {
        EXPECT_EQ(list[static_cast<std::size_t>(i)].value, i * 3);
    }
}

}  // namespace
}  // namespace zv::geo
