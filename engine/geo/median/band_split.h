#pragma once

// The shared steps of the median selections over keys: a coordinate mapped
// to an unsigned number in the selection's order, and the parallel split of
// a key range into three bands around two pivots.

#include <tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "core/memory_tracker.h"

namespace zv::geo::median {

// An unsigned number ordered as the coordinate is: numbers by value with -0
// equal to +0, NaN after every number.
inline uint32_t orderBits(float c) {
    if (std::isnan(c)) {
        return UINT32_MAX;
    }
    const auto u = std::bit_cast<uint32_t>(c + 0.0f);
    return u & 0x80000000u ? ~u : u | 0x80000000u;
}

inline uint64_t orderBits(double c) {
    if (std::isnan(c)) {
        return UINT64_MAX;
    }
    const auto u = std::bit_cast<uint64_t>(c + 0.0);
    return u & 0x8000000000000000u ? ~u : u | 0x8000000000000000u;
}

// Calls work(b, from, to) for each block b of [begin, end) of block items,
// in parallel when there is more than one; none for an empty range.
template <class Work>
void forBlocks(int64_t begin, int64_t end, int64_t block, Work&& work) {
    const int64_t blocks = (end - begin + block - 1) / block;
    if (blocks <= 0) {
        return;
    }
    if (blocks == 1) {
        work(int64_t{0}, begin, end);
        return;
    }
    tbb::parallel_for(int64_t{0}, blocks, [&](int64_t b) {
        const int64_t from = begin + b * block;
        work(b, from, std::min(end, from + block));
    });
}

// Writes keys[begin, end) into out[begin, end) ordered stably by band(key),
// 0, 1 or 2, block keys per task, keys left as they are; returns the size
// of each band. Each block also gives a fresh Tally every key with its band,
// tally.add(band, key), and the blocks' tallies are joined into tally in
// block order. The result depends on the keys alone, never on the block or
// thread count.
template <class Key, class Band, class Tally>
std::array<int64_t, 3> splitBandsInto(const Key* keys, Key* out, int64_t begin, int64_t end, int64_t block,
                                      Band&& band, Tally& tally) {
    struct BlockTally {
        std::array<int64_t, 3> count{};
        Tally keys;
    };
    const int64_t blocks = (end - begin + block - 1) / block;
    TrackedVector<BlockTally> tallies(static_cast<size_t>(blocks));
    forBlocks(begin, end, block, [&](int64_t b, int64_t from, int64_t to) {
        BlockTally t;
        for (int64_t i = from; i < to; ++i) {
            const int part = band(keys[i]);
            ++t.count[static_cast<size_t>(part)];
            t.keys.add(part, keys[i]);
        }
        tallies[static_cast<size_t>(b)] = t;
    });
    std::array<int64_t, 3> total{};
    for (const BlockTally& t : tallies) {
        for (size_t s = 0; s < 3; ++s) {
            total[s] += t.count[s];
        }
        tally.join(t.keys);
    }
    std::array<int64_t, 3> next{begin, begin + total[0], begin + total[0] + total[1]};
    for (BlockTally& t : tallies) {
        for (size_t s = 0; s < 3; ++s) {
            const int64_t start = next[s];
            next[s] += t.count[s];
            t.count[s] = start;
        }
    }
    forBlocks(begin, end, block, [&](int64_t b, int64_t from, int64_t to) {
        std::array<int64_t, 3> at = tallies[static_cast<size_t>(b)].count;
        for (int64_t i = from; i < to; ++i) {
            out[at[static_cast<size_t>(band(keys[i]))]++] = keys[i];
        }
    });
    return total;
}

// Reorders keys[begin, end) as splitBandsInto orders them, through
// scratch[begin, end).
template <class Key, class Band, class Tally>
std::array<int64_t, 3> splitBands(Key* keys, Key* scratch, int64_t begin, int64_t end, int64_t block,
                                  Band&& band, Tally& tally) {
    const std::array<int64_t, 3> total = splitBandsInto(keys, scratch, begin, end, block, band, tally);
    forBlocks(begin, end, block, [&](int64_t, int64_t from, int64_t to) {
        std::copy(scratch + from, scratch + to, keys + from);
    });
    return total;
}

// The same without a tally.
template <class Key, class Band>
std::array<int64_t, 3> splitBands(Key* keys, Key* scratch, int64_t begin, int64_t end, int64_t block,
                                  Band&& band) {
    struct NoTally {
        void add(int, const Key&) {}
        void join(const NoTally&) {}
    } none;
    return splitBands(keys, scratch, begin, end, block, band, none);
}

}  // namespace zv::geo::median
