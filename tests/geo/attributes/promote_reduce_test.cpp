/*
 * Checks how several attribute values are reduced to one, for numbers, tuples, raw integers and
 * strings. The attribute tests fill a source, set up a context around a scratch, and call
 * reduceValues, which leaves its result in the scratch; storeResult then writes that to the target
 * in the target's storage. Strings need their ranks prepared before reducing. Tables of cases fix
 * the rules for rounding, ties, overflow and NaN, and one test checks that a long sort can be
 * stopped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/attribute.h"
#include "core/strings_table.h"
#include "geo/attributes/promote_reduce.h"
#include "support/stop_requests.h"

namespace zv::geo::attributes {
namespace {

// One reduction of a one-component source over all its elements into a
// one-element target of the same storage, read back as a double.
struct ReduceCase {
    Storage storage;
    int32_t method;
    std::vector<double> values;
    double expected;
};

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Integer means round to nearest with halves away from zero: 1.5 gives 2 and -1.5 gives -2. The
// median of an even count is the upper middle value, 3 for 1 2 3 4, and a tied mode gives the
// smallest value. An Int sum wraps, so 4e9 becomes 4e9 - 2^32 = -294967296, while Int64 holds it.
// NaN depends on position: min keeps a leading one, max passes over one in the middle.
const ReduceCase kCases[] = {
    {Storage::Int, kPromoteMean, {1, 2}, 2},
    {Storage::Int, kPromoteMean, {-1, -2}, -2},
    {Storage::Int, kPromoteMean, {1, 2, 2}, 2},
    {Storage::Int64, kPromoteMean, {1, 2}, 2},
    {Storage::Int, kPromoteMedian, {1, 2, 3, 4}, 3},
    {Storage::Int, kPromoteMedian, {7}, 7},
    {Storage::Float, kPromoteMedian, {4, 1, 3, 2}, 3},
    {Storage::Int, kPromoteMode, {1, 1, 2, 2}, 1},
    {Storage::Int, kPromoteMode, {3, 2, 2}, 2},
    {Storage::Double, kPromoteMode, {2, 1, 1, 2}, 1},
    {Storage::Double, kPromoteMode, {3, 2, 2}, 2},
    {Storage::Float, kPromoteRms, {-3}, 3},
    {Storage::Int, kPromoteRms, {-3}, 3},
    {Storage::Double, kPromoteRms, {3, 4}, std::sqrt(12.5)},
    {Storage::Float, kPromoteRms, {3, 4}, double(float(std::sqrt(12.5)))},
    {Storage::Int, kPromoteRms, {3, 4}, 4},
    {Storage::Int64, kPromoteSumSquare, {-3}, 9},
    {Storage::Double, kPromoteSumSquare, {-3}, 9},
    {Storage::Int, kPromoteSum, {2e9, 2e9}, 4e9 - 4294967296.0},
    {Storage::Int64, kPromoteSum, {2e9, 2e9}, 4e9},
    {Storage::Double, kPromoteSum, {0.5, 0.25}, 0.75},
    {Storage::Double, kPromoteMean, {1, 2}, 1.5},
    {Storage::Int64, kPromoteMax, {3, 9, 2}, 9},
    {Storage::Int, kPromoteMin, {3, -9, 2}, -9},
    {Storage::Double, kPromoteMax, {1, kNan, 5}, 5},
    {Storage::Double, kPromoteMin, {kNan, -1}, kNan},
    {Storage::Float, kPromoteFirst, {6, 7, 8}, 6},
    {Storage::Float, kPromoteLast, {6, 7, 8}, 8},
    {Storage::Int, kPromoteLast, {6, 7, 8}, 8},
};

class ReduceTable : public testing::TestWithParam<ReduceCase> {};

TEST_P(ReduceTable, GivesTheValueOfTheMethod) {
    const ReduceCase& c = GetParam();
    StringsTable strings;
    const auto n = static_cast<int64_t>(c.values.size());
    Attribute source(&strings, "s", c.storage, 1, 0, n, nullptr);
    for (int64_t i = 0; i < n; ++i) {
        std::visit(
            [&](auto& store) {
                // The table lists values as doubles, and the storage is known only at run time, so
                // each is converted to the type of the store that visit finds. 2e9 still fits in
                // an Int; only the sum of two does not.
                store.set(i, 0, static_cast<typename std::decay_t<decltype(store)>::ValueType>(c.values[i]));
            },
            source.values);
    }
    Attribute target(&strings, "t", c.storage, 1, 0, 1, nullptr);
    PromoteScratch scratch;
    PromoteContext context{nullptr, &source, &target, c.method, false, &scratch, &scratch, {}};
    std::vector<int32_t> elements;
    for (int32_t i = 0; i < n; ++i) {
        elements.push_back(i);
    }
    reduceValues(context, elements.data(), static_cast<int32_t>(n));
    // Conversion to the target's storage belongs to what is tested: the Float root of 12.5 is
    // expected as a rounded float and the Int one as 4.
    storeResult(context, 0);
    const double got = target.getAsDouble(0, 0);
    // NaN is unequal even to itself, so it needs a check of its own.
    if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(got));
    } else {
        EXPECT_EQ(got, c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, ReduceTable, testing::ValuesIn(kCases));

// The first three components of a reduction of tuples of five, which takes
// the loop of any tuple size, against the same values in tuples of three.
// The first page is left constant, the others are written.
struct TupleCase {
    Storage storage;
    int32_t method;
};

const TupleCase kTupleCases[] = {
    {Storage::Float, kPromoteMax},    {Storage::Float, kPromoteMin},  {Storage::Float, kPromoteMean},
    {Storage::Double, kPromoteSum},   {Storage::Double, kPromoteRms}, {Storage::Float, kPromoteSumSquare},
    {Storage::Double, kPromoteFirst}, {Storage::Float, kPromoteLast}, {Storage::Double, kPromoteArray},
};

class TupleSizeTable : public testing::TestWithParam<TupleCase> {};

TEST_P(TupleSizeTable, ThreeComponentsMatchTheFirstThreeOfFive) {
    const TupleCase& c = GetParam();
    StringsTable strings;
    constexpr int64_t kCount = 3000;
    auto reduce = [&](int64_t tupleSize) {
        Attribute source(&strings, "s", c.storage, tupleSize, 0, kCount, nullptr);
        std::visit(
            [&](auto& store) {
                using T = typename std::decay_t<decltype(store)>::ValueType;
                // Starting at 1024 leaves the first page unwritten, so elements 5 and 17 below
                // read the default from a constant page.
                for (int64_t e = 1024; e < kCount; ++e) {
                    for (int64_t k = 0; k < tupleSize; ++k) {
                        // The value depends on the element and the component but not on the tuple
                        // size, so the first three components are the same in both sources.
                        store.set(e, k,
                                  static_cast<T>(std::sin(0.37 * static_cast<double>(e) + 1.3 * k) * 10));
                    }
                }
            },
            source.values);
        Attribute target(&strings, "t", Storage::Double, tupleSize, 0, 1, nullptr);
        PromoteScratch scratch;
        PromoteContext context{nullptr, &source, &target, c.method, false, &scratch, &scratch, {}};
        // Three pages are mixed and out of order: 5 and 17 on the constant one, 1500, 1024 and
        // 2047 on the second, 2999 and 2600 on the third. The first and last listed are written
        // elements, so the methods First and Last do not return mere defaults.
        const int32_t elements[] = {2999, 5, 1500, 1024, 2047, 17, 2600};
        reduceValues(context, elements, 7);
        // The results are read straight from the scratch before anything is stored, so no
        // conversion to the target can hide a difference.
        return std::vector<double>(scratch.results.begin(), scratch.results.begin() + 3);
    };
    const std::vector<double> three = reduce(3);
    EXPECT_EQ(three, reduce(5));
    // Guards against a reduction that returns the same number for every component, which would
    // make the comparison above say little.
    EXPECT_NE(three[0], three[1]);
}

INSTANTIATE_TEST_SUITE_P(Methods, TupleSizeTable, testing::ValuesIn(kTupleCases));

TEST(ReduceIntegers, WorksOnRawValues) {
    TrackedVector<int64_t> sorted;
    // Sorted these are 1 3 5 5: the mode is 5, the median is the entry at 4 / 2 = 2, also 5, the
    // sum is 14, and the mean 3.5 rounds to 4.
    const int64_t values[] = {5, 1, 5, 3};
    EXPECT_EQ(reduceIntegers(values, 4, kPromoteMode, sorted), 5);
    EXPECT_EQ(reduceIntegers(values, 4, kPromoteMedian, sorted), 5);
    EXPECT_EQ(reduceIntegers(values, 4, kPromoteSum, sorted), 14);
    EXPECT_EQ(reduceIntegers(values, 4, kPromoteMean, sorted), 4);
}

// The mode of 200,000 values sorts them with looks at the stop; one that
// never comes leaves the mode as it is without a stop.
TEST(ReduceIntegers, TheModesSortStops) {
    TrackedVector<int64_t> sorted;
    std::vector<int64_t> values(200000);
    for (size_t i = 0; i < values.size(); ++i) {
        // 1013 is prime and does not divide 7919, so each run of 1013 steps gives every value from
        // 0 to 1012 once, in scattered order. Each value occurs 197 or 198 times, so the sort has
        // real work and the mode is chosen among many ties.
        values[i] = static_cast<int64_t>((i * 7919) % 1013);
    }
    const auto n = static_cast<int32_t>(values.size());
    // This stop allows no polls before it asks to end, so the sort must break off as soon as it
    // looks.
    const test::StopAfterPolls asked(0);
    EXPECT_TRUE(test::stopsInterrupted(
        [&] { reduceIntegers(values.data(), n, kPromoteMode, sorted, asked.stop()); }));
    const test::StopAfterPolls never(1 << 30);
    EXPECT_EQ(reduceIntegers(values.data(), n, kPromoteMode, sorted, never.stop()),
              reduceIntegers(values.data(), n, kPromoteMode, sorted));
}

// String reductions over texts listed in order.
struct StringCase {
    int32_t method;
    // Walks the elements from last to first, so that a, b, c are joined to "cba".
    bool reverse;
    std::vector<std::string> texts;
    std::string expected;
};

// Order is by bytes: "B" is 66 and "a" is 97, so "Banana" is the minimum and "apple" the maximum,
// unlike in a dictionary. A tied mode gives the lowest text, x and not y, although y comes first.
const StringCase kStringCases[] = {
    {kPromoteSum, false, {"a", "b", "c"}, "abc"},
    {kPromoteSum, true, {"a", "b", "c"}, "cba"},
    {kPromoteMean, false, {"b", "a", "c"}, "b"},
    {kPromoteMedian, false, {"b", "a", "c"}, "b"},
    {kPromoteMax, false, {"apple", "Banana"}, "apple"},
    {kPromoteMin, false, {"apple", "Banana"}, "Banana"},
    {kPromoteMode, false, {"y", "x", "y", "x"}, "x"},
    {kPromoteSumSquare, false, {"q", "p"}, "q"},
    {kPromoteRms, true, {"q", "p"}, "p"},
    {kPromoteLast, false, {"q", "p", "r"}, "r"},
};

class StringReduceTable : public testing::TestWithParam<StringCase> {};

TEST_P(StringReduceTable, RanksByBytesOrConcatenates) {
    const StringCase& c = GetParam();
    StringsTable strings;
    const auto n = static_cast<int64_t>(c.texts.size());
    Attribute source(&strings, "s", Storage::String, 1, 0, n, nullptr);
    auto& store = std::get<PageAttribute<int>>(source.values);
    for (int64_t i = 0; i < n; ++i) {
        // A string attribute stores integer handles from the table, not the texts, so each text is
        // added first and its handle set on the element.
        store.set(i, 0, source.addString(c.texts[i]));
    }
    Attribute target(&strings, "t", Storage::String, 1, 0, 1, nullptr);
    PromoteScratch scratch;
    PromoteContext context{nullptr, &source, &target, c.method, c.reverse, &scratch, &scratch, {}};
    // Must come before the reduction. Handles say nothing about how texts compare, so min, max,
    // median and mode need ranks that follow the byte order.
    prepareStringRanks(context);
    std::vector<int32_t> elements;
    for (int32_t i = 0; i < n; ++i) {
        elements.push_back(i);
    }
    reduceValues(context, elements.data(), static_cast<int32_t>(n));
    storeResult(context, 0);
    std::string text;
    // The stored result is again a handle. Source and target share one table, which also has to
    // know a text newly made by joining, such as "abc".
    ASSERT_TRUE(strings.get(std::get<PageAttribute<int>>(target.values).get(0, 0), text));
    EXPECT_EQ(text, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Methods, StringReduceTable, testing::ValuesIn(kStringCases));

}  // namespace
}  // namespace zv::geo::attributes
