/*
 * Tests the median selection that splits ranges of centroid keys, along with the number order and
 * the bounds it builds on. orderOf() maps a double to an integer-comparable order, keysOf() packs
 * such orders with the element's index, and the selection results are compared with a full
 * std::sort. Sizes on both sides of 16384 matter, because from there on the split runs in parallel
 * and works through the spare buffer. Results are compared by index, so a different arrangement of
 * equal values also fails.
 */
#include "geo/ray/median_split.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace zv::ray_test {
namespace {

using geo::ray::SplitKey;
using geo::ray::SplitLess;

constexpr double kSplitInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// The build's order on one centroid component: NaN after every number.
bool before(double a, double b) {
    // When just one of the two is NaN, a comes first exactly if b is the NaN. Two NaNs fall
    // through and compare as equal, whatever their signs.
    if (std::isnan(a) != std::isnan(b)) {
        return std::isnan(b);
    }
    return !std::isnan(a) && a < b;
}

TEST(SplitOrder, OrdersNumbersByValueAndNanLast) {
    const double values[] = {-kSplitInf,
                             -1e300,
                             -1.5,
                             -std::numeric_limits<double>::denorm_min(),
                             -0.0,
                             0.0,
                             std::numeric_limits<double>::denorm_min(),
                             1.0,
                             std::nextafter(1.0, 2.0),
                             1e300,
                             kSplitInf,
                             kNan,
                             -kNan};
    for (double a : values) {
        for (double b : values) {
            // Each pair is met in both directions, so this also proves equality: -0.0 with 0.0,
            // and NaN with -NaN, must get the same order.
            EXPECT_EQ(geo::ray::orderOf(a) < geo::ray::orderOf(b), before(a, b)) << a << " " << b;
        }
        if (!std::isnan(a)) {
            // Adding 0.0 turns -0.0 into +0.0 and changes no other number, so negative zero is
            // expected back as positive. The bits are compared because == cannot tell the zeros
            // apart.
            EXPECT_EQ(std::bit_cast<uint64_t>(geo::ray::valueOf(geo::ray::orderOf(a))),
                      std::bit_cast<uint64_t>(a + 0.0))
                << a;
        }
    }
}

// Axis 0 holds x, axis 1 holds -x and axis 2 a constant, so selecting on axis 1 meets the same
// numbers in reverse, with NaN still last. The index is the position in xs, which lets the tests
// recognise each key after it has moved.
std::vector<SplitKey> keysOf(const std::vector<double>& xs) {
    std::vector<SplitKey> keys;
    for (size_t i = 0; i < xs.size(); ++i) {
        const double x = xs[i];
        keys.push_back(
            {{geo::ray::orderOf(x), geo::ray::orderOf(-x), geo::ray::orderOf(0.0)}, static_cast<int32_t>(i)});
    }
    return keys;
}

struct Shape {
    const char* name;
    // Takes the position i, the count n and the generator, which the patterned shapes ignore.
    std::function<double(int, int, std::mt19937&)> value;
};

const Shape kShapes[] = {
    {"random",
     [](int, int, std::mt19937& rng) {
         return std::uniform_real_distribution<double>(-1, 1)(rng);
     }},
    {"sorted",
     [](int i, int, std::mt19937&) {
         return static_cast<double>(i);
     }},
    {"reversed",
     [](int i, int n, std::mt19937&) {
         return static_cast<double>(n - i);
     }},
    {"equal",
     [](int, int, std::mt19937&) {
         return 0.25;
     }},
    {"three values",
     [](int i, int, std::mt19937&) {
         return static_cast<double>(i % 3);
     }},
    {"signed zeros and NaN",
     [](int i, int, std::mt19937&) {
         // Positions divisible by 5 are NaN; of the rest, even ones are -0.0 and odd ones 0.0. The
         // zeros must tie, although their bits differ.
         return i % 5 == 0 ? kNan : (i % 2 == 0 ? -0.0 : 0.0);
     }},
    {"every tenth small",
     [](int i, int, std::mt19937&) {
         return i % 10 == 0 ? -1.0 : 1.0 + i;
     }},
    {"organ pipe",
     [](int i, int n, std::mt19937&) {
         return static_cast<double>(std::min(i, n - i));
     }},
    {"sawtooth",
     [](int i, int, std::mt19937&) {
         return static_cast<double>(i % 64);
     }},
    {"NaN half",
     [](int i, int, std::mt19937& rng) {
         return i % 2 == 0 ? kNan : static_cast<double>(rng() % 1000);
     }},
};

// The selected key is the one a full sort puts at the middle, nothing on
// either side is out of place, the keys are a permutation of the input, and
// the arrangement is the same on one thread as on all.
TEST(MedianSelection, MatchesAFullSortForEveryShapeAndThreadCount) {
    for (const Shape& shape : kShapes) {
        // 16383 and 16384 sit on either side of the switch to the parallel split, and 1 is a range
        // with nothing to split.
        for (int n : {1, 5, 4097, 16383, 16384, 50001}) {
            for (int axis : {0, 1}) {
                const std::string label =
                    std::string(shape.name) + " n=" + std::to_string(n) + " axis=" + std::to_string(axis);
                // Seeded by the size alone, so both axes work on the same values and a failure can
                // be repeated.
                std::mt19937 rng(static_cast<uint32_t>(n));
                std::vector<double> xs;
                for (int i = 0; i < n; ++i) {
                    xs.push_back(shape.value(i, n, rng));
                }
                const SplitLess less{axis};
                std::vector<SplitKey> sorted = keysOf(xs);
                std::sort(sorted.begin(), sorted.end(), less);

                std::vector<SplitKey> keys = keysOf(xs);
                std::vector<SplitKey> spare(keys.size());
                geo::ray::selectMedian(keys.data(), spare.data(), 0, n, axis);
                const int mid = n / 2;
                // Comparing indices requires SplitLess to separate keys of equal value too;
                // otherwise the key in the middle of the "equal" shape would be arbitrary.
                ASSERT_EQ(keys[static_cast<size_t>(mid)].index, sorted[static_cast<size_t>(mid)].index)
                    << label;
                for (int i = 0; i < n; ++i) {
                    const SplitKey& k = keys[static_cast<size_t>(i)];
                    const SplitKey& m = keys[static_cast<size_t>(mid)];
                    // On the left no key may be greater than the median, on the right none may be
                    // smaller. The order within each side is free.
                    EXPECT_FALSE(i < mid ? less(m, k) : less(k, m)) << label << " at " << i;
                }
                std::vector<int32_t> indices;
                for (const SplitKey& k : keys) {
                    indices.push_back(k.index);
                }
                // Sorted, the indices must read 0 to n - 1, which exposes a key that was lost or
                // copied twice.
                std::sort(indices.begin(), indices.end());
                for (int i = 0; i < n; ++i) {
                    ASSERT_EQ(indices[static_cast<size_t>(i)], i) << label;
                }

                std::vector<SplitKey> single = keysOf(xs);
                {
                    // Limits TBB to one thread for as long as the object lives. The inner scope
                    // ends the limit before the next shape runs.
                    tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
                    geo::ray::selectMedian(single.data(), spare.data(), 0, n, axis);
                }
                for (int i = 0; i < n; ++i) {
                    // Stricter than checking the median: the whole arrangement has to agree, so
                    // the work must be divided by range size and not by thread count.
                    ASSERT_EQ(single[static_cast<size_t>(i)].index, keys[static_cast<size_t>(i)].index)
                        << label << " at " << i;
                }
            }
        }
    }
}

// Without the copy back the result is selectMedian's arrangement, in keys
// for ranges split on one thread, else in spare with keys left as they were.
TEST(MedianSelection, ResultLeftInSpareMatchesTheCopiedBack) {
    for (int n : {5, 16383, 16384, 50001}) {
        std::mt19937 rng(static_cast<uint32_t>(n));
        std::vector<double> xs;
        for (int i = 0; i < n; ++i) {
            xs.push_back(std::uniform_real_distribution<double>(-1, 1)(rng));
        }
        const std::vector<SplitKey> input = keysOf(xs);
        std::vector<SplitKey> copied = input;
        std::vector<SplitKey> spare(input.size());
        geo::ray::selectMedian(copied.data(), spare.data(), 0, n, 0);

        std::vector<SplitKey> keys = input;
        // spare still holds data from the call above. That result is already in copied, so
        // overwriting spare here loses nothing.
        const SplitKey* result = geo::ray::selectMedianIn(keys.data(), spare.data(), 0, n, 0);
        // Has to match the size at which the selection switches to its parallel path; changing
        // that size means changing this line and the sizes tested.
        const bool parallel = n >= 16384;
        ASSERT_EQ(result, parallel ? spare.data() : keys.data()) << n;
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(result[i].index, copied[static_cast<size_t>(i)].index) << n << " at " << i;
            if (parallel) {
                // keysOf() numbered the keys in order, so index i at position i means the input
                // was left alone.
                ASSERT_EQ(keys[static_cast<size_t>(i)].index, i) << n << " at " << i;
            }
        }
    }
}

// A sub-range is split in place and the keys outside it are left alone.
TEST(MedianSelection, SplitsOnlyItsRange) {
    std::vector<double> xs;
    for (int i = 0; i < 60000; ++i) {
        // 7919 shares no factor with 60000, so each value from 0 to 59999 occurs once. The largest
        // product, about 475 million, still fits an int.
        xs.push_back(static_cast<double>((i * 7919) % 60000));
    }
    const std::vector<SplitKey> input = keysOf(xs);
    std::vector<SplitKey> keys = input;
    std::vector<SplitKey> spare(keys.size());
    // 40000 keys are enough for the parallel path, so this also covers copying a result back at an
    // offset.
    geo::ray::selectMedian(keys.data(), spare.data(), 10000, 50000, 0);
    for (int i = 0; i < 60000; ++i) {
        if (i < 10000 || i >= 50000) {
            ASSERT_EQ(keys[static_cast<size_t>(i)].index, i);
        }
    }
    std::vector<SplitKey> range(input.begin() + 10000, input.begin() + 50000);
    std::sort(range.begin(), range.end(), SplitLess{0});
    // The middle is 10000 + 40000 / 2 = 30000, which is position 20000 within the range.
    EXPECT_EQ(keys[30000].index, range[20000].index);
}

TEST(CentroidBounds, SkipNanAndMatchAPlainScan) {
    for (int n : {3, 16384, 40000}) {
        std::mt19937 rng(static_cast<uint32_t>(n));
        std::uniform_real_distribution<double> unit(-5, 5);
        std::vector<SplitKey> keys;
        double lo[3] = {kSplitInf, kSplitInf, kSplitInf};
        double hi[3] = {-kSplitInf, -kSplitInf, -kSplitInf};
        for (int i = 0; i < n; ++i) {
            // The first component is NaN at each seventh key and the third at all keys, so the
            // third axis has to keep its empty bounds, +infinity for the minimum and -infinity for
            // the maximum.
            const double c[3] = {i % 7 == 0 ? kNan : unit(rng), unit(rng), kNan};
            keys.push_back({{geo::ray::orderOf(c[0]), geo::ray::orderOf(c[1]), geo::ray::orderOf(c[2])}, i});
            for (int a = 0; a < 3; ++a) {
                // The argument order matters: std::min and std::max return their first argument
                // when the second is NaN, which is how this scan skips it.
                lo[a] = std::min(lo[a], c[a]);
                hi[a] = std::max(hi[a], c[a]);
            }
        }
        const geo::ray::CentroidBounds b = geo::ray::centroidBounds(keys.data(), 0, n);
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(b.min[a], lo[a]) << n << " " << a;
            EXPECT_EQ(b.max[a], hi[a]) << n << " " << a;
        }
    }
}

}  // namespace
}  // namespace zv::ray_test
