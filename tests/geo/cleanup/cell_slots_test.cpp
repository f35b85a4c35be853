/*
 * Compares the two bulk steps that build a CellTable with plain serial versions of the same work.
 * sortCellPairs is held against std::sort, and fillCellSlots against insertSerially, which fixes
 * the exact slot of each cell, the shifts and the occupied bits. Filling needs the pairs already
 * sorted, because a cell is stored as a begin and end range of equal keys; tableOf therefore sorts
 * before it returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "geo/cleanup/cell_slots.h"

namespace zv::geo::cleanup {
namespace {

// Pairs of the given keys, each repeated `repeat` times, sorted as the
// search sorts them.
CellTable tableOf(std::vector<uint64_t> keys, int32_t repeat) {
    CellTable cells;
    int32_t point = 0;
    for (const uint64_t key : keys) {
        for (int32_t r = 0; r < repeat; ++r) {
            cells.pairs.push_back({key, point++});
        }
    }
    std::sort(cells.pairs.begin(), cells.pairs.end());
    return cells;
}

// Inserts the cells one at a time in key order with linear probing.
void insertSerially(CellTable& cells) {
    const size_t pairs = cells.pairs.size();
    size_t cellCount = 0;
    for (size_t i = 0; i < pairs; ++i) {
        cellCount += i == 0 || cells.pairs[i].first != cells.pairs[i - 1].first ? 1 : 0;
    }
    int32_t bits = 1;
    // The slot count is the smallest power of two, at least 2, that holds twice the cells: 5 cells
    // ask for 10 and get 16, with slotShift 60. At least half the slots stay empty, which is what
    // ends the probing below.
    while ((size_t{1} << bits) < 2 * cellCount) {
        ++bits;
    }
    cells.slotShift = 64 - bits;
    cells.slots.assign(size_t{1} << bits, CellSlot{});
    // The filter gets 16 bits per pair, rounded up to a power of two and stored in words of 64:
    // 300 pairs ask for 4800 bits and get 8192, so 128 words and occupiedShift 57. Starting at 7
    // gives at least two words and a shift of at most 63.
    int32_t filterBits = 7;
    while (filterBits < 40 && (uint64_t{1} << filterBits) < 16 * static_cast<uint64_t>(pairs)) {
        ++filterBits;
    }
    cells.occupiedShift = 64 - (filterBits - 6);
    cells.occupied.assign(size_t{1} << (filterBits - 6), 0);
    const size_t mask = cells.slots.size() - 1;
    for (size_t i = 0; i < pairs;) {
        const uint64_t key = cells.pairs[i].first;
        size_t end = i + 1;
        while (end < pairs && cells.pairs[end].first == key) {
            ++end;
        }
        auto slot = static_cast<size_t>(hashOf(key, cells.slotShift));
        // end is exclusive, so it is at least 1 for a placed cell, and 0 marks a free slot. The
        // mask wraps the probe from the last slot to the first.
        while (cells.slots[slot].end != 0) {
            slot = (slot + 1) & mask;
        }
        cells.slots[slot] = {key, static_cast<int32_t>(i), static_cast<int32_t>(end)};
        cells.occupied[static_cast<size_t>(hashOf(blockOfKey(key), cells.occupiedShift))] |=
            uint64_t{1} << (key & kCellBits);
        i = end;
    }
}

std::vector<uint64_t> randomKeys(size_t n, uint64_t low, uint64_t high, uint32_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<uint64_t> u(low, high);
    std::vector<uint64_t> keys(n);
    for (uint64_t& k : keys) {
        k = u(rng);
    }
    std::sort(keys.begin(), keys.end());
    // Duplicates go, so the result can hold fewer than n keys; the fill test counts taken slots
    // against the number of keys, which needs them distinct.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

TEST(CellSlots, BucketSortOrdersAsAFullSort) {
    struct Case {
        const char* name;
        size_t pairs;
        uint64_t keyRange;  // keys below it, from the top bits down
        bool topBitsOnly;
    };
    const Case cases[] = {
        {"none", 0, 1, false},
        {"one bucket", 300, ~uint64_t{0}, false},
        {"many chunks", 200000, ~uint64_t{0}, false},
        {"every key in one bucket", 50000, uint64_t{1} << 20, false},
        {"few keys of many points", 70000, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937_64 rng(11);
        std::uniform_int_distribution<uint64_t> u(0, c.keyRange - 1);
        CellTable cells;
        for (size_t i = 0; i < c.pairs; ++i) {
            // Shifting by 60 leaves 16 possible keys that differ only in their top four bits. The
            // point number is unique, so no two pairs are equal and there is only one sorted
            // order.
            const uint64_t key = c.topBitsOnly ? u(rng) << 60 : u(rng);
            cells.pairs.push_back({key, static_cast<int32_t>(i)});
        }
        std::vector<std::pair<uint64_t, int32_t>> expected(cells.pairs.begin(), cells.pairs.end());
        std::sort(expected.begin(), expected.end());
        sortCellPairs(cells);
        EXPECT_TRUE(std::equal(cells.pairs.begin(), cells.pairs.end(), expected.begin(), expected.end()));
    }
}

TEST(CellSlots, ParallelFillPlacesEveryCellAsSerialInsertion) {
    constexpr uint64_t kTop = ~uint64_t{0};
    struct Case {
        const char* name;
        std::vector<uint64_t> keys;
        int32_t repeat;
    };
    // The keys from kTop - (kTop >> 6) up have their top six bits set, and those from kTop - (kTop
    // >> 12) their top twelve, which crowds them at the end of the key range.
    const Case cases[] = {
        {"none", {}, 1},
        {"one cell", {42}, 3},
        {"spread over many chunks", randomKeys(100000, 0, kTop, 1), 1},
        {"one run through several chunks", randomKeys(12000, 0, uint64_t{1} << 40, 2), 3},
        {"runs past the last slot", randomKeys(5000, kTop - (kTop >> 6), kTop, 3), 4},
        {"every slot's run wrapping", randomKeys(3000, kTop - (kTop >> 12), kTop, 4), 1},
        {"cells longer than a chunk", randomKeys(5, 0, kTop, 5), 20000},
        {"small cells of many points", randomKeys(20000, 0, kTop, 6), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CellTable parallel = tableOf(c.keys, c.repeat);
        CellTable serial = tableOf(c.keys, c.repeat);
        fillCellSlots(parallel);
        insertSerially(serial);
        EXPECT_EQ(parallel.slotShift, serial.slotShift);
        EXPECT_EQ(parallel.occupiedShift, serial.occupiedShift);
        ASSERT_EQ(parallel.slots.size(), serial.slots.size());
        size_t differing = 0;
        size_t taken = 0;
        for (size_t i = 0; i < serial.slots.size(); ++i) {
            const CellSlot& a = parallel.slots[i];
            const CellSlot& b = serial.slots[i];
            differing += a.key != b.key || a.begin != b.begin || a.end != b.end ? 1 : 0;
            taken += b.end != 0 ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u);
        EXPECT_EQ(taken, c.keys.size());
        EXPECT_TRUE(std::equal(parallel.occupied.begin(), parallel.occupied.end(), serial.occupied.begin(),
                               serial.occupied.end()));
    }
}

}  // namespace
}  // namespace zv::geo::cleanup
