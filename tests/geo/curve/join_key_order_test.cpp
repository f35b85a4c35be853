/*
 * Checks geo::curve::sortByKey against std::stable_sort. Each case holds a list of keys and a
 * half-open range [first, last); the test numbers the entries by starting position, sorts one copy
 * with each function and compares the whole lists, inside and outside the range. The builders
 * supply longer key lists, most of them nearly ascending.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "geo/curve/join_key_order.h"

namespace zv {
namespace {

using geo::curve::KeyedControlPoint;

struct KeyOrderCase {
    const char* what;
    std::vector<int64_t> keys;
    std::size_t first;
    std::size_t last;
};

void PrintTo(const KeyOrderCase& c, std::ostream* out) {
    *out << c.what;
}

// Ascending even keys 0, 2, ..., with entry `at` given a key that belongs
// `back` entries earlier, or before all of them.
std::vector<int64_t> movedBack(std::size_t n, std::size_t at, std::size_t back) {
    std::vector<int64_t> keys;
    for (std::size_t i = 0; i < n; ++i) {
        keys.push_back(2 * static_cast<int64_t>(i));
    }
    // The moved key is odd or -1, so it ties with no other. For example, movedBack(20, 10, 2) puts
    // 16 - 1 = 15 at entry 10, which belongs between 14 and 16, two entries back.
    keys[at] = at >= back ? keys[at - back] - 1 : -1;
    return keys;
}

// Runs of ascending keys, each refinement-like run ending in an entry that
// moves back past a few, with ties among the moved ones.
std::vector<int64_t> nearlySorted() {
    std::vector<int64_t> keys;
    for (int64_t run = 0; run < 40; ++run) {
        const int64_t base = 100 * run;
        const int64_t inserted = run % 7;
        for (int64_t j = 0; j < 5; ++j) {
            keys.push_back(base + j);
        }
        for (int64_t j = 0; j < inserted; ++j) {
            keys.push_back(base + 50 + j / 2);
        }
        // This key falls before the inserted ones: run 6 gives 600 to 604, then 650, 650, 651,
        // 651, 652, 652, then 610, which moves back past six entries.
        keys.push_back(base + 10);
    }
    return keys;
}

std::vector<int64_t> descending(std::size_t n) {
    std::vector<int64_t> keys;
    // The test precedes the decrement, so i runs from n - 1 down to 0 and n = 0 gives no keys.
    for (std::size_t i = n; i-- > 0;) {
        keys.push_back(static_cast<int64_t>(i / 3));
    }
    return keys;
}

class JoinKeyOrderTest : public testing::TestWithParam<KeyOrderCase> {};

// The range ends as a stable sort leaves it; entries outside it stay.
TEST_P(JoinKeyOrderTest, SortsTheRangeStably) {
    const KeyOrderCase& c = GetParam();
    TrackedVector<KeyedControlPoint> order;
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
        // The starting index in controlPoint tells entries with equal keys apart; without it a
        // sort that swaps ties would pass.
        order.push_back({c.keys[i], static_cast<int32_t>(i)});
    }
    std::vector<KeyedControlPoint> expected(order.begin(), order.end());
    std::stable_sort(expected.begin() + static_cast<std::ptrdiff_t>(c.first),
                     expected.begin() + static_cast<std::ptrdiff_t>(c.last),
                     [](const KeyedControlPoint& a, const KeyedControlPoint& b) { return a.key < b.key; });
    geo::curve::sortByKey(order, c.first, c.last);
    ASSERT_EQ(order.size(), expected.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(order[i].key, expected[i].key) << i;
        EXPECT_EQ(order[i].controlPoint, expected[i].controlPoint) << i;
    }
}

// The last two cases fail if the sort reaches outside the range: {5, 7, 6, 9, 8, 0, 1} over [0, 5)
// must become 5, 6, 7, 8, 9, 0, 1. Test names use the index because googletest allows no spaces in
// them.
INSTANTIATE_TEST_SUITE_P(
    Ranges, JoinKeyOrderTest,
    testing::Values(KeyOrderCase{"empty", {}, 0, 0}, KeyOrderCase{"one entry", {5}, 0, 1},
                    KeyOrderCase{"sorted with ties", {1, 1, 2, 2, 2, 9}, 0, 6},
                    KeyOrderCase{"back by one", movedBack(20, 10, 1), 0, 20},
                    KeyOrderCase{"back by two", movedBack(20, 10, 2), 0, 20},
                    KeyOrderCase{"back by three", movedBack(20, 10, 3), 0, 20},
                    KeyOrderCase{"back by five", movedBack(40, 30, 5), 0, 40},
                    KeyOrderCase{"back by thirty-seven", movedBack(100, 60, 37), 0, 100},
                    KeyOrderCase{"to the front", movedBack(50, 49, 50), 0, 50},
                    KeyOrderCase{"onto a tie", {0, 2, 4, 4, 4, 6, 8, 4}, 0, 8},
                    KeyOrderCase{"refinement runs", nearlySorted(), 0, nearlySorted().size()},
                    KeyOrderCase{"descending with ties", descending(30), 0, 30},
                    KeyOrderCase{"a range after larger keys", {90, 91, 92, 0, 2, 4, 1, 6, 3}, 3, 9},
                    KeyOrderCase{"a range before smaller keys", {5, 7, 6, 9, 8, 0, 1}, 0, 5}),
    [](const testing::TestParamInfo<KeyOrderCase>& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace zv
