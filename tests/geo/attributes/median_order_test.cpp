/*
 * Compares a median selection that can run in parallel with its serial counterpart on the same
 * input. Each value case makes coordinates that are awkward in some way, such as ties, signed
 * zeros, NaNs or regular patterns. For a range of sizes, ranks and thread limits, the same
 * shuffled indices go through both selections. The results must have the same index at the chosen
 * rank and the same set of indices on each side; the order within a side is free.
 */
#include "geo/attributes/median_order.h"

#include <gtest/gtest.h>

#include <tbb/global_control.h>
#include <tbb/info.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace zv::geo::attributes {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct ValueCase {
    const char* name;
    // The coordinate of index i of n; random draws from the given generator.
    std::function<double(int64_t i, int64_t n, std::mt19937& random)> value;
};

// The list is a static inside the function because registering the tests below already asks for
// its size while globals are still being set up. It is therefore ready on first use, whichever
// global comes first.
const std::vector<ValueCase>& valueCases() {
    static const std::vector<ValueCase> cases{
        {"distinct",
         [](int64_t, int64_t, std::mt19937& r) {
             return std::uniform_real_distribution<double>(-1, 1)(r);
         }},
        {"few values with ties",
         [](int64_t, int64_t, std::mt19937& r) {
             return double(r() % 4);
         }},
        {"signed zeros",
         [](int64_t i, int64_t, std::mt19937& r) {
             // -0.0 and 0.0 compare equal though their bits differ, so a selection that orders by
             // bits would part indices that one using < treats as ties.
             return i % 3 == 0 ? -0.0 : i % 3 == 1 ? 0.0 : (r() % 2 ? 1.0 : -1.0);
         }},
        {"NaNs of both signs",
         [](int64_t i, int64_t, std::mt19937& r) {
             // A NaN is neither less than, greater than nor equal to anything, so plain < gives no
             // usable order. Both selections must place NaNs of either sign by the same rule.
             return i % 7 == 0 ? kNaN : i % 7 == 1 ? -kNaN : double(r() % 100) - 50;
         }},
        {"infinities",
         [](int64_t i, int64_t, std::mt19937&) {
             return i % 3 == 0 ? kInf : i % 3 == 1 ? -kInf : 0;
         }},
        {"all equal",
         [](int64_t, int64_t, std::mt19937&) {
             return 2.5;
         }},
        {"all NaN",
         [](int64_t, int64_t, std::mt19937&) {
             return kNaN;
         }},
        {"sorted",
         [](int64_t i, int64_t, std::mt19937&) {
             return double(i);
         }},
        {"descending",
         [](int64_t i, int64_t n, std::mt19937&) {
             return double(n - i);
         }},
        // Regular strides: an evenly spaced sample sees only the zeros.
        {"strided",
         [](int64_t i, int64_t n, std::mt19937&) {
             // Indices 50, 150, 250 and so on hold 0, the others -i in the first half and +i in
             // the second. A sample taken every 100 indices from 50 on would see only equal values
             // and learn nothing about the spread.
             return i % 100 == 50 ? 0.0 : (i < n / 2 ? -1.0 : 1.0) * double(i);
         }},
    };
    return cases;
}

// Runs the selection and the serial one on the same indices; the same index
// at mid and the same indices on each side.
template <class Value>
void expectSameSides(const std::vector<Value>& values, std::vector<int32_t> indices, int64_t k) {
    // Elements are compared through the value their index refers to; the values themselves never
    // move.
    const auto coordinate = [&](int32_t i) {
        return values[static_cast<size_t>(i)];
    };
    // Both selections rearrange in place, so the serial one works on a copy taken before either
    // has run. The rank k must be below the number of indices, since the element at k is read
    // afterwards.
    std::vector<int32_t> serial = indices;
    orderAroundMedianSerial(serial.data(), serial.data() + k, serial.data() + serial.size(), coordinate);
    orderAroundMedian(indices.data(), indices.data() + k, indices.data() + indices.size(), coordinate);
    // With ties several indices could rightly stand at the middle by value alone. Asking for the
    // same index means that both must break ties alike.
    ASSERT_EQ(indices[static_cast<size_t>(k)], serial[static_cast<size_t>(k)]);
    // One mark per index, set to 1 for those the serial selection put before k. The array can be
    // as long as the values because the indices are a permutation of 0 to n - 1.
    std::vector<char> left(values.size(), 0);
    for (size_t i = 0; i < static_cast<size_t>(k); ++i) {
        left[static_cast<size_t>(serial[i])] = 1;
    }
    int64_t misplaced = 0;
    for (size_t i = 0; i < indices.size(); ++i) {
        // Adds one for each index on the wrong side. With k = 2, positions 0 and 1 must hold
        // marked indices and the later positions unmarked ones.
        misplaced += left[static_cast<size_t>(indices[i])] != (i < static_cast<size_t>(k));
    }
    EXPECT_EQ(misplaced, 0);
}

template <class Value>
void runCase(const ValueCase& c, int64_t n, int64_t k) {
    // The seed depends only on the count, so the runs for different ranks, thread limits and value
    // types draw the same numbers, and a failure can be repeated.
    std::mt19937 random(static_cast<uint32_t>(n));
    std::vector<Value> values(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        values[static_cast<size_t>(i)] = static_cast<Value>(c.value(i, n, random));
    }
    // The indices in a shuffled order, as deeper levels of a tree see them.
    std::vector<int32_t> indices(static_cast<size_t>(n));
    std::iota(indices.begin(), indices.end(), 0);
    std::shuffle(indices.begin(), indices.end(), random);
    expectSameSides(values, indices, k);
}

// One instance per value case, so that sharded runs spread the large counts.
class MedianOrderCases : public ::testing::TestWithParam<size_t> {};

TEST_P(MedianOrderCases, ParallelSelectionPutsTheSameIndicesOnEachSide) {
    const ValueCase& c = valueCases()[GetParam()];
    const int64_t parallel = detail::kParallelIndices;
    // The sizes lie on both sides of the limits in the code under test: one key more than fits on
    // the stack, and one index below and exactly at the count for parallel work. The smallest
    // cover ranges with little or nothing to split.
    const int64_t counts[] = {1, 2, 3, 20, 1000, detail::kStackKeys + 1, parallel - 1, parallel, 150000};
    for (const int threads : {1, static_cast<int>(tbb::info::default_concurrency())}) {
        // The limit holds only while this object lives, so it has a name and stays in scope for
        // the whole pass.
        const tbb::global_control limit(tbb::global_control::max_allowed_parallelism,
                                        static_cast<size_t>(threads));
        for (const int64_t n : counts) {
            // The middle, the first and the last rank; at the ends one side is empty. For n = 1
            // all three are 0.
            for (const int64_t k : {n / 2, int64_t{0}, n - 1}) {
                SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(n) + " indices, rank " +
                             std::to_string(k) + ", " + std::to_string(threads) + " threads");
                runCase<float>(c, n, k);
                runCase<double>(c, n, k);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Values, MedianOrderCases, ::testing::Range(size_t{0}, valueCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             std::string name = valueCases()[info.param].name;
                             // Test names may hold only letters, digits and underscores, so "few
                             // values with ties" becomes few_values_with_ties. The cast to
                             // unsigned char is needed because isalnum is undefined for negative
                             // values.
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
                             return name;
                         });

}  // namespace
}  // namespace zv::geo::attributes
