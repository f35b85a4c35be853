/*
 * Checks the conversion of doubles to 64-bit integers at its edges: fractions, NaN, infinities and
 * values beyond the integer range. One table drives both functions, so toInt64 and
 * truncateToInteger must agree on each input.
 */
#include "nodes/params/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zv::params {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

struct ConversionCase {
    double input;
    int64_t expected;
};

class SaturatingConversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(SaturatingConversion, TruncatesTowardZeroAndSaturates) {
    EXPECT_EQ(toInt64(GetParam().input), GetParam().expected);
    // For kMax the expected double is 2^63, because 2^63 - 1 has no exact double and rounds up.
    EXPECT_EQ(truncateToInteger(GetParam().input), static_cast<double>(GetParam().expected));
}

// 9223372036854775808.0 is 2^63, the first double too large for int64_t, so it saturates; its
// negative is exactly kMin and fits. 9223372036854774784.0 is 2^63 - 1024, the largest double
// below the limit, and must come through unchanged.
INSTANTIATE_TEST_SUITE_P(Values, SaturatingConversion,
                         testing::Values(ConversionCase{2.9, 2}, ConversionCase{-2.9, -2},
                                         ConversionCase{0.5, 0}, ConversionCase{-0.0, 0},
                                         ConversionCase{std::numeric_limits<double>::quiet_NaN(), 0},
                                         ConversionCase{std::numeric_limits<double>::infinity(), kMax},
                                         ConversionCase{-std::numeric_limits<double>::infinity(), kMin},
                                         ConversionCase{1e300, kMax}, ConversionCase{-1e300, kMin},
                                         ConversionCase{9223372036854775808.0, kMax},
                                         ConversionCase{-9223372036854775808.0, kMin},
                                         ConversionCase{9223372036854774784.0, 9223372036854774784LL}));

}  // namespace
}  // namespace zv::params
