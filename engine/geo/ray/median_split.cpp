#include "geo/ray/median_split.h"

#include <algorithm>
#include <array>
#include <limits>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>
#include <tbb/partitioner.h>

#include "core/memory_tracker.h"

namespace zv::geo::ray {

namespace {

// Ranges from this size on are scanned and split block by block in parallel.
constexpr int kParallelKeys = 16384;
constexpr int kBlock = 2048;
// Evenly spaced keys whose sorted order brackets the median by kBand
// positions either side: the band between the two holds a few per cent of
// the range and is all that the serial selection still sees.
constexpr int kSamples = 4096;
constexpr int kBand = 96;

constexpr double kInf = std::numeric_limits<double>::infinity();

// Smallest order per axis, and one more than the largest that is not NaN:
// NaN's order wraps to 0, below every number's, so no axis needs a test.
struct OrderBounds {
    std::array<uint64_t, 3> min{kNanOrder, kNanOrder, kNanOrder};
    std::array<uint64_t, 3> maxPlusOne{0, 0, 0};

    void widen(const SplitKey* keys, int first, int end) {
        for (int i = first; i < end; ++i) {
            for (size_t axis = 0; axis < 3; ++axis) {
                const uint64_t k = keys[i].order[axis];
                min[axis] = k < min[axis] ? k : min[axis];
                maxPlusOne[axis] = k + 1 > maxPlusOne[axis] ? k + 1 : maxPlusOne[axis];
            }
        }
    }

    void join(const OrderBounds& o) {
        for (size_t axis = 0; axis < 3; ++axis) {
            min[axis] = std::min(min[axis], o.min[axis]);
            maxPlusOne[axis] = std::max(maxPlusOne[axis], o.maxPlusOne[axis]);
        }
    }

    CentroidBounds values() const {
        CentroidBounds b{{kInf, kInf, kInf}, {-kInf, -kInf, -kInf}};
        for (size_t axis = 0; axis < 3; ++axis) {
            if (min[axis] != kNanOrder) {
                b.min[static_cast<int>(axis)] = valueOf(min[axis]);
                b.max[static_cast<int>(axis)] = valueOf(maxPlusOne[axis] - 1);
            }
        }
        return b;
    }
};

// Which part of the three-way split a key falls in: below lo, from lo to hi,
// above hi.
struct Band {
    SplitLess less;
    SplitKey lo;
    SplitKey hi;
    int of(const SplitKey& k) const { return less(k, lo) ? 0 : (less(hi, k) ? 2 : 1); }
};

template <class Body>
void forEachBlock(int blocks, Body&& body) {
    tbb::parallel_for(
        tbb::blocked_range<int>(0, blocks, 1),
        [&](const tbb::blocked_range<int>& r) {
            for (int b = r.begin(); b < r.end(); ++b) {
                body(b);
            }
        },
        tbb::auto_partitioner());
}

// Splits keys[first, end) stably into the three parts of band, in this
// order; returns the sizes of the first two.
std::array<int, 2> partitionBand(SplitKey* keys, SplitKey* spare, int first, int end, const Band& band) {
    const int blocks = (end - first + kBlock - 1) / kBlock;
    TrackedVector<std::array<int, 3>> offsets(static_cast<size_t>(blocks) + 1, {0, 0, 0});
    forEachBlock(blocks, [&](int b) {
        std::array<int, 3>& count = offsets[static_cast<size_t>(b) + 1];
        const int last = std::min(end, first + (b + 1) * kBlock);
        for (int i = first + b * kBlock; i < last; ++i) {
            ++count[static_cast<size_t>(band.of(keys[i]))];
        }
    });
    for (size_t b = 1; b < offsets.size(); ++b) {
        for (size_t part = 0; part < 3; ++part) {
            offsets[b][part] += offsets[b - 1][part];
        }
    }
    const std::array<int, 3> total = offsets.back();
    const std::array<int, 3> start = {first, first + total[0], first + total[0] + total[1]};
    forEachBlock(blocks, [&](int b) {
        std::array<int, 3> at;
        for (size_t part = 0; part < 3; ++part) {
            at[part] = start[part] + offsets[static_cast<size_t>(b)][part];
        }
        const int last = std::min(end, first + (b + 1) * kBlock);
        for (int i = first + b * kBlock; i < last; ++i) {
            spare[at[static_cast<size_t>(band.of(keys[i]))]++] = keys[i];
        }
    });
    forEachBlock(blocks, [&](int b) {
        const int from = first + b * kBlock;
        std::copy(spare + from, spare + std::min(end, from + kBlock), keys + from);
    });
    return {total[0], total[1]};
}

}  // namespace

CentroidBounds centroidBounds(const SplitKey* keys, int first, int end) {
    if (end - first < kParallelKeys) {
        OrderBounds b;
        b.widen(keys, first, end);
        return b.values();
    }
    return tbb::parallel_reduce(
               tbb::blocked_range<int>(first, end, kBlock), OrderBounds{},
               [&](const tbb::blocked_range<int>& r, OrderBounds b) {
                   b.widen(keys, r.begin(), r.end());
                   return b;
               },
               [](OrderBounds a, const OrderBounds& b) {
                   a.join(b);
                   return a;
               },
               tbb::auto_partitioner())
        .values();
}

void selectMedian(SplitKey* keys, SplitKey* spare, int first, int end, int axis) {
    const SplitLess less{axis};
    const int mid = (first + end) / 2;
    if (end - first < kParallelKeys) {
        std::nth_element(keys + first, keys + mid, keys + end, less);
        return;
    }
    const int64_t n = end - first;
    TrackedVector<SplitKey> sample(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        sample[static_cast<size_t>(i)] = keys[first + static_cast<int>(i * n / kSamples)];
    }
    std::sort(sample.begin(), sample.end(), less);
    const int rank = static_cast<int>(int64_t{mid - first} * kSamples / n);
    const Band band{less, sample[static_cast<size_t>(std::max(0, rank - kBand))],
                    sample[static_cast<size_t>(std::min(kSamples - 1, rank + kBand))]};
    const std::array<int, 2> sizes = partitionBand(keys, spare, first, end, band);
    const int bandFirst = first + sizes[0];
    const int bandEnd = bandFirst + sizes[1];
    // An unlucky sample leaves the median outside the band: select over the
    // whole range, which the band split has left a permutation of.
    if (mid < bandFirst || mid >= bandEnd) {
        std::nth_element(keys + first, keys + mid, keys + end, less);
        return;
    }
    std::nth_element(keys + bandFirst, keys + mid, keys + bandEnd, less);
}

}  // namespace zv::geo::ray
