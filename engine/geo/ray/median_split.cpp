#include "geo/ray/median_split.h"

#include <algorithm>
#include <array>
#include <limits>

#include <tbb/blocked_range.h>
#include <tbb/parallel_invoke.h>
#include <tbb/parallel_reduce.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include "core/unfilled_vector.h"

namespace zv::geo::ray {

namespace {

// Keys per task of the parallel passes.
constexpr int kMedianBlock = 2048;
// Evenly spaced keys whose sorted order brackets the median by band
// positions either side, three standard deviations of the sample median's
// rank: the range between the two holds a few per cent of the keys and is
// all that the serial selection still sees. Smaller ranges take fewer.
struct Sampling {
    int samples;
    int band;
};
constexpr int kManySampleKeys = 65536;
constexpr Sampling kManySamples{4096, 96};
constexpr Sampling kFewSamples{1024, 48};
constexpr int kSampleBlock = 256;

constexpr double kMedianInf = std::numeric_limits<double>::infinity();

// Smallest order per axis, and one more than the largest that is not NaN:
// NaN's order wraps to 0, below every number's, so no axis needs a test.
struct OrderBounds {
    std::array<uint64_t, 3> min{kNanOrder, kNanOrder, kNanOrder};
    std::array<uint64_t, 3> maxPlusOne{0, 0, 0};

    void add(const SplitKey& key) {
        for (size_t axis = 0; axis < 3; ++axis) {
            const uint64_t k = key.order[axis];
            min[axis] = k < min[axis] ? k : min[axis];
            maxPlusOne[axis] = k + 1 > maxPlusOne[axis] ? k + 1 : maxPlusOne[axis];
        }
    }

    void widen(const SplitKey* keys, int first, int end) {
        // Locals: the members could alias the keys' orders.
        uint64_t lo[3] = {min[0], min[1], min[2]};
        uint64_t hi[3] = {maxPlusOne[0], maxPlusOne[1], maxPlusOne[2]};
        for (int i = first; i < end; ++i) {
            for (size_t axis = 0; axis < 3; ++axis) {
                const uint64_t k = keys[i].order[axis];
                lo[axis] = k < lo[axis] ? k : lo[axis];
                hi[axis] = k + 1 > hi[axis] ? k + 1 : hi[axis];
            }
        }
        for (size_t axis = 0; axis < 3; ++axis) {
            min[axis] = lo[axis];
            maxPlusOne[axis] = hi[axis];
        }
    }

    void join(const OrderBounds& o) {
        for (size_t axis = 0; axis < 3; ++axis) {
            min[axis] = std::min(min[axis], o.min[axis]);
            maxPlusOne[axis] = std::max(maxPlusOne[axis], o.maxPlusOne[axis]);
        }
    }

    CentroidBounds values() const {
        CentroidBounds b{{kMedianInf, kMedianInf, kMedianInf}, {-kMedianInf, -kMedianInf, -kMedianInf}};
        for (size_t axis = 0; axis < 3; ++axis) {
            if (min[axis] != kNanOrder) {
                b.min[static_cast<int>(axis)] = valueOf(min[axis]);
                b.max[static_cast<int>(axis)] = valueOf(maxPlusOne[axis] - 1);
            }
        }
        return b;
    }
};

// Position of the middle one of three keys.
int medianOfThree(const SplitKey* k, int a, int b, int c, const SplitLess& less) {
    if (less(k[a], k[b])) {
        if (less(k[b], k[c])) {
            return b;
        }
        return less(k[a], k[c]) ? c : a;
    }
    if (less(k[a], k[c])) {
        return a;
    }
    return less(k[b], k[c]) ? c : b;
}

// The selection of selectMedian on one thread: quickselect with a
// median-of-three pivot and a partition without branches on the order, left
// for the library's selection when the ranges stop shrinking fast enough.
// nth is in [first, end).
void selectSerial(SplitKey* keys, int first, int end, int nth, const SplitLess& less) {
    int budget = 8;
    for (int n = end - first; n > 1; n /= 2) {
        budget += 2;
    }
    while (end - first > 16) {
        if (budget-- == 0) {
            std::nth_element(keys + first, keys + nth, keys + end, less);
            return;
        }
        const int m = medianOfThree(keys, first, first + (end - first) / 2, end - 1, less);
        std::swap(keys[m], keys[end - 1]);
        const SplitKey pivot = keys[end - 1];
        int below = first;
        for (int j = first; j < end - 1; ++j) {
            const SplitKey x = keys[j];
            const bool before = less(x, pivot);
            keys[j] = keys[below];
            keys[below] = x;
            below += before ? 1 : 0;
        }
        std::swap(keys[below], keys[end - 1]);
        if (nth == below) {
            return;
        }
        if (nth < below) {
            end = below;
        } else {
            first = below + 1;
        }
    }
    // A short range is sorted whole.
    for (int i = first + 1; i < end; ++i) {
        const SplitKey x = keys[i];
        int j = i;
        for (; j > first && less(x, keys[j - 1]); --j) {
            keys[j] = keys[j - 1];
        }
        keys[j] = x;
    }
}

// Which part of the three-way split a key falls in: below lo, from lo to hi,
// above hi.
struct Band {
    SplitLess less;
    SplitKey lo;
    SplitKey hi;
    int of(const SplitKey& k) const { return less(k, lo) ? 0 : (less(hi, k) ? 2 : 1); }
};

// The bounds of the keys below and above the band of a parallel split.
struct OutsideBounds {
    OrderBounds below;
    OrderBounds above;

    void add(int band, const SplitKey& key) {
        if (band == 0) {
            below.add(key);
        } else if (band == 2) {
            above.add(key);
        }
    }
    void join(const OutsideBounds& o) {
        below.join(o.below);
        above.join(o.above);
    }
};

// The halves' bounds of a selected range, keys[first, end) split at mid.
void measureHalves(const SplitKey* keys, int first, int mid, int end, MedianHalves& halves) {
    OrderBounds left;
    left.widen(keys, first, mid);
    OrderBounds right;
    right.widen(keys, mid, end);
    halves = {left.values(), right.values()};
}

// The band around the median of an evenly spaced sample of keys[first, end):
// the sample keys band ranks either side of the median's rank.
Band sampleBand(const SplitKey* keys, int first, int end, const SplitLess& less) {
    const int64_t n = end - first;
    const Sampling sampling = n >= kManySampleKeys ? kManySamples : kFewSamples;
    const int samples = sampling.samples;
    // Keys far apart, each one a cache miss: gathered in parallel, twice,
    // for the two selections below.
    UnfilledVector<SplitKey> sample(static_cast<size_t>(samples));
    UnfilledVector<SplitKey> upper(static_cast<size_t>(samples));
    median::forBlocks(0, samples, kSampleBlock, [&](int64_t, int64_t from, int64_t to) {
        for (int64_t i = from; i < to; ++i) {
            const SplitKey& k = keys[first + static_cast<int>(i * n / samples)];
            sample[static_cast<size_t>(i)] = k;
            upper[static_cast<size_t>(i)] = k;
        }
    });
    // Collision indices are distinct, so these are the keys a sort would put there.
    const int rank = static_cast<int>(int64_t{(first + end) / 2 - first} * samples / n);
    const int lo = std::max(0, rank - sampling.band);
    const int hi = std::min(samples - 1, rank + sampling.band);
    // The sample keys are distinct, so each rank's key is found alone, the
    // two selections side by side on copies. An evenly spaced sample keeps
    // the geometry's order, on which the library's selection is the faster.
    tbb::parallel_invoke([&] { std::nth_element(sample.begin(), sample.begin() + lo, sample.end(), less); },
                         [&] { std::nth_element(upper.begin(), upper.begin() + hi, upper.end(), less); });
    return {less, sample[static_cast<size_t>(lo)], upper[static_cast<size_t>(hi)]};
}

// The parallel selection of selectMedianIn, left in spare.
SplitKey* selectInParallel(SplitKey* keys, SplitKey* spare, int first, int end, const SplitLess& less,
                           MedianHalves* halves) {
    const int mid = (first + end) / 2;
    const Band band = sampleBand(keys, first, end, less);
    OutsideBounds outside;
    const std::array<int64_t, 3> sizes = median::splitBandsInto(
        keys, spare, first, end, kMedianBlock, [&](const SplitKey& k) { return band.of(k); }, outside);
    const int bandFirst = first + static_cast<int>(sizes[0]);
    const int bandEnd = bandFirst + static_cast<int>(sizes[1]);
    // An unlucky sample leaves the median outside the band: select over the
    // whole range, which the split has left a permutation of.
    if (mid < bandFirst || mid >= bandEnd) {
        selectSerial(spare, first, end, mid, less);
        if (halves != nullptr) {
            measureHalves(spare, first, mid, end, *halves);
        }
        return spare;
    }
    selectSerial(spare, bandFirst, bandEnd, mid, less);
    if (halves != nullptr) {
        outside.below.widen(spare, bandFirst, mid);
        outside.above.widen(spare, mid, bandEnd);
        halves->left = outside.below.values();
        halves->right = outside.above.values();
    }
    return spare;
}

}  // namespace

CentroidBounds centroidBounds(const SplitKey* keys, int first, int end) {
    if (end - first < kParallelSelectionKeys) {
        OrderBounds b;
        b.widen(keys, first, end);
        return b.values();
    }
    return tbb::parallel_reduce(
               tbb::blocked_range<int>(first, end, kMedianBlock), OrderBounds{},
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

SplitKey* selectMedianIn(SplitKey* keys, SplitKey* spare, int first, int end, int axis,
                         MedianHalves* halves) {
    const SplitLess less{axis};
    const int mid = (first + end) / 2;
    if (end - first < kParallelSelectionKeys) {
        selectSerial(keys, first, end, mid, less);
        if (halves != nullptr) {
            measureHalves(keys, first, mid, end, *halves);
        }
        return keys;
    }
    // Isolated: a thread waiting for the split's blocks takes no other
    // node's subtree meanwhile, which would hold this node's children back.
    SplitKey* result = nullptr;
    tbb::this_task_arena::isolate([&] { result = selectInParallel(keys, spare, first, end, less, halves); });
    return result;
}

void selectMedian(SplitKey* keys, SplitKey* spare, int first, int end, int axis, MedianHalves* halves) {
    const SplitKey* result = selectMedianIn(keys, spare, first, end, axis, halves);
    if (result != keys) {
        median::forBlocks(first, end, kMedianBlock, [&](int64_t, int64_t from, int64_t to) {
            std::copy(result + from, result + to, keys + from);
        });
    }
}

}  // namespace zv::geo::ray
