/*
 * Checks a three-way split of keys and the two pieces beside it: a mapping that turns
 * floating-point numbers into ordered keys, and a loop over fixed-size blocks. Each is held
 * against a plain reference: a comparison function, a visit count per item and a stable sort by
 * band. The split runs on one thread and on the default number, with and without a tally, and has
 * to give the same keys each time.
 */
#include "geo/median/band_split.h"

#include <gtest/gtest.h>

#include <tbb/global_control.h>
#include <tbb/info.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace zv::geo::median {
namespace {

// The selection's order on one coordinate: NaN after every number, -0 as +0.
template <class T>
bool before(T a, T b) {
    // If exactly one is NaN, a comes first when b is the NaN. Two NaNs fall through to false in
    // both directions and so tie.
    if (std::isnan(a) != std::isnan(b)) {
        return std::isnan(b);
    }
    return !std::isnan(a) && a < b;
}

template <class T>
void expectOrderMatches() {
    using Limits = std::numeric_limits<T>;
    // The negative NaN has its sign bit set, so an order taken from the raw sign would put it
    // before -infinity. It has to tie with the positive one at the end.
    const T values[] = {-Limits::infinity(),
                        Limits::lowest(),
                        T(-1.5),
                        -Limits::denorm_min(),
                        T(-0.0),
                        T(0.0),
                        Limits::denorm_min(),
                        Limits::min(),
                        T(1),
                        std::nextafter(T(1), T(2)),
                        Limits::max(),
                        Limits::infinity(),
                        Limits::quiet_NaN(),
                        -Limits::quiet_NaN()};
    for (T a : values) {
        for (T b : values) {
            EXPECT_EQ(orderBits(a) < orderBits(b), before(a, b)) << a << " " << b;
            // Equality is checked apart from order, so both zeros must map to one key while 1 and
            // its next neighbour must not.
            EXPECT_EQ(orderBits(a) == orderBits(b), !before(a, b) && !before(b, a)) << a << " " << b;
        }
    }
}

TEST(OrderBits, OrdersNumbersByValueZerosAsOneAndNanLast) {
    expectOrderMatches<float>();
    expectOrderMatches<double>();
}

TEST(ForBlocks, VisitsEveryItemOnceInItsBlock) {
    struct Case {
        int64_t begin;
        int64_t end;
        int64_t block;
    };
    // Covers an empty range, a single item, one exactly full block (5 to 9), one item more (5 to
    // 10) and blocks of one item.
    const Case cases[] = {{0, 0, 4}, {3, 4, 4}, {5, 9, 4}, {5, 10, 4}, {0, 1000, 1}, {17, 100017, 4096}};
    for (const Case& c : cases) {
        // Sized by end and not by the item count, so items before begin have a counter too and
        // must stay at 0.
        std::vector<std::atomic<int>> seen(static_cast<size_t>(c.end));
        std::atomic<bool> inBlock{true};
        forBlocks(c.begin, c.end, c.block, [&](int64_t b, int64_t from, int64_t to) {
            inBlock = inBlock && (from == c.begin + b * c.block || from == to) && to - from <= c.block;
            for (int64_t i = from; i < to; ++i) {
                ++seen[static_cast<size_t>(i)];
            }
        });
        EXPECT_TRUE(inBlock) << c.begin << " " << c.end;
        for (int64_t i = 0; i < c.end; ++i) {
            ASSERT_EQ(seen[static_cast<size_t>(i)], i >= c.begin ? 1 : 0)
                << c.begin << " " << c.end << " " << i;
        }
    }
}

// The split against a stable sort by band, for range sizes around the block
// size and across thread counts; keys outside the range stay put.
// The least key and the key count of each band.
struct BandTally {
    // The largest value is neutral for min, so a band without keys keeps it and joins without
    // effect.
    std::array<uint64_t, 3> least{UINT64_MAX, UINT64_MAX, UINT64_MAX};
    std::array<int64_t, 3> count{};

    void add(int band, uint64_t key) {
        const auto b = static_cast<size_t>(band);
        least[b] = std::min(least[b], key);
        ++count[b];
    }
    // Min and sum do not depend on order, so partial tallies may be joined in any grouping.
    void join(const BandTally& o) {
        for (size_t b = 0; b < 3; ++b) {
            least[b] = std::min(least[b], o.least[b]);
            count[b] += o.count[b];
        }
    }
    bool operator==(const BandTally&) const = default;
};

TEST(SplitBands, StablePerBandWhateverTheBlocksAndThreads) {
    struct Case {
        int64_t count;
        int64_t block;
    };
    // Sizes below, at and just above the block size. With 70001 keys in blocks of 16384, four full
    // blocks leave a last one of 4465.
    const Case cases[] = {{0, 8}, {1, 8}, {7, 8}, {8, 8}, {9, 8}, {1000, 1}, {50000, 2048}, {70001, 16384}};
    const auto band = [](uint64_t key) {
        return static_cast<int>((key >> 32) % 3);
    };
    for (const Case& c : cases) {
        std::mt19937_64 random(static_cast<uint64_t>(c.count));
        const int64_t begin = 3;
        const int64_t end = begin + c.count;
        // Three keys before the range and two after it must stay in place; the comparison of whole
        // vectors covers them.
        std::vector<uint64_t> input(static_cast<size_t>(end + 2));
        for (size_t i = 0; i < input.size(); ++i) {
            // The upper half decides the band and the lower half holds the original index. Keys
            // are thus unique, and two keys of one band in swapped order are noticed.
            input[i] = (random() & 0xffffffff00000000u) | i;
        }
        std::vector<uint64_t> expected = input;
        std::stable_sort(expected.begin() + begin, expected.begin() + end,
                         [&](uint64_t a, uint64_t b) { return band(a) < band(b); });
        std::array<int64_t, 3> sizes{};
        BandTally tallied;
        for (int64_t key = begin; key < end; ++key) {
            const uint64_t k = input[static_cast<size_t>(key)];
            ++sizes[static_cast<size_t>(band(k))];
            tallied.add(band(k), k);
        }
        for (int threads : {1, tbb::info::default_concurrency()}) {
            // The cap holds until the end of this pass of the loop.
            tbb::global_control limit(tbb::global_control::max_allowed_parallelism,
                                      static_cast<size_t>(threads));
            std::vector<uint64_t> keys = input;
            std::vector<uint64_t> scratch(keys.size());
            EXPECT_EQ(splitBands(keys.data(), scratch.data(), begin, end, c.block, band), sizes) << c.count;
            EXPECT_EQ(keys, expected) << c.count << " keys on " << threads << " threads";
            // The first split has reordered the keys, so the second starts again from the input.
            keys = input;
            BandTally tally;
            EXPECT_EQ(splitBands(keys.data(), scratch.data(), begin, end, c.block, band, tally), sizes);
            EXPECT_EQ(keys, expected) << c.count << " keys with a tally on " << threads << " threads";
            EXPECT_TRUE(tally == tallied) << c.count << " tally on " << threads << " threads";
        }
    }
}

}  // namespace
}  // namespace zv::geo::median
