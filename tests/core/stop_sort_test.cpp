/*
 * Checks that sortWithStop ends in exactly the order std::sort gives, ties included, and that a
 * requested stop breaks it off. Patterned items are sorted by key with both sorts and compared
 * whole; an order that invents its keys while it is asked then drives both into their fallback.
 * The comparisons mean something only because both sorts start from identical data, or from an
 * Adversary in its first state.
 */
#include "core/stop_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "support/stop_requests.h"

namespace zv {
namespace {

// A key that the order sees and a tag that it does not, so that the order
// of equal keys shows.
struct Item {
    int32_t key;
    int32_t tag;

    // Compares the tag as well as the key, so two results are equal only when ties landed in the
    // same places. Comparing keys alone would hide a different order of equal keys.
    bool operator==(const Item&) const = default;
};

bool byKey(const Item& a, const Item& b) {
    return a.key < b.key;
}

struct Pattern {
    const char* name;
    std::function<int32_t(int32_t i, int32_t n, std::mt19937& random)> key;
};

// Tags each item with its starting index. The generator is seeded with the same number on every
// call, so two calls with the same pattern and n give identical items, which is how both sorts get
// the same input.
std::vector<Item> items(const Pattern& p, int32_t n) {
    std::mt19937 random(7);
    std::vector<Item> out;
    for (int32_t i = 0; i < n; ++i) {
        out.push_back({p.key(i, n, random), i});
    }
    return out;
}

TEST(StopSortTest, LeavesEqualKeysWhereTheStandardSortDoes) {
    const Pattern patterns[] = {
        {"random",
         [](int32_t, int32_t, std::mt19937& r) {
             return static_cast<int32_t>(r());
         }},
        {"few keys",
         [](int32_t, int32_t, std::mt19937& r) {
             return static_cast<int32_t>(r() % 5);
         }},
        {"all equal",
         [](int32_t, int32_t, std::mt19937&) {
             return 3;
         }},
        {"ascending pairs",
         [](int32_t i, int32_t, std::mt19937&) {
             return i / 2;
         }},
        {"descending",
         [](int32_t i, int32_t n, std::mt19937&) {
             return n - i;
         }},
        {"organ pipe",
         [](int32_t i, int32_t n, std::mt19937&) {
             // Rises, then falls: n = 5 gives 0, 1, 2, 2, 1.
             return std::min(i, n - i);
         }},
        {"sawtooth",
         [](int32_t i, int32_t, std::mt19937&) {
             return i % 97;
         }},
    };
    for (const Pattern& p : patterns) {
        for (const int32_t n : {0, 1, 2, 15, 16, 17, 33, 1000, 100000}) {
            SCOPED_TRACE(::testing::Message() << p.name << ", " << n);
            std::vector<Item> expected = items(p, n);
            std::sort(expected.begin(), expected.end(), byKey);
            std::vector<Item> sorted = items(p, n);
            const test::StopAfterPolls never(1 << 30);
            sortWithStop(sorted.begin(), sorted.end(), byKey, never.stop());
            EXPECT_TRUE(sorted == expected);
        }
    }
}

// An order that makes up its keys as it is asked, so that every partition
// goes wrong and the sort falls back to its heap sort: both sorts, asked
// the same questions, end in the same order.
class Adversary {
public:
    explicit Adversary(int32_t n) : value_(static_cast<size_t>(n), n), gas_(n) {}

    // Every value starts as "gas", which is n and above any solid value. When two gas values meet,
    // one is fixed at the next solid number, preferably the candidate, the one last seen in gas.
    // The first call less(0, 1) fixes item 0 at 0, makes item 1 the candidate and returns true.
    bool less(int32_t x, int32_t y) {
        if (value_[x] == gas_ && value_[y] == gas_) {
            value_[x == candidate_ ? x : y] = solid_++;
        }
        if (value_[x] == gas_) {
            candidate_ = x;
        } else if (value_[y] == gas_) {
            candidate_ = y;
        }
        return value_[x] < value_[y];
    }

private:
    std::vector<int32_t> value_;
    int32_t gas_;
    int32_t solid_ = 0;
    int32_t candidate_ = 0;
};

TEST(StopSortTest, FollowsTheStandardSortIntoItsHeapSort) {
    constexpr int32_t kCount = 20000;
    std::vector<int32_t> expected(kCount);
    std::vector<int32_t> sorted(kCount);
    for (int32_t i = 0; i < kCount; ++i) {
        expected[i] = sorted[i] = i;
    }
    // Answers depend on all earlier questions, so each sort needs its own Adversary. The lambda
    // holds it by reference, so copies of the comparison made inside a sort still share one state.
    Adversary first(kCount);
    std::sort(expected.begin(), expected.end(), [&](int32_t x, int32_t y) { return first.less(x, y); });
    Adversary second(kCount);
    sortWithStop(
        sorted.begin(), sorted.end(), [&](int32_t x, int32_t y) { return second.less(x, y); }, CookStop());
    EXPECT_TRUE(sorted == expected);
}

TEST(StopSortTest, StopsWhileItSorts) {
    const Pattern random{"random", [](int32_t, int32_t, std::mt19937& r) {
                             return static_cast<int32_t>(r());
                         }};
    for (const int64_t polls : {0, 5}) {
        // Built anew for each limit, since an interrupted sort may leave the items partly moved.
        std::vector<Item> data = items(random, 200000);
        const test::StopAfterPolls asked(polls);
        EXPECT_TRUE(test::stopsInterrupted([&] {
            sortWithStop(data.begin(), data.end(), byKey, asked.stop());
        })) << polls;
    }
}

}  // namespace
}  // namespace zv
