#pragma once

// The median selection of the kd-trees over point samples: a partial order
// of sample indices by one coordinate, ties to the lower index.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "core/memory_tracker.h"
#include "geo/median/band_split.h"

namespace zv::geo::attributes {

// Reorders the indices [first, last) so that *mid holds the index that a
// full ascending sort by (coordinate(index), index) would put there, the
// smaller ones before it and the larger ones after. NaN coordinates sort
// after all numbers, so that the order stays strict. One thread.
template <class Coordinate>
void orderAroundMedianSerial(int32_t* first, int32_t* mid, int32_t* last, Coordinate&& coordinate) {
    std::nth_element(first, mid, last, [&](int32_t a, int32_t b) {
        const auto ca = coordinate(a);
        const auto cb = coordinate(b);
        const bool na = std::isnan(ca);
        const bool nb = std::isnan(cb);
        if (na || nb) {
            return na != nb ? nb : a < b;
        }
        return ca < cb || (ca == cb && a < b);
    });
}

namespace detail {

// Ranges of at least this many indices select on keys made once, cheaper to
// compare than the coordinates behind the indices; from kParallelIndices on
// in parallel.
inline constexpr int64_t kKeyedIndices = 16;
inline constexpr int64_t kStackKeys = 2048;
inline constexpr int64_t kParallelIndices = int64_t{1} << 16;
// Keys per task of the parallel passes.
inline constexpr int64_t kChunk = int64_t{1} << 14;
// Sampled keys per round, and the sample ranks kept on either side of the
// median's rank: the keys between the two pivots go on to the next round.
inline constexpr int64_t kSample = 2048;
inline constexpr int64_t kMargin = 40;
// Rounds before the rest is left to the serial selection.
inline constexpr int kRounds = 4;

// An index ordered as a signed one.
inline uint32_t indexBits(int32_t index) {
    return std::bit_cast<uint32_t>(index) ^ 0x80000000u;
}

// (coordinate, index) as one number; left uninitialised when made without
// values, so that scratch lists cost no fill.
struct FloatKey {
    FloatKey() {}
    FloatKey(float c, int32_t index) : bits(uint64_t{median::orderBits(c)} << 32 | indexBits(index)) {}
    int32_t index() const { return std::bit_cast<int32_t>(static_cast<uint32_t>(bits) ^ 0x80000000u); }
    friend bool operator<(const FloatKey& a, const FloatKey& b) { return a.bits < b.bits; }

    uint64_t bits;
};

struct DoubleKey {
    DoubleKey() {}
    DoubleKey(double c, int32_t i) : bits(median::orderBits(c)), slot(indexBits(i)) {}
    int32_t index() const { return std::bit_cast<int32_t>(slot ^ 0x80000000u); }
    friend bool operator<(const DoubleKey& a, const DoubleKey& b) {
        return a.bits < b.bits || (a.bits == b.bits && a.slot < b.slot);
    }

    uint64_t bits;
    uint32_t slot;
};

// Reorders the distinct keys [0, n) so that keys[k] is the k-th smallest,
// the smaller before it and the larger after. Each round splits the range
// that holds rank k by two pivots from a sample, counting and scattering in
// parallel through scratch, and goes on with the part that holds k.
template <class Key>
void selectKey(Key* keys, int64_t k, int64_t n) {
    int64_t begin = 0;
    int64_t end = n;
    TrackedVector<Key> scratchList(static_cast<size_t>(n < kParallelIndices ? 0 : n));
    Key* scratch = scratchList.data();
    for (int round = 0; round < kRounds && end - begin >= kParallelIndices; ++round) {
        const int64_t count = end - begin;
        std::array<Key, kSample> sample;
        for (int64_t i = 0; i < kSample; ++i) {
            sample[static_cast<size_t>(i)] = keys[begin + (i * count + count / 2) / kSample];
        }
        std::sort(sample.begin(), sample.end());
        const int64_t rank = (k - begin) * kSample / count;
        const bool lowOpen = rank - kMargin < 0;
        const bool highOpen = rank + kMargin >= kSample;
        const Key low = sample[static_cast<size_t>(std::max<int64_t>(rank - kMargin, 0))];
        const Key high = sample[static_cast<size_t>(std::min(rank + kMargin, kSample - 1))];
        const auto side = [&](const Key& key) {
            return !lowOpen && key < low ? 0 : !highOpen && high < key ? 2 : 1;
        };
        const std::array<int64_t, 3> total = median::splitBands(keys, scratch, begin, end, kChunk, side);
        const int64_t bandBegin = begin + total[0];
        const int64_t bandEnd = bandBegin + total[1];
        if (k < bandBegin) {
            end = bandBegin;
        } else if (k >= bandEnd) {
            begin = bandEnd;
        } else {
            begin = bandBegin;
            end = bandEnd;
        }
    }
    std::nth_element(keys + begin, keys + k, keys + end);
}

}  // namespace detail

// The same order as orderAroundMedianSerial; large ranges select in
// parallel, which puts the same indices on each side.
template <class Coordinate>
void orderAroundMedian(int32_t* first, int32_t* mid, int32_t* last, Coordinate&& coordinate) {
    using Value = std::decay_t<decltype(coordinate(*first))>;
    static_assert(std::is_same_v<Value, float> || std::is_same_v<Value, double>);
    const int64_t n = last - first;
    if (n < detail::kKeyedIndices) {
        orderAroundMedianSerial(first, mid, last, coordinate);
        return;
    }
    using Key = std::conditional_t<std::is_same_v<Value, float>, detail::FloatKey, detail::DoubleKey>;
    // Small ranges keep their keys on the stack.
    std::array<Key, detail::kStackKeys> stackKeys;
    TrackedVector<Key> heapKeys(static_cast<size_t>(n <= detail::kStackKeys ? 0 : n));
    Key* keys = n <= detail::kStackKeys ? stackKeys.data() : heapKeys.data();
    median::forBlocks(0, n, detail::kChunk, [&](int64_t, int64_t from, int64_t to) {
        for (int64_t i = from; i < to; ++i) {
            keys[i] = Key(coordinate(first[i]), first[i]);
        }
    });
    detail::selectKey(keys, mid - first, n);
    median::forBlocks(0, n, detail::kChunk, [&](int64_t, int64_t from, int64_t to) {
        for (int64_t i = from; i < to; ++i) {
            first[i] = keys[i].index();
        }
    });
}

}  // namespace zv::geo::attributes
